/*
 * Charges bytes to the content budget and gives them back, reading the amount in use between the
 * steps. A reserve answers -1 when the whole amount is taken and 0 when it is refused. The amount
 * in use outlives a test, so the tests that reserve measure from what they find and release what
 * they took.
 */
#include "base/content_budget.h"

#include <gtest/gtest.h>

#include "support/lowered_budget.h"

namespace {

TEST(ContentBudget, TakesWhatFitsAndNothingOfWhatDoesNot) {
  const int64_t before = contentInUse();
  const int64_t left = contentBudget() - before;
  EXPECT_EQ(contentReserve(left + 1), 0);
  EXPECT_EQ(contentInUse(), before);
  EXPECT_EQ(contentReserve(left), -1);
  EXPECT_EQ(contentReserve(1), 0);
  contentRelease(left);
  EXPECT_EQ(contentInUse(), before);
  // A negative size is refused; taking it would lower the amount in use.
  EXPECT_EQ(contentReserve(-5), 0);
}

TEST(ContentBudget, IsTheGameBudgetUnlessLoweredAndALoweredOneRefusesPastItself) {
  EXPECT_EQ(contentBudget(), 256 * kMegabyte);
  EXPECT_EQ(contentBudgetReason(), "the 256 MB content budget is used up");
  const int64_t before = contentInUse();
  {
    // Of the 3 MB left, 2 are taken; one byte more than the last is refused, then exactly the last
    // fits.
    LoweredContentBudget lowered(before + 3 * kMegabyte);
    EXPECT_EQ(lowered.saved, 256 * kMegabyte);
    EXPECT_EQ(contentReserve(2 * kMegabyte), -1);
    EXPECT_EQ(contentReserve(kMegabyte + 1), 0);
    EXPECT_EQ(contentReserve(kMegabyte), -1);
    EXPECT_EQ(contentInUse(), before + 3 * kMegabyte);
    contentRelease(3 * kMegabyte);
  }
  EXPECT_EQ(contentBudget(), 256 * kMegabyte);
  // One byte more than the lowered budget had room for, so this passes only once the old budget is
  // back.
  EXPECT_EQ(contentReserve(3 * kMegabyte + 1), -1);
  contentRelease(3 * kMegabyte + 1);
  EXPECT_EQ(contentInUse(), before);
}

TEST(ContentBudget, TheReasonNamesTheBudgetInForce) {
  LoweredContentBudget lowered(5 * kMegabyte);
  EXPECT_EQ(contentBudgetReason(), "the 5 MB content budget is used up");
}

}  // namespace
