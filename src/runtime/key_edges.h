#pragma once
// The keyboard as the game reads it: keys held now, and one-shot presses shared by every caller
// of a scan code (base/scan_codes.h).

#include <cstdint>

// -1 while a press of the key was reported and the key was not yet seen up. Kept across
// rebuilds of the game.
extern int32_t keyLatch[128];

// Whether the key is down at this moment (platKeyState), as a plain truth value.
bool held(int32_t scanCode);

// -1 on the first call that sees the key held after it was last seen up, else 0. Scan codes
// outside 0-127 give 0.
int32_t keyPressed(int32_t scanCode);
