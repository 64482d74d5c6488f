#pragma once
// Live reload of mods: while --mod folders are given, a file saved in one of them rebuilds the
// game as Ctrl+F4 does, and the rebuilt cycle goes straight back to play at the point of the
// level the play was at (or at --at when given). In the menu or the demo, it opens on the menu.
//
// The mods' folders are looked at a few times a second by the run loop, through their
// fingerprint (base/content_mods.h): no walk happens in the other frames.

struct CGame;

// The seconds between two looks at the mods' folders.
constexpr double kModPollInterval = 0.25;

// The fingerprint the cycle's content is read from; called before the cycle is built, so a file
// saved while the game loads counts as a change.
void noteModFiles(CGame& game);
// After a cycle is built: the menu over the demo, or play when a reload or --at asks for it.
void openCycle(CGame& game);
// Once a frame: when the mods' files changed since the cycle was built, a restart request that
// returns to where the game is, after one line on standard error.
void watchModFiles(CGame& game);
