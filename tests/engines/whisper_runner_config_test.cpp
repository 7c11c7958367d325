/*
 * Checks the defaults of a runner's configuration and the settings derived from it: thread count,
 * beam size, longest chunk, model and DTW preset, as well as error texts and record comparison.
 * Most tests walk a table, build a runner from the fixed paths of config(), choose normal or
 * accurate mode and read one derived value. Where an environment variable matters, a ScopedEnv is
 * created before the runner and outlives the reading, then puts the old value back. The
 * environment belongs to the whole process, so these tests must not run beside others in threads
 * of the same process.
 */
#include "engines/whisper_runner.h"

#include "platform/process/process_info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using Config = WhisperRunner::Config;
using RunError = WhisperRunner::RunError;

// Sets (or with nullptr unsets) an environment variable for one scope.
class ScopedEnv {
 public:
  // The old state is read in the initialisers, before the body changes the variable. had_ is
  // needed because qgetenv gives an empty array both for an unset variable and for one set to
  // nothing, and the two must be restored differently.
  ScopedEnv(const char* name, const char* value) : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value) qputenv(name, value); else qunsetenv(name);
  }
  ~ScopedEnv() {
    if (had_) qputenv(name_, old_); else qunsetenv(name_);
  }

 private:
  // Only the pointer is kept, so the name must outlive the object; the tests pass string literals.
  const char* name_;
  bool had_;
  QByteArray old_;
};

// The paths are plain text that nothing here creates. The two optional models are left out, so a
// test that needs an accurate model sets it itself.
Config config(const QString& model = QStringLiteral("/models/ggml-small-q5_1.bin")) {
  return Config(QStringLiteral("/bin/whisper-cli"), QStringLiteral("/bin/whisper-vad-speech-segments"), model,
                QStringLiteral("/models/ggml-silero.bin"));
}

TEST(WhisperRunnerConfigTest, InitialiserStoresThePathsAndDefaultsEverythingElse) {
  const Config c(QStringLiteral("/a/whisper-cli"), QStringLiteral("/a/vad"), QStringLiteral("/m/small.bin"),
                 QStringLiteral("/m/vad.bin"), QStringLiteral("/m/large.bin"), QStringLiteral("/m/rescue.bin"));
  EXPECT_EQ(c.whisperCLI, "/a/whisper-cli");
  EXPECT_EQ(c.vadCLI, "/a/vad");
  EXPECT_EQ(c.model, "/m/small.bin");
  EXPECT_EQ(c.vadModel, "/m/vad.bin");
  EXPECT_EQ(c.accurateModel, QStringLiteral("/m/large.bin"));
  EXPECT_EQ(c.semanticRescueModel, QStringLiteral("/m/rescue.bin"));
  EXPECT_EQ(c.threads, Config::defaultThreads());
  EXPECT_EQ(c.prompt, Config::defaultPrompt());
  EXPECT_EQ(c.mergeGap, 2.0);
  EXPECT_EQ(c.pad, 0.25);
  EXPECT_EQ(c.maxPerChar, 0.35);
  EXPECT_EQ(c.beamSize, 5);
  EXPECT_TRUE(c.useDTW);
  EXPECT_FALSE(c.accurateBeamSizeOverride);
  EXPECT_FALSE(c.useGPU);

  const QString& prompt = Config::defaultPrompt();
  // toUcs4 makes this a count of code points, whereas size() on the QString would count UTF-16
  // units.
  EXPECT_EQ(prompt.toUcs4().size(), 125);
  EXPECT_TRUE(prompt.startsWith(QStringLiteral("中文口播，")));
  EXPECT_TRUE(prompt.endsWith(QStringLiteral("不臆造静音内容。")));
}

TEST(WhisperRunnerConfigTest, ThreadsFollowTheCoreCounts) {
  struct Case {
    std::optional<int> physical;
    int active;
    int threads;
  };
  // With the physical count unknown, 12 active cores give 10, cut to 6, and 1 gives -1, raised to
  // 2. A physical count of 0 is treated as unknown: with 7 active cores both give 5.
  const Case cases[] = {
      {8, 8, 8},   {4, 16, 6},  {1, 1, 2},  {2, 3, 3},
      // The physical count unknown, or not above 0: active - 2 within 2...6.
      {std::nullopt, 4, 2}, {std::nullopt, 7, 5}, {std::nullopt, 12, 6}, {std::nullopt, 1, 2}, {0, 7, 5},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "physical " << (c.physical ? *c.physical : -1) << ", active " << c.active);
    EXPECT_EQ(Config::threadsFor(c.physical, c.active), c.threads);
  }
}

