/*
 * Checks how the director turns a map's list of attack words into launches. The settings text is
 * split into names; when the attack timer runs out, a random draw picks one name, the matching
 * word is launched and the timer is set to the length of the wave plus three seconds. Words must
 * therefore be registered and the settings stored before the scheduler is called. Timer, lists and
 * word table all live in the global game, which the fixture resets.
 */
#include "director/director.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/attack_words.h"
#include "game/game.h"
#include "platform/script/script.h"
#include "runtime/object_list.h"

namespace {

// The head carries no entry of its own, so an empty list counts 0.
size_t entryCount(const CObjectList& list) {
  size_t n = 0;
  for (const CListEntry* e = list.head->next; e; e = e->next) ++n;
  return n;
}

class ScheduleAttacksTest : public testing::Test {
 protected:
  void SetUp() override { game.director = CDirector{}; }
  void TearDown() override {
    listClear(game.updateList);
    listClear(game.drawList);
    releaseAll(game.releaseList);
    clearPrototypeTable(game.attackWordPrototypes);
    game.director = CDirector{};
  }

  // An attack word without enemy prototype or path: it launches and counts down, spawning
  // nothing, which is all the scheduler needs.
  static void addWord(const std::string& name, int32_t numEnemies, double spawnDelay) {
    auto* word = new CAttackWord;
    word->name = name;
    word->numEnemies = numEnemies;
    word->spawnDelay = spawnDelay;
    // The table takes over the word and destroys it when TearDown clears the table.
    appendPrototype(game.attackWordPrototypes, word, name, kAttackWordClass.destroy);
  }

