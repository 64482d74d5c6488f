#include "runtime/key_edges.h"

#include "gfx/platform.h"

int32_t keyLatch[128] = {};

bool held(int32_t scanCode) {
  return platKeyState(scanCode) != 0;
}

int32_t keyPressed(int32_t scanCode) {
  if (scanCode < 0 || scanCode >= 128) return 0;
  if (platKeyState(scanCode) != 0 && keyLatch[scanCode] == 0) {
    keyLatch[scanCode] = -1;
    return -1;
  }
  // A fresh look: only a poll that sees the key up re-arms it.
  if (platKeyState(scanCode) == 0) keyLatch[scanCode] = 0;
  return 0;
}