TEST(WhisperRunnerConfigTest, ThreadsVariableIsUsedOnlyWhenItIsAWholeNumberInRange) {
  // Taken from the machine running the test, so that the rows expecting a fallback hold whatever
  // its core counts are.
  const int fromCores =
      Config::threadsFor(ProcessInfo::physicalCoreCount(), ProcessInfo::activeProcessorCount());
  struct Case {
    const char* value;
    int threads;
  };
  // The range is 1 to 64 with both ends included. A leading plus sign is accepted, but spaces, a
  // decimal point or a number too large for an int lead to the fallback, not to a clamped value.
  const Case cases[] = {
      {"8", 8},          {"+8", 8},          {"1", 1},           {"64", 64},        {"0", fromCores},
      {"65", fromCores}, {"-8", fromCores},  {"8 ", fromCores},  {" 8", fromCores}, {"eight", fromCores},
      {"", fromCores},   {"8.0", fromCores}, {"+", fromCores},   {"99999999999999999999", fromCores},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    ScopedEnv env("VORL_WHISPER_THREADS", c.value);
    EXPECT_EQ(Config::defaultThreads(), c.threads);
  }
  // Unset is a different state from the empty string in the table, so it is tried separately.
  ScopedEnv unset("VORL_WHISPER_THREADS", nullptr);
  EXPECT_EQ(Config::defaultThreads(), fromCores);
}

TEST(WhisperRunnerConfigTest, BeamSizeForTheAccurateModel) {
  struct Case {
    const char* name;
    bool accurate;
    int beam;
    std::optional<int> override_;
    const char* env;
    int expected;
  };
  // In accurate mode the override comes first, then the variable if it is a whole number from 4 to
  // 12, and otherwise the configured beam raised to at least 7. The variable may also lower the
  // beam, as 4 does to 9. The override has no such range, only a floor of 1, so 3 stands and -4
  // becomes 1.
  const Case cases[] = {
      {"normal model keeps the beam whatever else is set", false, 5, 9, "12", 5},
      {"accurate raises 5 to 7", true, 5, std::nullopt, nullptr, 7},
      {"accurate keeps 9", true, 9, std::nullopt, nullptr, 9},
      {"variable 3 is ignored", true, 5, std::nullopt, "3", 7},
      {"variable 12 is used", true, 5, std::nullopt, "12", 12},
      {"variable 4 is used", true, 9, std::nullopt, "4", 4},
      {"variable 13 is ignored", true, 5, std::nullopt, "13", 7},
      {"variable with a space is ignored", true, 5, std::nullopt, "8 ", 7},
      {"override wins over the variable", true, 5, 3, "12", 3},
      {"override 0 gives 1", true, 5, 0, nullptr, 1},
      {"negative override gives 1", true, 5, -4, nullptr, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env("VORL_ACCURATE_BEAM", c.env);
    Config cfg = config();
    cfg.beamSize = c.beam;
    cfg.accurateBeamSizeOverride = c.override_;
    WhisperRunner runner(cfg);
    runner.setUseAccurateModel(c.accurate);
    EXPECT_EQ(runner.effectiveBeamSize(), c.expected);
  }
}

TEST(WhisperRunnerConfigTest, LongestChunk) {
  struct Case {
    bool accurate;
    const char* env;
    double expected;
  };
  // Normal mode ignores the variable and stays at 75. Accurate mode takes 45 to 90, ends included,
  // and falls back to 60 for anything else; a value outside the range is not moved to the nearest
  // end.
  const Case cases[] = {
      {false, nullptr, 75}, {false, "50", 75},   {true, nullptr, 60}, {true, "45", 45},  {true, "90", 90},
      {true, "44.9", 60},   {true, "90.5", 60},  {true, "52.5", 52.5}, {true, "abc", 60}, {true, "inf", 60},
      {true, "nan", 60},    {true, " 50", 60},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.accurate << " " << (c.env ? c.env : "(unset)"));
    ScopedEnv env("VORL_ACCURATE_CHUNK_SECONDS", c.env);
    WhisperRunner runner(config());
    runner.setUseAccurateModel(c.accurate);
    EXPECT_EQ(runner.maxChunkSeconds(), c.expected);
  }
}

TEST(WhisperRunnerConfigTest, EffectiveModelAndDTWPresetFromItsFileName) {
  struct Case {
    const char* model;
    std::optional<QString> accurate;
    bool useAccurate;
    const char* preset;
  };
  // The turbo name also contains large-v3, so the longer name has to be recognised before the
  // shorter one. A name without a known model falls back to small, which is why Large-V3 gives
  // small.
  const Case cases[] = {
      {"/m/ggml-large-v3-turbo-q5_0.bin", std::nullopt, false, "large.v3.turbo"},
      {"/m/ggml-large-v3-q5_0.bin", std::nullopt, false, "large.v3"},
      {"/m/ggml-medium.bin", std::nullopt, false, "medium"},
      {"/m/ggml-base.en.bin", std::nullopt, false, "base"},
      {"/m/ggml-tiny.bin", std::nullopt, false, "tiny"},
      {"/m/ggml-small-q5_1.bin", std::nullopt, false, "small"},
      {"/m/Large-V3.bin", std::nullopt, false, "small"},  // case-sensitive
      {"/large-v3/ggml-small.bin", std::nullopt, false, "small"},  // the folder does not count
      {"/m/ggml-small.bin", QStringLiteral("/m/ggml-large-v3-turbo.bin"), true, "large.v3.turbo"},
      {"/m/ggml-small.bin", QStringLiteral("/m/ggml-large-v3-turbo.bin"), false, "small"},
      {"/m/ggml-medium.bin", std::nullopt, true, "medium"},  // no accurate model: the normal one
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.model);
    Config cfg = config(QString::fromUtf8(c.model));
    cfg.accurateModel = c.accurate;
    WhisperRunner runner(cfg);
    runner.setUseAccurateModel(c.useAccurate);
    EXPECT_EQ(runner.effectiveModel(), c.useAccurate && c.accurate ? *c.accurate : QString::fromUtf8(c.model));
    EXPECT_EQ(runner.dtwPreset(), QString::fromUtf8(c.preset));
  }
}

