#include "game/machines.h"

#include "game/demo.h"
#include "game/game.h"
#include "game/menu.h"
#include "game/play.h"

namespace {

constexpr int32_t kGameDemo = 1;
constexpr int32_t kGamePlay = 2;

constexpr int32_t kMenuTitle = 1;
constexpr int32_t kMenuBackAfterFrame = 2;
constexpr int32_t kMenuBackEntered = 3;

}  // namespace

void runGameMachine(CGame& g) {
  if (g.gameEntered == 0) {
    if (g.gameState == kGameDemo) enterDemo();
    if (g.gameState == kGamePlay) enterPlay();
    return;
  }
  if (g.gameState == kGameDemo) demoFrame();
  if (g.gameState == kGamePlay) playFrame();
}

void runMenuMachine(CGame& g) {
  switch (g.menuState) {
    case kMenuTitle:
      if (g.menuEntered == 0) {
        enterMenu();
      } else {
        menuFrame();
      }
      break;
    case kMenuBackAfterFrame:
      if (g.menuEntered != 0) g.menuState = kMenuTitle;
      break;
    case kMenuBackEntered:
      if (g.menuEntered == 0) {
        g.menuEntered = -1;
      } else {
        g.menuState = kMenuTitle;
      }
      break;
    default:  // no menu
      break;
  }
}
