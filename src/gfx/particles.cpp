// Explosion bursts that heat a grid, coloured through a palette from dark red to white.
#include "gfx/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <numbers>

#include "base/loop_clones.h"

namespace {

constexpr uint32_t kCanvasClear = 0xFFFF00FF;
constexpr int32_t kMaxHeat = 20;
// Room in the colour table for every heat up to saturation.
constexpr uint32_t kMaxHeatColours = kMaxHeat + 2;
// Far beyond any explosion the game sets off; larger (or not a number) cannot be had.
constexpr double kMaxBurstParticles = 1 << 20;

// Heat above this colours like this: it is past the saturation point.
uint32_t saturatedHeat(const CParticleSystem& system) {
  return static_cast<uint32_t>(std::max(system.maxHeat, 1)) + 1;
}

// In blocks of 16, which GCC vectorises at -O2 (a plain fill of unknown length it does not).
[[gnu::always_inline]] inline void clearRun(uint32_t* __restrict pixels, size_t n) {
  size_t i = 0;
  for (; i + 16 <= n; i += 16) {
    BLOCK_LOOP
    for (size_t k = 0; k < 16; ++k) pixels[i + k] = kCanvasClear;
  }
  for (; i < n; ++i) pixels[i] = kCanvasClear;
}

// The canvas from the heat grid: cells hotter than 1 in their palette colour, the rest clear.
// Most of the grid is cold, so runs of cold cells are cleared 16 at a time; the cells before
// `hotFirst` and from `hotEnd` on were not heated at all and are cleared without a look, and of
// those only the ones the last step coloured, [dirtyFirst, dirtyEnd): the rest are clear.
LOOP_CLONES void colourCanvas(CParticleSystem& system, size_t hotFirst, size_t hotEnd,
                              size_t dirtyFirst, size_t dirtyEnd) {
  uint32_t* pixels = system.canvas->pixels;
  const uint32_t* heat = system.heat.data();
  const size_t cells = system.heat.size();
  if (system.palette.empty()) {
    clearRun(pixels, cells);
    return;
  }
  const uint32_t top = saturatedHeat(system);
  if (top >= kMaxHeatColours) {
    // A saturation point set by hand beyond the table: colour cell by cell.
    for (size_t i = 0; i < cells; ++i) {
      pixels[i] = heat[i] > 1
                      ? system.palette[static_cast<size_t>(heatPaletteIndex(system, heat[i]))]
                      : kCanvasClear;
    }
    return;
  }
  uint32_t colours[kMaxHeatColours];
  for (uint32_t v = 0; v <= top; ++v) {
    colours[v] =
        v > 1 ? system.palette[static_cast<size_t>(heatPaletteIndex(system, v))] : kCanvasClear;
  }
  if (hotFirst >= hotEnd) {
    if (dirtyFirst < dirtyEnd) clearRun(pixels + dirtyFirst, dirtyEnd - dirtyFirst);
    return;
  }
  if (dirtyFirst < hotFirst)
    clearRun(pixels + dirtyFirst, std::min(dirtyEnd, hotFirst) - dirtyFirst);
  if (dirtyEnd > hotEnd) {
    const size_t from = std::max(dirtyFirst, hotEnd);
    clearRun(pixels + from, dirtyEnd - from);
  }
  constexpr size_t kRun = 16;
  size_t i = hotFirst;
  for (; i + kRun <= hotEnd; i += kRun) {
    uint32_t any = 0;
    BLOCK_LOOP
    for (size_t k = 0; k < kRun; ++k) any |= heat[i + k];
    if ((any & ~1u) == 0) {
      BLOCK_LOOP
      for (size_t k = 0; k < kRun; ++k) pixels[i + k] = kCanvasClear;
      continue;
    }
    BLOCK_LOOP
    for (size_t k = 0; k < kRun; ++k) pixels[i + k] = colours[std::min(heat[i + k], top)];
  }
  for (; i < hotEnd; ++i) pixels[i] = colours[std::min(heat[i], top)];
}

}  // namespace

void createCanvases(CParticleSystem& system) {
  platDestroyImage(system.canvas);
  system.canvas = platCreateImage(system.canvasWidth, system.canvasHeight, kCanvasClear);
  const int64_t cells = system.canvas ? int64_t{system.canvasWidth} * system.canvasHeight : 0;
  system.heat.assign(static_cast<size_t>(cells), 0);
  system.dirtyFirst = system.dirtyEnd = 0;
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
  const size_t cells = system.heat.size();
  const size_t dirtyFirst = std::min(system.dirtyFirst, cells);
  const size_t dirtyEnd = std::min(system.dirtyEnd, cells);
  if (dirtyFirst >= dirtyEnd) {
    bool active = false;
    for (int32_t b = 0; b < system.burstCount && !active; ++b) {
      active = system.bursts[b].finished == 0;
    }
    if (!active) return;
  }

  const int32_t w = system.canvasWidth;
  const int32_t h = system.canvasHeight;
  uint32_t* heat = system.heat.data();
  if (dirtyFirst < dirtyEnd) std::fill(heat + dirtyFirst, heat + dirtyEnd, 0u);

  int64_t lowest = INT64_MAX, highest = INT64_MIN;  // the centres heated in this step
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
      // y is above 1 here, so truncation floors it, and the cell index is below 2^52, where
      // adding and taking away 2^52 rounds to the nearest integer, halves to even.
      const double row = static_cast<double>(static_cast<int64_t>(p.y));
      const double cell = row * w + static_cast<double>(p.x);
      const auto c = static_cast<int64_t>((cell + 0x1.0p52) - 0x1.0p52);
      lowest = std::min(lowest, c);
      highest = std::max(highest, c);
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
  // Every cell a particle heated lies within w of a centre.
  const bool heated = lowest <= highest;
  const size_t hotFirst = heated ? static_cast<size_t>(lowest - w) : 0;
  const size_t hotEnd = heated ? static_cast<size_t>(highest + w + 1) : 0;
  colourCanvas(system, hotFirst, hotEnd, dirtyFirst, dirtyEnd);
  system.dirtyFirst = hotFirst;
  system.dirtyEnd = hotEnd;
}

int32_t heatPaletteIndex(const CParticleSystem& system, uint32_t heat) {
  const auto maxHeat = static_cast<uint32_t>(std::max(system.maxHeat, 0));
  // In double: 10 x 0.35f is 3.4999999 there but rounds up to 3.5 in float.
  const double index = std::nearbyint(std::min(heat, maxHeat) * double{system.heatToColour});
  return std::clamp(static_cast<int32_t>(index), 0, std::max(system.paletteLast, 0));
}

void drawParticles(const CParticleSystem& system, PlatImage* target) {
  // The rows outside the dirty cells are clear: every pixel of them would be passed over.
  const int32_t w = system.canvasWidth;
  if (!system.canvas || w <= 0 || system.dirtyFirst >= system.dirtyEnd) return;
  const auto first = static_cast<int32_t>(system.dirtyFirst / static_cast<size_t>(w));
  const auto last = static_cast<int32_t>((system.dirtyEnd - 1) / static_cast<size_t>(w));
  const PlatRect rows{0, first, w - 1, last - first};
  platPut(target, 0, first, system.canvas, &rows, kPutTransparent, nullptr, nullptr);
}

void releaseParticles(CParticleSystem& system) {
  platDestroyImage(system.canvas);
  system.canvas = nullptr;
  std::vector<uint32_t>().swap(system.heat);
  std::vector<uint32_t>().swap(system.palette);
  std::vector<CParticleBurst>().swap(system.bursts);
  system.burstCount = 0;
}
