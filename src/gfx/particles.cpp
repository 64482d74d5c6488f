// Explosion bursts that heat a grid, coloured through a palette from dark red to white.
#include "gfx/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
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

// The canvas from the heat grid over one run of a row: cells hotter than 1 in their palette
// colour, the rest clear. Most of the grid being cold, runs of cold cells are cleared 16 at a
// time. `colours` holds the colour of every heat up to `top`; without it (a saturation point set
// by hand beyond the table) the cells are coloured one by one.
inline void colourRun(const CParticleSystem& system, uint32_t* __restrict pixels,
                      const uint32_t* __restrict heat, size_t n, const uint32_t* colours,
                      uint32_t top) {
  if (!colours) {
    for (size_t i = 0; i < n; ++i) {
      pixels[i] = heat[i] > 1
                      ? system.palette[static_cast<size_t>(heatPaletteIndex(system, heat[i]))]
                      : kCanvasClear;
    }
    return;
  }
  constexpr size_t kRun = 16;
  size_t i = 0;
  for (; i + kRun <= n; i += kRun) {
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
  for (; i < n; ++i) pixels[i] = colours[std::min(heat[i], top)];
}

// After the particles heated the grid: the rows [top, bottom) that were dirty or now are get
// their canvas coloured over both runs, the old (now cold) and the new, and the new runs become
// the dirty ones. The centres the particles heated lie in rows [lowRow, highRow] (none when
// lowRow > highRow); every cell they heated is within one row and one column of a centre.
void colourCanvas(CParticleSystem& system, int32_t lowRow, int32_t highRow) {
  const int32_t w = system.canvasWidth;
  const auto h = static_cast<int32_t>(system.dirtyLeft.size());
  uint32_t colours[kMaxHeatColours];
  const uint32_t saturated = saturatedHeat(system);
  const bool table = system.palette.empty() || saturated < kMaxHeatColours;
  const uint32_t topHeat = std::min(saturated, kMaxHeatColours - 1);
  for (uint32_t v = 0; v < kMaxHeatColours; ++v) {
    const uint32_t heat = std::min(v, topHeat);
    colours[v] = heat > 1 && !system.palette.empty()
                     ? system.palette[static_cast<size_t>(heatPaletteIndex(system, heat))]
                     : kCanvasClear;
  }
  const bool heated = lowRow <= highRow;
  const int32_t newTop = heated ? std::max(lowRow - 1, 0) : 0;
  const int32_t newBottom = heated ? std::min(highRow + 2, h) : 0;
  int32_t top = newTop, bottom = newBottom;
  if (system.dirtyTop < system.dirtyBottom) {
    top = heated ? std::min(top, system.dirtyTop) : system.dirtyTop;
    bottom = heated ? std::max(bottom, system.dirtyBottom) : system.dirtyBottom;
  }
  const int32_t* centreLeft = system.centreLeft.data();
  const int32_t* centreRight = system.centreRight.data();
  for (int32_t y = top; y < bottom; ++y) {
    int32_t newLeft = INT32_MAX, newRight = INT32_MIN;
    for (int32_t r = std::max(y - 1, lowRow); r <= std::min(y + 1, highRow); ++r) {
      newLeft = std::min(newLeft, centreLeft[r]);
      newRight = std::max(newRight, centreRight[r]);
    }
    if (newLeft <= newRight) {
      newLeft = std::max(newLeft - 1, 0);
      newRight = std::min(newRight + 2, w);
    } else {
      newLeft = newRight = 0;
    }
    int32_t left = system.dirtyLeft[y], right = system.dirtyRight[y];
    if (left >= right) {
      left = newLeft;
      right = newRight;
    } else if (newLeft < newRight) {
      left = std::min(left, newLeft);
      right = std::max(right, newRight);
    }
    if (left < right) {
      const size_t at = static_cast<size_t>(y) * w + left;
      colourRun(system, system.canvas->pixels + at, system.heat.data() + at,
                static_cast<size_t>(right - left), table ? colours : nullptr, topHeat);
    }
    system.dirtyLeft[y] = newLeft;
    system.dirtyRight[y] = newRight;
  }
  system.dirtyTop = newTop;
  system.dirtyBottom = newBottom;
}

}  // namespace

