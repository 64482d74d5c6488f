#pragma once
// The game machine (demo / play / idle) and the menu machine, run once per frame.

struct CGame;

void runGameMachine(CGame& game);
void runMenuMachine(CGame& game);
