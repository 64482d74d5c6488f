// Every test starts on a fresh scripted platform.
#include <gtest/gtest.h>

#include "platform/script/script.h"

namespace {

class FreshPlatform : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { scriptReset(); }
  void OnTestEnd(const testing::TestInfo&) override { scriptReset(); }
};

}  // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // The listener list takes ownership of an appended listener and deletes it, so this bare new
  // needs no matching delete here.
  testing::UnitTest::GetInstance()->listeners().Append(new FreshPlatform);
  return RUN_ALL_TESTS();
}
