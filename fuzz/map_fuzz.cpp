// A hostile level map file loaded as the level loads it, scrolled and drawn for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "base/bmp_writer.h"
#include "director/director.h"
#include "game/game.h"
#include "harness.h"
#include "map/map.h"
#include "map/map_file.h"
#include "platform/script/script.h"

namespace {

constexpr char kMapFile[] = "test_map_save_iter3_1.txt";
// Frame times: a normal frame, the longest one, then a jump to the end of any map.
constexpr double kFrameTimes[] = {1.0 / 60.0, 0.1, 0.1, 1e7, 0.05};

// A tileset of 4 x 8 tiles, each tile a colour of its own, as a 24-bit bitmap; the colours count
// up from the bottom row of tiles.
std::vector<unsigned char> tilesetBitmap() {
  constexpr int32_t kWidth = 64, kHeight = 128;
  return makeBmp(kWidth, kHeight, 24, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>(x / 16 + (kHeight - 1 - y) / 16 * 4) * 0x070B0Du;
  });
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  openGameScreen();
  const std::vector<unsigned char> tileset = tilesetBitmap();
  writeScratchFile("Graphics/ground_iter3.bmp", tileset.data(), tileset.size());
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  writeScratchFile(kMapFile, data, size);
  CMap* map = nullptr;
  if (loadMap(game, kMapFile, &map)) {
    if (!map) __builtin_trap();
    for (double dt : kFrameTimes) {
      scrollMap(map, dt);
      drawMap(map);
      scheduleAttacks(game, dt);
    }
    destroyMap(map);
  } else if (map) {
    __builtin_trap();
  }
  scriptClearLines();
  return 0;
}