  // Launches one attack at once and tells which word it was by its size (the timer is
  // numEnemies x 1.0 + 3.0 for words of delay 1.0).
  static int32_t drawOne() {
    // With the timer at zero, even a call with no elapsed time launches.
    game.director.attackTimer = 0.0;
    scheduleAttacks(game, 0.0);
    // A word of two enemies sets the timer to 2 x 1.0 + 3.0 = 5.0, giving 2. A draw that launches
    // nothing leaves 3.0 and gives 0, which matches no word used with this helper.
    return static_cast<int32_t>(game.director.attackTimer - 3.0);
  }
};

TEST(SetAiSettings, StoresTextsAndSplitsWordsAtEverySpace) {
  CDirector director;
  // Four old words come first, so that a call which appended, or left a stale count, would fail
  // the shorter lists below.
  setAiSettings(director, "old", "old", "old", "x y z w");
  const struct {
    const char* words;
    std::vector<std::string> names;
  } cases[] = {
      {"a b", {"a", "b"}},
      {"a  b", {"a", "", "b"}},
      {" a", {"", "a"}},
      {"solo", {"solo"}},
  };
  for (const auto& c : cases) {
    setAiSettings(director, "hard", "dragon", "bees", c.words);
    EXPECT_EQ(director.difficulty, "hard");
    EXPECT_EQ(director.boss, "dragon");
    EXPECT_EQ(director.enemies, "bees");
    EXPECT_EQ(director.words.items, c.names) << c.words;
    EXPECT_EQ(director.words.count, static_cast<int32_t>(c.names.size()));
  }
}

TEST_F(ScheduleAttacksTest, TheDrawPicksTheWord) {
  addWord("one", 1, 1.0);
  addWord("two", 2, 1.0);
  addWord("three", 3, 1.0);
  setAiSettings(game.director, "", "", "", "one two three");
  // The index is the random value times the number of names, rounded down: 0.333 x 3 = 0.999 gives
  // the first word and 0.334 x 3 = 1.002 the second.
  const struct {
    double random;
    int32_t word;
  } cases[] = {{0.0, 1}, {0.333, 1}, {0.334, 2}, {0.666, 2}, {0.667, 3}, {0.9999999, 3}};
  for (const auto& c : cases) {
    scriptQueueRandom({c.random});
    EXPECT_EQ(drawOne(), c.word) << "random " << c.random;
  }
}

// The draw goes by position in the list, so a name listed twice is twice as likely: "a a b" gives
// a two of three places.
TEST_F(ScheduleAttacksTest, EveryListedNameHasItsShare) {
  addWord("a", 1, 1.0);
  addWord("b", 2, 1.0);
  const struct {
    const char* words;
    double shareOfA;
  } cases[] = {{"a b", 0.5}, {"a a b", 2.0 / 3.0}, {"b a a", 2.0 / 3.0}};
  constexpr int32_t kDraws = 3000;
  for (const auto& c : cases) {
    setAiSettings(game.director, "", "", "", c.words);
    int32_t drawnA = 0;
    for (int32_t n = 0; n < kDraws; ++n) {
      if (drawOne() == 1) ++drawnA;
    }
    // About five standard deviations at this count.
    EXPECT_NEAR(static_cast<double>(drawnA) / kDraws, c.shareOfA, 0.045) << c.words;
    // No update or release pass runs during the draws, so the launched attacks pile up until they
    // are cleared here.
    releaseAll(game.releaseList);
    listClear(game.updateList);
  }
}

TEST_F(ScheduleAttacksTest, FirstCallLaunchesAndTheNextWaitsForTheWave) {
  // The wait is 5 x 0.4 + 3.0 = 5.0 s.
  addWord("wave", 5, 0.4);
  setAiSettings(game.director, "", "", "", "wave");
  scheduleAttacks(game, 0.016);  // a fresh director launches at once
  EXPECT_EQ(entryCount(game.releaseList), 1u);
  EXPECT_DOUBLE_EQ(game.director.attackTimer, 5.0);
  // These 39 frames leave 0.125 s on the timer. The 40th brings it to exactly zero, which is
  // already enough to launch.
  for (int32_t frame = 1; frame < 40; ++frame) scheduleAttacks(game, 0.125);
  EXPECT_EQ(entryCount(game.releaseList), 1u) << "4.875 s after the launch";
  scheduleAttacks(game, 0.125);
  EXPECT_EQ(entryCount(game.releaseList), 2u) << "5.0 s after the launch";

  // The overshoot of the last frame is dropped, not carried into the next wait.
  for (int32_t frame = 0; frame < 17; ++frame) scheduleAttacks(game, 0.3);
  EXPECT_EQ(entryCount(game.releaseList), 3u);
  EXPECT_DOUBLE_EQ(game.director.attackTimer, 5.0);
}

TEST_F(ScheduleAttacksTest, NothingToLaunchWaitsThreeSeconds) {
  addWord("wave", 2, 1.0);
  const struct {
    const char* words;  // null: no map was ever read
    double random;
  } cases[] = {{nullptr, 0.0}, {"ghost", 0.0}, {"Wave", 0.0}, {"wave  wave", 0.5}, {" ", 0.9}};
  // Names match by exact case, and empty names keep their place in the draw: "wave  wave" splits
  // into three, and 0.5 x 3 = 1.5 picks the empty middle one.
  for (const auto& c : cases) {
    game.director = CDirector{};
    if (c.words) {
      setAiSettings(game.director, "", "", "", c.words);
      scriptQueueRandom({c.random});
    }
    scheduleAttacks(game, 0.1);
    EXPECT_DOUBLE_EQ(game.director.attackTimer, 3.0) << (c.words ? c.words : "no words");
    EXPECT_EQ(entryCount(game.updateList), 0u);
    EXPECT_EQ(entryCount(game.releaseList), 0u);
  }
}

TEST_F(ScheduleAttacksTest, AnEmptyWaveStillLaunches) {
  addWord("empty", 0, 2.0);
  setAiSettings(game.director, "", "", "", "empty");
  scheduleAttacks(game, 0.1);
  // 0 x 2.0 + 3.0 equals the wait after a failed launch, so only the release list shows that the
  // attack really started.
  EXPECT_DOUBLE_EQ(game.director.attackTimer, 3.0);
  EXPECT_EQ(entryCount(game.releaseList), 1u);
}

}  // namespace
