#pragma once
// The tap on the platform seam that makes a play replayable: while it is on, platTimer and
// platKeyState answer from here instead of the device, so that a play depends only on what the
// tap held in each frame. The replay session (game/replay.h) fills it: from the device while it
// takes a play down, from a file while it plays one back. Every backend's platTimer and
// platKeyState ask the tap first; off, it changes nothing.
//
// One thread, like the seam itself.

#include <cstdint>

// The keys a replay carries: every key the game reads in play and the run loop reads after it.
constexpr int32_t kTapKeys[] = {1, 25, 28, 29, 44, 56, 62, 72, 75, 77, 80};
constexpr int32_t kTapKeyCount = sizeof kTapKeys / sizeof kTapKeys[0];
// The play's clock counts in tenths of a millisecond: the frame times a file carries.
constexpr double kTapTickSeconds = 1e-4;

struct SeamTap {
  int32_t on = 0;         // -1: the clock and keys below answer for the device
  int32_t taking = 0;     // -1: the first clock read of a frame takes the device's time
  int32_t clockSet = 0;   // -1 once this frame's clock is known
  double base = 0.0;      // the play's clock at its start, a device reading
  int64_t ticks = 0;      // this frame's clock: base + ticks * kTapTickSeconds
  int64_t lastTicks = 0;  // the previous frame's, which a frame never goes below
  uint32_t keys = 0;      // bit i: kTapKeys[i] held
};

SeamTap& seamTap();
// The bit of kTapKeys that carries this scan code; -1 for a key the tap does not carry.
int32_t tapKeyBit(int32_t scanCode);
// What platTimer answers, given the device's own reading.
double tapTimer(double deviceSeconds);
// What platKeyState answers while the tap is on.
int32_t tapKeyState(int32_t scanCode);
// The frame's clock as a reading.
inline double tapClock(const SeamTap& tap) {
  return tap.base + static_cast<double>(tap.ticks) * kTapTickSeconds;
}

// The random generator's state (gfx/prng.h), from the backend that owns it: what a replay's
// checks compare.
void platRandomState(uint64_t state[4]);
