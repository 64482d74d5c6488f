// A probe loaded into the real game with LD_PRELOAD (bench/measure_game.sh): it notes on
// standard error the wall-clock time of every new picture the game shows (a present that shows
// the same picture again, as the platform does when the window is exposed, is not counted), and
// can keep one of them as a PPM file to show which picture that was. It touches nothing else.
//
// MARUK_PROBE_KEEP=N:FILE keeps the Nth new picture in FILE.
#include <dlfcn.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

const void* lastPixels = nullptr;
int lastPitch = 0;
int pictures = 0;
uint64_t lastHash = 0;

uint64_t hashOf(const void* pixels, int pitch) {
  uint64_t h = 1469598103934665603ull;
  const auto* bytes = static_cast<const unsigned char*>(pixels);
  for (long i = 0; i < static_cast<long>(pitch) * 480; ++i) h = (h ^ bytes[i]) * 1099511628211ull;
  return h;
}

struct Rect {
  int x, y, w, h;
};

void keep(const char* file) {
  std::FILE* out = std::fopen(file, "wb");
  if (!out || !lastPixels || lastPitch <= 0) {
    if (out) std::fclose(out);
    return;
  }
  // The game's picture is 352 x 480, 32-bit XRGB rows of lastPitch bytes.
  const int width = lastPitch / 4, height = 480;
  std::fprintf(out, "P6\n%d %d\n255\n", width, height);
  const auto* rows = static_cast<const unsigned char*>(lastPixels);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const unsigned char* p = rows + y * lastPitch + 4 * x;
      const unsigned char rgb[3] = {p[2], p[1], p[0]};
      std::fwrite(rgb, 1, 3, out);
    }
  }
  std::fclose(out);
}

// SDL's own types, as far as the probe reads them (SDL_Surface of SDL 2).
struct Surface {
  unsigned flags;
  void* format;
  int w, h, pitch;
  void* pixels;
};

void shown(void* window) {
  using GetSurface = Surface* (*)(void*);
  static const auto getSurface =
      reinterpret_cast<GetSurface>(dlsym(RTLD_DEFAULT, "SDL_GetWindowSurface"));
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  const Surface* surface = getSurface ? getSurface(window) : nullptr;
  if (!surface || !surface->pixels || surface->h < 480) return;
  lastPixels = surface->pixels;
  lastPitch = surface->pitch;
  const uint64_t hash = hashOf(lastPixels, lastPitch);
  if (pictures > 0 && hash == lastHash) return;
  lastHash = hash;
  ++pictures;
  std::fprintf(stderr, "probe: picture %d at %lld.%09ld\n", pictures,
               static_cast<long long>(now.tv_sec), now.tv_nsec);
  if (const char* wanted = std::getenv("MARUK_PROBE_KEEP")) {
    const char* colon = std::strchr(wanted, ':');
    if (colon && std::atoi(wanted) == pictures) keep(colon + 1);
  }
}

}  // namespace

// The platform shows a picture by writing it into the window surface and sending it (all of it,
// or the picture's rectangle) to the display.
extern "C" int SDL_UpdateWindowSurface(void* window) {
  using Real = int (*)(void*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurface"));
  const int result = real(window);
  shown(window);
  return result;
}

extern "C" int SDL_UpdateWindowSurfaceRects(void* window, const Rect* rects, int count) {
  using Real = int (*)(void*, const Rect*, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateWindowSurfaceRects"));
  const int result = real(window, rects, count);
  shown(window);
  return result;
}
