/*
 * Checks the pixel blenders one call at a time against a table, then runs the two noise blenders
 * through platPut on a small image. Random numbers come from the scripted platform, queued before
 * the blending, which makes the noise exact. Throughout, a magenta source pixel, whatever its
 * alpha, must leave the target pixel as it was.
 */
#include "gfx/blenders.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/platform.h"
#include "platform/script/script.h"

namespace {

// One call: source s over target d, with the random numbers it may draw. The result is compared in
// all 32 bits, alpha included.
struct BlendCase {
  const char* what;
  PlatBlender blender;
  uint32_t s, d;
  std::vector<double> randoms;
  uint32_t want;
};

// Grey noise is the random number times 128, red noise times 192, with halves rounded to the even
// side. Green and blue in red noise are a quarter of the already rounded red: 3.0 / 128 gives 4.5,
// so red is 4 and the others 1.
const BlendCase kCases[] = {
    {"invert", blendInvert, 0xFF123456, 0xFF000000, {}, 0x00EDCBA9},
    {"invert magenta", blendInvert, 0xFFFF00FF, 0x11223344, {}, 0x11223344},
    {"invert magenta any alpha", blendInvert, 0x00FF00FF, 0x11223344, {}, 0x11223344},
    {"invert near magenta", blendInvert, 0xFFFF00FE, 0, {}, 0x0000FF01},
    {"brighten", blendBrighten, 0x00102030, 0, {}, 0xFF90A0B0},
    {"brighten magenta", blendBrighten, 0x7FFF00FF, 0x55, {}, 0x55},
    {"grey half", blendGreyNoise, 0x00000000, 0, {0.5}, 0xFF404040},
    {"grey keeps source bits", blendGreyNoise, 0x00010203, 0, {0.0}, 0xFF010203},
    {"grey rounds 0.5 down", blendGreyNoise, 0, 0, {0.5 / 128}, 0xFF000000},
    {"grey rounds 1.5 up", blendGreyNoise, 0, 0, {1.5 / 128}, 0xFF020202},
    {"grey rounds 2.5 down", blendGreyNoise, 0, 0, {2.5 / 128}, 0xFF020202},
    {"grey top", blendGreyNoise, 0, 0, {0.999}, 0xFF808080},
    {"grey magenta", blendGreyNoise, 0xFFFF00FF, 0x12, {0.5}, 0x12},
    {"red half", blendRedNoise, 0, 0, {0.5}, 0xFF601818},
    {"red 1.5 rounds to 2, then 0.5 to 0", blendRedNoise, 0, 0, {1.0 / 128}, 0xFF020000},
    {"red 4.5 rounds to 4, then 1", blendRedNoise, 0, 0, {3.0 / 128}, 0xFF040101},
    {"red 6 gives 1.5, rounds to 2", blendRedNoise, 0, 0, {1.0 / 32}, 0xFF060202},
    {"red magenta", blendRedNoise, 0xFFFF00FF, 0x34, {0.5}, 0x34},
    {"shadow", blendShadow, 0xFF000000, 0xFFFFFFFF, {}, 0},
    {"shadow of white", blendShadow, 0xFFFFFFFF, 0xFF808080, {}, 0},
    {"shadow magenta", blendShadow, 0xFFFF00FF, 0xFF808080, {}, 0xFF808080},
    {"compositor halves", blendShadowCompositor, 0, 0xFFFFFFFF, {}, 0xFF7F7F7F},
    {"compositor drops fractions, sets alpha",
     blendShadowCompositor,
     0,
     0x00818283,
     {},
     0xFF404141},
    {"compositor ones to black", blendShadowCompositor, 0, 0x01010101, {}, 0xFF000000},
    {"compositor ignores opaque black",
     blendShadowCompositor,
     0xFF000000,
     0xFF808080,
     {},
     0xFF808080},
    {"compositor ignores magenta", blendShadowCompositor, 0xFF00FF, 0xFF808080, {}, 0xFF808080},
};

TEST(Blenders, TableOfPixels) {
  for (const BlendCase& c : kCases) {
    // The reset comes before the queueing, so each row starts from its own numbers.
    scriptReset();
    scriptQueueRandom(c.randoms);
    EXPECT_EQ(c.blender(c.s, c.d, nullptr), c.want) << c.what;
  }
}

// Every covered pixel uses up one random number, magenta ones too, so the numbers line up with
// the pixels they fall on.
TEST(Blenders, NoiseDrawsOneNumberPerPixelMagentaIncluded) {
  // The magenta pixel in the middle must use up 0.75. If it drew nothing, the third pixel would
  // get 0.75 instead of 0.5 and come out as FF606060 in grey, not FF404040.
  struct {
    PlatBlender blender;
    uint32_t first, third;
  } const cases[] = {{blendGreyNoise, 0xFF202020, 0xFF404040},
                     {blendRedNoise, 0xFF300C0C, 0xFF601818}};
  for (const auto& c : cases) {
    scriptReset();
    // The source is zero outside the middle pixel, so the outer results are the noise alone.
    PlatImage* source = platCreateImage(3, 1, 0);
    PlatImage* target = platCreateImage(3, 1, 0x00000077);
    source->pixels[1] = 0xFFFF00FF;
    scriptQueueRandom({0.25, 0.75, 0.5});
    platPut(target, 0, 0, source, nullptr, kPutCustom, c.blender, nullptr);
    EXPECT_EQ(target->pixels[0], c.first);
    EXPECT_EQ(target->pixels[1], 0x00000077u);
    EXPECT_EQ(target->pixels[2], c.third);
    platDestroyImage(source);
    platDestroyImage(target);
  }
}

}  // namespace