TEST(WhisperRunnerConfigTest, SiblingAccurateModelMustExistAsAFile) {
  QTemporaryDir dir;
  const QString model = dir.filePath("ggml-small.bin");
  EXPECT_FALSE(Config::siblingAccurateModel(model));
  // The folder takes the very name that is looked for, and has to be removed again before a file
  // of that name can be created.
  QDir().mkdir(dir.filePath("ggml-large-v3-q5_0.bin"));  // a folder is not a model
  EXPECT_FALSE(Config::siblingAccurateModel(model));
  QDir().rmdir(dir.filePath("ggml-large-v3-q5_0.bin"));
  // Opening for writing creates the file, and the temporary QFile closes it at the end of the
  // statement. It stays empty, so the lookup depends on the file being there and not on its
  // contents.
  QFile(dir.filePath("ggml-large-v3-q5_0.bin")).open(QIODevice::WriteOnly);
  EXPECT_EQ(Config::siblingAccurateModel(model), dir.filePath("ggml-large-v3-q5_0.bin"));
}

TEST(WhisperRunnerConfigTest, ErrorDescriptions) {
  struct Case {
    RunError error;
    RunError::Case which;
    const char* caseName;
    QString description;
  };
  // Status 124 selects the timeout wording; 6, 0 and -1 share the general one, which shows the
  // number as it is.
  const Case cases[] = {
      {RunError::processFailed("whisper-cli", 124), RunError::Case::processFailed, "processFailed",
       QStringLiteral("语音识别超时（whisper-cli）。系统已停止这个过长的识别分块，请重试。")},
      {RunError::processFailed("whisper-cli", 6), RunError::Case::processFailed, "processFailed",
       QStringLiteral("语音识别组件运行失败：whisper-cli（退出码 6）")},
      {RunError::processFailed("Full review deadline exceeded", 0), RunError::Case::processFailed, "processFailed",
       QStringLiteral("语音识别组件运行失败：Full review deadline exceeded（退出码 0）")},
      {RunError::processFailed("x", -1), RunError::Case::processFailed, "processFailed",
       QStringLiteral("语音识别组件运行失败：x（退出码 -1）")},
      {RunError::badOutput("vad"), RunError::Case::badOutput, "badOutput", QStringLiteral("语音识别结果异常：vad")},
      {RunError::cancelled(), RunError::Case::cancelled, "cancelled", QStringLiteral("语音识别已取消")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.caseName);
    EXPECT_EQ(c.error.which(), c.which);
    EXPECT_EQ(c.error.caseName(), c.caseName);
    EXPECT_EQ(c.error.kind(), "WhisperRunner.RunError");
    EXPECT_EQ(c.error.errorDescription(), c.description);
    EXPECT_EQ(c.error.message(), c.description);
  }
  EXPECT_EQ(RunError::processFailed("whisper-cli", 124).status(), 124);
  EXPECT_EQ(RunError::processFailed("whisper-cli", 124).text(), "whisper-cli");
}

TEST(WhisperRunnerConfigTest, SharedRecordsCompareEveryFieldAndNaNNeverEqualsItself) {
  using Revision = WhisperRunner::SemanticAudioRevision;
  const double nan = std::numeric_limits<double>::quiet_NaN();
  EXPECT_EQ((Revision{1, "公圆", "公园", 0.8}), (Revision{1, "公圆", "公园", 0.8}));
  EXPECT_NE((Revision{1, "公圆", "公园", 0.8}), (Revision{2, "公圆", "公园", 0.8}));
  EXPECT_NE((Revision{1, "公圆", "公园", nan}), (Revision{1, "公圆", "公园", nan}));
  using Risk = WhisperRunner::TimelineReviewRisk;
  // The reasons compare equal in either order, but a missing one makes the records differ.
  EXPECT_EQ((Risk{3, 0.5, {"gap", "fast"}}), (Risk{3, 0.5, {"fast", "gap"}}));
  EXPECT_NE((Risk{3, 0.5, {"gap"}}), (Risk{3, 0.5, {"gap", "fast"}}));
  using Gap = WhisperRunner::InternalSpeechGap;
  EXPECT_EQ((Gap{1.0, 5.0}), (Gap{1.0, 5.0}));
  EXPECT_NE((Gap{nan, 5.0}), (Gap{nan, 5.0}));
}

}  // namespace
}  // namespace vorlane
