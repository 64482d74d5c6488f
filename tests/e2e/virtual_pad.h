#pragma once
// A pretend game controller inside the calling process, so end-to-end probes can press pad
// buttons without hardware. Needs the platform started (platInit).

#include <cstdint>

// -1 when the pad was plugged in, 0 when it could not be.
int32_t virtualPadAttach();
void virtualPadDetach();
// Names as in controller mappings: "a", "back", "start", "dpup", "dpdown", "dpleft", "dpright".
// -1 when set, 0 for an unknown name or no pad.
int32_t virtualPadButton(const char* name, int32_t down);
// "leftx", "lefty"; value from -32768 to 32767.
int32_t virtualPadAxis(const char* name, int32_t value);
