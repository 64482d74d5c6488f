// Maruk Alpha: a vertically scrolling shoot-'em-up.
#include "game/run_loop.h"
#include "gfx/platform.h"

int main(int argc, char** argv) {
  platInit(argc, argv);
  runGame();
  platExit();
  return 0;
}
