#pragma once
// The restart / quit run loop, the build and release of a cycle, and the frame clock.

#include <cstdint>

struct CGame;

// Returns when the user quits.
void runGame();
// The start of a cycle: the game built, the menu sheet loaded, the menu over the demo.
void beginCycle(CGame& game);
// One frame: both machines, the presentation, the quit and restart keys, the 12 ms sleep.
void runFrame(CGame& game);
void buildGame(CGame& game);
void releaseGame(CGame& game);
// Empties the object world before play or the demo starts.
void resetPlayfield(CGame& game);
void updateFrameTime(CGame& game, int32_t paused);
