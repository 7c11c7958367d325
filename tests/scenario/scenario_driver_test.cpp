// The scenario driver over the real workspace, task, recognition run, export
// and translator (against the local service), with a stepped clock so its
// one deadline can pass: each way out writes its result and ends the run.

#include "core/manual_scheduler.h"
#include "core/user_defaults.h"
#include "scenario/e2e_scenario_driver.h"
#include "scenario_support.h"
#include "service/account_session.h"
#include "session/project_session.h"
#include "snapshot/project_snapshot_store.h"
#include "stores/remote/app_glossary.h"
#include "support/echo_service.h"
#include "support/fake_service.h"
#include "support/gui_application.h"
#include "support/idle_glossary_sync.h"
#include "support/private_test_home.h"
#include "support/scoped_environment.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <QEventLoop>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <condition_variable>
#include <mutex>

namespace vorlane {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

// One service, one home and one set of inputs for the whole program; the
// translator reads VORL_API from the process environment.
struct Shared {
  // Members are destroyed in reverse order, so the inputs and the service go before the home they
  // may still be using.
  std::unique_ptr<PrivateTemporaryFolder> home;
  std::unique_ptr<test::FakeService> service;
  std::unique_ptr<QTemporaryDir> inputsFolder;
  test::ScenarioInputs inputs;
};
// Null outside the span between the environment's SetUp and TearDown; the fixture and the tests
// use it unchecked, so nothing may touch it during static initialisation.
Shared* shared = nullptr;

// GoogleTest runs this once around all the tests of the program. The application is made first,
// and the service must be up before VORL_API is set, because its base URL is known only then.
class SharedEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    test::ensureGuiApplication();
    shared = new Shared;
    shared->home = test::makePrivateTestHome("vorlane-scenario-driver-test");
    shared->service = std::make_unique<test::FakeService>();
    test::answerByEcho(*shared->service);
    qputenv("VORL_API", shared->service->baseURL().toUtf8());
    qputenv("VORL_ACCOUNT_STORAGE", "volatile");
    shared->inputsFolder = std::make_unique<QTemporaryDir>();
    shared->inputs = test::makeScenarioInputs(shared->inputsFolder->path());
  }
  void TearDown() override {
    shared->service->releaseHeld();
    delete shared;
    shared = nullptr;
  }
};
// AddGlobalTestEnvironment takes ownership of the object, so nothing here deletes it. The pointer
// exists only to make the registration run during static initialisation, before the tests start.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new SharedEnvironment);

// Holds the media probe of a run until released, so processing outlasts the deadline.
class ProbeGate {
 public:
  // Blocks the calling thread. The predicate covers a release that came before the wait as well as
  // a spurious wake-up, so the order of hold and release does not matter.
  void hold() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return released_; });
  }
  // Release is permanent: every later hold on the same gate passes straight through. A run that
  // needs a closed gate therefore gets a new one.
  void release() {
    std::lock_guard lock(mutex_);
    released_ = true;
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool released_ = false;
};

// The driver's finished signal and its terminate callback are recorded apart, so a test can tell
// that both happened. The diagnostics mix the lines of the session and of the driver in the order
// written.
struct Outcome {
  bool finished = false;
  bool terminated = false;
  json result;  // null when no result file was written
  QStringList diagnostics;
};

