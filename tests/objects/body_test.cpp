/*
 * Checks how sprites, text and explosions turn fractional points and strengths into pixels,
 * particles and sound. The tests act on the global game object, so the fixtures prepare the parts
 * they need in SetUp and release them in TearDown; leftovers would leak into the next test.
 * Drawing is judged by reading the layers back, explosions by the burst list, and sound by the
 * level of the next mixed block.
 */
#include "objects/body.h"

#include <gtest/gtest.h>

#include <cmath>

#include "game/game.h"
#include "platform/script/script.h"
#include "platform/script/script_audio.h"
#include "sound/sound_test_files.h"

namespace {

constexpr uint32_t kInk = 0xFF336699;

// Pixels lie row by row, so (x, y) is at y * width + x. The caller keeps the point inside the
// image, as nothing is checked here.
uint32_t at(const PlatImage* image, int32_t x, int32_t y) {
  return image->pixels[static_cast<size_t>(y) * image->width + x];
}

// The pixels of a layer that are not its background, as a bounding box.
struct Box {
  // The box starts inside out, so the first inked pixel sets all four edges. If nothing is inked
  // it stays equal to Box{}, which the tests use to mean an untouched layer.
  int32_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
  bool operator==(const Box&) const = default;
};
Box inkedBox(const PlatImage* image, uint32_t background) {
  Box box;
  for (int32_t y = 0; y < image->height; ++y) {
    for (int32_t x = 0; x < image->width; ++x) {
      if (at(image, x, y) == background) continue;
      box.left = std::min(box.left, x);
      box.top = std::min(box.top, y);
      box.right = std::max(box.right, x);
      box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

class BodyDrawTest : public testing::Test {
 protected:
  void SetUp() override {
    initScreen(game.screen, IntPair(176, 240), 2, 0);
    openScreen(game.screen);
    // One 4 x 4 frame of solid ink.
    sheet.frameWidthShift = 2;
    // Frame sizes are given as shifts, 1 << 2 = 4 pixels, while the image sizes below are plain
    // pixel counts; the two must agree.
    sheet.frameHeightShift = 2;
    sheet.imageWidth = 4;
    sheet.imageHeight = 4;
    sheet.image = platCreateImage(4, 4, kInk);
  }
  void TearDown() override {
    platDestroyImage(sheet.image);
    closeScreen(game.screen);
  }

  CSpriteSheet sheet;
};

// Each coordinate snaps to floor(v + 0.5): 2.5 gives 3, -2.5 gives -2 and -0.5 gives 0. Explosions
// round halves differently, so the two must not share a helper.
TEST_F(BodyDrawTest, SpriteCornerSnapsHalvesUpward) {
  struct Case {
    Vec2 pos;
    Box drawn;  // the 4 x 4 cell, clipped to the layer
  };
  const Case cases[] = {
      {Vec2(2.5, -2.5), {3, 0, 6, 1}},  // at (3, -2): only its two lowest rows show
      {Vec2(2.49, 7.5), {2, 8, 5, 11}},
      {Vec2(-0.5, 10.0), {0, 10, 3, 13}},
      {Vec2(20.51, 30.49), {21, 30, 24, 33}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pos.x << ", " << c.pos.y);
    // Wiped for each case, or the box would also take in the sprite drawn by the case before.
    platFillBox(game.screen.spriteLayer, 0, 0, 175, 239, kMagenta);
    drawSpriteAt(&sheet, c.pos, IntPair(0, 0), kLayerShadowed, kDrawTransparent);
    EXPECT_EQ(inkedBox(game.screen.spriteLayer, kMagenta), c.drawn);
    EXPECT_EQ(at(game.screen.spriteLayer, c.drawn.left, c.drawn.top), kInk);
  }
}

TEST_F(BodyDrawTest, TerrainLayerAndNullSheet) {
  drawSpriteAt(&sheet, Vec2(10.5, 20.5), IntPair(0, 0), kLayerMain, kDrawTransparent);
  EXPECT_EQ(inkedBox(game.screen.mainLayer, 0xFF000000), (Box{11, 21, 14, 24}));
  drawSpriteAt(nullptr, Vec2(40, 40), IntPair(0, 0), kLayerShadowed, kDrawTransparent);
  // This layer has not been filled here, so the check also relies on openScreen leaving it all
  // kMagenta.
  EXPECT_EQ(inkedBox(game.screen.spriteLayer, kMagenta), Box{});
}

TEST_F(BodyDrawTest, TextGoesToTheSpriteLayerAtThePoint) {
  drawTextAt("Loading", IntPair(12, 30));
  PlatImage* expected = platCreateImage(176, 240, kMagenta);
  platDrawText(expected, 12, 30, "Loading");
  const PlatImage* layer = game.screen.spriteLayer;
  // Without this, two blank images would pass the pixel comparison below.
  EXPECT_NE(inkedBox(layer, kMagenta), Box{});
  EXPECT_TRUE(std::equal(layer->pixels, layer->pixels + 176 * 240, expected->pixels));
  EXPECT_EQ(inkedBox(game.screen.mainLayer, 0xFF000000), Box{});
  platDestroyImage(expected);
}

class ExplodeTest : public testing::Test {
 protected:
  void TearDown() override {
    releaseParticles(game.particles);
    game.demoMode = 0;
  }
};

TEST_F(ExplodeTest, BurstStartsAtThePointRoundedHalvesToEven) {
  struct Case {
    Vec2 at;
    int32_t x, y;
  };
  const Case cases[] = {{Vec2(2.5, 3.5), 2, 4},
                        {Vec2(-0.5, -1.5), 0, -2},
                        {Vec2(10.49, 10.51), 10, 11},
                        {Vec2(161.5, 224.5), 162, 224}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.at.x << ", " << c.at.y);
    // Emptied first, so that the new burst is the one at index 0.
    releaseParticles(game.particles);
    explode(c.at, 0.5, -25);
    ASSERT_EQ(game.particles.burstCount, 1);
    const CParticleBurst& b = game.particles.bursts[0];
    EXPECT_EQ(b.drift, -25.0f);
    EXPECT_EQ(b.particleCount, 50 * 0.5 + 200);  // strength is the burst's size
    for (const CParticle& p : b.particles) {
      ASSERT_EQ(p.x, static_cast<float>(c.x));
      ASSERT_EQ(p.y, static_cast<float>(c.y));
    }
  }
}

// Sound on the scripted device: whatever plays shows in the next mixed block.
class BodySoundTest : public testing::Test {
 protected:
  void SetUp() override {
    init(game.sound);
    ASSERT_TRUE(scriptAudioIsOpen());
    // A constant wave makes any single sample tell the volume: 8192 / 32768 = 0.25 here and 4096 /
    // 32768 = 0.125 for the laser.
    folder.put("explode1_iter1.wav", wavConstant(8192, 8192, 400));
    folder.put("laser.wav", wavConstant(4096, 4096, 400));
  }
  void TearDown() override {
    shutdown(game.sound);
    releaseParticles(game.particles);
    game.demoMode = 0;
  }
  // Pulling a block also moves playback on by four frames, a small part of the 400 in each file.
  float level() { return scriptAudioPull(4).at(0); }
  bool explosionLoaded() const {
    for (int32_t i = 0; i < game.sound.effectCount; ++i)
      if (game.sound.effects[i].name == "explode1_iter1") return true;
    return false;
  }

  ScratchSoundFolder folder;
};

TEST_F(BodySoundTest, GameEffectsFallSilentInTheDemo) {
  const int32_t laser = loadEffect(game.sound, "laser");
  ASSERT_GE(laser, 0);
  game.demoMode = -1;
  playGameEffect(laser);
  EXPECT_EQ(level(), 0.0f);
  game.demoMode = 0;
  // The call made during the demo was dropped, not postponed: a laser released late would add to
  // this one and give 0.25.
  playGameEffect(laser);
  EXPECT_FLOAT_EQ(level(), 0.125f);
  // Plays the laser out, so that the silence below can be put down to the -1.
  scriptAudioPull(400);
  playGameEffect(-1);  // a sound that failed to load plays nothing
  EXPECT_EQ(level(), 0.0f);
}

TEST_F(BodySoundTest, StrongExplosionsAreHeardOutsideTheDemo) {
  struct Case {
    double strength;
    int32_t demoMode;
    bool heard;
  };
  const Case cases[] = {{0.5, 0, false}, {0.99, 0, false}, {2.0, -1, false},
                        {1.0, 0, true},  {2.0, 0, true},   {4.0, 0, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.strength << (c.demoMode ? " in the demo" : ""));
    // A restart forgets loaded effects and stops voices, so explosionLoaded and level speak for
    // this case alone.
    shutdown(game.sound);
    init(game.sound);
    game.demoMode = c.demoMode;
    explode(Vec2(50, 60), c.strength, -20);
    EXPECT_EQ(explosionLoaded(), c.heard);
    EXPECT_FLOAT_EQ(level(), c.heard ? 0.25f : 0.0f);
    // Bursts pile up over the cases, hence back(). The size is rounded down: 0.99 gives
    // floor(49.5) + 200 = 249.
    EXPECT_EQ(game.particles.bursts.back().particleCount,
              static_cast<int32_t>(std::floor(50 * static_cast<float>(c.strength))) + 200);
  }
  // A second explosion reuses the loaded effect, and both are heard together.
  explode(Vec2(50, 60), 2.0, -20);
  // This leans on the last case of the table being audible: its explosion is still playing, and
  // 0.25 + 0.25 makes the 0.5 below.
  EXPECT_EQ(game.sound.effectCount, 1);
  EXPECT_FLOAT_EQ(level(), 0.5f);
}

}  // namespace
