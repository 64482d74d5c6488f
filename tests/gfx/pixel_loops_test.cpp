// The whole-row loops that stand in for per-pixel calls must give exactly what the calls give:
// puts with a known blender or the transparent rule, the presentation's merge of shadows and
// sprites, fills, and the particle canvas coloured from the heat grid.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "gfx/blenders.h"
#include "gfx/particles.h"
#include "gfx/platform.h"
#include "gfx/screen.h"
#include "platform/script/script.h"

namespace {

// The same rules, behind pointers the put does not know, so it calls them pixel by pixel.
uint32_t viaInvert(uint32_t s, uint32_t d, void* u) {
  return blendInvert(s, d, u);
}
uint32_t viaBrighten(uint32_t s, uint32_t d, void* u) {
  return blendBrighten(s, d, u);
}
uint32_t viaShadow(uint32_t s, uint32_t d, void* u) {
  return blendShadow(s, d, u);
}
uint32_t viaCompositor(uint32_t s, uint32_t d, void* u) {
  return blendShadowCompositor(s, d, u);
}
uint32_t viaTransparent(uint32_t s, uint32_t d, void*) {
  return isMagenta(s) ? d : s;
}

struct Lcg {
  uint32_t state;
  uint32_t next() {
    state = state * 1664525u + 1013904223u;
    return state >> 8;
  }
  int32_t below(int32_t n) { return static_cast<int32_t>(next() % static_cast<uint32_t>(n)); }
  // Pixels of every kind the rules tell apart: magenta in any alpha, exact 0, opaque black,
  // anything else; in runs, as sprites and layers have them.
  uint32_t pixel() {
    switch (next() % 6) {
      case 0:
        return 0xFFFF00FF;
      case 1:
        return (next() << 24) | 0xFF00FF;
      case 2:
        return 0;
      case 3:
        return 0xFF000000;
      default:
        return next() * 2654435761u;
    }
  }
};

std::vector<uint32_t> pixelsOf(const PlatImage* image) {
  return {image->pixels, image->pixels + image->width * image->height};
}

void fillRandom(PlatImage* image, Lcg& lcg) {
  const int32_t n = image->width * image->height;
  for (int32_t i = 0; i < n;) {
    const uint32_t p = lcg.pixel();
    // Runs from 1 to 40 pixels, so blocks are sometimes all alike and sometimes mixed.
    for (int32_t run = 1 + lcg.below(40); run > 0 && i < n; --run) image->pixels[i++] = p;
  }
}

// A random source, a random target and a copy of that target, for one put each way: sizes from
// 1 up to the limits given.
struct PutPair {
  PlatImage* source;
  PlatImage* fast;
  PlatImage* slow;
  PutPair(Lcg& lcg, int32_t sourceW, int32_t sourceH, int32_t targetW, int32_t targetH) {
    source = platCreateImage(1 + lcg.below(sourceW), 1 + lcg.below(sourceH), 0);
    fast = platCreateImage(1 + lcg.below(targetW), 1 + lcg.below(targetH), 0);
    fillRandom(source, lcg);
    fillRandom(fast, lcg);
    slow = platCreateImage(fast->width, fast->height, 0);
    std::copy(fast->pixels, fast->pixels + fast->width * fast->height, slow->pixels);
  }
  ~PutPair() {
    platDestroyImage(source);
    platDestroyImage(fast);
    platDestroyImage(slow);
  }
};

TEST(PixelLoops, KnownRulesPutWhatTheirBlendersGive) {
  struct Case {
    const char* name;
    PlatPutMode mode;
    PlatBlender fast;
    PlatBlender slow;
  };
  const Case cases[] = {
      {"transparent", kPutTransparent, nullptr, viaTransparent},
      {"invert", kPutCustom, blendInvert, viaInvert},
      {"brighten", kPutCustom, blendBrighten, viaBrighten},
      {"shadow", kPutCustom, blendShadow, viaShadow},
      {"shadow compositor", kPutCustom, blendShadowCompositor, viaCompositor},
  };
  Lcg lcg{7};
  for (const Case& c : cases) {
    for (int trial = 0; trial < 60; ++trial) {
      const PutPair images(lcg, 70, 50, 90, 60);
      PlatImage *source = images.source, *fast = images.fast, *slow = images.slow;
      // Every fourth put is a whole 16-pixel frame, as tiles and bullets are.
      const bool frame = trial % 4 == 1 && source->width >= 16;
      const PlatRect rect =
          frame ? PlatRect{0, 0, 15, 15}
                : PlatRect{lcg.below(20) - 5, lcg.below(20) - 5, lcg.below(60), lcg.below(40)};
      const PlatRect* r = trial % 3 == 0 ? nullptr : &rect;
      const double x = lcg.below(100) - 30 + 0.25 * lcg.below(4);
      const double y = lcg.below(70) - 20 + 0.25 * lcg.below(4);
      platPut(fast, x, y, source, r, c.mode, c.fast, nullptr);
      platPut(slow, x, y, source, r, kPutCustom, c.slow, nullptr);
      ASSERT_EQ(pixelsOf(fast), pixelsOf(slow)) << c.name << ", trial " << trial;
    }
  }
}

// The noise blenders draw a number for every covered pixel: their loop must draw as many, in the
// same order, from the queue of set numbers first and then from the generator.
TEST(PixelLoops, NoiseRulesDrawWhatTheirBlendersDraw) {
  uint32_t (*const viaGrey)(uint32_t, uint32_t, void*) = [](uint32_t s, uint32_t d, void* u) {
    return blendGreyNoise(s, d, u);
  };
  uint32_t (*const viaRed)(uint32_t, uint32_t, void*) = [](uint32_t s, uint32_t d, void* u) {
    return blendRedNoise(s, d, u);
  };
  const struct {
    const char* name;
    PlatBlender fast, slow;
  } cases[] = {{"grey", blendGreyNoise, viaGrey}, {"red", blendRedNoise, viaRed}};
  Lcg lcg{5};
  for (const auto& c : cases) {
    for (int trial = 0; trial < 40; ++trial) {
      // Up to 300 wide, past the loop's own chunk of numbers.
      const PutPair images(lcg, 300, 20, 320, 24);
      PlatImage *source = images.source, *fast = images.fast, *slow = images.slow;
      const double x = lcg.below(60) - 30, y = lcg.below(20) - 10;
      // Halves of the rounding, and 0 and the top of the range, from the queue.
      const std::vector<double> queued = {0.0, 0.5 / 128, 1.5 / 128, 0.5 / 192, 0.999999};
      // The put, then the number drawn after it: equal when both drew as many.
      auto put = [&](PlatImage* target, PlatBlender blender) {
        scriptReset();  // an empty queue
        platSeedRandom(trial);
        if (trial % 2 == 0) scriptQueueRandom(queued);
        platPut(target, x, y, source, nullptr, kPutCustom, blender, nullptr);
        return platRandom();
      };
      ASSERT_EQ(put(fast, c.fast), put(slow, c.slow)) << c.name << ", trial " << trial;
      ASSERT_EQ(pixelsOf(fast), pixelsOf(slow)) << c.name << ", trial " << trial;
    }
  }
}

TEST(PixelLoops, FillsWhatAPixelByPixelFillGives) {
  Lcg lcg{11};
  for (int trial = 0; trial < 200; ++trial) {
    PlatImage* image = platCreateImage(1 + lcg.below(60), 1 + lcg.below(40), 0xFF123456);
    const int32_t x1 = lcg.below(80) - 10, y1 = lcg.below(60) - 10;
    const int32_t x2 = trial % 4 == 0 ? image->width - 1 : lcg.below(80) - 10;
    const int32_t y2 = lcg.below(60) - 10;
    platFillBox(image, trial % 4 == 0 ? 0 : x1, y1, x2, y2, 0xFFFF00FF);
    for (int32_t y = 0; y < image->height; ++y) {
      for (int32_t x = 0; x < image->width; ++x) {
        const int32_t left = trial % 4 == 0 ? 0 : std::min(x1, x2);
        const int32_t right = trial % 4 == 0 ? x2 : std::max(x1, x2);
        const bool inside =
            x >= left && x <= right && y >= std::min(y1, y2) && y <= std::max(y1, y2);
        ASSERT_EQ(image->pixels[y * image->width + x], inside ? 0xFFFF00FFu : 0xFF123456u)
            << "trial " << trial << " at " << x << "," << y;
      }
    }
    platDestroyImage(image);
  }
}

TEST(PixelLoops, PresentationMergesAsTheTwoPutsDo) {
  scriptReset();
  CScreen screen;
  initScreen(screen, IntPair(176, 240), 2, 0);
  openScreen(screen);
  Lcg lcg{5};
  for (int frame = 0; frame < 4; ++frame) {
    fillRandom(screen.mainLayer, lcg);
    fillRandom(screen.spriteLayer, lcg);
    fillRandom(screen.shadowLayer, lcg);
    // Large empty stretches too, as in play: magenta with alpha as sprites leave it, and
    // both layers as clear as the last presentation left them, overlapping in part.
    platFillBox(screen.spriteLayer, 0, 40 * frame, 175, 40 * frame + 60, 0xFFFF00FF);
    platFillBox(screen.shadowLayer, 30, 0, 120, 239, 0xFFFF00FF);
    platFillBox(screen.spriteLayer, 0, 150, 175, 239, kMagenta);
    platFillBox(screen.shadowLayer, 0, 120 + 10 * frame, 175, 239, kMagenta);
    PlatImage* want = platCreateImage(176, 240, 0);
    std::copy(screen.mainLayer->pixels, screen.mainLayer->pixels + 176 * 240, want->pixels);
    platPut(want, 0, 0, screen.shadowLayer, nullptr, kPutCustom, viaCompositor, nullptr);
    platPut(want, 0, 0, screen.spriteLayer, nullptr, kPutCustom, viaTransparent, nullptr);
    presentFrame(screen);
    ASSERT_EQ(pixelsOf(screen.mainLayer), pixelsOf(want)) << "frame " << frame;
    const std::vector<uint32_t> clear(176 * 240, kMagenta);
    ASSERT_EQ(pixelsOf(screen.spriteLayer), clear) << "frame " << frame;
    ASSERT_EQ(pixelsOf(screen.shadowLayer), clear) << "frame " << frame;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 352; ++x) {
        ASSERT_EQ(scriptWindowPixel(x, y), want->pixels[(y / 2) * 176 + x / 2]) << x << "," << y;
      }
    }
    platDestroyImage(want);
  }
  closeScreen(screen);
}

