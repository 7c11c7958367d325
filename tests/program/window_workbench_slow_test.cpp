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
  // A fatal failure here makes GoogleTest skip the test body, so each test can take the finished
  // task as given.
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(5.0)); }

  std::optional<AccessibleTree::Node> find(const AccessibleTree::Query& query) { return program_.find(query); }

  // The pauses of 0.4 s (1.2 to 1.6 and 2.6 to 3.0) and the words between them have to come out as
  // two subtitle lines, which the typing test counts. The last word ends at 4.5, inside the 5.0
  // passed in SetUp.
  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                              {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"预算", 3.9, 4.5}}, {}}};
};

TEST_F(WindowWorkbench, PlaysThePictureWithoutASoundDevice) {
  // The program runs without a sound server: the picture plays silently.
  AccessibleTree::Query seek;
  // Searched by role alone, so the first slider found is taken for the player's.
  seek.role = AccessibleRole::slider;
  const auto slider = program_.waitFor(seek);
  ASSERT_TRUE(slider) << program_.notFound("the player's seek slider").message();
  const double before = program_.tree().value(*slider).value_or(-1);
  ASSERT_TRUE(program_.clickButton("播放"));
  // Starting from 0, the slider has to pass 0.3. A value that cannot be read counts as -1 and
  // never satisfies this, even when the first reading was -1 too.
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
  // The export button stands for the whole workspace window: it must be absent while the ball
  // shows and present again after the double click.
  EXPECT_FALSE(find(ProgramUnderTest::button("导出"))) << "the workspace window is hidden";
  program_.input().doubleClick(program_.tree().extents(*shown).center());
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 20s)) << program_.notFound("the workspace again").message();
  EXPECT_TRUE(program_.gone(ball));
  EXPECT_TRUE(program_.running()) << program_.errors().toStdString();
  // It keeps working: the ball goes and comes back again.
  ASSERT_TRUE(program_.clickButton("缩为悬浮球"));
  // Looked up afresh instead of reusing the earlier node, which belonged to the ball that has
  // since gone.
  const auto again = program_.waitFor(ball);
  ASSERT_TRUE(again);
  program_.input().doubleClick(program_.tree().extents(*again).center());
  EXPECT_TRUE(program_.waitFor(ProgramUnderTest::button("导出"), 20s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowWorkbench, TypingAtTheEndOfALineKeepsItCurrent) {
  // Each call searches the window again, so the wait below sees rows that appear late.
  const auto lines = [&] { return program_.findAllTopToBottom(test::named("中文字幕")); };
  ASSERT_TRUE(program_.waitUntil([&] { return lines().size() == 2; }, 20s)) << program_.dump().toStdString();
  // Both nodes are taken before typing, so the checks at the end ask about the same two rows.
  const auto first = lines().at(0);
  const auto second = lines().at(1);
  program_.input().click(program_.tree().extents(first).center());
  // The keys go to whatever has the focus, so typing waits until the click has made the first line
  // current.
  ASSERT_TRUE(program_.waitUntil([&] { return program_.tree().hasState(first, test::AccessibleState::selected); }, 5s));
  // The click lands in the middle of the field; without End the "x" could go inside the text and
  // endsWith would fail.
  program_.input().key("End");
  program_.input().type("x");
  ASSERT_TRUE(program_.waitUntil([&] { return program_.tree().text(first).endsWith("x"); }, 5s))
      << program_.tree().text(first).toStdString();
  // A moment for anything that would move the current line to do so.
  program_.waitUntil([] { return false; }, 1s);
  // Selection marks the current line and focus marks the caret; either could move without the
  // other, so both are checked.
  EXPECT_TRUE(program_.tree().hasState(first, test::AccessibleState::selected)) << "the typed line stays current";
  EXPECT_FALSE(program_.tree().hasState(second, test::AccessibleState::selected));
  EXPECT_TRUE(program_.tree().hasState(first, test::AccessibleState::focused)) << "and keeps the caret";
}

}  // namespace
}  // namespace vorlane
