// The sessions' questions as the window shows them: the format sheet with its
// options form, the alert sheet and the save dialog's hook, answered by clicks
// and keys in a test window of their own, over real sessions where a session
// is what asks.

#include "main_window_test_support.h"

#include "appearance/skin_controller.h"
#include "core/user_defaults.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "support/idle_glossary_sync.h"
#include "support/named_fonts.h"
#include "support/scoped_environment.h"
#include "support/view/item_lookup.h"
#include "support/view/view_test.h"
#include "ui/main_window/session_dialogs.h"
#include "ui/preview/export_options_types.h"

#include <QColor>
#include <QDir>
#include <QFileInfo>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

using namespace vorlane;
using namespace Qt::StringLiterals;
using Answer = SessionPrompter::FormatAnswer;

namespace {

const QStringList kVideoTaskRows{
    u"带字幕视频（MP4 / MOV / M4V）"_s, u"SRT（剪映 / 通用）"_s,      u"ASS（含字幕样式）"_s,
    u"WebVTT（网页 / 播放器）"_s,       u"FCPXML（Final Cut Pro）"_s, u"全部字幕格式（SRT + ASS + VTT + FCPXML）"_s};
constexpr int kFcpxmlRow = 4;
constexpr int kAllRow = 5;

// The format question of a video task with a media file, as a session asks it.
SessionPrompter::FormatChoice videoTaskChoice(double frameRate = 25) {
  SessionPrompter::FormatChoice choice;
  choice.message = u"选择导出格式"_s;
  choice.informativeText = u"可导出带字幕视频，或选择 SRT、ASS、WebVTT、FCPXML 字幕文件。"_s;
  choice.optionTitles = kVideoTaskRows;
  choice.selectedIndex = 1;
  choice.hasVideoChoice = true;
  choice.canEmbedMedia = true;
  choice.frameRate = frameRate;
  return choice;
}

// A question waits in a loop of its own, so the test acts from inside it:
// the steps run one per turn of whatever loop is innermost. A step whose
// action opens a further question (another loop) calls handOn() first, and
// the steps after it run inside that one.
class Script {
 public:
  using Step = std::function<void()>;

  Script& then(Step step) {
    steps_.push_back(std::move(step));
    return *this;
  }
  // `rescue` closes whatever is still open a while after the last step (an
  // answered question leaves its loop only once the loop turns again), so
  // a failed step does not leave the test waiting.
  void start(std::function<void()> rescue) {
    rescue_ = std::move(rescue);
    QTimer::singleShot(std::chrono::seconds(30), context_.get(), [this] { rescue_(); });
    schedule(0);
  }
  void handOn() { schedule(current_ + 1); }
  // Drops whatever has not run yet.
  void stop() { context_.reset(); }

 private:
  void schedule(size_t index) {
    if (index > steps_.size() || index < scheduled_ || !context_) return;
    scheduled_ = index + 1;
    if (index == steps_.size()) {
      QTimer::singleShot(std::chrono::seconds(1), context_.get(), [this] { rescue_(); });
      return;
    }
    QTimer::singleShot(0, context_.get(), [this, index] {
      current_ = index;
      steps_[index]();
      schedule(index + 1);
    });
  }

  std::vector<Step> steps_;
  std::function<void()> rescue_;
  size_t scheduled_ = 0;
  size_t current_ = 0;
  std::unique_ptr<QObject> context_ = std::make_unique<QObject>();  // its timers end with it
};

// One SessionDialogs and its sheets over the page colour, in a window of
// their own (active, so typed keys reach the fields).
class Sheets {
 public:
  explicit Sheets(UserDefaults& defaults, QSize size = QSize(600, 440)) : dialogs(&defaults), view(size) {
    view.loadQml(R"(
import QtQuick
import Vorlane.Appearance
import Vorlane.MainWindow
Rectangle {
    id: page
    required property SessionDialogs dialogs
    color: Skin.pageBackground
    SessionDialogsView { anchors.fill: parent; dialogs: page.dialogs }
}
)",
                 {{u"dialogs"_s, QVariant::fromValue(&dialogs)}});
    view.window().requestActivate();
    EXPECT_TRUE(QTest::qWaitForWindowActive(&view.window()));
  }

  QQuickItem* content() { return view.window().contentItem(); }

  // Lays out what is shown (popups, layouts and list rows place their items
  // when the window is polished).
  void settle() { (void)view.window().grabWindow(); }

