// Controls that cannot act say so, in the picture and to assistive
// technology: a task of subtitles imported alone has nothing to play, so the
// rows' "从这一句开始播放" and the transport's "播放音频" are drawn dimmed, read
// as disabled, show no tool tip and do nothing; on a task with media the
// same buttons are drawn at full strength and read as enabled.

#include "support/program/program_under_test.h"

#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <algorithm>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
namespace AccessibleState = test::AccessibleState;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

class WindowNothingToPlay : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(program_.start());
    ASSERT_TRUE(program_.signIn());
  }

  AccessibleTree& tree() { return program_.tree(); }

  // The darkest pixel of the control once it is drawn: its play symbol at
  // full strength is near black on every row of the business skin.
  std::optional<int> darkest(const AccessibleTree::Node& node) {
    const std::optional<QRect> place = program_.restingPlace(node);
    if (!place) return std::nullopt;
    const std::optional<QImage> picture = program_.steadyPicture(*place);
    if (!picture) return std::nullopt;
    int found = 255;
    for (int y = 0; y < picture->height(); ++y)
      for (int x = 0; x < picture->width(); ++x) found = std::min(found, picture->pixelColor(x, y).lightness());
    return found;
  }

  struct Seen {
    int buttons = 0;
    int enabled = 0;
    int darkest = 255;
  };
  // Every button of this name: how many read enabled, and how dark the
  // faintest-drawn of them is at its darkest.
  Seen look(const QString& name) {
    Seen seen;
    seen.darkest = 0;
    for (const auto& node : program_.findAllTopToBottom(button(name))) {
      ++seen.buttons;
      if (tree().hasState(node, AccessibleState::enabled)) ++seen.enabled;
      seen.darkest = std::max(seen.darkest, darkest(node).value_or(-1));
    }
    return seen;
  }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"我们", 3.0, 3.4}, {"开会", 3.4, 4.2}}, {}}};
};

TEST_F(WindowNothingToPlay, WithoutMediaThePlayButtonsAreDimmedDisabledAndDoNothing) {
  ASSERT_TRUE(program_.openSubtitles("1\n00:00:01,000 --> 00:00:03,000\n第一句\n\n2\n00:00:04,000 --> 00:00:06,000\n第二句\n\n"));
  if (program_.waitFor(button("知道了"), 5s)) ASSERT_TRUE(program_.clickButton("知道了"));

  const Seen rows = look("从这一句开始播放");
  EXPECT_EQ(rows.buttons, 2);
  EXPECT_EQ(rows.enabled, 0) << "the rows' play buttons read enabled";
  EXPECT_GT(rows.darkest, 120) << "a row's play button is drawn at full strength";
  const Seen transport = look("播放音频");
  EXPECT_EQ(transport.buttons, 1);
  EXPECT_EQ(transport.enabled, 0) << "the transport's play button reads enabled";

  // Resting on it shows no tool tip; a click starts nothing.
  const auto first = program_.findAllTopToBottom(button("从这一句开始播放")).value(0);
  const QRect box = tree().extents(first);
  program_.input().moveTo(box.center() + QPoint(0, 40));
  program_.input().moveTo(box.center());
  AccessibleTree::Query tip = named("从这一句开始播放");
  const auto tipShown = [&] {
    for (const auto& node : tree().findAll(*program_.application(), tip))
      if (tree().role(node) != AccessibleRole::pushButton) return true;
    return false;
  };
  EXPECT_FALSE(program_.waitUntil(tipShown, 2s)) << "its tool tip shows";
  program_.input().click(box.center());
  EXPECT_FALSE(program_.waitFor(button("暂停播放音频"), 2s)) << "it started playing nothing";
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowNothingToPlay, WithMediaTheSameButtonsAreDrawnAndReadEnabled) {
  const QString media = program_.makeCodedMedia("talk", 5.0, true);
  ASSERT_TRUE(program_.recognise(media));
  const Seen rows = look("从这一句开始播放");
  EXPECT_EQ(rows.buttons, 2);
  EXPECT_EQ(rows.enabled, 2);
  EXPECT_LT(rows.darkest, 100) << "a row's play button is drawn dimmed";
  EXPECT_EQ(look("播放音频").enabled, 1);
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
