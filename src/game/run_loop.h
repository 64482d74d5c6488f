#pragma once
// The restart / quit run loop, the build and release of a cycle, and the frame clock.

#include <cstdint>

struct CGame;

// Returns when the user quits.
void runGame();
void buildGame(CGame& game);
void releaseGame(CGame& game);
// Empties the object world before play or the demo starts.
void resetPlayfield(CGame& game);
void updateFrameTime(CGame& game, int32_t paused);
