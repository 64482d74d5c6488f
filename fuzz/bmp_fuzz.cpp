// A sprite sheet from a hostile BMP file, loaded through the image store as the game loads one
// and drawn in every mode with the frame sizes the game uses.
#include <cstddef>
#include <cstdint>

#include "game/game.h"
#include "gfx/sprite_sheet.h"
#include "harness.h"
#include "platform/script/script.h"

namespace {

struct FrameShape {
  int32_t widthShift;
  int32_t heightShift;
};
// The sheets of the game, a one-pixel frame and the largest shifts a sheet may hold.
constexpr FrameShape kShapes[] = {{4, 4}, {5, 5}, {7, 5}, {7, 6}, {0, 0}, {31, 31}};
const Vec2 kPlaces[] = {Vec2(0, 0), Vec2(80.5, 100), Vec2(-20, 230), Vec2(170, -9)};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  openGameScreen();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeScratchFile("Graphics/fuzz.bmp", data, size);
  CSpriteSheet* sheet = loadSheet(game.screen, "fuzz", 4, 4);
  if (sheet) {
    for (const FrameShape& shape : kShapes) {
      sheet->frameWidthShift = shape.widthShift;
      sheet->frameHeightShift = shape.heightShift;
      const int32_t last = frameIndex(sheet, 1, 1);
      const IntPair frame(frameColumn(sheet, last), frameRow(sheet, last));
      for (int32_t mode = kDrawTransparent; mode <= kDrawRedNoise + 1; ++mode) {
        const Vec2& at = kPlaces[mode % 4];
        drawSprite(game.screen, sheet, at, IntPair(0, 0), kLayerShadowed, mode);
        drawSprite(game.screen, sheet, at, frame, mode % 2 == 0 ? kLayerMain : kLayerSpriteOnly,
                   mode);
      }
    }
  }
  // Empty the store again, so that every input is loaded afresh.
  releaseSheets(game.screen);
  game.screen.imageCount = 0;
  scriptClearLines();
  return 0;
}
