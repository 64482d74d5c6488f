#include "base/content_budget.h"

#include <gtest/gtest.h>

namespace {

TEST(ContentBudget, TakesWhatFitsAndNothingOfWhatDoesNot) {
  const int64_t before = contentInUse();
  const int64_t left = kContentBudgetBytes - before;
  EXPECT_EQ(contentReserve(left + 1), 0);
  EXPECT_EQ(contentInUse(), before);
  EXPECT_EQ(contentReserve(left), -1);
  EXPECT_EQ(contentReserve(1), 0);
  contentRelease(left);
  EXPECT_EQ(contentInUse(), before);
  EXPECT_EQ(contentReserve(-5), 0);
}

}  // namespace
