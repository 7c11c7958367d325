#pragma once

// The built program (build/bin/vorlane) as a user meets it: started under the
// test's own X server and session bus, in a home of its own, over the local
// stand-in service (account calls and echoed proofreading and translation),
// with the fixture recognisers installed where the real tools go. The test
// sees its window only through the accessibility tree and acts on it only
// with real pointer and key input.

#include "platform/process/private_temporary_folder.h"
#include "support/coded_wav.h"
#include "support/fake_service.h"
#include "support/program/accessible_tree.h"
#include "support/program/x_input.h"

#include <QByteArray>
#include <QImage>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QProcess>
#include <QString>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace vorlane::test {

class ProgramUnderTest {
 public:
  using Node = AccessibleTree::Node;
  using Query = AccessibleTree::Query;

  struct Options {
    // What the fixture recognisers hear in coded media (support/coded_wav.h).
    QList<CodedWord> speech;
    QJsonArray vadSegments;
    // Set last, over the environment the program is given by default.
    QList<std::pair<QString, QString>> environment;
    // The largest file the program may write (RLIMIT_FSIZE's soft limit), in
    // bytes; none: as for the test.
    std::optional<qint64> fileSizeLimit;
    // The program's disk writes out exports as slowly as holdExportSyncs()
    // says (tests/fixtures/held_sync, preloaded into it).
    bool heldExportSyncs = false;
    // Files as an ordinary user meets them: a mode that refuses the owner
    // refuses the program (under root, it runs without root's powers over
    // file modes; support/ordinary_user.h).
    bool ordinaryUser = false;
    // The program's scale factor (QT_SCALE_FACTOR; none: 1); places read
    // from its window are screen pixels all the same.
    std::optional<double> scaleFactor;
  };

  // Overloaded, not defaulted: Options' member initializers are not known
  // inside the class.
  ProgramUnderTest();
  explicit ProgramUnderTest(Options options);
  ~ProgramUnderTest();
  ProgramUnderTest(const ProgramUnderTest&) = delete;
  ProgramUnderTest& operator=(const ProgramUnderTest&) = delete;

  // Starts the program and waits for its window in the accessibility tree.
  ::testing::AssertionResult start();
  // Asks it to end as a terminate signal does; its exit code, or -1.
  int stop();
  // Waits for it to end by itself; its exit code, or -1 when it still runs
  // after the limit (it is left running).
  int waitForEnd(std::chrono::milliseconds limit);
  // Closes the workspace window as its title bar's close button does.
  bool closeWindow();
  bool running() const;
  // The program's process id; 0 when it does not run.
  qint64 processId() const;
  // Sets the largest file the running program may write (RLIMIT_FSIZE's
  // soft limit) to `bytes`; none: no limit below the hard one.
  bool limitFileSize(std::optional<qint64> bytes);

  // With heldExportSyncs: from now on the sync of an export's finished
  // temporary file waits (a slow disk), until releaseExportSyncs().
  bool holdExportSyncs();
  // Whether an export has reached its held sync, waiting up to the limit.
  bool waitForHeldExportSync(std::chrono::milliseconds limit = std::chrono::seconds(60));
  // Lets every held sync go on.
  void releaseExportSyncs();

  FakeService& service() { return *service_; }
  AccessibleTree& tree() { return *tree_; }
  XInput& input() { return *input_; }
  // The program's home; its files under it ("data/Vorlane/…", "config/…").
  QString home(const QString& relative = {}) const;
  // A folder of the test's own for media and exports.
  QString files(const QString& relative = {}) const;
  // What the program asked the desktop to open (links, folders), in order.
  QStringList openedLinks() const;
  // A task of the saved workspace file (read once the program has ended),
  // empty when there is none.
  QJsonObject savedTask(int index = 0) const;
  // Every task of the saved workspace file, trashed ones included.
  QJsonArray savedTasks() const;
  // The whole saved workspace file ("selectedID", "openSessionIDs", "sessions").
  QJsonObject savedWorkspace() const;
  // A recording (WAV) or a video (MKV, 640 × 360, with a test picture or the
  // picture of this lavfi source, "color=c=0x336699" for one) whose sound
  // the fixture recognisers hear as the options' speech.
  QString makeCodedMedia(const QString& name, double seconds, bool withPicture, const QString& picture = {});

  // The program's application node; none before start().
  std::optional<Node> application() const { return application_; }

