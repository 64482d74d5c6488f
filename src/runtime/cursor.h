#pragma once
// The mouse cursor: off for play, on for the menu; its position is left alone.
void hideMouse();
void showMouse();