// The stores, defaults and manual clock last for one test, while run builds a new workspace and
// driver each time. Several runs in one test therefore share the projects folder, and the clock
// goes on from where the last run left it.
class ScenarioDriver : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    // The fixture recognisers: a run without a script reviews doubted lines by ear.
    ASSERT_TRUE(test::installFixtureRecognisers(folder_.filePath("resources"), folder_.filePath("resources")));
    AccountSession::resetForTesting();
    AccountSession::save({q("tester@example.com"), QString(64, u'k'), AccountSession::now() + 3600, std::nullopt});
    glossary_ = std::make_unique<AppGlossary>(folder_.filePath("glossary"), std::make_unique<test::IdleGlossarySync>());
    defaults_ = std::make_unique<UserDefaults>(folder_.filePath("defaults.ini"));
    store_ = std::make_unique<ProjectSnapshotStore>(folder_.filePath("projects"));
  }
  // The order matters. Blocked probes and held replies are let go first, so that no work stays
  // stuck. The driver goes before the workspace it was run on, and events are then processed for
  // half a second while workspace and glossary still exist for late completions. The glossary goes
  // after the workspace, since sessions hold a bare pointer to it.
  void TearDown() override {
    gate_->release();
    shared->service->releaseHeld();
    test::answerByEcho(*shared->service);
    driver_.reset();
    settle(500ms);
    workspace_.reset();
    glossary_.reset();
    AccountSession::clear();
    AccountSession::resetForTesting();
  }

  // This waits in real time and leaves the manual clock alone, so queued events are delivered but
  // no timer of scheduler_ comes due.
  static void settle(std::chrono::milliseconds for_) {
    const auto until = std::chrono::steady_clock::now() + for_;
    while (std::chrono::steady_clock::now() < until) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }

  // A chinese-script run's inputs, all present; tests take some away.
  EnvironmentSnapshot environment(const QString& scenario, const QString& output = {}) const {
    // An empty output argument means the default folder, so a run with an empty output variable
    // can only be had by inserting it afterwards, as the "empty output folder" case does.
    return {{"VORL_E2E", "1"},
            {"VORL_API", shared->service->baseURL()},
            {"VORL_E2E_SCENARIO", scenario},
            {"VORL_E2E_MEDIA", shared->inputs.media},
            {"VORL_E2E_SCRIPT", shared->inputs.script},
            {"VORL_E2E_ASR_FIXTURE", shared->inputs.fixture},
            {"VORL_E2E_OUTPUT_DIR", output.isEmpty() ? folder_.filePath("out") : output},
            {"VORL_E2E_RESULT", folder_.filePath("result/result.json")},
            {"PATH", QString()}};
  }

  // Runs the driver over a fresh workspace until it ends (or two minutes of
  // real time pass), the clock moving 0.1 s per 50 ms of real time (per
  // millisecond once the work is known to be held). The task sees
  // `sessionEnvironment` when given, else the driver's.
  Outcome run(const EnvironmentSnapshot& env, std::optional<EnvironmentSnapshot> sessionEnvironment = std::nullopt,
              bool holdProbe = false, bool held = false) {
    // Only the default output folder is made here; a test that names another one has to create it.
    // The old result is removed so that a run which writes none cannot be judged by its
    // predecessor's.
    QDir(folder_.filePath("out")).mkpath(".");
    QFile::remove(folder_.filePath("result/result.json"));
    // Kept in a member because the driver is given a pointer to it, and the driver stays alive
    // after this method returns.
    driverEnvironment_ = env;
    sessionEnvironment_ = sessionEnvironment.value_or(env);
    Outcome outcome;
    SessionServices session;
    session.glossary = glossary_.get();
    session.defaults = defaults_.get();
    session.fontLoadable = [](const QString&) { return true; };
    // Workspace, sessions and driver must share this one clock; with separate ones, advancing it
    // in the loop below would not move the driver's deadline.
    session.scheduler = &scheduler_;
    session.environment = sessionEnvironment_;
    session.resourceDirectory = folder_.filePath("resources");
    session.writeDiagnostic = [&outcome](const QString& line) { outcome.diagnostics << line; };
    if (holdProbe) {
      gate_ = std::make_shared<ProbeGate>();
      // The lambda holds its own share of the gate, so a probe still waiting on another thread
      // keeps a valid gate even after gate_ is replaced by a later run. Once released it does the
      // real probe.
      session.probe = [gate = gate_](const QString& url) {
        gate->hold();
        return MediaProbe::probe(url);
      };
    }
    TaskWorkspace::Services services;
    services.scheduler = &scheduler_;
    services.localE2ETest = true;
    services.session = session;
    workspace_ = std::make_unique<TaskWorkspace>(*store_, services);

    E2EScenarioDriver::Services driverServices;
    driverServices.environment = &driverEnvironment_;
    driverServices.scheduler = &scheduler_;
    driverServices.writeDiagnostic = [&outcome](const QString& line) { outcome.diagnostics << line; };
    driverServices.terminate = [&outcome] { outcome.terminated = true; };
    // A record continued through VORL_E2E_RESTORE runs in a session other than the workspace's, so
    // the driver needs the same glossary, clock and resources to build it.
    driverServices.restoredSession = session;
    driver_ = std::make_unique<E2EScenarioDriver>(driverServices);
    QObject::connect(driver_.get(), &E2EScenarioDriver::finished, [&outcome] { outcome.finished = true; });

    driver_->run(*workspace_);
    const auto limit = std::chrono::steady_clock::now() + 120s;
    // The real-time limit only guards against a hang; normally the driver ends by itself or by its
    // deadline on the manual clock. If the limit is reached, finished and terminated stay false
    // and the test fails on them.
    while (driver_->isRunning() && std::chrono::steady_clock::now() < limit) {
      // With a held probe nothing can progress from the start, so the clock runs fast at once.
      // With a held translation it may do so only when translating has begun, or the deadline
      // would pass during recognition. A 45 s deadline takes 450 turns: about 22.5 s of real time
      // at 50 ms a turn, about half a second at 1 ms.
      const bool stuck = holdProbe || (held && driver_->session() != nullptr && driver_->session()->translating());
      const int realMs = stuck ? 1 : 50;
      // The nested loop lets network replies and results from other threads arrive on this thread
      // before the clock moves on, so finished work is seen before a timer that might end the run.
      QEventLoop turn;
      QTimer::singleShot(realMs, &turn, &QEventLoop::quit);
      turn.exec();
      scheduler_.advance(100ms);
    }
    QFile file(folder_.filePath("result/result.json"));
    // A missing file leaves the result null, which tests check before indexing it. Malformed JSON
    // throws here and fails the test.
    if (file.open(QIODevice::ReadOnly)) outcome.result = json::parse(file.readAll().toStdString());
    return outcome;
  }

  QTemporaryDir folder_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<UserDefaults> defaults_;
  std::unique_ptr<ProjectSnapshotStore> store_;
  std::unique_ptr<TaskWorkspace> workspace_;
  std::unique_ptr<E2EScenarioDriver> driver_;
  EnvironmentSnapshot driverEnvironment_;
  EnvironmentSnapshot sessionEnvironment_;
  ManualScheduler scheduler_;
  std::shared_ptr<ProbeGate> gate_ = std::make_shared<ProbeGate>();
};

