#include "gfx/seam_tap.h"

#include <cmath>

SeamTap& seamTap() {
  static SeamTap tap;
  return tap;
}

int32_t tapKeyBit(int32_t scanCode) {
  for (int32_t i = 0; i < kTapKeyCount; ++i) {
    if (kTapKeys[i] == scanCode) return i;
  }
  return -1;
}

double tapTimer(double deviceSeconds) {
  SeamTap& tap = seamTap();
  if (tap.on == 0) return deviceSeconds;
  if (tap.taking != 0 && tap.clockSet == 0) {
    // Whole ticks from the start, never back: the same reading in every build that replays it.
    const double ticks = std::floor((deviceSeconds - tap.base) / kTapTickSeconds);
    tap.ticks =
        ticks > static_cast<double>(tap.lastTicks) ? static_cast<int64_t>(ticks) : tap.lastTicks;
    tap.clockSet = -1;
  }
  return tapClock(tap);
}

int32_t tapKeyState(int32_t scanCode) {
  const int32_t bit = tapKeyBit(scanCode);
  return bit >= 0 && ((seamTap().keys >> bit) & 1u) != 0 ? -1 : 0;
}
