// The result screen's workbench in the whole program, driven through its
// window: playback, the floating ball, and the controls of the workbench
// that a user reaches from the result screen.

#include "support/program/program_under_test.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::ProgramUnderTest;

class WindowWorkbench : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(program_.signIn());
    const QString media = program_.makeCodedMedia("talk", 4.0, true);
    ASSERT_FALSE(media.isEmpty());
    ASSERT_TRUE(program_.recognise(media));
  }

  std::optional<AccessibleTree::Node> find(const AccessibleTree::Query& query) {
    return program_.tree().find(*program_.application(), query);
  }

  ProgramUnderTest program_{{{{"大家", 0.4, 0.8}, {"好", 0.8, 1.1}, {"今天", 2.0, 2.4}, {"开会", 2.4, 3.0}}, {}}};
};

TEST_F(WindowWorkbench, PlaysThePictureWithoutASoundDevice) {
  // The program runs without a sound server: the picture plays silently.
  AccessibleTree::Query seek;
  seek.role = AccessibleRole::slider;
  const auto slider = program_.waitFor(seek);
  ASSERT_TRUE(slider) << program_.notFound("the player's seek slider").message();
  const double before = program_.tree().value(*slider).value_or(-1);
  ASSERT_TRUE(program_.clickButton("播放"));
  EXPECT_TRUE(program_.waitUntil([&] { return program_.tree().value(*slider).value_or(-1) > before + 0.3; }, 15s))
      << "the playhead stays at " << program_.tree().value(*slider).value_or(-1);
  EXPECT_TRUE(program_.running()) << program_.errors().toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowWorkbench, TheFloatingBallBringsTheWindowBack) {
  ASSERT_TRUE(program_.clickButton("缩为悬浮球"));
  AccessibleTree::Query ball;
  ball.role = AccessibleRole::pushButton;
  ball.nameContains = "恢复完整窗口";
  const auto shown = program_.waitFor(ball);
  ASSERT_TRUE(shown) << program_.notFound("the floating ball").message();
  EXPECT_FALSE(find(ProgramUnderTest::button("导出"))) << "the workspace window is hidden";
  program_.input().doubleClick(program_.tree().extents(*shown).center());
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 20s)) << program_.notFound("the workspace again").message();
  EXPECT_TRUE(program_.gone(ball));
  EXPECT_TRUE(program_.running()) << program_.errors().toStdString();
  // It keeps working: the ball goes and comes back again.
  ASSERT_TRUE(program_.clickButton("缩为悬浮球"));
  const auto again = program_.waitFor(ball);
  ASSERT_TRUE(again);
  program_.input().doubleClick(program_.tree().extents(*again).center());
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 20s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
