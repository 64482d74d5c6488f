#pragma once
// Play: the user's ship, the attack scheduler, the score line and the pause.

struct CGame;

// The game machine's enter and frame procedures for kGamePlay (game/machines.h); nothing else
// calls them. enterPlay empties the world and builds the user's ship and the level; playFrame
// reads P and Esc, and Esc hands back to the demo under the menu. A play that starts past the
// level's start (--at, or back after a reload of the mods) plays the seconds before it without
// the ship, then puts the ship at its start.
void enterPlay(CGame& game);
void playFrame(CGame& game);