TEST(PixelLoops, CanvasShowsThePaletteColourOfEveryCellsHeat) {
  scriptReset();
  CParticleSystem system;
  createCanvases(system);
  setPalette(system, {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F, 0xFFF26522, 0xFFFBAF5D,
                      0xFFFFF799, 0xFFFFFFFF});
  // Crowds and strays: cells from cold through every heat to far past saturation.
  for (int32_t i = 0; i < 12; ++i) burst(system, 20 + 17 * i, 30 + 21 * i, 4.0f, -25.0f);
  for (int step = 0; step < 5; ++step) {
    stepParticles(system, 0.02);
    bool hot = false;
    for (size_t i = 0; i < system.heat.size(); ++i) {
      const uint32_t h = system.heat[i];
      hot = hot || h > 20;
      const uint32_t want =
          h > 1 ? system.palette[static_cast<size_t>(heatPaletteIndex(system, h))] : 0xFFFF00FFu;
      ASSERT_EQ(system.canvas->pixels[i], want) << "cell " << i << " of heat " << h;
    }
    EXPECT_TRUE(hot || step > 0) << "the first step has cells past saturation";
  }
  releaseParticles(system);
  scriptReset();
}

// A step that clears only what the last one coloured, and a draw of only those cells, or neither
// while no burst is live, and that reads only the particles the last step left live, must leave
// what the full pass leaves: the same grid, canvas and sprite layer, frame after frame, as bursts
// start, spread, burn out and start again.
TEST(PixelLoops, IdleParticlesAreWhatTheFullPassLeaves) {
  scriptReset();
  const std::vector<uint32_t> palette = {0xFF3C0000, 0xFF3C0000, 0xFF790000, 0xFFA4320F,
                                         0xFFF26522, 0xFFFBAF5D, 0xFFFFF799, 0xFFFFFFFF};
  CParticleSystem fast, full;
  for (CParticleSystem* s : {&fast, &full}) {
    createCanvases(*s);
    setPalette(*s, palette);
  }
  PlatImage* fastLayer = platCreateImage(176, 240, kMagenta);
  PlatImage* fullLayer = platCreateImage(176, 240, kMagenta);
  int32_t skipped = 0;
  for (int frame = 0; frame < 240; ++frame) {
    // Bursts overlapping in time, far apart and close, large and small, near the edges.
    const bool starts = frame == 3 || frame == 4 || frame == 9 || frame == 150 || frame == 152;
    for (CParticleSystem* s : {&fast, &full}) {
      platSeedRandom(1000.0 + frame);
      if (starts) {
        burst(*s, 10 + (frame * 53) % 220, 8 + (frame * 37) % 280, frame == 150 ? 0.5f : 4.0f,
              frame == 9 ? 125.0f : -20.0f);
      }
      if (s == &full) {  // the full pass, every time, over every particle, the dead included
        markCanvasDirty(*s);
        for (CParticleBurst& b : s->bursts) b.liveEnd = -1;
      }
      stepParticles(*s, 0.05);
    }
    skipped += fast.dirtyTop >= fast.dirtyBottom ? 1 : 0;
    ASSERT_EQ(fast.heat, full.heat) << "frame " << frame;
    ASSERT_EQ(pixelsOf(fast.canvas), pixelsOf(full.canvas)) << "frame " << frame;
    ASSERT_EQ(fast.bursts.size(), full.bursts.size());
    platFillBox(fastLayer, 0, 0, 175, 239, 0xFF102030);
    platFillBox(fullLayer, 0, 0, 175, 239, 0xFF102030);
    drawParticles(fast, fastLayer);
    markCanvasDirty(full);
    drawParticles(full, fullLayer);
    ASSERT_EQ(pixelsOf(fastLayer), pixelsOf(fullLayer)) << "frame " << frame;
  }
  EXPECT_GT(skipped, 50) << "the bursts burn out, and the idle frames are passed over";
  EXPECT_LT(skipped, 230) << "while a burst is live its frames are drawn";
  platDestroyImage(fastLayer);
  platDestroyImage(fullLayer);
  releaseParticles(fast);
  releaseParticles(full);
  scriptReset();
}

}  // namespace
