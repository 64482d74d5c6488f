#pragma once
// What every game object shares: snapped drawing, game sound effects that fall silent in the
// demo, and explosions.

#include <cstdint>
#include <string>

#include "base/pairs.h"
#include "gfx/sprite_sheet.h"

// drawSprite on the game's screen with a DrawLayer and a DrawMode, each coordinate brought to a
// whole pixel as floor(v + 0.5) first.
void drawSpriteAt(const CSpriteSheet* sheet, Vec2 pos, IntPair frame, int32_t layer, int32_t mode);
void drawTextAt(const std::string& text, IntPair at);
// Silent while the demo runs.
void playGameEffect(int32_t wave);
// A burst at the point rounded halves-to-even; strength 1.0 or more also plays the explosion
// sound outside the demo.
void explode(Vec2 at, double strength, int32_t drift);
