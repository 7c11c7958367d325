// The review list's translation lines in the whole program, driven through
// its window: every row, the first one included, shows its translation
// after a relaunch; a line whose Chinese changed by "全部替换" after it was
// translated reads as still to be translated, as the timeline says, in the
// running task and after a relaunch, and replacing back makes it current;
// confirming the Chinese after one line changed keeps every other line's
// translation, a typed one included, and only the changed line loses its own.

#include "support/program/program_under_test.h"

#include <QJsonArray>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

class TranslationWindow : public ::testing::Test {
 protected:
  TranslationWindow(QList<test::CodedWord> speech, double seconds) : program_({std::move(speech), {}}), seconds_(seconds) {}
  void SetUp() override { ASSERT_TRUE(program_.startOnAFinishedTask(seconds_)); }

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

  ProgramUnderTest program_;
  double seconds_;
};

class WindowTranslationRows : public TranslationWindow {
 protected:
  WindowTranslationRows()
      : TranslationWindow({{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6},
                           {"我们", 3.0, 3.4}, {"讨论", 3.4, 3.9}, {"Alpha", 3.9, 4.5}},
                          5.0) {}
};

// Three sentences, a long pause after each: three lines.
class WindowTranslationsKept : public TranslationWindow {
 protected:
  WindowTranslationsKept()
      : TranslationWindow({{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 3.0, 3.4}, {"开会", 3.4, 4.0},
                           {"我们", 6.0, 6.4}, {"讨论", 6.4, 6.9}, {"Alpha", 6.9, 7.5}},
                          9.0) {}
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

TEST_F(WindowTranslationsKept, ConfirmingAfterOneChangedLineKeepsTheOtherTranslationsAndATypedOne) {
  ASSERT_TRUE(translate());
  const QStringList translated{"大家好", "今天开会", "我们讨论Alpha"};
  ASSERT_TRUE(becomes([&] { return translations() == translated; })) << translations().join('|').toStdString();

  // Back to editing: the first line's translation typed by hand, one
  // character added to the second line's Chinese.
  ASSERT_TRUE(program_.clickButton("修改中文"));
  ASSERT_TRUE(program_.waitFor(button("确认中文"))) << program_.notFound("the editable Chinese").message();
  const auto first = translationFields().value(0);
  program_.input().click(tree().extents(first).center());
  program_.input().key("ctrl+a");
  program_.input().key("BackSpace");
  program_.input().type("Hello all");
  ASSERT_TRUE(becomes([&] { return translations().value(0) == "Hello all"; })) << translations().join('|').toStdString();
  ASSERT_TRUE(program_.typeIntoLine(1, "x"));

  ASSERT_TRUE(program_.clickButton("确认中文"));
  ASSERT_TRUE(program_.waitFor(button("修改中文"))) << program_.notFound("the confirmed Chinese").message();
  EXPECT_TRUE(becomes([&] { return translations() == QStringList({"Hello all", "", "我们讨论Alpha"}); }))
      << translations().join('|').toStdString();
  // The changed line, the current one, is still to be translated, as the
  // preview says; the others are current.
  EXPECT_TRUE(program_.waitFor(named("尚未生成英语", AccessibleRole::label), 5s))
      << program_.notFound("the preview of the untranslated line").message();
  EXPECT_TRUE(becomes([&] { return marks() == QStringList({"", "", ""}); })) << marks().join('|').toStdString();

  ASSERT_EQ(program_.stop(), 0) << program_.errors().toStdString();
  QStringList saved;
  for (const QJsonValue& line : program_.savedTask()["english"].toArray()) saved << line.toString();
  EXPECT_EQ(saved, QStringList({"Hello all", "", "我们讨论Alpha"}));
}

}  // namespace
}  // namespace vorlane