TEST_F(ScenarioDriver, ABilingualRunTranslatesExportsAndItsRecordContinuesWithoutProcessing) {
  const Outcome first = run(environment("bilingual"));
  ASSERT_TRUE(first.terminated);
  ASSERT_FALSE(first.result.is_null());
  EXPECT_EQ(first.result["message"], "Mac App bilingual 场景完成") << first.result.dump(2);
  EXPECT_EQ(first.result["success"], true);
  EXPECT_EQ(first.result["exports"].size(), 4u);
  EXPECT_EQ(first.result["translationCount"], first.result["subtitleCount"]);
  EXPECT_FALSE(shared->service->requests("/v1/translate").empty());
  // Each progress label once, none empty at the start.
  QStringList progress = first.diagnostics.filter(QRegularExpression("^VORL E2E: "));
  // Asserted rather than expected, because front() below needs at least one entry.
  ASSERT_FALSE(progress.isEmpty());
  EXPECT_NE(progress.front(), q("VORL E2E: \n"));
  // Only neighbours are compared: a label may come back later, but may not be written twice in a
  // row.
  for (qsizetype i = 1; i < progress.size(); ++i) EXPECT_NE(progress[i], progress[i - 1]);

  // The record it left continues in a second run: done, so nothing is
  // processed, and the same files are exported again.
  const QString saved = folder_.filePath("saved.json");
  // The copy keeps the record as the first run left it, whatever the second run writes; its id is
  // read from this copy at the end.
  ASSERT_TRUE(QFile::copy(QString::fromStdString(first.result["snapshot"].get<std::string>()), saved));
  ASSERT_TRUE(QDir().mkpath(folder_.filePath("again")));
  EnvironmentSnapshot again = environment("bilingual", folder_.filePath("again"));
  again.insert("VORL_E2E_RESTORE", saved);
  const Outcome second = run(again);
  EXPECT_EQ(second.result["message"], "Mac App bilingual 场景完成") << second.result.dump(2);
  EXPECT_EQ(second.result["exports"].size(), 4u);
  // No recognition label among the diagnostics is the evidence that the finished record was not
  // processed again.
  EXPECT_TRUE(second.diagnostics.filter(q("识 别")).isEmpty()) << second.diagnostics.join("").toStdString();
  QFile savedFile(saved);
  ASSERT_TRUE(savedFile.open(QIODevice::ReadOnly));
  // Equal ids show that the driver continued the saved project instead of starting a new one.
  EXPECT_EQ(driver_->session()->id(), QUuid(QString::fromStdString(json::parse(savedFile.readAll().toStdString())["id"])));
  EXPECT_EQ(workspace_->currentSession()->stage(), ProjectSession::Stage::idle) << "the workspace's task is left alone";
}

