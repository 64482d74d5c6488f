#include "objects/option_formation.h"

#include <cmath>
#include <numbers>

#include "game/game.h"
#include "objects/option.h"
#include "objects/player.h"
#include "runtime/kind_registry.h"
#include "runtime/object_list.h"

namespace {

constexpr double kRadius = 24.0;
constexpr double kLift = 2.0;  // the circle's centre sits this far above the ship's centre
constexpr double kTwoPi = 2.0 * std::numbers::pi;

void collectOption(void* object, void* user) {
  auto* option = static_cast<COption*>(object);
  // One that died earlier in this frame is freed at its end; holding it would leave a dangling
  // pointer behind.
  if (option->alive == 0) return;
  auto* formation = static_cast<COptionFormation*>(user);
  formation->options.push_back(option);
  ++formation->count;
}

void keepLastShip(void* object, void* user) {
  *static_cast<CPlayer**>(user) = static_cast<CPlayer*>(object);
}

}  // namespace

COptionFormation* createOptionFormation(CGame& g, const std::string& name) {
  if (name != "circle_iter2") return nullptr;
  auto* formation = new COptionFormation;
  formation->alive = -1;
  formation->layout = circleLayout;
  listAdd(g.updateList, formation, listThunk<updateFormation>, &formation->alive);
  listAdd(g.releaseList, formation, listThunk<releaseFormation>, &formation->alive);
  kindVisit(g.kindRegistry, kKindOption, collectOption, formation);
  if (g.optionFormation) g.optionFormation->alive = 0;
  g.optionFormation = formation;
  return formation;
}

void updateFormation(COptionFormation* formation, double frameTime) {
  if (formation->count == 0) return;
  formation->layout(formation, frameTime);
  int32_t i = 0;
  while (i < formation->count) {
    COption* option = formation->options[i];
    updateOption(option, frameTime);
    if (option->alive != 0) {
      ++i;
      continue;
    }
    // Dropped in place; the next option moves into this index and is updated in its turn.
    formation->options.erase(formation->options.begin() + i);
    --formation->count;
    if (formation->count == 0) std::vector<COption*>().swap(formation->options);
  }
}

void releaseFormation(COptionFormation* formation) {
  delete formation;
}

void circleLayout(COptionFormation* formation, double frameTime) {
  const CPlayer* ship = findPlayerShip();
  if (!ship) {
    // Nothing to circle: every option holds its place and the turn waits.
    for (COption* option : formation->options) option->target = option->pos;
    return;
  }
  formation->phase += frameTime;
  const double step = kTwoPi / formation->count;
  const double base = kTwoPi * formation->phase;
  // Angles grow clockwise on screen, since y points down: one turn a second.
  for (int32_t i = 0; i < formation->count; ++i) {
    COption* option = formation->options[i];
    const double angle = i * step + base;
    option->target.x =
        kRadius * std::cos(angle) + ship->pos.x + ship->size.x / 2.0 - option->size.x / 2.0;
    option->target.y =
        kRadius * std::sin(angle) + ship->pos.y + ship->size.y / 2.0 - option->size.y / 2.0 - kLift;
    if (ship->firing != 0) {
      fireWeapon(option->weapon, Vec2(option->pos.x + 7, option->pos.y - 18));
    }
  }
}

CPlayer* findPlayerShip() {
  CPlayer* ship = nullptr;
  kindVisit(game.kindRegistry, kKindPlayer, keepLastShip, &ship);
  return ship;
}
