// Each scenario through the built program: its real window and views under
// xvfb-run, the tests' local service, the test account, a fresh home, and
// either the recognition fixture or the fixture recognisers under
// VORL_RUNTIME_ROOT. The program runs under timeout in its own process
// group; the result file it leaves is the verdict.

#include "platform/process/private_temporary_folder.h"
#include "scenario_support.h"
#include "support/echo_service.h"
#include "support/fake_service.h"
#include "support/gui_application.h"
#include "support/test_paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <memory>

namespace vorlane {
namespace {

using nlohmann::json;

// The path is taken from the test binaries' folder, whose sibling bin holds the program:
// /build/tests gives /build/bin/vorlane.
QString builtProgram(const char* name) {
  return QDir::cleanPath(test::binaryDir() + QStringLiteral("/../bin/") + QString::fromLatin1(name));
}

// Output and error channels are merged, so errors holds everything the program printed. The
// exported names come from listing the output folder, not from the result, so the two can be
// checked against each other.
struct ProgramRun {
  int exitCode = -1;
  json result;  // null: no result file
  QString errors;
  QStringList exported;
};

// The service and the synthesised inputs are made once for the suite, while each test gets a fresh
// home with its own settings, data and recognisers. Runs within one test share that home.
class ScenarioProgram : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    test::ensureGuiApplication();  // the service's loop
    service_ = new test::FakeService;
    test::answerByEcho(*service_);
    inputsFolder_ = new PrivateTemporaryFolder(PrivateTemporaryFolder::create(test::uniqueName("scenario-inputs")));
    inputs_ = test::makeScenarioInputs(inputsFolder_->path());
  }
  static void TearDownTestSuite() {
    delete service_;
    delete inputsFolder_;
  }

