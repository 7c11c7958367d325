// Small things of the whole window, each as a user meets it: Ctrl+Y redoes;
// after a relaunch the template gallery marks the template the task uses;
// the footer does not call edits kept while the tasks cannot be saved; the
// playhead slider tells assistive tools where its knob is; the preview and
// the transport read one playhead alike; a settings record the program may
// not write over asks nothing at close unless the user changed a setting;
// Tab starts at the first control after a click on the window's background
// and reaches the script choice beside "确认中文".

#include "support/program/program_under_test.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
namespace AccessibleRole = test::AccessibleRole;
namespace AccessibleState = test::AccessibleState;
using test::AccessibleTree;
using test::button;
using test::named;
using test::ProgramUnderTest;

const QList<test::CodedWord> kSpeech{{"大家", 0.5, 0.9}, {"好", 0.9, 1.2}, {"今天", 1.6, 2.0}, {"开会", 2.0, 2.6}};

AccessibleTree::Query containing(const QString& text) {
  AccessibleTree::Query query;
  query.nameContains = text;
  return query;
}

class WindowDetails : public ::testing::Test {
 protected:
  AccessibleTree& tree() { return program_.tree(); }

  QStringList lineTexts() {
    QStringList texts;
    for (const auto& field : program_.findAllTopToBottom(named("中文字幕"))) texts << tree().text(field);
    return texts;
  }

  // The control that has the keyboard focus; empty when none has.
  QString focusedName() {
    for (const auto& node : tree().findAll(*program_.application(), {}))
      if (tree().hasState(node, AccessibleState::focused) && !tree().extents(node).isEmpty()) return tree().name(node);
    return {};
  }
  // Tab, and the control it went to once the focus has moved.
  QString tab() {
    const QString before = focusedName();
    program_.input().key("Tab");
    QString now;
    program_.waitUntil([&] { return !(now = focusedName()).isEmpty() && now != before; }, 5s);
    return now;
  }

  // A click on the window's own background: its left margin, beside the
  // workbench, where nothing takes a click.
  void clickTheBackground() {
    const auto frame = program_.waitFor(named("Vorlane", AccessibleRole::frame));
    ASSERT_TRUE(frame);
    const QRect window = tree().extents(*frame);
    program_.input().click(QPoint(window.left() + 30, window.center().y()));
    program_.input().sync();
  }

  static ProgramUnderTest::Options options() {
    ProgramUnderTest::Options options;
    options.speech = kSpeech;
    return options;
  }
  ProgramUnderTest program_{options()};
};

