// Quitting the whole program while requests to the service are still on
// their way: a terminate signal and the window's close button end it at
// once, whether the service answers late, ends the session, or never answers;
// and closing the window while subtitles are being made asks first, giving
// up ends the run and the program, and the next launch tells calmly what
// came back.

#include "support/program/program_under_test.h"

#include <QDir>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <csignal>
#include <cerrno>

namespace vorlane {
namespace {

using namespace std::chrono_literals;
using test::button;
using test::FakeService;
using test::ProgramUnderTest;
using Reply = FakeService::Reply;

// Whether the process still runs: one that has ended but is not yet reaped
// by whoever inherited it counts as ended.
bool alive(qint64 pid) {
  if (::kill(static_cast<pid_t>(pid), 0) != 0) return errno != ESRCH;
  QFile stat(QString("/proc/%1/stat").arg(pid));
  if (!stat.open(QIODevice::ReadOnly)) return false;
  const QByteArray line = stat.readAll();
  const qsizetype close = line.lastIndexOf(')');
  return close < 0 || line.mid(close + 2, 1) != "Z";
}

// Well above what saving and closing take, far below any request time-out.
constexpr auto kQuitLimit = 10s;

class WindowQuit : public ::testing::Test {
 protected:
  // From the workspace, asks to sign out and waits until the service has the request.
  ::testing::AssertionResult signOut() {
    if (auto clicked = program_.clickButton("账号中心"); !clicked) return clicked;
    if (auto clicked = program_.clickButton("退出登录"); !clicked) return clicked;
    if (!program_.waitUntil([&] { return !program_.service().requests("/v1/auth/logout").empty(); }, 10s))
      return ::testing::AssertionFailure() << "the sign-out never reached the service";
    return ::testing::AssertionSuccess();
  }

  // How long the program took to end after `ask`, and its exit code.
  std::pair<std::chrono::milliseconds, int> timeToEnd(const std::function<int()>& ask) {
    QElapsedTimer clock;
    clock.start();
    const int code = ask();
    return {std::chrono::milliseconds(clock.elapsed()), code};
  }