  // The shown button (or row of a pop-up list) with this text, under `under`
  // (or anywhere in the window).
  QQuickItem* button(const QString& text, QQuickItem* under = nullptr) {
    settle();
    return findButton(under != nullptr ? under : content(), text);
  }

  void click(QQuickItem* item) {
    ASSERT_NE(item, nullptr);
    settle();
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, test::sceneCentre(item));
  }
  void click(const QString& text, QQuickItem* under = nullptr) {
    QQuickItem* found = button(text, under);
    ASSERT_NE(found, nullptr) << text.toStdString();
    click(found);
  }
  QQuickItem* shown(const QString& name) {
    settle();
    return test::findItem(content(), name, true);
  }

  // The timecode dialog's content while it is open.
  QQuickItem* timecodeDialog() {
    QObject* dialog = view.root()->findChild<QObject*>(u"timecodeDialog"_s);
    if (dialog == nullptr || !dialog->property("visible").toBool()) return nullptr;
    return qvariant_cast<QQuickItem*>(dialog->property("contentItem"));
  }

  // Closes whatever a failed step left open.
  void rescue() {
    bool open = false;
    for (ExportTimecodePrompt* prompt : view.root()->findChildren<ExportTimecodePrompt*>()) {
      if (!prompt->showing()) continue;
      open = true;
      prompt->answer(2, QString());
    }
    if (dialogs.asking()) {
      open = true;
      dialogs.cancel();
    }
    if (open) ADD_FAILURE() << "a question was still open after the steps";
  }

  // Runs the steps while `ask` waits for its answer.
  template <typename Ask>
  auto run(Script& script, Ask ask) {
    script.start([this] { rescue(); });
    struct Stop {
      Script& script;
      ~Stop() { script.stop(); }
    } stop{script};
    return ask();
  }

  SessionDialogs dialogs;
  test::ViewFixture view;

 private:
  static QQuickItem* findButton(QQuickItem* root, const QString& text) {
    for (QQuickItem* item : root->childItems()) {
      if (item->isVisible() && item->inherits("QQuickAbstractButton") && item->property("text").toString() == text)
        return item;
      if (QQuickItem* found = findButton(item, text)) return found;
    }
    return nullptr;
  }
};

// Signed out on volatile login storage, with a glossary of its own (never
// synchronised), back on the light skin afterwards.
class SessionDialogsView : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureViewApplication();
    ASSERT_TRUE(folder_.isValid());
    storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
    AccountSession::resetForTesting();
    glossary_ =
        std::make_unique<AppGlossary>(folder_.filePath(u"glossary"_s), std::make_unique<test::IdleGlossarySync>());
  }
  void TearDown() override {
    SkinController::shared().setSkin(AppSkin::business);
    glossary_.reset();
    AccountSession::resetForTesting();
    storage_.reset();
  }

  // A session asking through `sheets`, its fonts in `fonts` (none: no
  // application fonts, so no font check).
  std::unique_ptr<ProjectSession> makeSession(test::SessionMaker& maker, Sheets& sheets, FontFolders fonts = {}) {
    SessionServices services;
    services.glossary = glossary_.get();
    services.prompter = &sheets.dialogs;
    services.fontFolders = std::move(fonts);
    return maker.make(std::move(services));
  }

  QTemporaryDir folder_;
  std::optional<test::ScopedEnvironment> storage_;
  std::unique_ptr<AppGlossary> glossary_;
};

// --- the format sheet ---

