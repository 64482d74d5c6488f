// Explosion bursts that heat a grid, coloured through a palette from dark red to white.
#include "gfx/particles.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <new>
#include <numbers>

#include "base/loop_clones.h"

#if defined(MARUK_AVX2)
#include <immintrin.h>
#endif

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

// Room for the colour table in thirds of eight, the last one padded.
constexpr size_t kColourThirds = 24;
static_assert(kMaxHeatColours <= kColourThirds);

#if defined(MARUK_AVX2)
// colours[min(heat, top)] for eight cells at once, without a branch: a lookup in each third of
// the table, then the third the heat falls in. Hot and cold cells cost the same, so the ragged
// edges of explosions are no longer guessed at cell block by cell block.
[[gnu::target("avx2")]] void colourRunAvx2(uint32_t* __restrict pixels,
                                           const uint32_t* __restrict heat, size_t n,
                                           const uint32_t* colours, uint32_t top) {
  const __m256i low = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours));
  const __m256i middle = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + 8));
  const __m256i high = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(colours + 16));
  const __m256i most = _mm256_set1_epi32(static_cast<int32_t>(top));
  const __m256i seven = _mm256_set1_epi32(7), fifteen = _mm256_set1_epi32(15);
  size_t i = 0;
  for (; i + 8 <= n; i += 8) {
    const __m256i h = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(heat + i));
    const __m256i index = _mm256_min_epu32(h, most);
    __m256i c = _mm256_permutevar8x32_epi32(low, index);
    c = _mm256_blendv_epi8(c, _mm256_permutevar8x32_epi32(middle, index),
                           _mm256_cmpgt_epi32(index, seven));
    c = _mm256_blendv_epi8(c, _mm256_permutevar8x32_epi32(high, index),
                           _mm256_cmpgt_epi32(index, fifteen));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(pixels + i), c);
  }
  for (; i < n; ++i) pixels[i] = colours[std::min(heat[i], top)];
}
#endif

// The canvas from the heat grid over one run of a row: cells hotter than 1 in their palette
// colour, the rest clear. With AVX2 eight cells go at once, hot or cold; without it, most of
// the grid being cold, runs of cold cells are cleared 16 at a time. `colours` holds the colour of
// every heat up to `top` (padded to kColourThirds); without it (a saturation point set by hand
// beyond the table) the cells are coloured one by one.
[[gnu::always_inline]] inline void colourRun(const CParticleSystem& system,
                                             uint32_t* __restrict pixels,
                                             const uint32_t* __restrict heat, size_t n,
                                             const uint32_t* colours, uint32_t top) {
  if (!colours) {
    for (size_t i = 0; i < n; ++i) {
      pixels[i] = heat[i] > 1
                      ? system.palette[static_cast<size_t>(heatPaletteIndex(system, heat[i]))]
                      : kCanvasClear;
    }
    return;
  }
#if defined(MARUK_AVX2)
  if (cpuHasAvx2()) {
    colourRunAvx2(pixels, heat, n, colours, top);
    return;
  }
#endif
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
LOOP_CLONES void colourCanvas(CParticleSystem& system, int32_t lowRow, int32_t highRow) {
  const int32_t w = system.canvasWidth;
  const auto h = static_cast<int32_t>(system.dirtyLeft.size());
  uint32_t colours[kColourThirds];
  const uint32_t saturated = saturatedHeat(system);
  const bool table = system.palette.empty() || saturated < kMaxHeatColours;
  const uint32_t topHeat = std::min(saturated, kMaxHeatColours - 1);
  for (uint32_t v = 0; v < kColourThirds; ++v) {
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
    // A step's particles were last touched a frame ago and are mostly out of the caches by
    // now; fetched ahead, their lines arrive while the particles before them move.
    constexpr int32_t kAhead = 32;
    for (int32_t i = 0; i < std::min(end, kAhead); i += 2) __builtin_prefetch(particles + i);
    for (int32_t i = 0; i < end; ++i) {
      if (i + kAhead < end) __builtin_prefetch(particles + i + kAhead);
      CParticle& p = particles[i];
      // Strict bounds keep the four neighbours of the cell inside the grid.
      const bool live = p.dead == 0 && 1.0f < p.x && p.x < right && 1.0f < p.y && p.y < bottom;
      if (!live) {
        p.dead = 1;
        continue;
      }
      burst.finished = 0;
      // y is above 1 here, so truncation floors it. The row's start is a whole number, so the
      // cell rounds as x does; x lies strictly between 1 and w - 2, below 2^23, where adding and
      // taking away 2^23 in float rounds it to the nearest integer, halves to even, and the
      // cell stays in its row.
      const auto y = static_cast<int32_t>(p.y);
      const auto column = static_cast<int32_t>((p.x + 0x1.0p23f) - 0x1.0p23f);
      const int64_t c = int64_t{y} * w + column;
      // Widened without a branch: once a burst spreads, a particle's row is seldom the one
      // before's, and a test for it was guessed wrong about as often as right.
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

      const double speed = p.speed;
      const auto movedX = static_cast<float>(p.x + speed * p.dirX * dt);
      const auto movedY = static_cast<float>(p.y + (speed * p.dirY + burst.drift) * dt);
      const auto slower = static_cast<float>(speed - 8.0 * dt * speed);
      const bool dies = (slower < 4.0f && platRandom() > 0.88) || slower < 0.2f;
      // A live one is kept in order, over a dead one passed over already, and what it leaves
      // behind is dead too. Written from the values in hand: read back from the fields just
      // stored, it would wait for the stores.
      CParticle& to = dies ? p : particles[kept];
      to.x = movedX;
      to.y = movedY;
      to.dirX = p.dirX;
      to.dirY = p.dirY;
      to.speed = slower;
      to.dead = dies ? 1 : 0;
      // Without a branch, too: which particles die is chance.
      p.dead |= static_cast<uint8_t>(!dies && kept != i);
      kept += dies ? 0 : 1;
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