  ProgramUnderTest program_;
};

TEST_F(WindowQuit, ATerminateSignalEndsItWhileTheSignOutIsUnanswered) {
  program_.service().script("/v1/auth/logout", Reply::json(200, nlohmann::json::object()).held());
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(signOut());
  const auto [took, code] = timeToEnd([&] { return program_.stop(); });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
  program_.service().releaseHeld();
}

TEST_F(WindowQuit, ClosingTheWindowEndsItWhileTheSignOutMeetsAnEndedSession) {
  // The reply comes while the program is already going.
  program_.service().script("/v1/auth/logout", Reply::json(401, {{"error", "登录已过期"}}).delayed(1s));
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(signOut());
  const auto [took, code] = timeToEnd([&] {
    if (!program_.closeWindow()) ADD_FAILURE() << "no window to close";
    return program_.waitForEnd(kQuitLimit + 5s);
  });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
}

TEST_F(WindowQuit, ClosingTheWindowEndsItWhileTheAnnouncementsNeverCome) {
  program_.service().script("/v1/app/announcements", Reply::json(200, {{"announcements", nlohmann::json::array()}}).held());
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.waitUntil([&] { return !program_.service().requests("/v1/app/announcements").empty(); }, 20s));
  const auto [took, code] = timeToEnd([&] {
    if (!program_.closeWindow()) ADD_FAILURE() << "no window to close";
    return program_.waitForEnd(kQuitLimit + 5s);
  });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
  program_.service().releaseHeld();
}

TEST_F(WindowQuit, ATerminateSignalEndsItWhileNoRequestIsAnswered) {
  // A network that has stalled: every request of a signed-in start waits.
  const Reply never = Reply::json(200, nlohmann::json::object()).held();
  for (const char* path : {"/v1/app/update-check", "/v1/app/announcements", "/v1/app/models", "/v1/notifications",
                           "/v1/glossary/sync"})
    program_.service().script(path, never);
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  ASSERT_TRUE(program_.waitUntil([&] {
    return !program_.service().requests("/v1/app/models").empty() &&
           !program_.service().requests("/v1/notifications").empty();
  }, 20s));
  const auto [took, code] = timeToEnd([&] { return program_.stop(); });
  EXPECT_EQ(code, 0) << program_.errors().toStdString();
  EXPECT_LT(took, kQuitLimit);
  program_.service().releaseHeld();
}

TEST_F(WindowQuit, ClosingTheWindowWhileSubtitlesAreMadeAsksAndGivingUpEndsTheRunAndTheProgram) {
  // Every recogniser starts and never finishes, so the run goes on until stopped.
  for (QDirIterator it(program_.home(), {"*.scenario"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
    QFile file(it.next());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QJsonObject scenario = QJsonDocument::fromJson(file.readAll()).object();
    file.close();
    scenario.insert("hang", true);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(QJsonDocument(scenario).toJson());
  }
  // The recognisers started so far, from the logs they write beside their models.
  const auto recognisers = [&] {
    QList<qint64> pids;
    for (QDirIterator it(program_.home(), {"*.log"}, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
      QFile log(it.next());
      if (!log.open(QIODevice::ReadOnly)) continue;
      for (const QByteArray& line : log.readAll().split('\n'))
        if (const qint64 pid = QJsonDocument::fromJson(line).object()["pid"].toInteger(); pid > 0) pids << pid;
    }
    return pids;
  };
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  const QString media = program_.makeCodedMedia("talk", 3.0, false);
  ASSERT_FALSE(media.isEmpty());
  ASSERT_TRUE(program_.startRecognising(media));
  ASSERT_TRUE(program_.waitFor(button("暂停"), 60s)) << program_.notFound("the processing screen").message();
  ASSERT_TRUE(program_.waitUntil([&] { return !recognisers().isEmpty(); }, 60s)) << "no recogniser started";

  // Asked first: "继续生成" keeps the run and the window.
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.clickButton("继续生成")) << program_.notFound("the question").message();
  ASSERT_TRUE(program_.gone(button("继续生成")));
  EXPECT_TRUE(program_.running());
  EXPECT_TRUE(program_.find(button("暂停"))) << "the run stopped";
  // "放弃并关闭" ends the run and the program, with the workspace saved.
  ASSERT_TRUE(program_.closeWindow());
  ASSERT_TRUE(program_.clickButton("放弃并关闭")) << program_.notFound("the question").message();
  EXPECT_EQ(program_.waitForEnd(kQuitLimit + 5s), 0) << program_.errors().toStdString();
  const QList<qint64> started = recognisers();
  ASSERT_FALSE(started.isEmpty());
  for (const qint64 pid : started) {
    EXPECT_FALSE(alive(pid)) << "recogniser " << pid << " still runs";
    if (alive(pid)) ::kill(static_cast<pid_t>(pid), SIGKILL);
  }
  // The run's temporary folders (the extracted sound) went with it.
  const QStringList left = QDir(program_.home("tmp")).entryList({"vorl-*"}, QDir::AllEntries | QDir::NoDotAndDotDot);
  EXPECT_TRUE(left.isEmpty()) << left.join(' ').toStdString();
  const QJsonObject task = program_.savedTask();
  EXPECT_EQ(task["media"].toObject()["path"].toString(), media) << QJsonDocument(task).toJson().toStdString();
  EXPECT_TRUE(task["cachedWords"].toArray().isEmpty());

  // The next launch says what came back of the run the user gave up, under
  // a neutral title: nothing went wrong.
  ASSERT_TRUE(program_.start());
  ASSERT_TRUE(program_.signIn());
  const auto notice = program_.waitFor(test::named("任务已恢复", test::AccessibleRole::alert), 30s);
  ASSERT_TRUE(notice) << program_.notFound("the restore notice").message();
  EXPECT_FALSE(program_.find(test::named("出错了", test::AccessibleRole::alert)));
  EXPECT_EQ(program_.tree().description(*notice), "上次任务在处理中退出，已保留输入设置，请重新开始识别");
  ASSERT_TRUE(program_.answerAlert("任务已恢复", "关闭"));
  EXPECT_TRUE(program_.gone(test::named("任务已恢复", test::AccessibleRole::alert)));
  EXPECT_EQ(program_.stop(), 0) << program_.errors().toStdString();
}

}  // namespace
}  // namespace vorlane
