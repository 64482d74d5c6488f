// Reads screenshots of the game (binary PPM files) for the end-to-end checks, with the game's
// own font where text is concerned. Coordinates are window pixels.
//
//   picture_probe text SCALE TEXT OUT.ppm     TEXT in the game's font, SCALE times as large,
//                                             white ink on magenta
//   picture_probe read SHOT.ppm X Y SCALE N   the N characters of game text at (X, Y)
//   picture_probe differ SHOT.ppm REF.ppm X Y how many of REF's pixels that are not magenta
//                                             differ in SHOT at (X, Y): "DIFFERENT of TOTAL"
//   picture_probe colours SHOT.ppm X Y W H RRGGBB[,RRGGBB..]
//                                             pixels of the box in any of the colours:
//                                             "COUNT MEAN_X MEAN_Y" (means -1 when none)
//   picture_probe changed A.ppm B.ppm X Y W H pixels of the box that differ between A and B
//   picture_probe find SHOT.ppm X Y W H REF.ppm [REF.ppm..]
//                                             where any of the sprites (magenta: not part of it)
//                                             stands in the box, at least 80 % of its pixels
//                                             seen, on even window pixels (each playfield pixel
//                                             is two): "COUNT X,Y X,Y..", the sprites' centres
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "gfx/platform.h"

namespace {

constexpr uint32_t kWhite = 0xFFFFFF;

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  std::vector<uint32_t> pixels;  // 0xRRGGBB

  uint32_t at(int32_t x, int32_t y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0xFF000000;  // matches no colour
    return pixels[static_cast<size_t>(y) * width + x];
  }
};

[[noreturn]] void fail(const std::string& why) {
  std::fprintf(stderr, "picture_probe: %s\n", why.c_str());
  std::exit(2);
}

// Binary PPM with a maximum of 255, as ImageMagick writes it.
Picture readPpm(const std::string& file) {
  std::ifstream in(file, std::ios::binary);
  std::string magic;
  int32_t width = 0, height = 0, maximum = 0;
  in >> magic >> width >> height >> maximum;
  if (!in || magic != "P6" || width <= 0 || height <= 0 || maximum != 255) {
    fail(file + ": not a binary PPM of 8-bit samples");
  }
  in.get();
  std::vector<unsigned char> bytes(static_cast<size_t>(width) * height * 3);
  in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  if (!in) fail(file + ": too short");
  Picture p{width, height, std::vector<uint32_t>(static_cast<size_t>(width) * height)};
  for (size_t i = 0; i < p.pixels.size(); ++i) {
    p.pixels[i] = uint32_t{bytes[3 * i]} << 16 | uint32_t{bytes[3 * i + 1]} << 8 | bytes[3 * i + 2];
  }
  return p;
}

void writePpm(const std::string& file, const Picture& p) {
  std::ofstream out(file, std::ios::binary);
  out << "P6\n" << p.width << ' ' << p.height << "\n255\n";
  for (uint32_t c : p.pixels) {
    const char rgb[3] = {static_cast<char>(c >> 16), static_cast<char>(c >> 8),
                         static_cast<char>(c)};
    out.write(rgb, 3);
  }
  if (!out) fail(file + ": cannot write");
}

int32_t number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!end || *end != '\0') fail(std::string("not a number: ") + text);
  return static_cast<int32_t>(value);
}

// The text as the game draws it, enlarged by pixel repetition; magenta where there is no ink.
Picture renderText(const std::string& text, int32_t scale) {
  const int32_t width = 8 * static_cast<int32_t>(text.size());
  PlatImage* image = platCreateImage(width, 8, 0xFF000000 | kMagenta);
  if (!image) fail("no text to draw");
  platDrawText(image, 0, 0, text.c_str());
  Picture p{width * scale, 8 * scale,
            std::vector<uint32_t>(static_cast<size_t>(width) * 8 * scale * scale)};
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      p.pixels[static_cast<size_t>(y) * p.width + x] =
          image->pixels[(y / scale) * width + x / scale] & 0xFFFFFF;
    }
  }
  platDestroyImage(image);
  return p;
}

// Each cell is the printable character whose ink is all white in the shot, with the fewest white
// pixels where it has no ink and, among those, the most ink; '?' when no character fits.
std::string readText(const Picture& shot, int32_t x, int32_t y, int32_t scale, int32_t count) {
  std::string text;
  for (int32_t cell = 0; cell < count; ++cell) {
    char best = '?';
    int32_t bestStray = 0, bestInk = 0;
    for (char c = ' '; c <= '~'; ++c) {
      const Picture glyph = renderText(std::string(1, c), 1);
      int32_t ink = 0, stray = 0;
      bool fits = true;
      for (int32_t j = 0; j < 8 && fits; ++j) {
        for (int32_t i = 0; i < 8 && fits; ++i) {
          // The middle of each enlarged pixel.
          const uint32_t seen =
              shot.at(x + (8 * cell + i) * scale + scale / 2, y + j * scale + scale / 2);
          if (glyph.at(i, j) == kWhite) {
            ++ink;
            fits = seen == kWhite;
          } else {
            stray += seen == kWhite;
          }
        }
      }
      if (!fits) continue;
      if (best == '?' || stray < bestStray || (stray == bestStray && ink > bestInk)) {
        best = c;
        bestStray = stray;
        bestInk = ink;
      }
    }
    text += best;
  }
  return text;
}

