/*
 * Creates bullets from a table of kinds and runs them until they hit something or leave the
 * playfield. A spawned bullet is a copy of a prototype, hooked into the update, draw and release
 * lists and the collision groups. Updating only plans the move in nextPos, and drawing commits it
 * to pos. A hit clears collidable at once, which hides the bullet, and the next update clears
 * alive.
 */
#include "objects/bullet.h"

#include <cmath>
#include <string_view>

#include "base/playfield_size.h"
#include "game/game.h"
#include "gfx/platform.h"
#include "objects/body.h"
#include "runtime/collision.h"
#include "runtime/object_list.h"

namespace {

// The hit box starts drawOffset pixels into the picture, since drawing subtracts the offset from
// pos. Velocity is in pixels per second, with negative y going up.
struct BulletKind {
  std::string_view kind;
  const char* sheet;
  IntPair frame;
  IntPair drawOffset;
  IntPair size;
  Vec2 velocity;
  int32_t damage;
};

// The player's side flies up fast; the enemies' shots come down slower.
constexpr BulletKind kBulletKinds[] = {
    {"player_iter0", "bullet_iter0", {2, 1}, {6, 4}, {7, 6}, {0, -800}, 1},
    {"option_iter2", "bullet_iter0", {2, 1}, {6, 4}, {7, 6}, {0, -800}, 1},
    {"enemy_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, {0, 150}, 1},
    {"bossLeft_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, {0, 200}, 1},
    {"bossRight_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, {0, 200}, 1},
    {"bossBody_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, {0, 200}, 1},
};

}  // namespace

// The prototype joins no list, so the release list does not free it; that is left to the caller.
CBullet* makeBulletPrototype(CScreen& screen, const std::string& kind) {
  for (const BulletKind& row : kBulletKinds) {
    if (row.kind != kind) continue;
    auto* bullet = new CBullet;
    bullet->velocity = row.velocity;
    bullet->size = row.size;
    bullet->drawOffset = row.drawOffset;
    bullet->frame = row.frame;
    bullet->damage = row.damage;
    bullet->alive = -1;
    bullet->collidable = -1;
    bullet->sheet = loadSheet(screen, row.sheet, 4, 4);
    return bullet;
  }
  return nullptr;
}

void spawnBullet(const CBullet& prototype, Vec2 at, int32_t group) {
  auto* bullet = new CBullet;
  bullet->pos = at;
  // Both positions start equal, so a collision test or a draw before the first update finds the
  // bullet at its spawn point.
  bullet->nextPos = at;
  bullet->velocity = prototype.velocity;
  bullet->size = prototype.size;
  bullet->drawOffset = prototype.drawOffset;
  bullet->frame = prototype.frame;
  bullet->damage = prototype.damage;
  bullet->sheet = prototype.sheet;
  bullet->alive = -1;
  bullet->collidable = -1;
  listAdd(game.updateList, bullet, listThunk<updateBullet>, &bullet->alive);
  listAdd(game.drawList, bullet, listThunk<drawBullet>, &bullet->alive);
  listAdd(game.releaseList, bullet, listThunk<releaseBullet>, &bullet->alive);
  addCollider(game.collisionGroups, bullet, &bullet->pos, &bullet->nextPos, &bullet->size,
              bullet->damage, group, &bullet->collidable, hitThunk<onBulletHit>);
}

void updateBullet(CBullet* bullet, double dt) {
  // A hit in the last collision pass ends the bullet now.
  if (bullet->collidable == 0) bullet->alive = 0;
  bullet->nextPos = bullet->pos + bullet->velocity * dt;
  // Judged on where it was drawn, so a bullet is seen leaving before it goes.
  if (bullet->pos.y < -bullet->size.y || bullet->pos.y > kPlayfieldHeight) {
    bullet->collidable = 0;
    bullet->alive = 0;
  }
  // Every bullet blinks in step with the clock, ten times a second.
  const double column = std::fmod(std::floor(platTimer() * 10.0), 2.0);
  // This replaces the table's frame column from the first update on. A timer of 12.34 gives 123
  // and column 1; adding 2 covers a negative remainder.
  bullet->frame.x =
      column < 0.0 ? static_cast<int32_t>(column + 2.0) : static_cast<int32_t>(column);
}

void drawBullet(CBullet* bullet) {
  if (bullet->alive != 0) bullet->pos = bullet->nextPos;
  if (bullet->collidable != 0) {
    drawSpriteAt(bullet->sheet, bullet->pos - bullet->drawOffset, bullet->frame, kLayerShadowed,
                 kDrawTransparent);
  }
}

// A strength of 0.5 stays under the 1.0 at which explode plays its sound. Hits on obstacles end
// the bullet without a burst.
void onBulletHit(CBullet* bullet, int32_t otherGroup, int32_t otherValue) {
  (void)otherValue;
  bullet->collidable = 0;
  if (otherGroup == kGroupPlayer) {
    explode(bullet->pos, 0.5, 125);
  } else if (otherGroup != kGroupObstacles) {
    explode(bullet->pos, 0.5, -25);
  }
}

void releaseBullet(CBullet* bullet) {
  delete bullet;
}
