#include "flight.h"

#include "game/game.h"
#include "objects/enemy.h"

namespace {

Vec2 centreOf(const CEnemy& enemy, Vec2 pos) {
  return Vec2(pos.x + enemy.size.x / 2.0, pos.y + enemy.size.y / 2.0);
}

}  // namespace

CFlight traceFlight(const CEnemy& prototype, const CPathNode* first, double frameTime,
                    double limit) {
  CFlight flight;
  flight.frameTime = frameTime;
  // Nothing is drawn: the sheet stays out, so the draw callback only moves the enemy.
  CEnemy unseen = prototype;
  unseen.sheet = nullptr;
  CEnemy* enemy = createEnemy(game, &unseen, first, Vec2(0.0, 0.0));
  if (!enemy || frameTime <= 0.0) return flight;
  flight.centres.push_back(centreOf(*enemy, enemy->pos));

  int32_t& shots = game.collisionGroups.count[kGroupEnemyShots];
  while (flight.time < limit) {
    const CPathNode* heading = enemy->targetNode;
    const int32_t shotsBefore = shots;
    updateEnemy(enemy, frameTime);
    flight.time += frameTime;
    if (enemy->targetNode != heading && heading) {
      flight.reached.push_back(CFlightEvent{heading, flight.time, centreOf(*enemy, enemy->hitPos)});
    }
    for (int32_t i = shotsBefore; i < shots; ++i) {
      flight.shots.push_back(*game.collisionGroups.entries[kGroupEnemyShots][i]->hitPos);
    }
    if (!enemy->alive) {
      flight.finished = enemy->armor > 0 ? -1 : 0;
      break;
    }
    drawEnemy(enemy);
    flight.centres.push_back(centreOf(*enemy, enemy->pos));
  }
  // The enemy stays with the lists, which the session empties when it closes.
  enemy->alive = 0;
  enemy->collidable = 0;
  return flight;
}
