#pragma once
// The restart / quit run loop, the build and release of a cycle, and the frame clock.
//
// One frame (runFrame): the game machine (the demo or play frame: frame clock, update walks,
// draw walk, release walk), then the menu machine (drawn over it), then presentFrame shows the
// layers; only then are Alt+F4 and Ctrl+F4 read, and the mods' files looked at (a reload is a
// restart, game/mod_reload.h), so the frame that sets a request is always finished and shown.
// Then a 12 ms sleep.

#include <cstdint>

struct CGame;

// Called once by the entry point, after platInit. -1 when the user quits; 0 when memory ran out
// where the game cannot go on without it, after one line on standard error saying so, and 0 at
// once when a cycle's window could not open.
int32_t runGame();
// The start of a cycle: the game built, the menu sheet loaded, the menu over the demo. 0, with
// nothing built, when the window could not open.
int32_t beginCycle(CGame& game);
// One frame: both machines, the presentation, the quit and restart keys, the 12 ms sleep.
void runFrame(CGame& game);
// The start and end of a cycle. After buildGame the window is open, the sound kit started, the
// stores empty and the prototype tables loaded; after releaseGame every object is released and
// every store emptied, the window closed. A record is built only when released (or fresh).
// buildGame returns -1 when built, 0 when the window could not open: then nothing of the
// cycle was started, and there is nothing to release.
int32_t buildGame(CGame& game);
void releaseGame(CGame& game);
// Empties the object world before play or the demo starts: every object released, the collision
// groups rebuilt with the collision pass first in the late-update list. The stores are kept.
void resetPlayfield(CGame& game);
void updateFrameTime(CGame& game, int32_t paused);
