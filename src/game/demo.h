#pragma once
// The computer-played demo behind the title menu.

struct CGame;

// The game machine's enter and frame procedures for kGameDemo (game/machines.h); nothing else
// calls them. enterDemo empties the world and builds the demo's ship, options and level.
void enterDemo(CGame& game);
void demoFrame(CGame& game);