void createCanvases(CParticleSystem& system) {
  platDestroyImage(system.canvas);
  system.canvas = platCreateImage(system.canvasWidth, system.canvasHeight, kCanvasClear);
  try {
    const int64_t cells = system.canvas ? int64_t{system.canvasWidth} * system.canvasHeight : 0;
    const auto rows = static_cast<size_t>(system.canvas ? system.canvasHeight : 0);
    system.heat.assign(static_cast<size_t>(cells), 0);
    system.dirtyLeft.assign(rows, 0);
    system.dirtyRight.assign(rows, 0);
    system.centreLeft.assign(rows, INT32_MAX);
    system.centreRight.assign(rows, INT32_MIN);
  } catch (const std::bad_alloc&) {
    platDestroyImage(system.canvas);
    system.canvas = nullptr;
  }
  system.dirtyTop = system.dirtyBottom = 0;
  // The game goes on without explosions.
  if (!system.canvas) {
    std::vector<uint32_t>().swap(system.heat);
    for (auto* rows :
         {&system.dirtyLeft, &system.dirtyRight, &system.centreLeft, &system.centreRight}) {
      std::vector<int32_t>().swap(*rows);
    }
    platPrintLine("no explosions: out of memory for their canvas");
  }
}

void markCanvasDirty(CParticleSystem& system) {
  if (!system.canvas) return;
  std::fill(system.dirtyLeft.begin(), system.dirtyLeft.end(), 0);
  std::fill(system.dirtyRight.begin(), system.dirtyRight.end(), system.canvasWidth);
  system.dirtyTop = 0;
  system.dirtyBottom = static_cast<int32_t>(system.dirtyLeft.size());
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
  // Short of memory the burst is not shown; the slot stays free for the next.
  try {
    if (!slot) {
      system.bursts.emplace_back();
      system.burstCount = static_cast<int32_t>(system.bursts.size());
      slot = &system.bursts.back();
      slot->finished = 1;
    }
    slot->particles.assign(static_cast<size_t>(n), CParticle{});
  } catch (const std::bad_alloc&) {
    platPrintLine("an explosion is not shown: out of memory");
    return;
  }
  slot->drift = drift;
  slot->particleCount = n;
  // Without a canvas (its memory could not be had) no step would ever finish the burst: it is
  // finished at once, so the next one takes its slot again.
  slot->finished = system.canvas ? 0 : 1;
  slot->liveEnd = -1;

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
  if (system.dirtyTop >= system.dirtyBottom) {
    bool active = false;
    for (int32_t b = 0; b < system.burstCount && !active; ++b) {
      active = system.bursts[b].finished == 0;
    }
    if (!active) return;
  }

  const int32_t w = system.canvasWidth;
  const int32_t h = system.canvasHeight;
  uint32_t* heat = system.heat.data();
  for (int32_t y = system.dirtyTop; y < system.dirtyBottom; ++y) {
    const size_t row = static_cast<size_t>(y) * w;
    std::fill(heat + row + system.dirtyLeft[y], heat + row + system.dirtyRight[y], 0u);
  }

  int32_t lowRow = INT32_MAX, highRow = INT32_MIN;  // the rows of the centres heated in this step
  int32_t* centreLeft = system.centreLeft.data();
  int32_t* centreRight = system.centreRight.data();
  const float right = static_cast<float>(w - 2);
  const float bottom = static_cast<float>(h - 2);
  for (int32_t b = 0; b < system.burstCount; ++b) {
    CParticleBurst& burst = system.bursts[b];
    if (burst.finished != 0) continue;
    burst.finished = 1;
    CParticle* particles = burst.particles.data();
    const auto count = static_cast<int32_t>(burst.particles.size());
    const int32_t end = burst.liveEnd < 0 || burst.liveEnd > count ? count : burst.liveEnd;
    int32_t kept = 0;
    for (int32_t i = 0; i < end; ++i) {
      CParticle& p = particles[i];
      // Strict bounds keep the four neighbours of the cell inside the grid.
      if (p.dead != 0 || !(1.0f < p.x && p.x < right && 1.0f < p.y && p.y < bottom)) {
        p.dead = 1;
        continue;
      }
      burst.finished = 0;
      // y is above 1 here, so truncation floors it; x rounds to the nearest cell, halves to even.
      const auto y = static_cast<int32_t>(p.y);
      const auto column = static_cast<int32_t>(std::nearbyint(p.x));
      const int64_t c = int64_t{y} * w + column;
      lowRow = std::min(lowRow, y);
      highRow = std::max(highRow, y);
      centreLeft[y] = std::min(centreLeft[y], column);
      centreRight[y] = std::max(centreRight[y], column);
      const uint32_t old = heat[c];
      heat[c] = old + 5;
      heat[c + 1] = old + 1;
      heat[c - 1] = old + 1;
      heat[c + w] = old + 1;
      heat[c - w] = old + 1;

      CParticle moved = p;
      const double speed = p.speed;
      moved.x = static_cast<float>(p.x + speed * p.dirX * dt);
      moved.y = static_cast<float>(p.y + (speed * p.dirY + burst.drift) * dt);
      moved.speed = static_cast<float>(speed - 8.0 * dt * speed);
      const bool dies = (moved.speed < 4.0f && platRandom() > 0.88) || moved.speed < 0.2f;
      if (dies) {
        moved.dead = 1;
        p = moved;
        continue;
      }
      // Live ones move to the front, in order; the place one leaves is dead.
      if (kept != i) p.dead = 1;
      particles[kept++] = moved;
    }
    burst.liveEnd = kept;
  }
  colourCanvas(system, lowRow, highRow);
  for (int32_t y = lowRow; y <= highRow; ++y) {
    centreLeft[y] = INT32_MAX;
    centreRight[y] = INT32_MIN;
  }
}

