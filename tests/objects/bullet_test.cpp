/*
 * Follows bullets from prototype through spawning, flight and drawing to removal. An update
 * computes nextPos and a draw then copies it to pos, so between draws pos is the place last shown.
 * Leaving the playfield and exploding are judged by pos, while the collider points at nextPos.
 * Some tests call the steps by hand to look between them; others run world.frame, which also takes
 * dead bullets off the lists.
 */
#include "objects/bullet.h"

#include <gtest/gtest.h>

#include <optional>

#include "platform/script/script.h"
#include "runtime/collision.h"
#include "support/world.h"

namespace {

constexpr uint32_t kShotColour = 0x00FF00;
constexpr uint32_t kEnemyShotColour = 0x0000FF;

class BulletTest : public testing::Test {
 protected:
  void SetUp() override {
    // In cells of 16 pixels this is 4 columns by 2 rows, so the frame {2, 1} of the player's
    // bullets lies inside the sheet.
    world.writeSheet("bullet_iter0", 64, 32, kShotColour);
    world.writeSheet("ebullet_iter0", 16, 16, kEnemyShotColour);
  }

  // A bullet of the kind fired at the point into the group; the world owns it.
  CBullet* fire(const char* kind, Vec2 at, int32_t group) {
    // The prototype is just a pattern and stays the caller's to delete; the bullet that flies is a
    // separate object. A fatal gtest assertion needs a void function, hence the check followed by
    // an early return.
    CBullet* prototype = makeBulletPrototype(game.screen, kind);
    EXPECT_NE(prototype, nullptr);
    if (!prototype) return nullptr;
    spawnBullet(*prototype, at, group);
    delete prototype;
    // The newest collider is the last of its group, so this must come straight after the spawn.
    return colliderOwner<CBullet>(group, colliderCount(group) - 1);
  }

