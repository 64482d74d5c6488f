// A hostile level map file loaded as the level loads it, scrolled and drawn for a few frames.
#include <cstddef>
#include <cstdint>
#include <string>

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

// A tileset of 4 x 8 tiles, each tile a colour of its own, as a 24-bit bitmap.
std::string tilesetBitmap() {
  constexpr uint32_t kWidth = 64, kHeight = 128, kStride = kWidth * 3;
  std::string b = "BM";
  auto put = [&b](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  };
  put(54 + kStride * kHeight, 4);
  put(0, 4);
  put(54, 4);
  put(40, 4);
  put(kWidth, 4);
  put(kHeight, 4);
  put(1, 2);
  put(24, 2);
  for (int i = 0; i < 6; ++i) put(0, 4);
  for (uint32_t y = 0; y < kHeight; ++y) {
    for (uint32_t x = 0; x < kWidth; ++x) put((x / 16 + y / 16 * 4) * 0x070B0D, 3);
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enterScratchFolder();
  openGameScreen();
  const std::string tileset = tilesetBitmap();
  writeScratchFile("Graphics/ground_iter3.bmp", reinterpret_cast<const uint8_t*>(tileset.data()),
                   tileset.size());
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