std::vector<uint32_t> colourList(const std::string& list) {
  std::vector<uint32_t> colours;
  std::stringstream in(list);
  std::string item;
  while (std::getline(in, item, ',')) {
    colours.push_back(static_cast<uint32_t>(std::strtoul(item.c_str(), nullptr, 16)));
  }
  return colours;
}

struct Sprite {
  Picture picture;
  std::vector<int32_t> inked;  // indices of the pixels that are not magenta
};

Sprite readSprite(const std::string& file) {
  Sprite s{readPpm(file), {}};
  for (size_t i = 0; i < s.picture.pixels.size(); ++i) {
    if (s.picture.pixels[i] != kMagenta) s.inked.push_back(static_cast<int32_t>(i));
  }
  if (s.inked.empty()) fail(file + ": nothing but magenta");
  return s;
}

// At least 80 % of the sprite's pixels in place; a sample of 32 of them decides most places.
bool standsAt(const Picture& shot, const Sprite& sprite, int32_t x, int32_t y) {
  const auto missed = [&](size_t stride) {
    size_t n = 0, tried = 0;
    for (size_t k = 0; k < sprite.inked.size(); k += stride, ++tried) {
      const int32_t i = sprite.inked[k];
      const int32_t sx = i % sprite.picture.width, sy = i / sprite.picture.width;
      n += shot.at(x + sx, y + sy) != sprite.picture.pixels[static_cast<size_t>(i)];
    }
    return 5 * n > tried;
  };
  return !missed(std::max<size_t>(1, sprite.inked.size() / 32)) && !missed(1);
}

void findSprites(const Picture& shot, int32_t x, int32_t y, int32_t w, int32_t h,
                 const std::vector<Sprite>& sprites) {
  struct Found {
    int32_t x, y;
  };
  std::vector<Found> found;
  for (int32_t top = y; top < y + h; top += 2) {
    for (int32_t left = x; left < x + w; left += 2) {
      for (const Sprite& s : sprites) {
        const int32_t cx = left + s.picture.width / 2, cy = top + s.picture.height / 2;
        bool near = false;
        for (const Found& f : found) {
          near = near || (std::abs(f.x - cx) < s.picture.width / 2 &&
                          std::abs(f.y - cy) < s.picture.height / 2);
        }
        if (!near && standsAt(shot, s, left, top)) found.push_back({cx, cy});
      }
    }
  }
  std::printf("%zu", found.size());
  for (const Found& f : found) std::printf(" %d,%d", f.x, f.y);
  std::printf("\n");
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  const auto need = [&](size_t n) {
    if (args.size() != n) fail("wrong arguments; see the head of picture_probe.cpp");
  };
  if (args.empty()) need(1);
  const std::string& command = args[0];
  if (command == "text") {
    need(4);
    writePpm(args[3], renderText(args[2], number(args[1].c_str())));
  } else if (command == "read") {
    need(6);
    const Picture shot = readPpm(args[1]);
    std::printf("%s\n", readText(shot, number(args[2].c_str()), number(args[3].c_str()),
                                 number(args[4].c_str()), number(args[5].c_str()))
                            .c_str());
  } else if (command == "differ") {
    need(5);
    const Picture shot = readPpm(args[1]), ref = readPpm(args[2]);
    const int32_t x = number(args[3].c_str()), y = number(args[4].c_str());
    int64_t total = 0, different = 0;
    for (int32_t j = 0; j < ref.height; ++j) {
      for (int32_t i = 0; i < ref.width; ++i) {
        const uint32_t want = ref.at(i, j);
        if (want == kMagenta) continue;
        ++total;
        different += shot.at(x + i, y + j) != want;
      }
    }
    std::printf("%lld of %lld\n", static_cast<long long>(different), static_cast<long long>(total));
  } else if (command == "colours") {
    need(7);
    const Picture shot = readPpm(args[1]);
    const int32_t x = number(args[2].c_str()), y = number(args[3].c_str());
    const int32_t w = number(args[4].c_str()), h = number(args[5].c_str());
    const std::vector<uint32_t> colours = colourList(args[6]);
    int64_t count = 0;
    double sumX = 0, sumY = 0;
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) {
        const uint32_t c = shot.at(i, j);
        for (uint32_t want : colours) {
          if (c != want) continue;
          ++count;
          sumX += i;
          sumY += j;
          break;
        }
      }
    }
    std::printf("%lld %.1f %.1f\n", static_cast<long long>(count), count ? sumX / count : -1.0,
                count ? sumY / count : -1.0);
  } else if (command == "changed") {
    need(7);
    const Picture a = readPpm(args[1]), b = readPpm(args[2]);
    const int32_t x = number(args[3].c_str()), y = number(args[4].c_str());
    const int32_t w = number(args[5].c_str()), h = number(args[6].c_str());
    int64_t count = 0;
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) count += a.at(i, j) != b.at(i, j);
    }
    std::printf("%lld\n", static_cast<long long>(count));
  } else if (command == "find") {
    if (args.size() < 7) need(7);
    const Picture shot = readPpm(args[1]);
    std::vector<Sprite> sprites;
    for (size_t i = 6; i < args.size(); ++i) sprites.push_back(readSprite(args[i]));
    findSprites(shot, number(args[2].c_str()), number(args[3].c_str()), number(args[4].c_str()),
                number(args[5].c_str()), sprites);
  } else {
    fail("unknown command " + command);
  }
  return 0;
}