  TestWorld world;
};

struct KindCase {
  const char* kind;
  const char* sheet;
  IntPair frame, drawOffset, size;
  double velocityY;
};

TEST_F(BulletTest, BuiltInKindsAreMatchedExactly) {
  const KindCase cases[] = {
      {"player_iter0", "bullet_iter0", {2, 1}, {6, 4}, {7, 6}, -800},
      {"option_iter2", "bullet_iter0", {2, 1}, {6, 4}, {7, 6}, -800},
      {"enemy_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, 150},
      {"bossLeft_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, 200},
      {"bossRight_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, 200},
      {"bossBody_iter0", "ebullet_iter0", {0, 0}, {7, 7}, {3, 3}, 200},
  };
  for (const KindCase& c : cases) {
    SCOPED_TRACE(c.kind);
    CBullet* bullet = makeBulletPrototype(game.screen, c.kind);
    ASSERT_NE(bullet, nullptr);
    const CSpriteSheet* sheet = loadSheet(game.screen, c.sheet, 4, 4);
    ASSERT_NE(sheet, nullptr);
    // Comparing pointers shows that the bullet uses the sheet which loadSheet hands out for that
    // name, not a copy of its own.
    EXPECT_EQ(bullet->sheet, sheet);
    EXPECT_EQ(bullet->frame, c.frame);
    EXPECT_EQ(bullet->drawOffset, c.drawOffset);
    EXPECT_EQ(bullet->size, c.size);
    EXPECT_EQ(bullet->velocity, Vec2(0, c.velocityY));
    EXPECT_EQ(bullet->damage, 1);
    EXPECT_EQ(bullet->pos, Vec2());
    // Flags are -1 for true and 0 for false.
    EXPECT_EQ(bullet->alive, -1);
    EXPECT_EQ(bullet->collidable, -1);
    delete bullet;
  }
  // Case and a trailing space both count, so a near miss yields no bullet.
  for (const char* miss : {"Player_iter0", "enemy_iter0 ", "", "laser"}) {
    EXPECT_EQ(makeBulletPrototype(game.screen, miss), nullptr) << '"' << miss << '"';
  }
}

TEST_F(BulletTest, FliesStraightBlinksWithTheClockAndDrawsAtItsCell) {
  CBullet* bullet = fire("player_iter0", Vec2(80, 100), kGroupPlayerShots);
  ASSERT_NE(bullet, nullptr);
  EXPECT_EQ(listLength(game.updateList), 1);
  EXPECT_EQ(listLength(game.drawList), 1);
  EXPECT_EQ(listLength(game.releaseList), 1);
  const CCollider* collider = game.collisionGroups.entries[kGroupPlayerShots][0];
  // The collider holds pointers into the bullet, so it sees each move and each cleared flag
  // without being told, and must not outlive the bullet.
  EXPECT_EQ(collider->hitPos, &bullet->nextPos);
  EXPECT_EQ(collider->alive, &bullet->collidable);
  EXPECT_EQ(collider->value, 1);

  // The column follows the clock, a change every tenth of a second; the row stays.
  const struct {
    // Whole tenths of 10001, 10002 and 10003 give columns 1, 0 and 1: odd or even decides. The
    // times keep clear of the exact tenths, where rounding could tip the result.
    double time;
    int32_t column;
  } steps[] = {{1000.15, 1}, {1000.25, 0}, {1000.37, 1}};
  for (const auto& step : steps) {
    scriptSetTime(step.time);
    const Vec2 drawn = bullet->pos;
    updateBullet(bullet, 0.01);
    // 800 pixels a second for 0.01 s is 8 pixels up; pos must not change until the draw.
    EXPECT_EQ(bullet->nextPos, Vec2(drawn.x, drawn.y - 8));
    EXPECT_EQ(bullet->pos, drawn);
    EXPECT_EQ(bullet->frame, IntPair(step.column, 1));
    drawBullet(bullet);
    EXPECT_EQ(bullet->pos, bullet->nextPos);
  }
  // Three steps of 8 pixels from y = 100.
  ASSERT_EQ(bullet->pos, Vec2(80, 76));
  const PlatImage* sprites = game.screen.spriteLayer;
  // Clears the cells left by the three draws in the loop, which would spoil the pixel count.
  platFillBox(game.screen.spriteLayer, 0, 0, sprites->width - 1, sprites->height - 1, 0xFF00FF);
  drawBullet(bullet);
  // One 16 x 16 cell with its corner at pos - drawOffset = (74, 72).
  EXPECT_EQ(countPixels(sprites, kShotColour), 16 * 16);
  EXPECT_EQ(sprites->pixels[72 * sprites->width + 74] & 0xFFFFFF, kShotColour);
  // The opposite corner of the cell: 74 + 15 = 89 and 72 + 15 = 87. The mask drops the top byte,
  // which the colour constants leave at zero.
  EXPECT_EQ(sprites->pixels[87 * sprites->width + 89] & 0xFFFFFF, kShotColour);
}

struct LeaveCase {
  const char* kind;
  int32_t group;
  double y;
  bool stays;
};

// The limits themselves still count as inside. At y = -6 a player's bullet, 6 pixels high, has its
// lower edge on the top of the playfield; an enemy's may sit at exactly 240.
TEST_F(BulletTest, LeavesThePlayfieldJudgedWhereItWasDrawn) {
  // Each bullet's next position is already outside; only the drawn one counts.
  const LeaveCase cases[] = {
      {"player_iter0", kGroupPlayerShots, -6.0, true},
      {"player_iter0", kGroupPlayerShots, -6.5, false},
      {"enemy_iter0", kGroupEnemyShots, 240.0, true},
      {"enemy_iter0", kGroupEnemyShots, 240.5, false},
  };
  for (const LeaveCase& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at y " << c.y);
    ASSERT_NE(fire(c.kind, Vec2(80, c.y), c.group), nullptr);
    world.frame(0.016);
    EXPECT_EQ(listLength(game.updateList), c.stays ? 1 : 0);
    EXPECT_EQ(listLength(game.drawList), c.stays ? 1 : 0);
    EXPECT_EQ(colliderCount(c.group), c.stays ? 1 : 0);
    // Whatever stayed is outside now and goes in the next frame.
    world.frame(0.016);
    EXPECT_EQ(listLength(game.updateList), 0);
    EXPECT_EQ(listLength(game.releaseList), 0);
  }
}

struct HitCase {
  int32_t otherGroup;
  // Empty when a hit by that group should start no burst.
  std::optional<float> drift;
};

TEST_F(BulletTest, AHitBulletExplodesWhereItWasDrawnAndIsNotDrawnAgain) {
  const HitCase cases[] = {
      {kGroupPlayer, 125.0f}, {kGroupEnemies, -25.0f}, {kGroupOptions, -25.0f}, {4, std::nullopt}};
  for (const HitCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "hit by group " << c.otherGroup);
    const size_t before = bursts().size();
    CBullet* bullet = fire("enemy_iter0", Vec2(40.5, 61.5), kGroupEnemyShots);
    ASSERT_NE(bullet, nullptr);
    // nextPos is now 150 * 0.02 = 3 pixels lower, at y = 64.5, so a burst placed by it would show
    // in the check for 62 below.
    updateBullet(bullet, 0.02);  // moved on, but the hit is placed where it was drawn
    onBulletHit(bullet, c.otherGroup, 1);
    EXPECT_EQ(bullet->collidable, 0);
    const auto started = bursts();
    if (c.drift) {
      ASSERT_EQ(started.size(), before + 1);
      const CParticleBurst* burst = started.back();
      EXPECT_EQ(burst->drift, *c.drift);
      EXPECT_EQ(burst->particleCount, 225);  // strength 0.5
      // Halves round to even: 40.5 gives 40 and 61.5 gives 62.
      EXPECT_EQ(burst->particles[0].x, 40.0f);
      EXPECT_EQ(burst->particles[0].y, 62.0f);
    } else {
      EXPECT_EQ(started.size(), before);
    }
    drawBullet(bullet);
    // Clearing collidable hides the bullet at once, though it stays on the lists until the next
    // frame.
    EXPECT_EQ(countPixels(game.screen.spriteLayer, kEnemyShotColour), 0);
    world.frame(0.016);
    EXPECT_EQ(listLength(game.updateList), 0);
  }
}

}  // namespace