TEST_F(ScenarioDriver, EveryFailureWritesAFailedResultAndEndsTheRun) {
  // A plain file stands where the export expects a folder, so nothing can be written beneath it.
  QFile notAFolder(folder_.filePath("occupied"));
  ASSERT_TRUE(notAFolder.open(QIODevice::WriteOnly));
  notAFolder.close();
  QFile badFixture(folder_.filePath("bad-words.json"));
  ASSERT_TRUE(badFixture.open(QIODevice::WriteOnly));
  // Valid JSON, but the text is a number where a string belongs, so the failure comes from
  // decoding the words and not from reading the file.
  badFixture.write("[{\"text\": 3}]");
  badFixture.close();

  struct Case {
    const char* name;
    EnvironmentSnapshot env;
    QString message;  // the whole message, or its beginning when `prefix`
    bool prefix = false;
    std::optional<EnvironmentSnapshot> sessionEnv = std::nullopt;
    bool holdProbe = false;
  };
  const auto without = [this](const char* scenario, std::initializer_list<const char*> names) {
    EnvironmentSnapshot env = environment(scenario);
    for (const char* name : names) env.remove(name);
    return env;
  };
  const auto with = [this](const char* scenario, const char* name, const QString& value) {
    EnvironmentSnapshot env = environment(scenario);
    env.insert(name, value);
    return env;
  };
  std::vector<Case> cases;
  cases.push_back({"no media", without("chinese-script", {"VORL_E2E_MEDIA"}), q("E2E 输入环境变量不完整")});
  cases.push_back({"empty output folder", with("chinese-script", "VORL_E2E_OUTPUT_DIR", ""), q("E2E 输入环境变量不完整")});
  cases.push_back({"no fixture", without("chinese-script", {"VORL_E2E_ASR_FIXTURE"}), q("当前 E2E 场景缺少 ASR fixture")});
  cases.push_back({"no transcript", without("chinese-script", {"VORL_E2E_SCRIPT"}), q("当前 E2E 场景缺少逐字稿")});
  // The words fixture is readable JSON but an array of words, not a project record, so restoring
  // fails on its content.
  cases.push_back({"bad record", with("chinese-script", "VORL_E2E_RESTORE", shared->inputs.fixture),
                   q("E2E 项目恢复失败："), true});
  cases.push_back({"processing fails", with("chinese-script", "VORL_E2E_ASR_FIXTURE", badFixture.fileName()),
                   q("数据无法读取"), true});
  // The last argument holds the probe, so processing cannot end before the deadline does.
  cases.push_back({"time-out", environment("chinese-script"), q("App 主流程超时"), false, std::nullopt, true});
  // environment() supplies a script, which this scenario must not have; the run then takes the
  // branch with a script and is rejected for it.
  cases.push_back({"wrong branch", environment("chinese-no-script"), q("有稿/无稿处理分支不正确")});
  cases.push_back({"export error", with("chinese-script", "VORL_E2E_OUTPUT_DIR", notAFolder.fileName()),
                   q("导出失败"), true});
  {
    // The task exports every format while the driver expects two files.
    EnvironmentSnapshot driverEnv = without("chinese-no-script", {"VORL_E2E_SCRIPT"});
    EnvironmentSnapshot sessionEnv = driverEnv;
    // Only the session sees this scenario name; the driver still judges the run as
    // chinese-no-script, and the two disagree about the number of files.
    sessionEnv.insert("VORL_E2E_SCENARIO", "full-chain");
    cases.push_back({"wrong export count", driverEnv, q("导出文件数量不正确"), false, sessionEnv});
  }

  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Outcome outcome = run(c.env, c.sessionEnv, c.holdProbe);
    // A probe held by this case must be let go before the next one, because a run without
    // holdProbe keeps the old gate. Releasing an open gate again does no harm.
    gate_->release();
    EXPECT_TRUE(outcome.finished);
    EXPECT_TRUE(outcome.terminated);
    ASSERT_FALSE(outcome.result.is_null());
    EXPECT_EQ(outcome.result["success"], false);
    const QString message = QString::fromStdString(outcome.result["message"].get<std::string>());
    // Messages marked as prefixes go on with details of the error, so only their fixed beginning
    // is compared.
    if (c.prefix) EXPECT_TRUE(message.startsWith(c.message)) << message.toStdString();
    else EXPECT_EQ(message.toStdString(), c.message.toStdString());
    EXPECT_TRUE(outcome.result.contains("snapshot"));
  }
}

