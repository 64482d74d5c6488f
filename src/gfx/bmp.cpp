// BMP decoding. Every size, offset and palette is checked against the buffer before anything
// is allocated or read, so a lying header costs nothing.
#include "gfx/bmp.h"

#include <bit>
#include <utility>

#include "base/bytes.h"
#include "base/content_budget.h"
#include "base/regular_file.h"
#include "gfx/platform.h"

namespace {

// Turns a BMP held in memory into opaque 32-bit pixels, top row first. The headers are first
// reduced to a Layout, and only when that holds together are pixels allocated and filled, by one
// decoder for plain rows or another for run-length streams. The row decoder relies on the size
// check made with the layout and tests only palette indices; the run-length decoder, whose input
// length cannot be known ahead, tests its input as it goes. The file loader on top copies the part
// that fits into an image the caller supplies.
constexpr uint32_t kOpaque = 0xFF000000;
constexpr size_t kFileHeaderSize = 14;
constexpr size_t kCoreHeaderSize = 12;

enum Compression : uint32_t {
  kRgb = 0,
  kRle8 = 1,
  kRle4 = 2,
  kBitFields = 3,
  kAlphaBitFields = 6,
};

// One colour channel of a bit-field pixel, widened or narrowed to 8 bits.
struct Channel {
  // 0 marks an absent channel. channelValue tests for it first, since a bit count of 0 would make
  // it divide by 0.
  uint32_t mask = 0;
  int shift = 0;
  int bits = 0;
};

// Splits a mask into shift and width: 0x7C00 gives shift 10 and 5 bits. An empty mask is accepted,
// a mask with holes is not.
bool makeChannel(uint32_t mask, Channel& channel) {
  channel = Channel{};
  if (mask == 0) return true;  // the channel reads as 0
  const int shift = std::countr_zero(mask);
  const uint32_t field = mask >> shift;
  // Adding 1 to an unbroken run carries past it, so 0x1F & 0x20 is 0; a field of 5 gives 5 & 6 = 4
  // and is refused.
  if ((field & (field + 1)) != 0) return false;  // not one run of bits
  channel.mask = mask;
  channel.shift = shift;
  channel.bits = std::popcount(field);
  return true;
}

// Narrow channels are scaled with rounding so that their largest value becomes 255: with 5 bits,
// 31 gives 255 and 16 gives (4080 + 15) / 31 = 132. Wider ones keep their top 8 bits.
uint32_t channelValue(const Channel& c, uint32_t raw) {
  if (c.mask == 0) return 0;
  const uint32_t v = (raw & c.mask) >> c.shift;
  if (c.bits >= 8) return v >> (c.bits - 8);
  const uint32_t max = (uint32_t{1} << c.bits) - 1;
  return (v * 255 + max / 2) / max;
}

// What readLayout learns from the headers. The palette is filled only for 8 bits per pixel or
// fewer, and is then never empty.
struct Layout {
  int32_t width = 0;
  int32_t height = 0;
  bool topDown = false;
  int bitsPerPixel = 0;
  uint32_t compression = kRgb;
  size_t pixelOffset = 0;
  std::vector<uint32_t> palette;
  Channel red, green, blue;
};

// Fills layout from untrusted headers and returns false at the first contradiction. The order
// matters: each header is read only once size is known to cover it, and the pixel offset is
// checked before the subtractions that use it, which would otherwise wrap.
bool readLayout(const uint8_t* data, size_t size, Layout& layout) {
  if (size < kFileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M') return false;
  const size_t offset = le32(data + 10);
  const size_t headerSize = le32(data + 14);
  const uint8_t* h = data + kFileHeaderSize;
  int64_t width = 0, height = 0;
  uint32_t coloursUsed = 0;
  size_t paletteEntrySize = 4;
  size_t tablesStart = kFileHeaderSize + headerSize;
  uint32_t masks[3] = {0, 0, 0};

  if (headerSize == kCoreHeaderSize) {
    if (size < tablesStart) return false;
    width = le16(h + 4);
    height = le16(h + 6);
    layout.bitsPerPixel = le16(h + 10);
    layout.compression = kRgb;
    paletteEntrySize = 3;
  } else if (headerSize == 40 || headerSize == 52 || headerSize == 56 || headerSize == 108 ||
             headerSize == 124) {
    if (size < tablesStart) return false;
    width = static_cast<int32_t>(le32(h + 4));
    // The height is signed, a negative one meaning top-down rows. Held in 64 bits, it can be
    // negated below even at the 32-bit minimum.
    height = static_cast<int32_t>(le32(h + 8));
    layout.bitsPerPixel = le16(h + 14);
    layout.compression = le32(h + 16);
    coloursUsed = le32(h + 32);
    if (layout.compression == kBitFields || layout.compression == kAlphaBitFields) {
      // A plain info header keeps its masks after it; the later versions hold them inside.
      const uint8_t* m = h + 40;
      if (headerSize == 40) {
        tablesStart += layout.compression == kBitFields ? 12 : 16;
        if (size < tablesStart) return false;
      }
      for (int i = 0; i < 3; ++i) masks[i] = le32(m + 4 * i);
    }
  } else {
    return false;
  }

  if (height < 0) {
    layout.topDown = true;
    height = -height;
  }
  // With both sides capped first, the product in the next test cannot overflow.
  if (width <= 0 || height <= 0 || width > kBmpMaxSide || height > kBmpMaxSide) return false;
  if (width * height > kBmpMaxPixels) return false;
  layout.width = static_cast<int32_t>(width);
  layout.height = static_cast<int32_t>(height);

  const int bpp = layout.bitsPerPixel;
  switch (layout.compression) {
    case kRgb:
      if (bpp != 1 && bpp != 2 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32)
        return false;
      if (bpp == 16) {
        masks[0] = 0x7C00, masks[1] = 0x03E0, masks[2] = 0x001F;
      } else if (bpp == 32) {
        masks[0] = 0xFF0000, masks[1] = 0x00FF00, masks[2] = 0x0000FF;
      }
      break;
    case kRle8:
    case kRle4:
      // Run-length data is bottom-up by definition.
      if (bpp != (layout.compression == kRle8 ? 8 : 4) || layout.topDown) return false;
      break;
    case kBitFields:
    case kAlphaBitFields:
      if (bpp != 16 && bpp != 32) return false;
      break;
    default:
      return false;
  }
  if (!makeChannel(masks[0], layout.red) || !makeChannel(masks[1], layout.green) ||
      !makeChannel(masks[2], layout.blue))
    return false;

  if (offset < tablesStart || offset >= size) return false;
  layout.pixelOffset = offset;

  if (bpp <= 8) {
    const uint32_t fullPalette = uint32_t{1} << bpp;
    if (coloursUsed > fullPalette) return false;
    // The palette must fit between the tables' start and the pixels. With 64 bytes there and
    // 4-byte entries, an 8-bit file naming no count gets 16 colours instead of 256.
    const size_t room = (offset - tablesStart) / paletteEntrySize;
    size_t count = coloursUsed ? coloursUsed : fullPalette;
    if (count > room) {
      if (coloursUsed) return false;  // it names more colours than it holds
      count = room;                   // a short palette is common; stray indices are caught
    }
    // decodeRunLength reads entry 0 without a test, so an empty palette must not pass.
    if (count == 0) return false;
    layout.palette.resize(count);
    for (size_t i = 0; i < count; ++i) {
      const uint8_t* e = data + tablesStart + i * paletteEntrySize;
      layout.palette[i] = kOpaque | uint32_t{e[2]} << 16 | uint32_t{e[1]} << 8 | e[0];
    }
  }

  if (layout.compression == kRle8 || layout.compression == kRle4) {
    return size - offset >= 2;
  }
  // Rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, so (120 + 31) / 32 * 4 = 16
  // bytes. decodeRows reads without bounds checks on the strength of this test.
  const uint64_t stride = (static_cast<uint64_t>(layout.width) * bpp + 31) / 32 * 4;
  return stride * static_cast<uint64_t>(layout.height) <= size - offset;
}

bool decodeRows(const uint8_t* data, const Layout& layout, std::vector<uint32_t>& pixels) {
  const int bpp = layout.bitsPerPixel;
  const int64_t w = layout.width, h = layout.height;
  const uint64_t stride = (static_cast<uint64_t>(w) * bpp + 31) / 32 * 4;
  const size_t paletteSize = layout.palette.size();
  for (int64_t row = 0; row < h; ++row) {
    const uint8_t* src = data + layout.pixelOffset + row * stride;
    // Rows stored bottom-up are written from the last output row upwards.
    uint32_t* dst = pixels.data() + (layout.topDown ? row : h - 1 - row) * w;
    if (bpp <= 8) {
      const unsigned indexMask = (1u << bpp) - 1;
      for (int64_t x = 0; x < w; ++x) {
        const uint64_t bit = static_cast<uint64_t>(x) * bpp;
        // The leftmost pixel sits in the highest bits. At 4 bits, x = 3 starts at bit 12: byte 1,
        // shift 8 - 4 - 4 = 0, the low half.
        const unsigned index = (src[bit >> 3] >> (8 - bpp - (bit & 7))) & indexMask;
        if (index >= paletteSize) return false;
        dst[x] = layout.palette[index];
      }
    } else if (bpp == 24) {
      for (int64_t x = 0; x < w; ++x) {
        const uint8_t* p = src + 3 * x;
        dst[x] = kOpaque | uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0];
      }
    } else {
      for (int64_t x = 0; x < w; ++x) {
        const uint32_t raw = bpp == 16 ? le16(src + 2 * x) : le32(src + 4 * x);
        dst[x] = kOpaque | channelValue(layout.red, raw) << 16 |
                 channelValue(layout.green, raw) << 8 | channelValue(layout.blue, raw);
      }
    }
  }
  return true;
}

// Run-length data: runs, line ends, jumps and literal stretches. Pixels it never sets keep the
// first palette colour. The stream must end (or fill the last line) before the file does.
bool decodeRunLength(const uint8_t* data, size_t size, const Layout& layout,
                     std::vector<uint32_t>& pixels) {
  const bool four = layout.compression == kRle4;
  const int64_t w = layout.width, h = layout.height;
  const size_t paletteSize = layout.palette.size();
  for (uint32_t& p : pixels) p = layout.palette[0];

  int64_t x = 0, y = 0;  // y counts rows from the bottom
  // Pixels past the right edge are dropped without wrapping to the next row, and their indices go
  // unchecked; x still advances.
  auto put = [&](unsigned index) {
    if (x < w && y < h) {
      if (index >= paletteSize) return false;
      pixels[(h - 1 - y) * w + x] = layout.palette[index];
    }
    ++x;
    return true;
  };

  size_t p = layout.pixelOffset;
  while (true) {
    // p never exceeds size, so this subtraction cannot wrap. Each pass consumes at least two
    // bytes, so the loop ends.
    if (size - p < 2) return false;
    const unsigned count = data[p], value = data[p + 1];
    p += 2;
    if (count > 0) {
      for (unsigned i = 0; i < count; ++i) {
        // A 4-bit run alternates the two halves of its byte, high first: count 5 with value 0x12
        // draws 1, 2, 1, 2, 1.
        const unsigned index = four ? ((i & 1) ? value & 15 : value >> 4) : value;
        if (!put(index)) return false;
      }
    } else if (value == 0) {  // end of line
      x = 0;
      if (++y >= h) return true;
    } else if (value == 1) {  // end of bitmap
      return true;
    } else if (value == 2) {  // jump right and up
      if (size - p < 2) return false;
      x += data[p];
      y += data[p + 1];
      p += 2;
      if (y >= h) return true;
    } else {  // a literal stretch, padded to a whole number of 16-bit words
      // Five 4-bit pixels take 3 bytes, and the odd count then costs one padding byte.
      const size_t bytes = four ? (value + 1) / 2 : value;
      if (size - p < bytes) return false;
      for (unsigned i = 0; i < value; ++i) {
        const unsigned byte = data[p + (four ? i / 2 : i)];
        const unsigned index = four ? ((i & 1) ? byte & 15 : byte >> 4) : byte;
        if (!put(index)) return false;
      }
      p += bytes;
      if (bytes & 1) {
        if (p == size) return false;
        ++p;
      }
    }
  }
}

}  // namespace