  void SetUp() override {
    ASSERT_TRUE(QFileInfo(builtProgram("vorlane")).isExecutable());
    home_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(test::uniqueName("scenario")));
    for (const char* sub : {"home", "config", "data", "cache", "runtime", "tmp"})
      QDir(home_->path()).mkpath(QString::fromLatin1(sub));
    // XDG_RUNTIME_DIR must be accessible to its owner alone, and mkpath applies the ordinary
    // default permissions.
    QFile::setPermissions(path("runtime"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // The models go beneath the folder that environment() passes as XDG_DATA_HOME, the tools into
    // the one passed as VORL_RUNTIME_ROOT. Both sides have to change together.
    ASSERT_TRUE(test::installFixtureRecognisers(path("recognisers"), path("data/Vorlane/models")));
  }

  QString path(const QString& relative) const { return home_->filePath(relative); }

  // The scenario's variables, every input present; the run may take some away.
  QProcessEnvironment environment(const QString& scenario, const QString& output) const {
    // Starts empty instead of from the system environment, so settings of the person running the
    // tests cannot reach the program. The script and the fixture are not set here; each test adds
    // those its scenario needs.
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", path("home"));
    env.insert("XDG_CONFIG_HOME", path("config"));
    env.insert("XDG_DATA_HOME", path("data"));
    env.insert("XDG_CACHE_HOME", path("cache"));
    env.insert("XDG_RUNTIME_DIR", path("runtime"));
    env.insert("TMPDIR", path("tmp"));
    // The window has to open on the X server that xvfb-run starts, and rendering is done in
    // software because that virtual display has no graphics hardware.
    env.insert("QT_QPA_PLATFORM", "xcb");
    env.insert("LIBGL_ALWAYS_SOFTWARE", "1");
    env.insert("VORL_E2E", "1");
    env.insert("VORL_API", service_->baseURL());
    env.insert("VORL_ACCOUNT_STORAGE", "volatile");
    env.insert("VORL_E2E_EMAIL", "scenario@example.com");
    env.insert("VORL_E2E_ACCESS_TOKEN", QString(64, u'7'));
    env.insert("VORL_RUNTIME_ROOT", path("recognisers"));
    env.insert("VORL_E2E_SCENARIO", scenario);
    env.insert("VORL_E2E_MEDIA", inputs_.media);
    env.insert("VORL_E2E_OUTPUT_DIR", output);
    env.insert("VORL_E2E_RESULT", path("result/result.json"));
    // A sanitized program runs with the options the suite gives its tests
    // (without them it lists Qt's allocations kept to the end as leaks and
    // exits 1).
    for (const char* name : {"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})
      if (qEnvironmentVariableIsSet(name)) env.insert(QString::fromLatin1(name), qEnvironmentVariable(name));
    return env;
  }

  // Runs the program until it ends or timeout stops it (deadline + 60 s).
  ProgramRun run(const QProcessEnvironment& env, int deadlineSeconds) {
    // The output folder is created and any earlier result removed, so what is read below belongs
    // to this run. Files already in the output folder stay and would be counted, so each run needs
    // a folder of its own.
    QDir().mkpath(env.value("VORL_E2E_OUTPUT_DIR"));
    QFile::remove(path("result/result.json"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(path("home"));
    process.setProcessChannelMode(QProcess::MergedChannels);
    // setsid: a process group of its own, so timeout's signal reaches the X server and the program.
    process.start("setsid", {"--wait", "timeout", "--kill-after=10", QString::number(deadlineSeconds + 60), "xvfb-run", "-a",
                             builtProgram("vorlane")});
    ProgramRun out;
    // The limits are nested so that timeout acts first. For a deadline of 45 s it sends its signal
    // at 105 s and kills at 115 s, and this wait gives up only at 135 s.
    if (!process.waitForFinished((deadlineSeconds + 90) * 1000)) process.kill();
    process.waitForFinished(10'000);
    out.exitCode = process.exitCode();
    out.errors = QString::fromUtf8(process.readAll());
    QFile file(path("result/result.json"));
    // Parsing without exceptions turns malformed text into a discarded value, which is not null;
    // null still means that there was no file.
    if (file.open(QIODevice::ReadOnly)) out.result = json::parse(file.readAll().toStdString(), nullptr, false);
    for (const QFileInfo& info : QDir(env.value("VORL_E2E_OUTPUT_DIR")).entryInfoList(QDir::Files))
      out.exported << info.fileName();
    return out;
  }

  static test::FakeService* service_;
  static PrivateTemporaryFolder* inputsFolder_;
  static test::ScenarioInputs inputs_;
  std::unique_ptr<PrivateTemporaryFolder> home_;
};

test::FakeService* ScenarioProgram::service_ = nullptr;
PrivateTemporaryFolder* ScenarioProgram::inputsFolder_ = nullptr;
test::ScenarioInputs ScenarioProgram::inputs_;

// An SRT file parses: numbered cues with "hh:mm:ss,mmm --> hh:mm:ss,mmm" and text.
::testing::AssertionResult parsesAsSRT(const QString& file) {
  QFile srt(file);
  if (!srt.open(QIODevice::ReadOnly)) return ::testing::AssertionFailure() << "unreadable " << file.toStdString();
  // Carriage returns are dropped first, so that files with Windows line ends split at blank lines
  // as well.
  const QString text = QString::fromUtf8(srt.readAll()).remove(u'\r');
  // Splitting an empty text still yields one empty cue, so an empty file is rejected in the loop
  // for having too few lines.
  const QStringList cues = text.trimmed().split(QStringLiteral("\n\n"));
  static const QRegularExpression timing("^\\d\\d:\\d\\d:\\d\\d,\\d{3} --> \\d\\d:\\d\\d:\\d\\d,\\d{3}$");
  int number = 0;
  for (const QString& cue : cues) {
    const QStringList lines = cue.split(u'\n');
    // A cue needs its number, its timing line and at least one line of text. Numbers must run 1,
    // 2, 3 without gaps; toInt gives 0 for anything that is no number, which never matches. "1",
    // "00:00:00,200 --> 00:00:00,900", "大家好" passes as the first cue.
    if (lines.size() < 3 || lines[0].toInt() != ++number || !timing.match(lines[1]).hasMatch())
      return ::testing::AssertionFailure() << "not SRT: " << cue.toStdString();
  }
  return number > 0 ? ::testing::AssertionSuccess() : ::testing::AssertionFailure() << "no cues";
}

TEST_F(ScenarioProgram, EveryScenarioPassesEndToEndWithItsExports) {
  struct Case {
    const char* scenario;
    bool script;
    bool fixture;
    int deadline;
    int exports;  // 0: 4 or 8 (full-chain)
  };
  // Runs on the words fixture get 45 s and those through the recognisers more, as they go through
  // the actual recognition steps. The full chain has neither script nor fixture and may take 1800
  // s, to which run adds its 60.
  const Case cases[] = {{"chinese-script", true, true, 45, 2},     {"chinese-no-script", false, true, 45, 2},
                        {"bilingual", true, true, 45, 4},          {"bilingual-real-asr", true, false, 180, 4},
                        {"real-asr", true, false, 180, 2},         {"full-chain", false, false, 1800, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scenario);
    const QString output = path(QStringLiteral("out-") + QString::fromLatin1(c.scenario));
    QProcessEnvironment env = environment(QString::fromLatin1(c.scenario), output);
    if (c.script) env.insert("VORL_E2E_SCRIPT", inputs_.script);
    if (c.fixture) env.insert("VORL_E2E_ASR_FIXTURE", inputs_.fixture);
    // Written with this-> because the local variable of the same name hides the method.
    const ProgramRun run = this->run(env, c.deadline);
    // Asserted because the lines below index the result; a missing one also stops the remaining
    // scenarios.
    ASSERT_FALSE(run.result.is_null()) << run.errors.toStdString();
    EXPECT_EQ(run.result["success"], true) << run.result.dump(2) << run.errors.toStdString();
    EXPECT_EQ(run.result["message"], "Mac App " + std::string(c.scenario) + " 场景完成");
    EXPECT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const size_t count = run.result["exports"].size();
    if (c.exports) EXPECT_EQ(count, size_t(c.exports));
    else EXPECT_TRUE(count == 4 || count == 8) << count;
    // The folder must hold exactly as many files as the result lists, so neither a listed file
    // that was never written nor a stray one passes.
    EXPECT_EQ(size_t(run.exported.size()), count) << run.exported.join(", ").toStdString();
    for (const QString& name : run.exported)
      if (name.endsWith(".srt")) EXPECT_TRUE(parsesAsSRT(QDir(output).filePath(name)));
  }
  EXPECT_FALSE(service_->requests("/v1/translate").empty()) << "the bilingual runs translated through the service";
}

TEST_F(ScenarioProgram, ASavedTaskContinuesInASecondRunAndInputsMissingFailAtOnce) {
  QProcessEnvironment env = environment("chinese-script", path("out-first"));
  env.insert("VORL_E2E_SCRIPT", inputs_.script);
  env.insert("VORL_E2E_ASR_FIXTURE", inputs_.fixture);
  const ProgramRun first = run(env, 45);
  ASSERT_EQ(first.result["success"], true) << first.errors.toStdString();
  const QString saved = path("saved-session.json");
  // The session record lies beside the result. It is copied so that the second run reads a file
  // that its own writing cannot change.
  ASSERT_TRUE(QFile::copy(path("result/session.json"), saved));

  // Done when saved: exported again without processing.
  env.insert("VORL_E2E_OUTPUT_DIR", path("out-second"));
  env.insert("VORL_E2E_RESTORE", saved);
  const ProgramRun second = run(env, 45);
  EXPECT_EQ(second.result["success"], true) << second.result.dump(2) << second.errors.toStdString();
  EXPECT_EQ(second.exported.size(), 2);
  // The preparing label would appear if the program had started to process the record again.
  EXPECT_FALSE(second.errors.contains("VORL E2E: 准 备 中")) << second.errors.toStdString();

  // A record that is not one, and a run without media: failed results, at once.
  QProcessEnvironment bad = env;
  // The fixture is valid JSON but no session record. The other variables are still those of a run
  // that passed, so only the record can be the cause.
  bad.insert("VORL_E2E_RESTORE", inputs_.fixture);
  const ProgramRun unreadable = run(bad, 45);
  EXPECT_EQ(unreadable.result["success"], false);
  EXPECT_TRUE(QString::fromStdString(unreadable.result.value("message", "")).startsWith("E2E 项目恢复失败："));
  // Script and fixture are absent here too, yet the expected message is the one for incomplete
  // inputs, so that check has to come before theirs.
  QProcessEnvironment noMedia = environment("chinese-script", path("out-none"));
  noMedia.remove("VORL_E2E_MEDIA");
  const ProgramRun missing = run(noMedia, 45);
  EXPECT_EQ(missing.result.value("message", ""), "E2E 输入环境变量不完整");
  EXPECT_EQ(missing.result["success"], false);
}

TEST_F(ScenarioProgram, OutsideTheTestEnvironmentTheApplicationKeepsRunningAndWritesNothing) {
  QProcessEnvironment env = environment("chinese-script", path("out"));
  env.insert("VORL_E2E", "0");
  env.insert("VORL_E2E_SCRIPT", inputs_.script);
  env.insert("VORL_E2E_ASR_FIXTURE", inputs_.fixture);
  // Only timeout's terminate signal ends it (status 124); nothing is written.
  const ProgramRun run = this->run(env, -50);
  // 124 is the status timeout returns when it had to stop the command; a program that ended by
  // itself or crashed would give another.
  EXPECT_EQ(run.exitCode, 124) << run.errors.toStdString();
  EXPECT_TRUE(run.result.is_null());
  EXPECT_TRUE(run.exported.isEmpty());
}

// The script people run on their own files: a full run with the fixture
// recognisers, then one with no recogniser anywhere.
TEST_F(ScenarioProgram, TheScenarioScriptRunsAFullChainAndSaysWhenRecognisersAreMissing) {
  // Runs the shell script in an environment built from nothing. The two roots decide whether
  // recognisers are found, so the same call serves for success and for failure.
  const auto script = [this](const QString& runtimeRoot, const QString& dataHome, const QString& out) {
    QProcess process;
    QProcessEnvironment env;
    env.insert("PATH", qEnvironmentVariable("PATH"));
    env.insert("HOME", path("home"));
    env.insert("TMPDIR", path("tmp"));
    env.insert("XDG_DATA_HOME", dataHome);
    env.insert("VORL_RUNTIME_ROOT", runtimeRoot);
    // The folder above the test binaries, the same one beneath which builtProgram finds bin.
    env.insert("BUILD_DIR", QDir::cleanPath(test::binaryDir() + "/.."));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("bash", {test::sourceDir() + "/../scripts/run-scenario.sh", "--media", inputs_.media, "--out", out});
    process.waitForFinished(300'000);
    return std::pair(process.exitCode(), QString::fromUtf8(process.readAll()));
  };
  const auto [passed, said] = script(path("recognisers"), path("data"), path("mine"));
  EXPECT_EQ(passed, 0) << said.toStdString();
  EXPECT_TRUE(said.contains("PASSED: Mac App full-chain 场景完成")) << said.toStdString();
  // Each of the four formats must be there at least once; how many files of each are written is
  // left open.
  for (const char* suffix : {".srt", ".vtt", ".ass", ".fcpxml"})
    EXPECT_FALSE(QDir(path("mine")).entryList({QStringLiteral("*") + suffix}).isEmpty()) << suffix;

  // One empty folder serves as both the runtime root and the data home, so neither tools nor
  // models can be found.
  QDir().mkpath(path("nothing"));
  const auto [failed, told] = script(path("nothing"), path("nothing"), path("none"));
  EXPECT_EQ(failed, 1) << told.toStdString();
  EXPECT_TRUE(told.contains("FAILED: 识别功能准备异常")) << told.toStdString();
  // Even a failed run leaves its result file in the chosen output folder.
  EXPECT_TRUE(QFile::exists(path("none/vorlane-e2e-result.json")));
}

}  // namespace
}  // namespace vorlane
