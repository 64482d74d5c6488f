#include "objects/controller.h"

#include <cmath>

#include "base/scan_codes.h"
#include "game/game.h"
#include "gfx/platform.h"
#include "objects/player.h"
#include "runtime/key_edges.h"
#include "runtime/object_list.h"

namespace {

constexpr double kAxisSpeed = 250.0;
// Per axis on a diagonal: a touch under 250 / sqrt(2).
constexpr double kDiagonalSpeed = 176.75;

// -1, 0 or +1; opposite keys cancel.
int32_t axis(int32_t negative, int32_t positive) {
  const bool minus = held(negative);
  const bool plus = held(positive);
  if (minus == plus) return 0;
  return minus ? -1 : 1;
}

}  // namespace

CController* createController(CGame& g, const std::string& name) {
  SteerProc steer = nullptr;
  if (name == "demo") {
    steer = steerDemo;
  } else if (name == "keyboard") {
    steer = steerKeyboard;
  } else {
    return nullptr;
  }
  auto* controller = new CController;
  controller->alive = -1;
  controller->steer = steer;
  listAdd(g.updateList, controller, listThunk<updateController>, &controller->alive);
  listAdd(g.releaseList, controller, listThunk<releaseController>, &controller->alive);
  if (g.controller) g.controller->alive = 0;
  g.controller = controller;
  if (g.player) controller->ship = g.player;
  return controller;
}

void updateController(CController* controller, double frameTime) {
  // Made before any ship existed: there is nothing to steer.
  if (!controller->ship) return;
  controller->steer(controller, frameTime);
  updatePlayer(controller->ship, frameTime);
}

void releaseController(CController* controller) {
  delete controller;
}

void steerKeyboard(CController* controller, double frameTime) {
  CPlayer* ship = controller->ship;
  const int32_t h = axis(kScanLeft, kScanRight);
  const int32_t v = axis(kScanUp, kScanDown);
  const double speed = (h != 0 && v != 0) ? kDiagonalSpeed : kAxisSpeed;
  moveShipTo(
      ship, Vec2(ship->nextPos.x + h * speed * frameTime, ship->nextPos.y + v * speed * frameTime));
  ship->firing = held(kScanZ) ? -1 : 0;
}

void steerDemo(CController* controller, double frameTime) {
  (void)frameTime;
  CPlayer* ship = controller->ship;
  // The draws must come in exactly this order for a seed to replay the same flight.
  const double r1 = platRandom();
  const double t1 = platTimer();
  const double r2 = platRandom();
  const double r3 = platRandom();
  const double t2 = platTimer();
  const double r4 = platRandom();
  const double t3 = platTimer();
  // The constant terms cancel the mean of the random ones, so the ship sways without drifting.
  const double y = ship->pos.y + r1 / 4 - std::cos(r2 + 5 * t1) / 2 - 0.125;
  const double wobble = std::sin(11 * t3) / 4;
  const double x = ship->pos.x + r3 / 2 - std::sin(r4 + 4 * t2) - 0.25 - wobble * wobble;
  moveShipTo(ship, Vec2(x, y));
  if (game.player) game.player->firing = -1;
}
