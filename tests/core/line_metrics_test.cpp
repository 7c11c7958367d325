#include "core/line_metrics.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(LineMetrics, BudgetFollowsWidthAndFontSize) {
  struct Case {
    int width;
    int zhSize;
    LineMetrics::Budget expected;
  } cases[] = {
      {1920, 55, {20, 30}},   // raw 30.02
      {1080, 55, {13, 16}},   // raw 16.89
      {1920, 80, {16, 20}},   // raw 20.64
      {640, 100, {5, 6}},     // raw 5.50: hardMax raised to 6, target 4 raised to 5
      {3840, 55, {20, 30}},   // raw 60.04, capped
      {1280, 0, {20, 30}},    // font sizes below 2 divide by 1
      {35, 1, {20, 30}},      // 30.1
      {34, 1, {20, 29}},      // 29.24
      {400, -20, {20, 30}},   // a negative size counts as 1
      {0, 55, {5, 6}},
      {-1920, 55, {5, 6}},    // raw below zero still gives the floor
  };
  for (const Case& c : cases) {
    const LineMetrics::Budget got = LineMetrics::charBudget(c.width, c.zhSize);
    EXPECT_EQ(got.target, c.expected.target) << c.width << "/" << c.zhSize;
    EXPECT_EQ(got.hardMax, c.expected.hardMax) << c.width << "/" << c.zhSize;
  }
  EXPECT_EQ(LineMetrics::readingMax, 30);
}

TEST(LineMetrics, TargetForEveryHardMax) {
  // hardMax -> target for 6...30. A width of h * 100 + 50 at size 86 gives
  // raw h.5, so hardMax is h.
  const int targets[] = {5, 5, 6, 7, 8, 9, 9, 10, 11, 12, 13, 14, 14, 15, 16, 17, 18, 19, 19, 20, 20, 20, 20, 20, 20};
  for (int hardMax = 6; hardMax <= 30; ++hardMax) {
    const LineMetrics::Budget got = LineMetrics::charBudget(hardMax * 100 + 50, 86);
    EXPECT_EQ(got.hardMax, hardMax);
    EXPECT_EQ(got.target, targets[hardMax - 6]) << "hardMax " << hardMax;
  }
}

}  // namespace
}  // namespace vorlane