TEST_F(SessionDialogsView, TheFormatSheetAnswersWithTheRowTheTimePositionAndTheCheckbox) {
  const struct {
    const char* name;
    std::optional<int> row;  // none: the preselected row
    bool toggleEmbed;
    QString timecode;  // empty: not set
    double frameRate;
    QString finish;  // a button's text, or "Escape"
    std::optional<Answer> expected;
  } cases[] = {
      {"as preselected", std::nullopt, false, {}, 25, u"继续"_s, Answer{1, 0, true}},
      {"video row", 0, false, {}, 25, u"继续"_s, Answer{0, 0, true}},
      {"FCPXML unembedded, frames at 25 fps", kFcpxmlRow, true, u"00:00:02:05"_s, 25, u"继续"_s,
       Answer{kFcpxmlRow, 2.2, false}},
      {"all formats, frames at 30 fps", kAllRow, false, u"00:00:01:15"_s, 30, u"继续"_s, Answer{kAllRow, 1.5, true}},
      {"milliseconds", 2, false, u"01:02:03.500"_s, 25, u"继续"_s, Answer{2, 3723.5, true}},
      {"cancelled after choosing", kFcpxmlRow, true, u"00:00:02:05"_s, 25, u"取消"_s, std::nullopt},
      {"Escape", 3, false, {}, 25, u"Escape"_s, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir folder;
    UserDefaults defaults(folder.filePath(u"defaults.ini"_s));
    Sheets sheets(defaults);
    Script script;
    script.then([&] {
      QQuickItem* title = sheets.shown(u"vorl.alert.title"_s);
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->property("text").toString(), u"选择导出格式"_s);
      ASSERT_NE(sheets.shown(u"formatPicker"_s), nullptr);
      EXPECT_EQ(sheets.shown(u"formatPicker"_s)->property("currentIndex").toInt(), 1);
    });
    if (c.row) {
      script.then([&] { sheets.click(sheets.shown(u"formatPicker"_s)); });
      script.then([&] { sheets.click(kVideoTaskRows[*c.row]); });
    }
    if (c.toggleEmbed) script.then([&] { sheets.click(sheets.shown(u"embedMediaCheckbox"_s)); });
    if (!c.timecode.isEmpty()) {
      script.then([&] {
        script.handOn();  // the timecode dialog waits in a loop of its own
        sheets.click(sheets.shown(u"modifyButton"_s));
      });
      script.then([&] {
        QQuickItem* dialog = sheets.timecodeDialog();
        ASSERT_NE(dialog, nullptr);
        sheets.click(test::findItem(dialog, u"timecodeField"_s, true));
        for (const QChar key : c.timecode) QTest::keyClick(&sheets.view.window(), key.toLatin1());
        sheets.click(u"使用这个时间"_s, dialog);
      });
      script.then([&] {
        EXPECT_EQ(sheets.timecodeDialog(), nullptr);
        QQuickItem* label = sheets.shown(u"timePositionLabel"_s);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->property("text").toString(), u"从 "_s + c.timecode + u" 开始"_s);
      });
    }
    script.then([&] {
      if (c.finish == u"Escape"_s)
        QTest::keyClick(&sheets.view.window(), Qt::Key_Escape);
      else
        sheets.click(c.finish);
    });
    const std::optional<Answer> answer =
        sheets.run(script, [&] { return sheets.dialogs.chooseExportFormat(videoTaskChoice(c.frameRate)); });
    ASSERT_EQ(answer.has_value(), c.expected.has_value());
    if (answer) {
      EXPECT_EQ(answer->selectedIndex, c.expected->selectedIndex);
      EXPECT_NEAR(answer->selectedTimeOffset, c.expected->selectedTimeOffset, 1e-9);
      EXPECT_EQ(answer->embedsMedia, c.expected->embedsMedia);
    }
    EXPECT_FALSE(sheets.dialogs.asking());
    EXPECT_EQ(sheets.shown(u"vorl.alert.title"_s), nullptr) << "the sheet closes with its answer";
  }
}

// --- the alert sheet ---

// Whether the button is drawn filled red (a destructive default): its fill
// just inside its top left corner, clear of its text.
bool drawnRed(const QImage& window, QQuickItem* button) {
  const QColor fill = window.pixelColor(button->mapToScene(QPointF(4, 4)).toPoint());
  return fill.red() > 180 && fill.green() < 100 && fill.blue() < 100;
}

