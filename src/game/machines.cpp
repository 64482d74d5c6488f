/*
 * Dispatches each frame to the enter or frame procedure that the state and its entered flag
 * select.
 */
#include "game/machines.h"

#include "game/demo.h"
#include "game/game.h"
#include "game/menu.h"
#include "game/play.h"

void runGameMachine(CGame& g) {
  if (g.gameEntered == 0) {
    if (g.gameState == kGameDemo) enterDemo(g);
    if (g.gameState == kGamePlay) enterPlay(g);
    return;
  }
  if (g.gameState == kGameDemo) demoFrame(g);
  if (g.gameState == kGamePlay) playFrame(g);
}

void runMenuMachine(CGame& g) {
  switch (g.menuState) {
    case kMenuTitle:
      if (g.menuEntered == 0) {
        enterMenu(g);
      } else {
        menuFrame(g);
      }
      break;
    case kMenuBackAfterFrame:
      // This call only switches the state and draws no menu; menuFrame runs on the next one.
      if (g.menuEntered != 0) g.menuState = kMenuTitle;
      break;
    case kMenuBackEntered:
      // With the flag at 0 this takes two calls: one sets it, the next returns to the title.
      if (g.menuEntered == 0) {
        g.menuEntered = -1;
      } else {
        g.menuState = kMenuTitle;
      }
      break;
    default:  // kMenuNone
      break;
  }
}