  // Waits until a node matching the query shows under the application (or
  // under `within`).
  std::optional<Node> waitFor(const Query& query, std::chrono::milliseconds limit = std::chrono::seconds(20),
                              std::optional<Node> within = std::nullopt);
  bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds limit);
  // Waits for the node and clicks its centre.
  ::testing::AssertionResult click(const Query& query, std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Scrolls the view holding the node (the innermost scrollable panel around
  // it) with the wheel until the node rests inside it; where it rests.
  ::testing::AssertionResult scrollIntoView(const Query& query, QRect* restingAt,
                                            std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Scrolls the node into view as above, then clicks it.
  ::testing::AssertionResult scrollToAndClick(const Query& query,
                                              std::chrono::milliseconds limit = std::chrono::seconds(20));
  ::testing::AssertionResult clickButton(const QString& name,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20));
  // Clicks into the field and types (ASCII), replacing what it held.
  ::testing::AssertionResult typeInto(const Query& field, const QString& text);
  // Types the path into the open file dialog (Qt's own) and confirms it.
  ::testing::AssertionResult answerFileDialog(const QString& path);
  // In the open file dialog: goes to the file's folder by typing it (ASCII),
  // then clicks the file in the list, as a user picks a name that cannot be
  // typed, and opens it.
  ::testing::AssertionResult pickInFileDialog(const QString& path);
  bool gone(const Query& query, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // Waits for the alert of this title and clicks its button of that name
  // (the alert's own, not a control of the same name behind it).
  ::testing::AssertionResult answerAlert(const QString& title, const QString& buttonName);

  // Where the node lies once three looks in a row find it in the same place
  // (a window the window manager is still placing, a popover still opening);
  // nothing if it never rests within the limit.
  std::optional<QRect> restingPlace(const Node& node, std::chrono::milliseconds limit = std::chrono::seconds(10));

  // The whole screen as the X server shows it.
  QImage grabScreen() const;
  // The area once two grabs in a row show the same picture (the view has
  // drawn what it was asked to); nothing if it keeps changing.
  std::optional<QImage> steadyPicture(const QRect& area, std::chrono::milliseconds limit = std::chrono::seconds(10));
  // The program's standard error so far.
  QByteArray errors();
  // The tree under the application, for failure messages.
  QString dump();
  // A failure message naming what was looked for, with the tree and the log.
  ::testing::AssertionResult notFound(const QString& what);

  // Opens a menu of the menu bar and chooses the items of `path` in turn
  // (a submenu's title, then its item).
  ::testing::AssertionResult chooseFromMenu(const QString& menu, const QStringList& path);

  // Signs in through the sign-in screen with the given e-mail.
  ::testing::AssertionResult signIn(const QString& email = QStringLiteral("user@example.com"));
  // From the import screen: chooses the media in its slot and starts the
  // recognition.
  ::testing::AssertionResult startRecognising(const QString& media);
  // The same, then waits for the result screen.
  ::testing::AssertionResult recognise(const QString& media);
  // Starts, signs in and recognises a coded video of this length ("talk"),
  // ending on the result screen.
  ::testing::AssertionResult startOnAFinishedTask(double seconds);
  // On the result screen: opens the export format sheet (by "导出" or by
  // Ctrl+E) and picks the format of this row.
  ::testing::AssertionResult chooseExportFormat(const QString& row, bool byShortcut = false);
  // From the import screen: opens these SRT lines (saved as "lines.srt" in
  // the test's folder) as a task of subtitles alone, ending on the result
  // screen.
  ::testing::AssertionResult openSubtitles(const QByteArray& srt);
  // The message of the "出错了" alert once it begins with `start` (within two
  // minutes); what it last read otherwise.
  QString errorAlertMessage(const QString& start);
  // On the result screen: the burned-in MP4 export, saved under the name the
  // dialog proposes (the task's name with "_带字幕.mp4").
  ::testing::AssertionResult exportVideoUnderItsProposedName();
  // On the result screen: confirms the Chinese and has it translated (the
  // stand-in service translates a line into its Chinese).
  ::testing::AssertionResult confirmAndTranslate();
  // Clicks the line (0 the first, top to bottom), types at its end and waits
  // until the line shows it.
  ::testing::AssertionResult typeIntoLine(int row, const QString& text);
  ::testing::AssertionResult typeIntoTheFirstLine(const QString& text) { return typeIntoLine(0, text); }
  // The first node under the application that matches; none at once.
  std::optional<Node> find(const Query& query);
  // Every match, top to bottom as the window shows them (the tree keeps
  // the order they were made in).
  QList<Node> findAllTopToBottom(const Query& query);
  // A button query by its whole name.
  static Query button(const QString& name);
  // Words as the recogniser returns them, one after the other from `from`
  // seconds: 0.2 s a letter, digit or ideograph, and a short pause after a
  // word that ends in a mark.
  static QList<CodedWord> spokenWords(const QStringList& words, double from = 0.4);
  // The texts of the review list's lines, top to bottom.
  QStringList reviewLineTexts();
  // The texts of a saved task's lines (read once the program has ended).
  QStringList savedLineTexts(int task = 0) const;

 private:
  Options options_;
  std::unique_ptr<PrivateTemporaryFolder> home_;
  std::unique_ptr<PrivateTemporaryFolder> files_;
  std::unique_ptr<FakeService> service_;
  std::unique_ptr<QProcess> windowManager_;
  std::unique_ptr<QProcess> program_;
  std::unique_ptr<AccessibleTree> tree_;
  std::unique_ptr<XInput> input_;
  std::optional<Node> application_;
  QByteArray errors_;
};

}  // namespace vorlane::test
