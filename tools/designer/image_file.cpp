/*
 * Turns a picture in memory into the bytes of a BMP or PNG file and writes them to disk. Each
 * encoder builds the whole file in a string before writePicture opens anything, so a failed
 * encoding, which comes back empty, leaves an existing file as it was.
 */
#include "image_file.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "base/bmp_writer.h"

namespace {

// Highest byte first, as PNG wants its numbers: 258 goes out as 0, 0, 1, 2.
void putBe(std::string& out, uint32_t value) {
  for (int i = 3; i >= 0; --i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The length counts the data alone, but the checksum covers the four type letters as well, so both
// are joined in body first.
void putChunk(std::string& out, const char* type, const std::string& data) {
  putBe(out, static_cast<uint32_t>(data.size()));
  const std::string body = std::string(type, 4) + data;
  out += body;
  const uLong crc = crc32(crc32(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(body.data()),
                          static_cast<uInt>(body.size()));
  putBe(out, static_cast<uint32_t>(crc));
}

}  // namespace

std::string encodeBmp(const PlatImage& image) {
  const std::vector<unsigned char> bytes =
      makeBmp(image.width, image.height, 24, [&image](int32_t x, int32_t y) {
        // The mask drops the top byte, which a 24-bit file has no room for.
        return image.pixels[static_cast<size_t>(y) * image.width + x] & 0xFFFFFF;
      });
  return std::string(bytes.begin(), bytes.end());
}

std::string encodePng(const PlatImage& image) {
  const auto width = static_cast<uint32_t>(image.width);
  const auto height = static_cast<uint32_t>(image.height);
  std::string raw;
  raw.reserve(static_cast<size_t>(height) * (1 + width * 3));
  for (uint32_t y = 0; y < height; ++y) {
    raw.push_back('\0');  // no filter
    const uint32_t* row = image.pixels + static_cast<size_t>(y) * width;
    for (uint32_t x = 0; x < width; ++x) {
      raw.push_back(static_cast<char>((row[x] >> 16) & 0xFF));
      raw.push_back(static_cast<char>((row[x] >> 8) & 0xFF));
      raw.push_back(static_cast<char>(row[x] & 0xFF));
    }
  }
  // compressBound gives the worst case; compress2 then replaces packedSize with the length really
  // used, and only that much goes into IDAT.
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  std::vector<Bytef> packed(packedSize);
  if (compress2(packed.data(), &packedSize, reinterpret_cast<const Bytef*>(raw.data()),
                static_cast<uLong>(raw.size()), Z_BEST_COMPRESSION) != Z_OK) {
    return std::string();
  }

  std::string out = "\x89PNG\r\n\x1a\n";
  std::string header;
  putBe(header, width);
  putBe(header, height);
  // The explicit length keeps the zero bytes, at which a plain C string would end.
  header +=
      std::string("\x08\x02\x00\x00\x00", 5);  // 8 bits, RGB, deflate, no filter, no interlace
  putChunk(out, "IHDR", header);
  putChunk(out, "IDAT", std::string(reinterpret_cast<const char*>(packed.data()), packedSize));
  putChunk(out, "IEND", std::string());
  return out;
}

int32_t writePicture(const PlatImage& image, const std::string& fileName) {
  std::string extension = fileName.size() >= 4 ? fileName.substr(fileName.size() - 4) : "";
  for (char& c : extension) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
  const std::string bytes = extension == ".png" ? encodePng(image) : encodeBmp(image);
  if (bytes.empty()) return 0;
  std::FILE* file = std::fopen(fileName.c_str(), "wb");
  if (!file) return 0;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // fclose comes first so that the file is closed even after a short write, and its own result
  // counts because buffered bytes may fail only then.
  return std::fclose(file) == 0 && written ? -1 : 0;
}