TEST_F(SessionDialogsView, TheAlertDrawsTheSessionsFirstButtonLastAndAnswersWithTheSessionsIndex) {
  SessionPrompter::Alert replace{u"替换 2 个已有字幕文件？"_s,
                                 u"以下文件已存在，继续导出会替换它们："_s,
                                 {u"替换这些文件"_s, u"取消导出"_s},
                                 SessionPrompter::Alert::Style::warning};
  SessionPrompter::Alert video{
      u"选择视频格式"_s, u"MP4 兼容性最好。"_s, {u"MP4（推荐）"_s, u"MOV"_s, u"M4V"_s, u"取消"_s}};
  const struct {
    const SessionPrompter::Alert& alert;
    QString press;  // a button's text, or "Escape"
    std::optional<int> expected;
  } cases[] = {
      {replace, u"替换这些文件"_s, 0}, {replace, u"取消导出"_s, 1}, {replace, u"Escape"_s, std::nullopt},
      {video, u"MP4（推荐）"_s, 0},    {video, u"MOV"_s, 1},        {video, u"取消"_s, 3},
  };
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(u"defaults.ini"_s));
  Sheets sheets(defaults);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press.toStdString());
    const bool warning = c.alert.style == SessionPrompter::Alert::Style::warning;
    Script script;
    script.then([&] {
      EXPECT_EQ(sheets.shown(u"vorl.alert.title"_s)->property("text").toString(), c.alert.message);
      const qsizetype count = c.alert.buttons.size();
      const QImage picture = sheets.view.window().grabWindow();
      for (qsizetype drawn = 0; drawn < count; ++drawn) {
        QQuickItem* button = sheets.shown(u"vorl.alert.button."_s + QString::number(drawn));
        ASSERT_NE(button, nullptr) << drawn;
        const bool isDefault = drawn == count - 1;
        EXPECT_EQ(button->property("text").toString(), c.alert.buttons[count - 1 - drawn]) << drawn;
        EXPECT_EQ(button->property("highlighted").toBool(), isDefault) << drawn;
        EXPECT_EQ(drawnRed(picture, button), isDefault && warning) << drawn;
      }
      if (c.press == u"Escape"_s)
        QTest::keyClick(&sheets.view.window(), Qt::Key_Escape);
      else
        sheets.click(c.press);
    });
    EXPECT_EQ(sheets.run(script, [&] { return sheets.dialogs.alert(c.alert); }), c.expected);
    EXPECT_EQ(sheets.shown(u"vorl.alert.title"_s), nullptr);
  }
}

// --- one question at a time ---

TEST(SessionDialogsExtension, TheChosenPathEndsInTheFormatsExtension) {
  const struct {
    const char* path;
    const char* extension;
    const char* expected;
  } cases[] = {
      {"/out/clip", "mp4", "/out/clip.mp4"},
      {"/out/clip.mp4", "mp4", "/out/clip.mp4"},
      {"/out/clip.MP4", "mp4", "/out/clip.MP4"},          // any case of it
      {"/out/clip.mov", "mp4", "/out/clip.mov.mp4"},      // another format's extension stays part of the name
      {"/out/talk.final", "m4v", "/out/talk.final.m4v"},  // a dot inside the name
      {"/out.d/clip", "mov", "/out.d/clip.mov"},          // a dot in the folder
      {"/out/clip.", "mp4", "/out/clip.mp4"},             // no empty part before the extension
      {"/out/clip", "", "/out/clip"},                     // no extension asked for
  };
  for (const auto& c : cases)
    EXPECT_EQ(SessionDialogs::withExtension(QString::fromUtf8(c.path), QString::fromUtf8(c.extension)).toStdString(),
              c.expected)
        << c.path << " " << c.extension;
}

TEST_F(SessionDialogsView, AQuestionAskedWhileOneIsOpenAnswersNoneAndTheOpenOneGoesOn) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(u"defaults.ini"_s));
  Sheets sheets(defaults);
  int saveDialogs = 0;
  sheets.dialogs.setSaveDialog([&](const SessionPrompter::SaveLocation&, QWindow*) -> std::optional<QString> {
    ++saveDialogs;
    return u"/out/clip"_s;
  });
  const SessionPrompter::Alert alert{u"选择视频格式"_s, {}, {u"MP4（推荐）"_s, u"取消"_s}};

  // While the format sheet is open.
  Script script;
  script.then([&] {
    ASSERT_NE(sheets.shown(u"formatPicker"_s), nullptr);
    EXPECT_EQ(sheets.dialogs.alert(alert), std::nullopt);
    EXPECT_FALSE(sheets.dialogs.chooseExportFormat(videoTaskChoice()).has_value());
    EXPECT_EQ(sheets.dialogs.chooseSaveLocation({}), std::nullopt);
    EXPECT_EQ(saveDialogs, 0);
    EXPECT_EQ(sheets.dialogs.kind(), u"format"_s);
    sheets.click(u"继续"_s);
  });
  const std::optional<Answer> answer =
      sheets.run(script, [&] { return sheets.dialogs.chooseExportFormat(videoTaskChoice()); });
  ASSERT_TRUE(answer.has_value());
  EXPECT_EQ(answer->selectedIndex, 1);

  // While an alert is open.
  Script during;
  during.then([&] {
    EXPECT_FALSE(sheets.dialogs.chooseExportFormat(videoTaskChoice()).has_value());
    EXPECT_EQ(sheets.dialogs.alert(alert), std::nullopt);
    EXPECT_EQ(sheets.dialogs.kind(), u"alert"_s);
    sheets.click(u"MP4（推荐）"_s);
  });
  EXPECT_EQ(sheets.run(during, [&] { return sheets.dialogs.alert(alert); }), 0);

  // With nothing open the save dialog runs, and its path gets the extension.
  EXPECT_EQ(sheets.dialogs.chooseSaveLocation({{}, {}, {}, {}, {}, u"mp4"_s}), u"/out/clip.mp4"_s);
  EXPECT_EQ(saveDialogs, 1);
}

