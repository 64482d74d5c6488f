#include "runtime/key_edges.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

#include "platform/script/script.h"

namespace {

constexpr int32_t kEsc = 1;
constexpr int32_t kP = 25;

class KeyEdgesTest : public testing::Test {
 protected:
  // The latch outlives game restarts, so every test starts and ends with it open.
  void SetUp() override { std::fill(std::begin(keyLatch), std::end(keyLatch), 0); }
  void TearDown() override { std::fill(std::begin(keyLatch), std::end(keyLatch), 0); }
};

TEST_F(KeyEdgesTest, HeldKeyReportsOnePress) {
  scriptSetKey(kP, true);
  std::vector<int32_t> results;
  for (int32_t frame = 0; frame < 10; ++frame) results.push_back(keyPressed(kP));
  std::vector<int32_t> expected(10, 0);
  expected[0] = -1;
  EXPECT_EQ(results, expected);

  scriptSetKey(kP, false);
  EXPECT_EQ(keyPressed(kP), 0);
  scriptSetKey(kP, true);
  EXPECT_EQ(keyPressed(kP), -1);  // a new press after the key was seen up
}

TEST_F(KeyEdgesTest, PressBetweenPollsIsNotSeen) {
  EXPECT_EQ(keyPressed(kEsc), 0);
  scriptSetKey(kEsc, true);
  scriptSetKey(kEsc, false);
  EXPECT_EQ(keyPressed(kEsc), 0);
  EXPECT_EQ(keyLatch[kEsc], 0);
}

TEST_F(KeyEdgesTest, LatchIsSharedByEveryCaller) {
  // Play sees Esc; the menu that follows polls the same code while Esc is still down.
  scriptSetKey(kEsc, true);
  EXPECT_EQ(keyPressed(kEsc), -1);
  EXPECT_EQ(keyPressed(kEsc), 0);
  // Released while nobody polls: the latch stays until a poll sees the key up.
  scriptSetKey(kEsc, false);
  EXPECT_EQ(keyLatch[kEsc], -1);
  EXPECT_EQ(keyPressed(kEsc), 0);
  EXPECT_EQ(keyLatch[kEsc], 0);
  scriptSetKey(kEsc, true);
  EXPECT_EQ(keyPressed(kEsc), -1);
  EXPECT_EQ(keyPressed(kP), 0);  // other codes have latches of their own
}

TEST_F(KeyEdgesTest, ReleaseSeenOnTheSecondLookReArmsTheKey) {
  scriptSetKey(kP, true);
  EXPECT_EQ(keyPressed(kP), -1);
  // The key goes up between the two looks of one poll: still held for the first, up for the
  // second, which opens the latch.
  int32_t looks = 0;
  scriptOnKeyPoll([&looks](int32_t code) {
    if (code == kP && ++looks == 2) scriptSetKey(kP, false);
  });
  EXPECT_EQ(keyPressed(kP), 0);
  EXPECT_EQ(looks, 2);
  EXPECT_EQ(keyLatch[kP], 0);
  scriptOnKeyPoll(nullptr);
  scriptSetKey(kP, true);
  EXPECT_EQ(keyPressed(kP), -1);
}

TEST_F(KeyEdgesTest, CodesOutsideTheTableGiveNothing) {
  for (int32_t code : {-1, 128, 100000, INT32_MIN}) EXPECT_EQ(keyPressed(code), 0) << code;
  for (int32_t latch : keyLatch) EXPECT_EQ(latch, 0);
}

}  // namespace
