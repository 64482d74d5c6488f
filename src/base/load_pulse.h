#pragma once
// Long loads (big tables, paths, maps) beat this pulse now and then, so that the platform can see
// a quit request (a signal, the window's close button) while no frame runs, and act on it.

#include <cstdint>

using LoadPulseHook = void (*)();

// The platform's hook; null for none (the tests' platform and the tools).
void setLoadPulse(LoadPulseHook hook);
// Calls the hook every kLoadPulseSteps calls (a step is a line, a node or a cell).
void loadPulse();
constexpr int32_t kLoadPulseSteps = 4096;
