#pragma once
// The custom-put blenders that give sprites their effects and shadows their look.
// Each takes the source pixel s, the target pixel d and the platform's user parameter (unused).

#include <cmath>
#include <cstdint>

uint32_t blendInvert(uint32_t s, uint32_t d, void* user);            // kDrawInvert
uint32_t blendBrighten(uint32_t s, uint32_t d, void* user);          // kDrawBrighten
uint32_t blendGreyNoise(uint32_t s, uint32_t d, void* user);         // kDrawGreyNoise
uint32_t blendRedNoise(uint32_t s, uint32_t d, void* user);          // kDrawRedNoise
uint32_t blendShadow(uint32_t s, uint32_t d, void* user);            // shadows of sprite draws
uint32_t blendShadowCompositor(uint32_t s, uint32_t d, void* user);  // presentation step 1

// The pixel rules of the blenders. The blenders above are these; the platform's put runs them
// in loops of its own, so those that draw no random number must stay branch-free selects. The
// noise rules take the number their pixel draws, r in [0, 1).
namespace blend {

inline bool magenta(uint32_t s) {
  return (s & 0xFFFFFFu) == 0xFF00FFu;
}
inline uint32_t invert(uint32_t s, uint32_t d) {
  return magenta(s) ? d : ~s;
}
inline uint32_t brighten(uint32_t s, uint32_t d) {
  return magenta(s) ? d : (s | 0xFF808080u);
}
inline uint32_t shadow(uint32_t s, uint32_t d) {
  return magenta(s) ? d : 0u;
}
// Not a magenta test: only a mark of exactly 0 halves the pixel under it.
inline uint32_t shadowCompositor(uint32_t s, uint32_t d) {
  return s != 0 ? d : (((d >> 1) & 0x7F7F7Fu) | 0xFF000000u);
}
inline uint32_t transparent(uint32_t s, uint32_t d) {
  return magenta(s) ? d : s;
}
// Rounded halves to even (the default rounding mode).
inline uint32_t greyNoise(uint32_t s, uint32_t d, double r) {
  if (magenta(s)) return d;
  const auto g = static_cast<uint32_t>(std::nearbyint(r * 128.0));
  return s | (0xFF000000u + g * 0x10000u + g * 0x100u + g);
}
inline uint32_t redNoise(uint32_t s, uint32_t d, double r) {
  if (magenta(s)) return d;
  const auto red = static_cast<uint32_t>(std::nearbyint(r * 192.0));
  const auto green = static_cast<uint32_t>(std::nearbyint(red / 4.0));
  return s | (0xFF000000u + red * 0x10000u + green * 0x100u + green);
}

}  // namespace blend
