#include "objects/body.h"

#include <cmath>

#include "game/game.h"

void drawSpriteAt(const CSpriteSheet* sheet, Vec2 pos, IntPair frame, int32_t layer, int32_t mode) {
  // Halves go up, the same way on either side of zero.
  const Vec2 snapped(std::floor(pos.x + 0.5), std::floor(pos.y + 0.5));
  drawSprite(game.screen, sheet, snapped, frame, layer, mode);
}

void drawTextAt(const std::string& text, IntPair at) {
  drawText(game.screen, text, at);
}

void playGameEffect(int32_t wave) {
  if (game.demoMode == 0) playEffect(game.sound, wave);
}

void explode(Vec2 at, double strength, int32_t drift) {
  // Rounded to nearest, halves to even (the default rounding mode).
  const auto x = static_cast<int32_t>(std::nearbyint(at.x));
  const auto y = static_cast<int32_t>(std::nearbyint(at.y));
  burst(game.particles, x, y, static_cast<float>(strength), static_cast<float>(drift));
  if (strength >= 1.0 && game.demoMode == 0) {
    playEffect(game.sound, loadEffect(game.sound, "explode1_iter1"));
  }
}