// The question ends as unanswered, and nothing of the gone dialogs is touched.
TEST_F(SessionDialogsView, DialogsDestroyedWhileAskingAnswerNone) {
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(u"defaults.ini"_s));
  auto dialogs = std::make_unique<SessionDialogs>(&defaults);
  SessionDialogs* asking = dialogs.get();
  QTimer::singleShot(0, [&] { dialogs.reset(); });
  EXPECT_EQ(asking->alert({u"选择视频格式"_s, {}, {u"MP4（推荐）"_s}}), std::nullopt);
  SessionDialogs* choosing = new SessionDialogs(&defaults);
  QTimer::singleShot(0, [&] { delete choosing; });
  EXPECT_FALSE(choosing->chooseExportFormat(videoTaskChoice()).has_value());
}

// --- a real session's export ---

PipelineQualityReport fullReport() {
  PipelineQualityReport report;
  for (PipelineQualityReport::Stage stage : ProjectSession::requiredExportStages())
    report.completedStages.insert(stage);
  return report;
}

// A recognised audio-only task whose results go to `folder`.
void finish(ProjectSession& session, const QString& folder) {
  session.setItems({SubtitleItem(u"大家好"_s, 0.5, 1.5), SubtitleItem(u"欢迎回来"_s, 2, 3.2)});
  session.lastInputs = PipelineInputs(folder + u"/访谈.m4a"_s, QString(), folder, "访谈");
  session.setReport(fullReport());
  session.mediaInfo = MediaProbe::Info(4);
  session.setStage(ProjectSession::Stage::done);
}

TEST_F(SessionDialogsView, AnExportEndsWithoutAWordWhenTheSaveDialogIsCancelled) {
  const struct {
    const char* name;
    std::optional<QString> chosen;  // in the output folder
    bool written;
  } cases[] = {
      {"closed", std::nullopt, false},
      {"no name", u""_s, false},
      {"a name", u"clip"_s, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir out;
    test::SessionMaker maker;
    Sheets sheets(maker.defaults());
    std::vector<SessionPrompter::SaveLocation> asked;
    sheets.dialogs.setSaveDialog(
        [&](const SessionPrompter::SaveLocation& location, QWindow*) -> std::optional<QString> {
          asked.push_back(location);
          if (!c.chosen || c.chosen->isEmpty()) return c.chosen;
          return out.filePath(*c.chosen);
        });
    std::unique_ptr<ProjectSession> session = makeSession(maker, sheets);
    finish(*session, out.path());

    Script script;
    script.then([&] {
      QQuickItem* message = sheets.shown(u"vorl.alert.message"_s);
      ASSERT_NE(message, nullptr);
      EXPECT_EQ(message->property("text").toString(),
                u"当前素材只有音频，可选择 SRT、ASS、WebVTT 或 FCPXML 字幕文件。"_s);
      EXPECT_EQ(sheets.shown(u"formatPicker"_s)->property("currentText").toString(), u"SRT（剪映 / 通用）"_s);
      sheets.click(u"继续"_s);
    });
    sheets.run(script, [&] { session->requestExport(); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return !session->exportTask; }, 20000));

    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, u"命名字幕导出"_s);
    EXPECT_EQ(asked[0].folder, out.path());
    EXPECT_EQ(asked[0].name, u"访谈"_s);
    EXPECT_FALSE(session->errorMessage()) << session->errorMessage()->toStdString();
    const QStringList files = QDir(out.path()).entryList(QDir::Files);
    if (c.written) {
      EXPECT_EQ(session->exportSuccessMessage(), u"字幕导出成功"_s);
      EXPECT_EQ(files, QStringList{u"clip_中文.srt"_s});
    } else {
      EXPECT_FALSE(session->exportSuccessMessage());
      EXPECT_TRUE(session->exportedURLs().isEmpty());
      EXPECT_TRUE(files.isEmpty()) << files.join(u", "_s).toStdString();
      EXPECT_FALSE(maker.defaults().string(u"vorl.lastExportDirectory"_s)) << "nothing remembered either";
    }
  }
}