int32_t heatPaletteIndex(const CParticleSystem& system, uint32_t heat) {
  const auto maxHeat = static_cast<uint32_t>(std::max(system.maxHeat, 0));
  // In double: 10 x 0.35f is 3.4999999 there but rounds up to 3.5 in float.
  const double index = std::nearbyint(std::min(heat, maxHeat) * double{system.heatToColour});
  return std::clamp(static_cast<int32_t>(index), 0, std::max(system.paletteLast, 0));
}

void drawParticles(const CParticleSystem& system, PlatImage* target) {
  // Outside the dirty cells the canvas is clear: every pixel there would be passed over.
  if (!system.canvas || !target) return;
  const int32_t bottom = std::min(system.dirtyBottom, target->height);
  for (int32_t y = system.dirtyTop; y < bottom; ++y) {
    const int32_t left = system.dirtyLeft[y];
    const int32_t right = std::min(system.dirtyRight[y], target->width);
    if (left >= right) continue;
    const PlatRect run{left, y, right - left - 1, 0};
    platPut(target, left, y, system.canvas, &run, kPutTransparent, nullptr, nullptr);
  }
}

void releaseParticles(CParticleSystem& system) {
  platDestroyImage(system.canvas);
  system.canvas = nullptr;
  std::vector<uint32_t>().swap(system.heat);
  for (std::vector<int32_t>* v :
       {&system.dirtyLeft, &system.dirtyRight, &system.centreLeft, &system.centreRight}) {
    std::vector<int32_t>().swap(*v);
  }
  system.dirtyTop = system.dirtyBottom = 0;
  std::vector<uint32_t>().swap(system.palette);
  std::vector<CParticleBurst>().swap(system.bursts);
  system.burstCount = 0;
}