TEST_F(WindowDetails, CtrlYRedoesWhatCtrlZUndid) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  const QStringList before = lineTexts();
  ASSERT_TRUE(program_.typeIntoTheFirstLine("x"));
  const QStringList edited = lineTexts();
  ASSERT_NE(edited, before);
  // Out of the line, as after any other click.
  clickTheBackground();
  program_.input().key("ctrl+z");
  EXPECT_TRUE(program_.waitUntil([&] { return lineTexts() == before; }, 5s)) << lineTexts().join('|').toStdString();
  program_.input().key("ctrl+y");
  EXPECT_TRUE(program_.waitUntil([&] { return lineTexts() == edited; }, 5s)) << lineTexts().join('|').toStdString();
  // Nothing more to redo: the line stays.
  program_.input().key("ctrl+y");
  program_.waitUntil([] { return false; }, 500ms);
  EXPECT_EQ(lineTexts(), edited);
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowDetails, AfterARelaunchTheGalleryMarksTheTemplateTheTaskUses) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program_.clickButton("字幕样式"));
  ASSERT_TRUE(program_.scrollToAndClick(named("醒目黄字", AccessibleRole::radioButton)));
  ASSERT_TRUE(program_.waitUntil([&] { return program_.savedTask()["style"].toObject()["zhSize"].toInt() == 58; }, 20s))
      << "the template was never saved";
  ASSERT_EQ(program_.stop(), 0) << program_.errors().toStdString();

  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitFor(named("中文字幕"), 30s)) << program_.notFound("the restored task").message();
  ASSERT_TRUE(program_.clickButton("字幕样式"));
  const auto marked = [&](const QString& name) {
    const auto card = program_.waitFor(named(name, AccessibleRole::radioButton), 10s);
    return card && tree().hasState(*card, AccessibleState::checked);
  };
  EXPECT_TRUE(program_.waitUntil([&] { return marked("醒目黄字"); }, 10s)) << program_.dump().toStdString();
  AccessibleTree::Query cards;
  cards.role = AccessibleRole::radioButton;
  cards.showingOnly = false;
  int checked = 0;
  for (const auto& card : tree().findAll(*program_.application(), cards))
    if (tree().hasState(card, AccessibleState::checked)) ++checked;
  EXPECT_EQ(checked, 1) << "one card is marked";
  EXPECT_FALSE(marked("清晰白字"));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowDetails, WhileTheTasksCannotBeSavedTheFooterDoesNotSayTheEditsAreKept) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  ASSERT_TRUE(program_.waitUntil([&] { return !program_.savedTasks().isEmpty(); }, 20s)) << "never saved";
  QDirIterator found(program_.home("data/Vorlane/projects"), {"workspace.json"}, QDir::Files,
                     QDirIterator::Subdirectories);
  ASSERT_TRUE(found.hasNext());
  const QString folder = QFileInfo(found.next()).absolutePath();
  const AccessibleTree::Query staged = containing("修改已暂存");
  ASSERT_TRUE(program_.typeIntoTheFirstLine("x"));
  ASSERT_TRUE(program_.waitFor(staged, 10s)) << program_.notFound("the staged note").message();

  // A file in the account folder's place: no save can succeed, whoever runs the test.
  ASSERT_TRUE(QDir().rename(folder, folder + ".aside"));
  {
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  ASSERT_TRUE(program_.typeIntoTheFirstLine("y"));
  ASSERT_TRUE(program_.waitFor(containing("项目未能保存"), 20s)) << program_.notFound("the save failure").message();
  EXPECT_TRUE(program_.gone(staged, 5s)) << "the footer still says the edits are kept";

  // Saved again: the note comes back.
  ASSERT_TRUE(QFile::remove(folder));
  ASSERT_TRUE(QDir().rename(folder + ".aside", folder));
  ASSERT_TRUE(program_.typeIntoTheFirstLine("z"));
  ASSERT_TRUE(program_.gone(containing("项目未能保存"), 20s)) << "the failure stayed after a save";
  EXPECT_TRUE(program_.waitFor(staged, 10s)) << program_.notFound("the staged note after the save").message();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowDetails, ThePlayheadSliderTellsWhereItsKnobIsAndBothClocksReadItAlike) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  AccessibleTree::Query sliders = named("播放进度", AccessibleRole::slider);
  const auto transport = [&] { return program_.findAllTopToBottom(sliders).value(1); };
  ASSERT_EQ(program_.findAllTopToBottom(sliders).size(), 2) << program_.dump().toStdString();
  // The times the window shows as clock texts ("00:03.4"), besides the line's own fields.
  const QRegularExpression clock(QStringLiteral("^\\d\\d:\\d\\d(\\.\\d)?$"));
  const auto clockTexts = [&] {
    QStringList texts;
    for (const auto& node : tree().findAll(*program_.application(), {}))
      if (tree().role(node) != AccessibleRole::text && clock.match(tree().name(node)).hasMatch())
        texts << tree().name(node);
    return texts;
  };

  for (const double fraction : {0.37, 0.62, 0.91}) {
    SCOPED_TRACE(fraction);
    // The knob dragged along the transport's slider; playback stays paused.
    const QRect track = tree().extents(transport());
    const int x = track.left() + 8 + int((track.width() - 16) * fraction);
    program_.input().drag(QPoint(track.left() + 10, track.center().y()), QPoint(x, track.center().y()), 8);
    const double expected = 5.0 * fraction;
    std::optional<double> value;
    EXPECT_TRUE(program_.waitUntil([&] {
      value = tree().value(transport());
      return value && std::abs(*value - std::trunc(expected)) <= 1;
    }, 5s)) << "the transport's slider reads " << value.value_or(-1);
    const auto preview = program_.findAllTopToBottom(sliders).value(0);
    EXPECT_NEAR(tree().value(preview).value_or(-1), expected, 0.5) << "the preview's slider";
    // One playhead, one clock: the preview and the transport show the same
    // two texts, the time and the duration.
    QStringList texts;
    program_.waitUntil([&] {
      texts = clockTexts();
      texts.removeDuplicates();
      return texts.size() == 2;
    }, 5s);
    EXPECT_EQ(texts.size(), 2) << clockTexts().join(" | ").toStdString();
    EXPECT_TRUE(texts.contains("00:05.0")) << texts.join(" | ").toStdString();
  }
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

