#pragma once
// The game machine (demo / play / idle) and the menu machine. runFrame (game/run_loop.h) runs
// the game machine and then the menu machine once per frame, so the menu is drawn over the
// world; both before the picture is presented.
//
// Each machine has a state and an "entered" flag: while the flag is 0, the state's enter
// procedure runs (and sets it to -1); from the next frame on, its frame procedure runs. Anyone
// may change a state by writing it with the flag set to 0; the change takes effect in the next
// frame's run of the machine.

#include <cstdint>

struct CGame;

// CGame::gameState.
constexpr int32_t kGameIdle = 0;  // between cycles; any unknown state is idle too
constexpr int32_t kGameDemo = 1;  // the computer plays behind the title menu
constexpr int32_t kGamePlay = 2;  // the user plays

// CGame::menuState. The two return states make the menu vanish for one frame and come back
// without its enter procedure (the music does not restart); they differ only in when.
constexpr int32_t kMenuNone = 0;
constexpr int32_t kMenuTitle = 1;
constexpr int32_t kMenuBackAfterFrame = 2;  // back on the frame after next
constexpr int32_t kMenuBackEntered = 3;     // marks itself entered, then back

void runGameMachine(CGame& game);
void runMenuMachine(CGame& game);
