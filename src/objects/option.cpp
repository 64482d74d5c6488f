#include "objects/option.h"

#include <cmath>

#include "base/prototype_table.h"
#include "game/game.h"
#include "objects/body.h"
#include "runtime/collision.h"
#include "runtime/kind_registry.h"
#include "runtime/object_list.h"

namespace {

constexpr int32_t kRamDamage = 10;  // what an option deals to anything it touches

}  // namespace

COption* createOption(CGame& g, const std::string& kind, Vec2 at) {
  if (kind != "iter2") return nullptr;
  const auto* prototype =
      static_cast<const CWeapon*>(findPrototype(g.weaponPrototypes, "option_iter2"));
  CWeapon* weapon = createWeapon(g.screen, prototype, kGroupPlayerShots);
  auto* option = new COption;
  option->pos = at;
  option->sheet = loadSheet(g.screen, "option_iter2", 4, 4);
  // Without its weapon prototype the option keeps the default weapon, which never fires.
  if (weapon) {
    option->weapon = *weapon;
    releaseWeapon(weapon);
  }
  addCollider(g.collisionGroups, option, &option->pos, &option->nextPos, &option->size, kRamDamage,
              kGroupOptions, &option->collidable, hitThunk<onOptionHit>);
  // The formation moves the option, so it has no update entry of its own.
  listAdd(g.drawList, option, listThunk<drawOption>, &option->alive);
  listAdd(g.releaseList, option, listThunk<releaseOption>, &option->alive);
  kindAdd(g.kindRegistry, option, kKindOption, &option->alive);
  return option;
}

void updateOption(COption* option, double frameTime) {
  if (option->armor <= 0) {
    // A hit has already cleared collidable; clearing it here too keeps the collider from
    // outliving the option however the armor ran out.
    option->collidable = 0;
    option->alive = 0;
  }
  const double dx = option->target.x - option->pos.x;
  const double dy = option->target.y - option->pos.y;
  const double d = std::sqrt(dx * dx + dy * dy);
  if (d < option->maxStep) {
    option->nextPos = option->target;
  } else {
    option->nextPos = option->pos + (option->target - option->pos) * (option->maxStep / d);
  }
  // The reload timer runs whether or not the ship fires.
  tickWeapon(option->weapon, frameTime);
}

void drawOption(COption* option) {
  option->pos = option->nextPos;
  drawSpriteAt(option->sheet, option->pos - option->drawOffset, IntPair(0, 0), kLayerShadowed,
               kDrawTransparent);
}

void onOptionHit(COption* option, int32_t otherGroup, int32_t otherValue) {
  (void)otherGroup;
  option->armor -= otherValue;
  if (option->armor <= 0) {
    option->armor = 0;
    option->collidable = 0;
    explode(option->pos, 4.0, -20);
  }
}

void releaseOption(COption* option) {
  delete option;
}
