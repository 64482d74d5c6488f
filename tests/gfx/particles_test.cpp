/*
 * Checks the particle system from the start of a burst to the pixels it leaves on a layer. Tests
 * either place particles by hand or call burst(), run stepParticles, then read the heat grid, the
 * canvas coloured from it and the particles themselves. A step with a positive dt uses that time,
 * while 0 makes the system measure time from lastTime. Queued random numbers and a scripted clock
 * make the results exact. The last tests limit memory in a child process and expect the system to
 * carry on without the explosion.
 */
#include "gfx/particles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

#include "platform/script/script.h"
#include "support/address_space.h"

namespace {

const std::vector<uint32_t> kPalette = {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F,
                                        0xFFF26522, 0xFFFBAF5D, 0xFFFFF799, 0xFFFFFFFF};
constexpr uint32_t kClear = 0xFFFF00FF;

// Pairs createCanvases with releaseParticles, so a test that leaves early on a failed ASSERT still
// releases the system.
struct Particles {
  CParticleSystem system;
  Particles() {
    createCanvases(system);
    setPalette(system, kPalette);
  }
  ~Particles() { releaseParticles(system); }

  // A burst of hand-placed particles, fast enough not to die in a short step.
  void place(const std::vector<std::pair<float, float>>& at) {
    CParticleBurst b;
    for (auto [x, y] : at) {
      CParticle p;
      p.x = x;
      p.y = y;
      p.dirX = 1;
      // In a step of 0.01 s this moves the particle one pixel to the right.
      p.speed = 100;
      b.particles.push_back(p);
    }
    // The counts are stored apart from the vectors and must be kept equal to their sizes.
    b.particleCount = static_cast<int32_t>(b.particles.size());
    system.bursts.push_back(b);
    system.burstCount = static_cast<int32_t>(system.bursts.size());
  }
  uint32_t heat(int32_t col, int32_t row) const {
    return system.heat[static_cast<size_t>(row) * system.canvasWidth + col];
  }
  uint32_t pixel(int32_t col, int32_t row) const {
    return system.canvas->pixels[static_cast<size_t>(row) * system.canvasWidth + col];
  }
};

TEST(Particles, HeatToPaletteTable) {
  Particles p;
  // The index is heat x 7 / 20 rounded to nearest and capped at 7: heat 5 gives 1.75, so 2. Heat
  // 10 would be 3.5 on paper, but the float ratio is slightly below 0.35 and the result is 3.
  const int32_t want[] = {0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 5, 5, 5, 6, 6, 6, 7, 7, 7, 7};
  for (uint32_t heat = 0; heat < std::size(want); ++heat) {
    EXPECT_EQ(heatPaletteIndex(p.system, heat), want[heat]) << "heat " << heat;
  }
  // This heat does not fit in a signed 32-bit integer and must still end at the last colour.
  EXPECT_EQ(heatPaletteIndex(p.system, 4000000000u), 7);
  EXPECT_EQ(p.system.heatToColour, 7.0f / 20.0f);
}

// Positions to place, in order, and the cells to inspect after one step. Cells not listed are not
// checked.
struct HeatCase {
  const char* what;
  std::vector<std::pair<float, float>> particles;
  struct Cell {
    int32_t col, row;
    uint32_t heat, pixel;
  };
  std::vector<Cell> cells;
};

// A particle adds 5 to its own cell and sets the four side neighbours to that cell's old heat plus
// 1. In "neighbours overwrite" the first leaves 5 at column 10 and 1 at column 11; the second
// raises column 11 to 6 and sets columns 10 and 12 to 2. Heat 1 stays clear. The column is
// rounded, halves to even (10.5 to 10, 13.5 to 14), but the row drops its fraction (20.9 to 20).
const HeatCase kHeatCases[] = {
    {"one particle",
     {{10.2f, 20.7f}},
     {{10, 20, 5, 0xFF790000},
      {11, 20, 1, kClear},
      {9, 20, 1, kClear},
      {10, 21, 1, kClear},
      {10, 19, 1, kClear},
      {11, 21, 0, kClear}}},
    {"two in one cell",
     {{10.2f, 20.7f}, {10.4f, 20.1f}},
     {{10, 20, 10, 0xFFA4320F}, {11, 20, 6, 0xFF790000}, {10, 19, 6, 0xFF790000}}},
    // The later particle overwrites its neighbours, the earlier one's centre included.
    {"neighbours overwrite",
     {{10.0f, 20.0f}, {11.0f, 20.0f}},
     {{10, 20, 2, 0xFF3C0000}, {11, 20, 6, 0xFF790000}, {12, 20, 2, 0xFF3C0000}}},
    {"cell index rounds halves to even",
     {{10.5f, 20.9f}, {13.5f, 30.0f}},
     {{10, 20, 5, 0xFF790000}, {14, 30, 5, 0xFF790000}, {13, 30, 1, kClear}}},
    {"inner edges are live",
     {{1.01f, 1.01f}, {237.99f, 297.99f}},
     {{1, 1, 5, 0xFF790000}, {238, 297, 5, 0xFF790000}, {239, 297, 1, kClear}}},
};

TEST(Particles, HeatStencilAndColours) {
  for (const HeatCase& c : kHeatCases) {
    Particles p;
    p.place(c.particles);
    // Heat is laid down at the placed positions, before the one-pixel move, so the expected cells
    // follow from the table's coordinates.
    stepParticles(p.system, 0.01);
    for (const auto& cell : c.cells) {
      EXPECT_EQ(p.heat(cell.col, cell.row), cell.heat)
          << c.what << " " << cell.col << "," << cell.row;
      EXPECT_EQ(p.pixel(cell.col, cell.row), cell.pixel)
          << c.what << " " << cell.col << "," << cell.row;
    }
    EXPECT_EQ(p.system.bursts[0].finished, 0) << c.what;
  }
}

TEST(Particles, OutsideTheStrictBoundsIsNotLive) {
  // Live means 1 < x < 238 and 1 < y < 298, so a particle exactly on a limit is already out.
  const std::pair<float, float> outside[] = {{1.0f, 50.0f},   {238.0f, 50.0f}, {50.0f, 1.0f},
                                             {50.0f, 298.0f}, {-5.0f, 50.0f},  {50.0f, 400.0f}};
  for (auto at : outside) {
    Particles p;
    p.place({at});
    stepParticles(p.system, 0.01);
    EXPECT_EQ(p.system.bursts[0].particles[0].dead, 1) << at.first << "," << at.second;
    // The burst is finished in the same step in which its last live particle dies.
    EXPECT_EQ(p.system.bursts[0].finished, 1);
    EXPECT_EQ(p.system.bursts[0].particles[0].x, at.first) << "a dead particle does not move";
    for (uint32_t h : p.system.heat) ASSERT_EQ(h, 0u);
  }
}

TEST(Particles, StepMovesSlowsAndDrifts) {
  Particles p;
  p.place({{100.0f, 100.0f}});
  p.system.bursts[0].drift = 50.0f;
  CParticle& q = p.system.bursts[0].particles[0];
  q.dirX = 0.6f;
  q.dirY = 0.8f;
  stepParticles(p.system, 0.1);
  // The move uses the speed from before the step: x = 100 + 0.6 x 100 x 0.1 = 106. Drift is added
  // to y alone: 100 + 0.8 x 10 + 50 x 0.1 = 113. Speed then loses 8 x dt of itself: 100 x (1 -
  // 0.8) = 20.
  EXPECT_FLOAT_EQ(q.x, 106.0f);
  EXPECT_FLOAT_EQ(q.y, 113.0f);
  EXPECT_FLOAT_EQ(q.speed, 20.0f);
  EXPECT_EQ(q.dead, 0);

  // Below 4 pixels per second a draw above 0.88 kills it; below 0.2 it always dies.
  q.speed = 3.0f;
  // The limit is strict: a draw of exactly 0.88 spares the particle, which is still slower than 4
  // at the next step.
  scriptQueueRandom({0.88});
  stepParticles(p.system, 0.01);
  EXPECT_EQ(q.dead, 0);
  scriptQueueRandom({0.89});
  stepParticles(p.system, 0.01);
  EXPECT_EQ(q.dead, 1);

  Particles slow;
  slow.place({{100.0f, 100.0f}});
  slow.system.bursts[0].particles[0].speed = 0.2f;
  // A draw of 0 would spare it under the 0.88 rule, so this death comes from the low speed alone.
  scriptQueueRandom({0.0});
  stepParticles(slow.system, 0.01);
  EXPECT_EQ(slow.system.bursts[0].particles[0].dead, 1);
  EXPECT_EQ(slow.heat(100, 100), 5u) << "heat is laid down before the particle moves";
}

TEST(Particles, CanvasDrawsOverTheTargetWhereHot) {
  Particles p;
  p.place({{10.2f, 20.7f}});
  stepParticles(p.system, 0.01);
  // The layer is narrower than the canvas, so its own width of 176 is the stride in the indices
  // below.
  PlatImage* layer = platCreateImage(176, 240, 0xFF000000);
  drawParticles(p.system, layer);
  EXPECT_EQ(layer->pixels[20 * 176 + 10], 0xFF790000u);
  // The neighbour has heat 1, which is clear on the canvas, so the layer's black shows through.
  EXPECT_EQ(layer->pixels[20 * 176 + 11], 0xFF000000u);
  platDestroyImage(layer);
}

TEST(Particles, SelfTimedStepDoesNothingWithinOneTimerTick) {
  Particles p;
  p.place({{100.0f, 100.0f}});
  // Leaves 0.01 s for the first self-timed step: 100 x 0.01 moves x from 100 to 101.
  p.system.lastTime = kScriptStartTime - 0.01;
  stepParticles(p.system, 0);
  EXPECT_EQ(p.system.lastTime, kScriptStartTime);
  const CParticle& q = p.system.bursts[0].particles[0];
  EXPECT_FLOAT_EQ(q.x, 101.0f);

  p.system.heat[0] = 77;  // a pass that ran would clear it
  stepParticles(p.system, 0);
  EXPECT_FLOAT_EQ(q.x, 101.0f);
  EXPECT_EQ(p.system.heat[0], 77u);

  scriptAdvance(0.02);
  stepParticles(p.system, 0);
  // The first step slowed the particle to 100 x (1 - 8 x 0.01) = 92, and 0.02 s have passed since
  // lastTime.
  EXPECT_FLOAT_EQ(q.x, 101.0f + 92.0f * 0.02f);
  EXPECT_EQ(p.system.lastTime, kScriptStartTime + 0.02);

  // A given dt leaves the clock alone.
  scriptAdvance(1.0);
  stepParticles(p.system, 0.01);
  EXPECT_EQ(p.system.lastTime, kScriptStartTime + 0.02);
}

TEST(Particles, BurstSizes) {
  struct {
    float size;
    // The count is 200 + 50 x size without its fraction: 0.5 gives 225, and 0.01 gives 200. Size
    // -10 would give -300, and NaN and 1e30 give no usable count, so none of these starts a burst.
    int32_t particles;  // -1: no burst
  } const cases[] = {{0.5f, 225},  {2.0f, 300}, {4.0f, 400}, {0.01f, 200},
                     {-10.0f, -1}, {NAN, -1},   {1e30f, -1}};
  for (const auto& c : cases) {
    Particles p;
    burst(p.system, 50, 60, c.size, 125.0f);
    if (c.particles < 0) {
      EXPECT_EQ(p.system.burstCount, 0) << c.size;
      continue;
    }
    // ASSERT rather than EXPECT, because bursts[0] is read next and must exist.
    ASSERT_EQ(p.system.burstCount, 1) << c.size;
    const CParticleBurst& b = p.system.bursts[0];
    EXPECT_EQ(b.particleCount, c.particles) << c.size;
    EXPECT_EQ(b.particles.size(), static_cast<size_t>(c.particles));
    EXPECT_EQ(b.finished, 0);
    EXPECT_EQ(b.drift, 125.0f);
    // The last particle is read to show that filling reaches the end of the burst.
    EXPECT_EQ(b.particles.back().x, 50.0f);
    EXPECT_EQ(b.particles.back().y, 60.0f);
    EXPECT_EQ(scriptBeepCount(), 0);
  }
}

TEST(Particles, SizeZeroBeepsAndStartsNothing) {
  Particles p;
  // Size 0 is a case of its own, as the count formula would give 200 particles. The queued number
  // must still be first in line afterwards, which proves that burst() returned before drawing any.
  scriptQueueRandom({0.125});
  burst(p.system, 50, 60, 0.0f, 10.0f);
  EXPECT_EQ(scriptBeepCount(), 1);
  EXPECT_EQ(p.system.burstCount, 0);
  EXPECT_TRUE(p.system.bursts.empty());
  EXPECT_EQ(platRandom(), 0.125) << "no random number was used";
}

TEST(Particles, RandomDrawsInOrder) {
  Particles p;
  // A particle takes an angle and a speed, then two draws that each decide whether one more number
  // is taken. One draw too many or too few would shift all later values.
  scriptQueueRandom({
      0.5,                 // maxSpeed = 0.5 x 0.5 x 150 = 37.5
      0.25, 0.5,           // particle 0: angle pi/2, speed 18.75
      0.995, 0.4,          // ... fast one: speed 0.4 x 37.5 x 2 = 30
      0.999, 0.8,          // ... new maxSpeed 0.8 x 0.5 x 150 = 60
      0.0, 0.5, 0.1, 0.1,  // particle 1: angle 0, speed 30, no branch taken
      0.5, 0.25,           // particle 2: angle pi, speed 15
  });
  burst(p.system, 20, 30, 0.5f, 0.0f);
  const auto& ps = p.system.bursts[0].particles;
  // The fast branch replaces the 18.75. The new maximum of 60 does not touch particle 0 but counts
  // for those after it: 0.5 x 60 = 30 and 0.25 x 60 = 15.
  EXPECT_EQ(ps[0].speed, 30.0f);
  // The float nearest to pi/2 has a cosine that is tiny but not 0, so the expected value goes
  // through the same rounding.
  EXPECT_EQ(ps[0].dirX, static_cast<float>(std::cos(static_cast<float>(std::numbers::pi / 2))));
  EXPECT_EQ(ps[0].dirY, 1.0f);
  EXPECT_EQ(ps[1].speed, 30.0f);
  EXPECT_EQ(ps[1].dirX, 1.0f);
  EXPECT_EQ(ps[1].dirY, 0.0f);
  EXPECT_EQ(ps[2].speed, 15.0f);
  EXPECT_EQ(ps[2].dirX, -1.0f);
  for (const CParticle& q : ps) EXPECT_EQ(q.dead, 0);
}

TEST(Particles, FinishedBurstIsReused) {
  Particles p;
  burst(p.system, -50, -50, 0.5f, 1.0f);  // off the canvas: finishes at the first step
  burst(p.system, 100, 100, 2.0f, 2.0f);
  ASSERT_EQ(p.system.burstCount, 2);
  // A burst off the canvas still starts as live; a step has to find its particles outside.
  EXPECT_EQ(p.system.bursts[0].finished, 0);
  stepParticles(p.system, 0.001);
  EXPECT_EQ(p.system.bursts[0].finished, 1);
  EXPECT_EQ(p.system.bursts[1].finished, 0);

  burst(p.system, 120, 130, 4.0f, 3.0f);
  ASSERT_EQ(p.system.burstCount, 2);
  // This reference is valid only until a burst is appended, which may move the vector's elements.
  // The slot held 225 particles before, so reuse must also be able to enlarge it.
  const CParticleBurst& reused = p.system.bursts[0];
  EXPECT_EQ(reused.finished, 0);
  EXPECT_EQ(reused.particleCount, 400);
  EXPECT_EQ(reused.drift, 3.0f);
  EXPECT_EQ(reused.particles[0].x, 120.0f);

  burst(p.system, 120, 130, 4.0f, 3.0f);
  EXPECT_EQ(p.system.burstCount, 3) << "no finished burst left: a new one is appended";
}

TEST(Particles, NoStepWithoutBursts) {
  Particles p;
  // A marker in the grid: with no burst the step must return without touching the heat.
  p.system.heat[5] = 9;
  stepParticles(p.system, 0.01);
  EXPECT_EQ(p.system.heat[5], 9u);
}

#if !defined(__SANITIZE_ADDRESS__) && !defined(__SANITIZE_THREAD__)
// Sanitizers reserve far more address space up front, so these tests run in the plain builds.

bool noneLive(const CParticleSystem& system) {
  for (int32_t i = 0; i < system.burstCount; ++i) {
    if (system.bursts[i].finished == 0) return false;
  }
  return true;
}

// A million particles (24 MB) with 8 MB to be had: the burst is not shown and a line says so;
// the next burst that fits is shown.
TEST(Particles, ABurstThatFindsNoMemoryIsNotShown) {
  // The limit is set in a child process and so does not affect the other tests; the exit code
  // carries the result back. The fixture comes before the limit, so its canvases are already
  // allocated. Size 20000 asks for 200 + 50 x 20000 = 1,000,200 particles. The 300 of the second
  // burst must then end up in slot 0, whether or not the failed one left a slot there.
  EXPECT_EXIT(
      {
        Particles p;
        limitAddressSpace(8 << 20);
        burst(p.system, 100, 100, 20000.0f, 0.0f);
        const bool said =
            scriptLines() == std::vector<std::string>{"an explosion is not shown: out of memory"};
        const bool skipped = noneLive(p.system);
        burst(p.system, 100, 100, 2.0f, 0.0f);
        const bool next = p.system.burstCount == 1 && p.system.bursts[0].finished == 0 &&
                          p.system.bursts[0].particleCount == 300;
        std::_Exit(said && skipped && next ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

// A canvas of 2048 x 2048 (16 MB, and as much heat) with 24 MB to be had: the game goes on
// without explosions, and says so once.
TEST(Particles, ACanvasThatFindsNoMemoryLeavesNoExplosions) {
  // The system is built without the fixture, which would create canvases of the default size
  // before the limit applies. Either 16 MB block would fit in 24 MB alone but not both, so
  // whichever succeeds must be given up too: canvas null and heat empty. Stepping, drawing and
  // releasing must then work without a canvas, since a crash would keep the child from exiting
  // with 0.
  EXPECT_EXIT(
      {
        CParticleSystem system;
        system.canvasWidth = system.canvasHeight = 2048;
        limitAddressSpace(24 << 20);
        createCanvases(system);
        setPalette(system, kPalette);
        const bool said = scriptLines() ==
                          std::vector<std::string>{"no explosions: out of memory for their canvas"};
        const bool none = system.canvas == nullptr && system.heat.empty();
        // Bursts that no step could finish take the same slot, none of them live.
        for (int i = 0; i < 3; ++i) burst(system, 100, 100, 2.0f, 0.0f);
        const bool bounded = system.burstCount <= 1 && noneLive(system);
        stepParticles(system, 0.01);
        PlatImage* target = platCreateImage(64, 64, 0);
        drawParticles(system, target);
        platDestroyImage(target);
        releaseParticles(system);
        std::_Exit(said && none && bounded ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}
#endif

}  // namespace
