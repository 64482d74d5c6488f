/*
 * Renders the sprite sheets in memory, takes the top-left cell of one of them and writes it as PNG
 * files in four sizes.
 */
#include "icons.h"

#include <map>

#include "common.h"
#include "image.h"
#include "png.h"
#include "sprites.h"

namespace {

constexpr char kShipSheet[] = "player_iter0";
constexpr int kCell = 32;  // the ship's frame, level flight, at the sheet's top-left
// Each size must be a multiple of kCell, because the factor comes from a whole-number division.
constexpr int kSizes[] = {32, 64, 128, 256};

}  // namespace

bool buildIcons(const std::string& sourceFile, const std::string& artFolder,
                const std::string& outFolder) {
  std::map<std::string, Image> sheets;
  if (!renderSprites(sourceFile, artFolder, sheets)) return false;
  const auto found = sheets.find(kShipSheet);
  if (found == sheets.end()) return fail(std::string("no sheet ") + kShipSheet + " for the icons");
  const Image& sheet = found->second;
  // Image::at does not check its bounds, so this test must come before the loops.
  if (sheet.width < kCell || sheet.height < kCell) return fail("the ship's sheet is too small");
  for (int size : kSizes) {
    const int factor = size / kCell;
    Image icon(size, size);
    for (int y = 0; y < size; ++y) {
      // Division repeats each sheet pixel factor times both ways: at size 128 the factor is 4, so
      // x 0 to 3 read column 0 and x 127 reads column 31.
      for (int x = 0; x < size; ++x) icon.set(x, y, sheet.at(x / factor, y / factor));
    }
    const std::vector<uint8_t> png = encodePng(icon);
    if (png.empty()) return fail("cannot encode the icons");
    if (!writeBytes(outFolder + "/maruk-" + std::to_string(size) + ".png", png)) return false;
  }
  return true;
}