// The program's own font in a resources folder of the test's, and the user
// and system font folders in the test's home.
class WithProgramFont : public SessionDialogsView {
 protected:
  void SetUp() override {
    SessionDialogsView::SetUp();
    const QString app = folder_.filePath(u"resources"_s);
    ASSERT_TRUE(QDir().mkpath(app));
    ASSERT_FALSE(
        test::writeNamedFont(app, u"PingFang SC"_s, u"Medium"_s, u"PingFangSC-Medium"_s, u"PingFang SC Medium"_s)
            .isEmpty());
    fonts_.applicationFonts = {app};
    fonts_.userFonts = folder_.filePath(u"home/.local/share/fonts"_s);
    fonts_.userFolders = {fonts_.userFonts};
    fonts_.systemFolders = {folder_.filePath(u"usr/share/fonts"_s)};
  }

  // A task whose style names the program's font, asking through `sheets`.
  std::unique_ptr<ProjectSession> fontTask(Sheets& sheets) {
    std::unique_ptr<ProjectSession> session = makeSession(maker_, sheets, fonts_);
    FCPXMLGenerator::Style style = session->style();
    style.zhFont = u"PingFangSC-Medium"_s;
    session->setStyle(style);
    finish(*session, folder_.path());
    return session;
  }

  QStringList installed() const { return QDir(fonts_.userFonts).entryList(QDir::Files); }

  test::SessionMaker maker_;
  FontFolders fonts_;
};

TEST_F(WithProgramFont, TheFontAlertsButtonsInstallAndExportExportOrCancel) {
  const struct {
    QString press;  // a button's text, or "Escape"
    bool goesOn;
    QStringList installed;
  } cases[] = {
      {u"安装字体并导出"_s, true, {u"PingFangSC-Medium.ttf"_s}},
      {u"直接导出"_s, true, {}},
      {u"取消"_s, false, {}},
      {u"Escape"_s, false, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.press.toStdString());
    QDir(fonts_.userFonts).removeRecursively();
    Sheets sheets(maker_.defaults());
    std::unique_ptr<ProjectSession> session = fontTask(sheets);
    Script script;
    script.then([&] {
      QQuickItem* title = sheets.shown(u"vorl.alert.title"_s);
      ASSERT_NE(title, nullptr);
      EXPECT_EQ(title->property("text").toString(), u"Final Cut Pro 需要先安装字体"_s);
      EXPECT_TRUE(sheets.shown(u"vorl.alert.message"_s)->property("text").toString().contains(u"「苹方 · 中黑」"_s));
      if (c.press == u"Escape"_s)
        QTest::keyClick(&sheets.view.window(), Qt::Key_Escape);
      else
        sheets.click(c.press);
    });
    const bool goesOn = sheets.run(script, [&] { return session->confirmFinalCutProFonts(session->style(), false); });
    EXPECT_EQ(goesOn, c.goesOn);
    EXPECT_EQ(installed(), c.installed);
    EXPECT_FALSE(session->errorMessage());
  }
}

TEST_F(WithProgramFont, TheFormatSheetAndTheFontAlertInEachSkin) {
  for (const auto& [skin, skinName] :
       {std::pair{AppSkin::business, u"business"_s}, std::pair{AppSkin::forest, u"forest"_s}}) {
    // A named copy for the lambdas: clang before 16 cannot capture a structured binding.
    const QString name = skinName;
    SCOPED_TRACE(name.toStdString());
    SkinController::shared().setSkin(skin);
    Sheets sheets(maker_.defaults());
    SessionPrompter::FormatChoice choice = videoTaskChoice();
    choice.selectedIndex = kFcpxmlRow;  // every row of the form shown
    Script format;
    format.then([&] {
      EXPECT_TRUE(test::matchesReference(
          sheets.view.grab(), u"ui/main_window/references/export_format_sheet_"_s + name + u".png"_s, {8, 0.01}));
      sheets.click(u"取消"_s);
    });
    EXPECT_FALSE(sheets.run(format, [&] { return sheets.dialogs.chooseExportFormat(choice); }).has_value());

    std::unique_ptr<ProjectSession> session = fontTask(sheets);
    Script fonts;
    fonts.then([&] {
      EXPECT_TRUE(test::matchesReference(
          sheets.view.grab(), u"ui/main_window/references/font_check_alert_"_s + name + u".png"_s, {8, 0.01}));
      sheets.click(u"取消"_s);
    });
    EXPECT_FALSE(sheets.run(fonts, [&] { return session->confirmFinalCutProFonts(session->style(), false); }));
  }
}

}  // namespace
