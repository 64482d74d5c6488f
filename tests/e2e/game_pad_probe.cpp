// The real game, steered with a pretend game controller (SDL's virtual joystick inside this
// process), for the end-to-end test of controllers in play. Run from the asset folder.
//
// Between frames it reads commands on stdin: "pad ..." (see probe_commands.h) and "state",
// which prints "state GAME_STATE PAUSED SHIP_X SHIP_Y FIRING" (ship -1 -1 0 without a ship).
#include <cstdio>
#include <sstream>
#include <string>

#include "game/game.h"
#include "game/run_loop.h"
#include "gfx/platform.h"
#include "objects/player.h"
#include "probe_commands.h"

namespace {

void printState() {
  const CPlayer* ship = game.player;
  std::printf("state %d %d %.0f %.0f %d\n", game.gameState, game.paused,
              ship ? ship->hitPos.x : -1.0, ship ? ship->hitPos.y : -1.0, ship ? ship->firing : 0);
}

}  // namespace

int main(int argc, char** argv) {
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  platInit(argc, argv);
  std::string pending;
  // One cycle of the run loop, with the commands handled between its frames.
  beginCycle(game);
  while (game.quitRequested != -1 && game.restartRequested != -1) {
    runFrame(game);
    for (const std::string& line : readCommands(pending)) {
      std::istringstream words(line);
      std::string command;
      words >> command;
      if (command == "pad") padCommand(words);
      if (command == "state") printState();
    }
  }
  releaseGame(game);
  platExit();
  return 0;
}
