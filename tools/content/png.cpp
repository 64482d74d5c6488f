/*
 * Turns an image into the bytes of a PNG file in memory, with magenta pixels made transparent.
 * Rows are flattened, compressed with zlib and wrapped in chunks behind the signature. An empty
 * result signals failure: no pixels, or a compression error.
 */
#include "png.h"

#include <zlib.h>

#include <string>

namespace {

// Highest byte first, as PNG wants: 258 becomes 0, 0, 1, 2.
void putBig32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

// The length counts the data alone, so start is taken after it. The type's closing zero is not
// written.
void putChunk(std::vector<uint8_t>& out, const char type[5], const std::vector<uint8_t>& data) {
  putBig32(out, static_cast<uint32_t>(data.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  // The checksum covers the type and the data.
  const uLong crc = crc32(0L, out.data() + start, static_cast<uInt>(out.size() - start));
  putBig32(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::vector<uint8_t> encodePng(const Image& image) {
  if (image.width <= 0 || image.height <= 0) return {};
  std::vector<uint8_t> raw;
  // One filter byte per row plus four per pixel: 10 by 2 pixels take 82 bytes.
  raw.reserve(static_cast<size_t>(image.height) * (1 + 4 * static_cast<size_t>(image.width)));
  for (int y = 0; y < image.height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < image.width; ++x) {
      const uint32_t c = image.at(x, y);
      // The top byte is ignored in the comparison.
      const bool clear = (c & 0xFFFFFF) == kMagenta;
      raw.push_back(clear ? 0 : static_cast<uint8_t>(red(c)));
      raw.push_back(clear ? 0 : static_cast<uint8_t>(green(c)));
      raw.push_back(clear ? 0 : static_cast<uint8_t>(blue(c)));
      raw.push_back(clear ? 0 : 255);
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<uint8_t> packed(packedSize);
  if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
      Z_OK) {
    return {};
  }
  // compress2 replaced the capacity with the real size; without this cut, unused bytes would end
  // up in the data chunk.
  packed.resize(packedSize);

  std::vector<uint8_t> header;
  putBig32(header, static_cast<uint32_t>(image.width));
  putBig32(header, static_cast<uint32_t>(image.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, no filter, no interlace

  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", packed);
  putChunk(out, "IEND", {});
  return out;
}
