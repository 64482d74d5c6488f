// Explosion bursts that heat a grid, coloured through a palette from dark red to white.
#include "gfx/particles.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {

constexpr uint32_t kCanvasClear = 0xFFFF00FF;
constexpr int32_t kMaxHeat = 20;
// Far beyond any explosion the game sets off; larger (or not a number) cannot be had.
constexpr double kMaxBurstParticles = 1 << 20;

}  // namespace

void createCanvases(CParticleSystem& system) {
  platDestroyImage(system.canvas);
  system.canvas = platCreateImage(system.canvasWidth, system.canvasHeight, kCanvasClear);
  const int64_t cells = system.canvas ? int64_t{system.canvasWidth} * system.canvasHeight : 0;
  system.heat.assign(static_cast<size_t>(cells), 0);
}

void setPalette(CParticleSystem& system, const std::vector<uint32_t>& colours) {
  system.palette = colours;
  system.paletteLast = static_cast<int32_t>(colours.size()) - 1;
  system.maxHeat = kMaxHeat;
  system.heatToColour = static_cast<float>(system.paletteLast) / static_cast<float>(kMaxHeat);
}

void burst(CParticleSystem& system, int32_t x, int32_t y, float size, float drift) {
  if (size == 0.0f) {
    platBeep();
    return;
  }
  const double count = std::floor(50.0 * size) + 200.0;
  if (!(count >= 0.0 && count <= kMaxBurstParticles)) return;
  const auto n = static_cast<int32_t>(count);

  CParticleBurst* slot = nullptr;
  for (int32_t i = 0; i < system.burstCount; ++i) {
    if (system.bursts[i].finished == 1) {
      slot = &system.bursts[i];
      break;
    }
  }
  if (!slot) {
    system.bursts.emplace_back();
    system.burstCount = static_cast<int32_t>(system.bursts.size());
    slot = &system.bursts.back();
  }
  slot->drift = drift;
  slot->particles.assign(static_cast<size_t>(n), CParticle{});
  slot->particleCount = n;
  slot->finished = 0;

  float maxSpeed = static_cast<float>(platRandom() * size * 150.0);
  for (CParticle& p : slot->particles) {
    p.x = static_cast<float>(x);
    p.y = static_cast<float>(y);
    const auto angle = static_cast<float>(platRandom() * 2.0 * std::numbers::pi);
    p.dirX = static_cast<float>(std::cos(static_cast<double>(angle)));
    p.dirY = static_cast<float>(std::sin(static_cast<double>(angle)));
    p.speed = static_cast<float>(platRandom() * maxSpeed);
    if (platRandom() > 0.99) p.speed = static_cast<float>(platRandom() * maxSpeed * 2.0);
    if (platRandom() > 0.99) maxSpeed = static_cast<float>(platRandom() * size * 150.0);
    p.dead = 0;
  }
}

void stepParticles(CParticleSystem& system, double dt) {
  if (dt == 0.0) {
    const double now = platTimer();
    if (now == system.lastTime) return;
    dt = now - system.lastTime;
    system.lastTime = platTimer();
  }
  if (system.burstCount == 0 || !system.canvas) return;

  const int32_t w = system.canvasWidth;
  const int32_t h = system.canvasHeight;
  uint32_t* heat = system.heat.data();
  uint32_t* pixels = system.canvas->pixels;
  const size_t cells = system.heat.size();
  std::fill(pixels, pixels + cells, kCanvasClear);
  std::fill(heat, heat + cells, 0u);

  const float right = static_cast<float>(w - 2);
  const float bottom = static_cast<float>(h - 2);
  for (int32_t b = 0; b < system.burstCount; ++b) {
    CParticleBurst& burst = system.bursts[b];
    if (burst.finished != 0) continue;
    burst.finished = 1;
    for (CParticle& p : burst.particles) {
      // Strict bounds keep the four neighbours of the cell inside the grid.
      const bool live = p.dead == 0 && 1.0f < p.x && p.x < right && 1.0f < p.y && p.y < bottom;
      if (!live) {
        p.dead = 1;
        continue;
      }
      burst.finished = 0;
      const auto c = static_cast<int64_t>(
          std::nearbyint(std::floor(static_cast<double>(p.y)) * w + static_cast<double>(p.x)));
      const uint32_t old = heat[c];
      heat[c] = old + 5;
      heat[c + 1] = old + 1;
      heat[c - 1] = old + 1;
      heat[c + w] = old + 1;
      heat[c - w] = old + 1;

      const double speed = p.speed;
      p.x = static_cast<float>(p.x + speed * p.dirX * dt);
      p.y = static_cast<float>(p.y + (speed * p.dirY + burst.drift) * dt);
      p.speed = static_cast<float>(speed - 8.0 * dt * speed);
      if (p.speed < 4.0f && platRandom() > 0.88) p.dead = 1;
      if (p.speed < 0.2f) p.dead = 1;
    }
  }

  if (system.palette.empty()) return;
  const uint32_t* palette = system.palette.data();
  for (size_t i = 0; i < cells; ++i) {
    const uint32_t v = heat[i];
    if (v > 1) pixels[i] = palette[heatPaletteIndex(system, v)];
  }
}

int32_t heatPaletteIndex(const CParticleSystem& system, uint32_t heat) {
  const auto maxHeat = static_cast<uint32_t>(std::max(system.maxHeat, 0));
  // In double: 10 x 0.35f is 3.4999999 there but rounds up to 3.5 in float.
  const double index = std::nearbyint(std::min(heat, maxHeat) * double{system.heatToColour});
  return std::clamp(static_cast<int32_t>(index), 0, std::max(system.paletteLast, 0));
}

void drawParticles(const CParticleSystem& system, PlatImage* target) {
  platPut(target, 0, 0, system.canvas, nullptr, kPutTransparent, nullptr, nullptr);
}

void releaseParticles(CParticleSystem& system) {
  platDestroyImage(system.canvas);
  system.canvas = nullptr;
  std::vector<uint32_t>().swap(system.heat);
  std::vector<uint32_t>().swap(system.palette);
  std::vector<CParticleBurst>().swap(system.bursts);
  system.burstCount = 0;
}
