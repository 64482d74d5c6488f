#pragma once
// The title menu, drawn over whatever the game machine shows.

struct CGame;

// The menu machine's enter and frame procedures for kMenuTitle (game/machines.h); nothing else
// calls them. menuFrame acts on a confirmed entry at once: play, a one-frame return, or quit.
void enterMenu(CGame& game);
void menuFrame(CGame& game);
