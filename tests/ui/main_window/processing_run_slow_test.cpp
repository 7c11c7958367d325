// The processing screen over a real run: the session recognises a generated
// recording with the fixture recognisers; the screen's buttons pause the
// running recogniser and let it go on, and the drawn progress carries the
// task to done.

#include "core/manual_scheduler.h"
#include "main_window_test_support.h"
#include "platform/notifications/system_notifier.h"
#include "support/fake_recognizer.h"
#include "support/recognition_resources.h"
#include "support/view/view_test.h"
#include "ui/main_window/processing_screen.h"

#include <QCoreApplication>
#include <QQuickItem>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

using namespace vorlane;
using namespace Qt::StringLiterals;
using namespace std::chrono_literals;

namespace {

// Drops what the run posts, so a finished task puts no notification on the desktop of the machine
// running the test.
class SilentNotifier : public Notifier {
 public:
  void post(const QString&, const QString&, const QString&) override {}
};

QQuickItem* findNamed(QQuickItem* root, const QString& name) {
  if (root->objectName() == name) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findNamed(child, name)) return found;
  return nullptr;
}

// Turns the loop (and the clock by 33 ms each time) until the condition holds.
bool runUntil(ManualScheduler& scheduler, const std::function<bool()>& condition,
              std::chrono::seconds limit = 120s) {
  // The limit is measured in real time, since the recogniser is a real process which the manual
  // scheduler can't hurry. The scheduler moves along in the loop so that the session's and
  // screen's timed work gets its turn too. A condition that already holds returns at once without
  // moving either.
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    scheduler.advance(33ms);
  }
  return true;
}

TEST(ProcessingRun, TheScreenPausesAndResumesARealRunWhichEndsDone) {
  test::ensureViewApplication();
  QTemporaryDir folder;
  // Each word has its start and end in seconds. They form two stretches, 0.5 to 1.2 and 2.0 to
  // 3.0, and the same two ranges are handed to install() below, so a change to one needs a change
  // to the other.
  const QList<test::CodedWord> speech = {{u"大家"_s, 0.5, 0.9}, {u"好"_s, 0.9, 1.2}, {u"今天"_s, 2.0, 2.4},
                                         {u"开会"_s, 2.4, 3.0}};
  const QString media = folder.filePath(u"talk.wav"_s);
  ASSERT_TRUE(test::writeCodedWav(media, speech, 4.0));
  test::RecognitionResources recognisers;
  // SenseVoice takes its time, so the run can be paused while it decodes.
  ASSERT_TRUE(recognisers.install(folder.filePath(u"resources"_s), speech,
                                  {QJsonArray{0.5, 1.2}, QJsonArray{2.0, 3.0}}, {{"sleep", 2.0}}));

  // Used for its defaults alone; the session below is built by hand because it needs more services
  // than the maker sets. It is declared first, so its defaults outlive the session.
  test::SessionMaker maker;
  ManualScheduler scheduler;
  SilentNotifier notifier;
  SessionServices services;
  services.defaults = &maker.defaults();
  services.fontLoadable = [](const QString&) { return true; };
  services.resourceDirectory = recognisers.folder;
  services.environment = EnvironmentSnapshot{{u"PATH"_s, QString()}};
  services.scheduler = &scheduler;
  services.writeDiagnostic = [](const QString&) {};
  services.notifier = &notifier;
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                         [] { return std::optional<Translator>(); }, services);
  session.setMediaURL(media);
  // With a script there is no proofreading service to reach.
  session.setPastedScript(u"大家好。今天开会。"_s);

  // No callbacks are passed, so a click on the pause button has to reach the session and its
  // process through the screen's own handling.
  ProcessingScreen screen(session, scheduler, {});
  test::ViewFixture view(QSize(1120, 860));
  QQuickItem* root = view.load(QUrl(u"qrc:/qt/qml/Vorlane/MainWindow/ProcessingView.qml"_s),
                               {{u"screen"_s, QVariant::fromValue(&screen)}});
  ASSERT_NE(root, nullptr);
  QQuickItem* pause = findNamed(root, u"vorl.processing.pause"_s);
  ASSERT_NE(pause, nullptr);
  auto click = [&](QQuickItem* item) {
    const QPoint centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
    QTest::mouseClick(&view.window(), Qt::LeftButton, {}, centre);
  };

  session.start();
  ASSERT_EQ(session.stage(), ProjectSession::Stage::processing);
  QList<test::FakeRun> runs;
  // The lambda stores what it reads, so once the wait succeeds the list holds at least one run and
  // front() below is valid.
  ASSERT_TRUE(runUntil(scheduler, [&] { return !(runs = test::readFakeRuns(recognisers.senseVoiceModel)).isEmpty(); }));
  const qint64 pid = runs.front().pid;

  click(pause);
  EXPECT_TRUE(session.isPaused());
  EXPECT_EQ(pause->property("text").toString(), u"继续"_s);
  // T is the state the system reports for a stopped process: pausing suspends the recogniser with
  // its work in memory, and the same pid is watched again after resuming.
  EXPECT_TRUE(runUntil(scheduler, [&] { return test::processState(pid) == 'T'; }, 20s)) << "the recogniser stops";
  const double heldAt = screen.displayedProgress();
  // Nearly one second of scheduler time (30 × 33 ms) passes while paused, enough for a display
  // that ignored the pause to run ahead of the session.
  for (int i = 0; i < 30; ++i) scheduler.advance(33ms);
  EXPECT_LE(screen.displayedProgress(), session.progress() + 1e-9) << "never past the run";

  click(pause);
  EXPECT_FALSE(session.isPaused());
  EXPECT_EQ(pause->property("text").toString(), u"暂停"_s);
  // Waits for any state but stopped, so a recogniser that has already finished by then passes as
  // well.
  EXPECT_TRUE(runUntil(scheduler, [&] { return test::processState(pid) != 'T'; }, 20s)) << "and goes on";

  // Waits for the end of processing and not for done, so a failed run ends the wait early and the
  // next check prints its error message.
  ASSERT_TRUE(runUntil(scheduler, [&] { return session.stage() != ProjectSession::Stage::processing; }))
      << session.progressLabel().toStdString();
  EXPECT_EQ(session.stage(), ProjectSession::Stage::done) << session.errorMessage().value_or(QString()).toStdString();
  EXPECT_GE(screen.displayedProgress(), heldAt);
  QString text;
  // The texts are joined because the cut into items is not under test; a phrase split over two
  // items is still found.
  for (const SubtitleItem& item : session.items()) text += item.text;
  EXPECT_TRUE(text.contains(u"大家好"_s) && text.contains(u"今天开会"_s)) << text.toStdString();
}

}  // namespace