TEST_F(ScenarioDriver, ATranslationStillMissingAtTheDeadlineIsReportedAsIncomplete) {
  // The reply stays held until TearDown releases it, so the session keeps translating and run
  // switches to the fast clock until the deadline passes.
  shared->service->script("/v1/translate", test::FakeService::Reply::json(200, {{"translations", json::array()}}).held());
  const Outcome outcome = run(environment("bilingual"), std::nullopt, false, /*held=*/true);
  EXPECT_EQ(outcome.result["message"], "双语确认或翻译未完成") << outcome.result.dump(2);
  // Confirmation was reached and no line was translated, which shows that the missing translation
  // alone caused the failure.
  EXPECT_EQ(outcome.result["chineseConfirmed"], true);
  EXPECT_EQ(outcome.result["translationCount"], 0);
}

TEST_F(ScenarioDriver, OutsideTheTestEnvironmentNothingHappens) {
  EnvironmentSnapshot env = environment("chinese-script");
  // Being set is not enough: the switch has to carry the value environment() gives it, "1".
  env.insert("VORL_E2E", "yes");
  const Outcome outcome = run(env);
  EXPECT_FALSE(outcome.finished);
  EXPECT_FALSE(outcome.terminated);
  EXPECT_TRUE(outcome.result.is_null());
  EXPECT_EQ(workspace_->currentSession()->mediaURL(), std::nullopt);
  // The folder itself must be absent, so the driver may not even prepare a place for the result.
  EXPECT_FALSE(QFile::exists(folder_.filePath("result")));
}

}  // namespace
}  // namespace vorlane
