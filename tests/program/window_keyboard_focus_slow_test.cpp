// The keyboard focus in the whole program, driven by Tab: every press shows
// where the focus went (the picture around the control changes) and the
// focus goes through a review row in reading order, the line's text and its
// translation included, on to the next row; from the window's background
// Tab reaches a control too.

#include "support/program/program_under_test.h"

#include <QImage>

#include <gtest/gtest.h>

#include <cstdlib>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
namespace AccessibleState = test::AccessibleState;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

class WindowKeyboardFocus : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(5.0)); }

  AccessibleTree& tree() { return program_.tree(); }

  // The control that has the keyboard focus, once one has it.
  std::optional<AccessibleTree::Node> focused() {
    std::optional<AccessibleTree::Node> found;
    program_.waitUntil([&] {
      AccessibleTree::Query all;
      for (const auto& node : tree().findAll(*program_.application(), all))
        if (tree().hasState(node, AccessibleState::focused) && !tree().extents(node).isEmpty()) {
          found = node;
          return true;
        }
      return false;
    }, 5s);
    return found;
  }

  // How many pixels around the control differ between two pictures of the screen.
  static int changedAround(const QImage& before, const QImage& after, const QRect& control) {
    const QRect around = control.adjusted(-7, -7, 7, 7) & before.rect();
    int changed = 0;
    for (int y = around.top(); y <= around.bottom(); ++y)
      for (int x = around.left(); x <= around.right(); ++x) {
        const QColor a = before.pixelColor(x, y);
        const QColor b = after.pixelColor(x, y);
        if (std::abs(a.red() - b.red()) + std::abs(a.green() - b.green()) + std::abs(a.blue() - b.blue()) > 60)
          ++changed;
      }
    return changed;
  }

  struct Step {
    QString name;
    int changed = 0;
  };
  // Presses Tab and says where the focus went and how much the picture
  // around it changed.
  std::optional<Step> tab() {
    const QImage before = program_.grabScreen();
    program_.input().key("Tab");
    // The new control's name, once the focus has left the old one.
    const std::optional<AccessibleTree::Node> now = focused();
    if (!now) return std::nullopt;
    const QRect place = program_.restingPlace(*now).value_or(tree().extents(*now));
    const std::optional<QImage> after = program_.steadyPicture(QRect(QPoint(0, 0), before.size()));
    return Step{tree().name(*now), after ? changedAround(before, *after, place) : 0};
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                              {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"预算", 3.9, 4.5}}, {}}};
};

TEST_F(WindowKeyboardFocus, TabShowsTheFocusAndGoesThroughARowInReadingOrder) {
  // A translated task, so the rows hold their translation fields too.
  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(button("修改中文")));
  ASSERT_TRUE(program_.click(named("翻译", AccessibleRole::checkBox)));
  ASSERT_TRUE(program_.clickButton("生成译文"));
  ASSERT_TRUE(program_.waitFor(button("重新生成"), 20s)) << program_.notFound("the translation").message();

  const auto start = program_.findAllTopToBottom(named("开始时间", AccessibleRole::text)).value(0);
  program_.input().click(tree().extents(start).center());
  const QStringList expected{"开始时间 减少 0.1 秒", "开始时间 增加 0.1 秒", "结束时间",
                             "结束时间 减少 0.1 秒", "结束时间 增加 0.1 秒", "从这一句开始播放",
                             "拆分、合并或删除",     "中文字幕",             "译文",
                             "开始时间"};
  QStringList reached;
  for (int press = 0; press < expected.size(); ++press) {
    const std::optional<Step> step = tab();
    ASSERT_TRUE(step) << "no control has the focus after Tab " << press + 1 << "; reached "
                      << reached.join(" → ").toStdString();
    reached << step->name;
    // The ring around it: a band of some hundred pixels changes.
    EXPECT_GT(step->changed, 150) << step->name.toStdString() << " shows no focus";
  }
  EXPECT_EQ(reached, expected) << reached.join(" → ").toStdString();
  // The last one is the second row's: below the first row's translation.
  const auto rows = program_.findAllTopToBottom(named("开始时间", AccessibleRole::text));
  ASSERT_EQ(rows.size(), 2);
  EXPECT_TRUE(tree().hasState(rows[1], AccessibleState::focused));
  // Tab put no tab into the line or its translation.
  for (const auto& field : program_.findAllTopToBottom(named("中文字幕")))
    EXPECT_FALSE(tree().text(field).contains('\t')) << tree().text(field).toStdString();
  for (const auto& field : program_.findAllTopToBottom(named("译文")))
    EXPECT_FALSE(tree().text(field).contains('\t')) << tree().text(field).toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowKeyboardFocus, FromTheWindowsBackgroundTabReachesAControlAndShowsIt) {
  // Beside the workbench, where nothing takes a click.
  const auto frame = program_.waitFor(named("Vorlane", AccessibleRole::frame));
  ASSERT_TRUE(frame);
  const QRect window = tree().extents(*frame);
  program_.input().click(QPoint(window.left() + 30, window.center().y()));
  for (int press = 0; press < 3; ++press) {
    const std::optional<Step> step = tab();
    ASSERT_TRUE(step) << "no control has the focus after Tab " << press + 1;
    EXPECT_FALSE(step->name.isEmpty());
    EXPECT_GT(step->changed, 150) << step->name.toStdString() << " shows no focus";
  }
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
