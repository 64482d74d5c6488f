/*
 * Shows or hides the platform's mouse cursor, passing 0 for hidden and -1 for shown.
 */
#include "runtime/cursor.h"

#include "gfx/platform.h"

void hideMouse() {
  platShowMouse(0);
}
void showMouse() {
  platShowMouse(-1);
}
