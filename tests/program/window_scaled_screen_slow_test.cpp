// The window fits the screen it opens on, whatever the scale factor: on a
// 1920 × 1080 screen at scale 2 (960 × 540 points, less than the window's
// usual 960 × 595 minimum) the whole window lies on the screen, from the
// sign-in screen to the result screen, whose footer with "导出" can be
// clicked.

#include "support/program/program_under_test.h"
#include "support/view/view_test.h"

#include <QGuiApplication>
#include <QScreen>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::button;
using test::named;
using test::ProgramUnderTest;

class WindowScaledScreen : public ::testing::Test {
 protected:
  // This test's own X server, the size of the screen in question (before
  // the program's harness would make its larger one).
  static void SetUpTestSuite() { test::ensureViewApplication(QSize(1920, 1080)); }

  static ProgramUnderTest::Options options() {
    ProgramUnderTest::Options options;
    options.speech = {{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}};
    options.scaleFactor = 2;
    return options;
  }

  // Where the node lies once it rests, or why not: within the screen.
  ::testing::AssertionResult onTheScreen(const test::AccessibleTree::Query& query, const QString& what) {
    const auto node = program_.waitFor(query);
    if (!node) return program_.notFound(what);
    const std::optional<QRect> place = program_.restingPlace(*node);
    if (!place) return ::testing::AssertionFailure() << what.toStdString() << " never came to rest";
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    if (!screen.contains(*place))
      return ::testing::AssertionFailure() << what.toStdString() << " lies at " << place->x() << ',' << place->y()
                                           << ' ' << place->width() << 'x' << place->height() << ", off the "
                                           << screen.width() << 'x' << screen.height() << " screen";
    return ::testing::AssertionSuccess();
  }

  ProgramUnderTest program_{options()};
};

TEST_F(WindowScaledScreen, AtScaleTwoOnAFullHDScreenTheWindowAndItsExportButtonStayOnTheScreen) {
  ASSERT_EQ(QGuiApplication::primaryScreen()->size(), QSize(1920, 1080));
  ASSERT_TRUE(program_.start());
  EXPECT_TRUE(onTheScreen(named("Vorlane", AccessibleRole::frame), "the window"));
  EXPECT_TRUE(onTheScreen(button("登录"), "the sign-in button"));
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.recognise(program_.makeCodedMedia("talk", 5.0, true)));

  EXPECT_TRUE(onTheScreen(named("Vorlane", AccessibleRole::frame), "the window on the result screen"));
  ASSERT_TRUE(onTheScreen(button("导出"), "the export button"));
  // Reachable: a click opens the format sheet.
  ASSERT_TRUE(program_.clickButton("导出"));
  ASSERT_TRUE(program_.waitFor(button("继续"), 10s)) << program_.notFound("the export sheet").message();
  EXPECT_TRUE(onTheScreen(button("继续"), "the sheet's button"));
  ASSERT_TRUE(program_.clickButton("取消"));
  EXPECT_TRUE(program_.gone(button("继续")));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
