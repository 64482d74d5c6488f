/*
 * Counts how often the load pulse runs its callback: first from direct calls, then from a long
 * path text and a long data table. The counter starts at zero in SetUp, and TearDown takes the
 * callback away again.
 */
#include "base/load_pulse.h"

#include <gtest/gtest.h>

#include <string>

#include "data/prototype_file.h"
#include "game/game.h"
#include "paths/path_node.h"
#include "support/temp_dir.h"

namespace {

// At file scope because the callback is a lambda that captures nothing.
int beats = 0;

class LoadPulseTest : public testing::Test {
 protected:
  void SetUp() override {
    beats = 0;
    setLoadPulse([] { ++beats; });
  }
  void TearDown() override { setLoadPulse(nullptr); }
};

TEST_F(LoadPulseTest, BeatsOnceEveryStepsCalls) {
  // Three full rounds give 3 beats; the 10 calls over can complete a fourth when the step count
  // already stood partway.
  for (int32_t i = 0; i < 3 * kLoadPulseSteps + 10; ++i) loadPulse();
  EXPECT_GE(beats, 3);
  EXPECT_LE(beats, 4);
}

// A long load lets the platform look for a quit request all the way through.
TEST_F(LoadPulseTest, LongLoadsBeatIt) {
  std::string path;
  for (int32_t i = 0; i < 10 * kLoadPulseSteps; ++i) path += "node\n";
  freePath(parsePath(path));
  EXPECT_GE(beats, 9);

  beats = 0;
  TempDir dir;
  std::string table = "x\tname\n";
  // Rows marked "-" make no record, so a record class without functions is enough and the beats
  // must come from reading the rows.
  for (int32_t i = 0; i < 10 * kLoadPulseSteps; ++i) table += "-\tskipped\n";
  dir.write("Data/rows.txt", table);
  CPrototypeNode* records = nullptr;
  const CRecordClass none = {nullptr, nullptr, nullptr};
  EXPECT_EQ(loadPrototypeFile(game, records, "rows", "CNONE", none), -1);
  EXPECT_GE(beats, 9);
}

}  // namespace
