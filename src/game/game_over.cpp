/*
 * Ties the end of a game to a trigger: shipSpent is its condition, restartPlay its action, with
 * the ship as subject and the record as the other party.
 */
#include "game/game_over.h"

#include <cstdint>

#include "game/game.h"
#include "game/machines.h"
#include "objects/player.h"
#include "runtime/object_list.h"
#include "runtime/trigger.h"

namespace {

int32_t shipSpent(CTrigger* trigger) {
  // Armor -5 with shield 3 sums to -2 and fires; -5 with 6 does not.
  const auto* ship = static_cast<const CPlayer*>(trigger->subject);
  // Summed wide: armor may run far below 0.
  return static_cast<int64_t>(ship->armor) + ship->shield <= 0 ? -1 : 0;
}

void restartPlay(CTrigger* trigger) {
  auto& g = *static_cast<CGame*>(trigger->other);
  g.gameState = kGamePlay;
  // A cleared flag makes runGameMachine call enterPlay on its next run.
  g.gameEntered = 0;
  g.level = 1;
}

}  // namespace

CTrigger* addGameOverTrigger(CGame& g, CPlayer* ship) {
  auto* trigger = new CTrigger;
  triggerInit(trigger, ship, &g, nullptr, shipSpent, restartPlay, -1);
  listAdd(g.lateUpdateList, trigger, listThunk<runTrigger>, &trigger->alive);
  listAdd(g.releaseList, trigger, listThunk<destroyTrigger>, &trigger->alive);
  return trigger;
}
