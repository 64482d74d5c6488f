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

}  // namespace

extern "C" int SDL_UpdateTexture(void* texture, const Rect* rect, const void* pixels, int pitch) {
  using Real = int (*)(void*, const Rect*, const void*, int);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_UpdateTexture"));
  lastPixels = pixels;
  lastPitch = pitch;
  return real(texture, rect, pixels, pitch);
}

extern "C" void SDL_RenderPresent(void* renderer) {
  using Real = void (*)(void*);
  static const auto real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
  real(renderer);
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  if (!lastPixels) return;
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