// Decodes into a local buffer and moves it to out last, because either decoder may fail after
// writing part of the picture.
int32_t decodeBmp(const uint8_t* data, size_t size, BmpPixels& out) {
  if (!data) return 0;
  Layout layout;
  if (!readLayout(data, size, layout)) return 0;
  std::vector<uint32_t> pixels(static_cast<size_t>(layout.width) * layout.height);
  const bool runLength = layout.compression == kRle8 || layout.compression == kRle4;
  if (!(runLength ? decodeRunLength(data, size, layout, pixels) : decodeRows(data, layout, pixels)))
    return 0;
  out.width = layout.width;
  out.height = layout.height;
  out.pixels = std::move(pixels);
  return -1;
}

// Copies without scaling, aligned at the top left: a 100 x 50 bitmap in a 64 x 64 image fills 64 x
// 50, and the remaining rows keep their content. On failure the image is untouched.
int32_t platLoadBmp(const char* fileName, PlatImage* image) {
  if (!fileName || !image || !image->pixels) return 0;
  std::vector<uint8_t> bytes;
  if (readRegularFile(fileName, kBmpFileCap, bytes) != kReadDone) return 0;

  BmpPixels bitmap;
  if (!decodeBmp(bytes.data(), bytes.size(), bitmap)) return 0;
  const int32_t w = bitmap.width < image->width ? bitmap.width : image->width;
  const int32_t h = bitmap.height < image->height ? bitmap.height : image->height;
  for (int32_t y = 0; y < h; ++y) {
    const uint32_t* src = bitmap.pixels.data() + static_cast<size_t>(y) * bitmap.width;
    uint32_t* dst = image->pixels + static_cast<size_t>(y) * image->width;
    for (int32_t x = 0; x < w; ++x) dst[x] = src[x];
  }
  return -1;
}
