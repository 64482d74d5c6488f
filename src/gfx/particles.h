#pragma once
// Explosion particles that heat a grid whose colours run from dark red to white.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "gfx/platform.h"

struct CParticle {
  float x = 0, y = 0;        // canvas pixels
  float dirX = 0, dirY = 0;  // unit direction
  float speed = 0;           // pixels per second
  uint8_t dead = 0;
};

struct CParticleBurst {
  uint8_t finished = 0;  // 1 once none of its particles is live; it may then be reused
  std::vector<CParticle> particles;
  int32_t particleCount = 0;
  float drift = 0;  // vertical velocity added to every particle
  // Each step moves the particles still live to the front, in their order, so the next one
  // reads no dead ones: those from liveEnd on are dead (a moved particle's old place, too).
  // -1 until the first step: all may live.
  int32_t liveEnd = -1;
};

struct CParticleSystem {
  double lastTime = 0.0;
  int32_t maxHeat = 0;
  float heatToColour = 0.0f;
  int32_t canvasWidth = 240;
  int32_t canvasHeight = 300;
  std::vector<uint32_t> heat;  // canvasWidth x canvasHeight, row by row
  PlatImage* canvas = nullptr;
  std::vector<CParticleBurst> bursts;  // never shrinks; finished bursts are reused
  int32_t burstCount = 0;
  std::vector<uint32_t> palette;  // paletteLast + 1 colours
  int32_t paletteLast = 0;
  // The cells the last step heated or coloured, row by row: columns [dirtyLeft[y],
  // dirtyRight[y]) of the rows y in [dirtyTop, dirtyBottom). Every other cell holds heat 0 and a
  // clear canvas, as createCanvases or the last step left it: a step clears no more than these
  // cells, and a draw puts only them. With none and no burst live, a step and a draw would
  // change nothing and are passed over.
  int32_t dirtyTop = 0;
  int32_t dirtyBottom = 0;
  std::vector<int32_t> dirtyLeft, dirtyRight;  // canvasHeight each
  // Scratch of a step: the columns of the cells its particles heated most, row by row.
  std::vector<int32_t> centreLeft, centreRight;
};

void createCanvases(CParticleSystem& system);
// Counts every cell as heated and coloured: the next step and draw go over the whole canvas.
void markCanvasDirty(CParticleSystem& system);
void setPalette(CParticleSystem& system, const std::vector<uint32_t>& colours);
void burst(CParticleSystem& system, int32_t x, int32_t y, float size, float drift);
// dt 0 lets the system time the step itself.
void stepParticles(CParticleSystem& system, double dt);
// The palette entry a cell of this heat shows (only cells hotter than 1 are coloured).
int32_t heatPaletteIndex(const CParticleSystem& system, uint32_t heat);
void drawParticles(const CParticleSystem& system, PlatImage* target);
void releaseParticles(CParticleSystem& system);
