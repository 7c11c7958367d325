// The review list's translation lines in the whole program, driven through
// its window: every row, the first one included, shows its translation
// after a relaunch; a line whose Chinese changed by "全部替换" after it was
// translated reads as still to be translated, as the timeline says, in the
// running task and after a relaunch, and replacing back makes it current.

#include "support/program/program_under_test.h"

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

class WindowTranslationRows : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(5.0)); }

  AccessibleTree& tree() { return program_.tree(); }

  // The rows' translation fields, top to bottom.
  QList<AccessibleTree::Node> translationFields() { return program_.findAllTopToBottom(named("译文")); }

  QStringList translations() {
    QStringList found;
    for (const auto& node : translationFields()) found << tree().text(node);
    return found;
  }

  // What each row says of its translation besides the text: the mark on
  // its translation line, if any.
  QStringList marks() {
    AccessibleTree::Query query = named("待生成译文", AccessibleRole::label);
    query.showingOnly = false;
    const QList<AccessibleTree::Node> shown = tree().findAll(*program_.application(), query);
    QStringList found;
    for (const auto& field : translationFields()) {
      const QRect line = tree().extents(field);
      QString mark;
      for (const auto& node : shown) {
        const QRect placed = tree().extents(node);
        if (tree().hasState(node, test::AccessibleState::showing) && placed.top() < line.bottom() &&
            placed.bottom() > line.top())
          mark = tree().name(node);
      }
      found << mark;
    }
    return found;
  }

  ::testing::AssertionResult translate() { return program_.confirmAndTranslate(); }

  ::testing::AssertionResult replaceAll(const QString& text, const QString& replacement) {
    if (auto clicked = program_.clickButton("查找/替换"); !clicked) return clicked;
    if (auto typed = program_.typeInto(named("查找内容"), text); !typed) return typed;
    if (auto typed = program_.typeInto(named("替换为"), replacement); !typed) return typed;
    if (auto clicked = program_.clickButton("全部替换"); !clicked) return clicked;
    if (!program_.gone(named("查找内容"))) return program_.notFound("the dialog closing");
    return ::testing::AssertionSuccess();
  }

  ::testing::AssertionResult relaunch() {
    if (const int code = program_.stop(); code != 0)
      return ::testing::AssertionFailure() << "ended with " << code << ": " << program_.errors().toStdString();
    if (auto started = program_.start(); !started) return started;
    if (auto signedIn = program_.signIn(); !signedIn) return signedIn;
    if (!program_.waitFor(button("导出"), 30s)) return program_.notFound("the task after a relaunch");
    return ::testing::AssertionSuccess();
  }

  bool becomes(const std::function<bool()>& condition) { return program_.waitUntil(condition, 10s); }

  ProgramUnderTest program_{{{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                              {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"Alpha", 3.9, 4.5}}, {}}};
};

TEST_F(WindowTranslationRows, EveryRowTheFirstOneIncludedShowsItsTranslationAfterARelaunch) {
  ASSERT_TRUE(translate());
  const QStringList translated{"大家好今天开会", "我们讨论Alpha"};
  ASSERT_TRUE(becomes([&] { return translations() == translated; })) << translations().join('|').toStdString();

  ASSERT_TRUE(relaunch());
  EXPECT_TRUE(becomes([&] { return translations() == translated; })) << translations().join('|').toStdString();
  // Drawn where its row is: under the first line's text, not at the top.
  const auto first = program_.findAllTopToBottom(named("中文字幕")).value(0);
  const auto field = translationFields().value(0);
  const QRect text = tree().extents(first);
  const QRect below = tree().extents(field);
  EXPECT_FALSE(below.isEmpty());
  EXPECT_GT(below.top(), text.top()) << below.top() << " under " << text.top();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowTranslationRows, AReplacedLineReadsItsTranslationAsStaleUntilItsWordingComesBack) {
  ASSERT_TRUE(translate());
  ASSERT_TRUE(becomes([&] { return marks() == QStringList({"", ""}); })) << marks().join('|').toStdString();

  // The second line changes; its translation, made for the old wording,
  // stays in its field (the user may correct it) and is marked.
  ASSERT_TRUE(replaceAll("Alpha", "Beta"));
  ASSERT_TRUE(becomes([&] { return program_.findAllTopToBottom(named("中文字幕")).size() == 2; }));
  EXPECT_TRUE(becomes([&] { return marks() == QStringList({"", "待生成译文"}); })) << marks().join('|').toStdString();
  EXPECT_EQ(translations(), QStringList({"大家好今天开会", "我们讨论Alpha"}));

  ASSERT_TRUE(relaunch());
  EXPECT_TRUE(becomes([&] { return marks() == QStringList({"", "待生成译文"}); })) << marks().join('|').toStdString();
  EXPECT_EQ(translations(), QStringList({"大家好今天开会", "我们讨论Alpha"}));

  // The wording it was made for again: the translation is the line's own.
  ASSERT_TRUE(replaceAll("Beta", "Alpha"));
  EXPECT_TRUE(becomes([&] { return marks() == QStringList({"", ""}); })) << marks().join('|').toStdString();
  EXPECT_TRUE(program_.gone(named("待生成译文", AccessibleRole::label), 5s));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