TEST_F(WindowDetails, TabStartsAtTheFirstControlAfterAClickOnTheBackgroundAndReachesTheScriptChoice) {
  ASSERT_TRUE(program_.startOnAFinishedTask(5.0));
  clickTheBackground();
  const QString first = tab();
  ASSERT_FALSE(first.isEmpty()) << "Tab reached no control";
  QStringList reached{first};
  for (int press = 0; press < 40 && !reached.contains("简体选项"); ++press) {
    const QString next = tab();
    if (next.isEmpty()) break;
    reached << next;
  }
  ASSERT_TRUE(reached.contains("简体选项")) << reached.join(" → ").toStdString();
  // Return opens it (Space plays, in the workbench); Escape closes it and
  // leaves the choice as it was.
  const auto traditional = named("繁体中文", AccessibleRole::menuItem);
  program_.input().key("Return");
  ASSERT_TRUE(program_.waitFor(traditional, 5s)) << program_.notFound("the open menu").message();
  program_.input().key("Escape");
  ASSERT_TRUE(program_.gone(traditional, 5s));
  EXPECT_EQ(focusedName(), "简体选项");
  // The arrow to the other choice, and Return takes it.
  program_.input().key("Return");
  ASSERT_TRUE(program_.waitFor(traditional, 5s));
  program_.input().key("Down");
  program_.input().key("Return");
  EXPECT_TRUE(program_.waitFor(named("繁体选项", AccessibleRole::comboBox), 10s))
      << program_.notFound("the traditional choice").message();

  // From deep in the window, a click on its background starts Tab over.
  clickTheBackground();
  EXPECT_EQ(tab(), first) << reached.join(" → ").toStdString();
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

// A settings record that is not a file (a FIFO) is never written over: the
// window says so once; closing asks nothing while the user changed no
// setting, and asks, naming the settings, once the user did.
TEST_F(WindowDetails, ASettingsRecordThatCannotBeWrittenAsksAtCloseOnlyAboutTheUsersChanges) {
  const QString path = program_.home("config/Vorlane/Vorlane.json");
  ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitFor(containing("Vorlane.json 无法读取"), 20s)) << program_.notFound("the notice").message();
  ASSERT_TRUE(program_.closeWindow());
  const AccessibleTree::Query question = named("修改未能保存", AccessibleRole::alert);
  EXPECT_EQ(program_.waitForEnd(15s), 0) << "the close asked:\n" << program_.dump().toStdString();
  ASSERT_FALSE(program_.running());

  // The user changes the skin: that is lost at close, and the close asks.
  ASSERT_TRUE(program_.start());
  // Signed in again when the sign-in was not kept either.
  ASSERT_TRUE(program_.waitUntil([&] { return program_.find(button("任务中心")) || program_.find(button("登录")); }, 30s));
  if (!program_.find(button("任务中心"))) ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitFor(button("任务中心"), 30s)) << program_.notFound("the workspace").message();
  const auto menu = program_.waitFor(named("显示", AccessibleRole::menuBar));
  ASSERT_TRUE(menu);
  for (int attempt = 0; attempt < 3 && !program_.waitFor(named("界面主题", AccessibleRole::menuItem), 2s); ++attempt)
    program_.input().click(tree().extents(*menu).center());
  ASSERT_TRUE(program_.click(named("界面主题", AccessibleRole::menuItem), 5s));
  ASSERT_TRUE(program_.click(named("墨绿色", AccessibleRole::menuItem), 5s));
  ASSERT_TRUE(program_.waitFor(containing("设置未能保存"), 20s)) << program_.notFound("the failure").message();
  ASSERT_TRUE(program_.closeWindow());
  const auto asked = program_.waitFor(question, 15s);
  ASSERT_TRUE(asked) << program_.notFound("the question").message();
  EXPECT_TRUE(program_.waitFor(containing("设置未能保存"), 5s, asked)) << program_.dump().toStdString();
  ASSERT_TRUE(program_.answerAlert("修改未能保存", "仍然退出"));
  EXPECT_EQ(program_.waitForEnd(15s), 0) << program_.errors().toStdString();
  struct stat st {};
  EXPECT_TRUE(::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISFIFO(st.st_mode)) << "the FIFO was replaced";
}

}  // namespace
}  // namespace vorlane
