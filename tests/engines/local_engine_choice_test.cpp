/*
 * Checks how one local engine is chosen for a recording. LocalEngineChoice::choose() runs the
 * SenseVoice step first, then either keeps its candidate or calls the Whisper step, handing over
 * the candidate and the reasons for replacing it. A failure of SenseVoice leads to Whisper with
 * neither of these, whereas a cancellation ends the choice with an error. The steps are passed in
 * as functions, so the tests count calls and record arguments with lambdas, and the last group
 * puts the real SenseVoice runner over a fake recogniser.
 */
#include "engines/local_engine_choice.h"

#include "core/cancellation_token.h"
#include "engines/sense_voice_runner.h"
#include "support/engines/sense_voice_runtime.h"
#include "engines/whisper_runner.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

namespace vorlane {
namespace {

using Candidate = SenseVoiceRunner::Candidate;

// One word with fixed times is enough here, since the tests compare only the text of the chosen
// words.
std::vector<TimedWord> someWords(const QString& text) { return {TimedWord(text, 0.5, 1.0, 0.9)}; }

QString joined(const std::vector<TimedWord>& words) {
  QString text;
  for (const auto& w : words) text += w.text;
  return text;
}

// Builds 300 different characters, U+4E00 to U+4F2B, all of them Chinese ideographs. The text is
// long enough for the 60-second medium used below, and its first 19 characters serve as the short
// text in the duration test.
QString cleanMandarin() {
  QString text;
  for (int i = 0; i < 300; ++i) text.append(QChar(0x4E00 + i));
  return text;
}

// What the whisper step saw, if it ran.
struct WhisperCall {
  int calls = 0;
  // Both fields are also empty when Whisper runs after a SenseVoice failure, so only the call
  // count tells "did not run" from "ran with nothing".
  std::optional<Candidate> candidate;
  std::optional<QStringList> reasons;
};

// The returned step keeps a reference to call, which must outlive it. Its answer 耳语 occurs in none
// of the candidates, so the words of a choice show which engine they came from.
LocalEngineChoice::WhisperStep recordingWhisper(WhisperCall& call) {
  return [&call](const std::optional<Candidate>& candidate, const std::optional<QStringList>& reasons) {
    ++call.calls;
    call.candidate = candidate;
    call.reasons = reasons;
    return someWords(QStringLiteral("耳语"));
  };
}

TEST(LocalEngineChoiceTest, KeepsOrReplacesTheCandidate) {
  struct Case {
    const char* name;
    bool keepSenseVoice;
    Candidate candidate;
    ASREngine engine;
    std::optional<QStringList> whisperReasons;  // none: whisper must not run
  };
  const Candidate mandarin("<|zh|>", cleanMandarin(), someWords("你好"), 3, 1.5);
  const Candidate english("<|en|>", "hello there", someWords("hello"), 1, 0.5);
  const Candidate emptyWords("<|zh|>", cleanMandarin(), {}, 3, 1.5);
  const Candidate noLanguage(std::nullopt, cleanMandarin(), someWords("你好"), 3, 1.5);
  // The reasons describe the verdict on the candidate, not why Whisper runs. A candidate without
  // words can be accepted as "low-risk-mandarin" and still be replaced, and Whisper then receives
  // that same reason.
  const Case cases[] = {
      {"accepted", false, mandarin, ASREngine::senseVoiceMandarinFast, std::nullopt},
      {"accepted and kept anyway", true, mandarin, ASREngine::senseVoiceMandarinFast, std::nullopt},
      {"rejected", false, english, ASREngine::whisperQuality, QStringList{"language-en"}},
      {"rejected but kept", true, english, ASREngine::senseVoiceMandarinFast, std::nullopt},
      {"unknown language kept", true, noLanguage, ASREngine::senseVoiceMandarinFast, std::nullopt},
      // Without words there is nothing to keep, even when asked to.
      {"accepted without words", false, emptyWords, ASREngine::whisperQuality, QStringList{"low-risk-mandarin"}},
      {"kept without words", true, emptyWords, ASREngine::whisperQuality, QStringList{"low-risk-mandarin"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    int senseVoiceCalls = 0;
    WhisperCall whisper;
    const auto choice = LocalEngineChoice::choose(
        c.keepSenseVoice, [&] { ++senseVoiceCalls; return c.candidate; }, recordingWhisper(whisper), 60.0);
    // SenseVoice is asked exactly once in each row, also where its candidate is replaced.
    EXPECT_EQ(senseVoiceCalls, 1);
    EXPECT_EQ(choice.engine, c.engine);
    if (c.whisperReasons) {
      ASSERT_EQ(whisper.calls, 1);
      // Fatal, since the next lines read the candidate through the optional.
      ASSERT_TRUE(whisper.candidate.has_value());
      EXPECT_EQ(whisper.candidate->text, c.candidate.text);
      EXPECT_EQ(whisper.candidate->detectedLanguage, c.candidate.detectedLanguage);
      EXPECT_EQ(whisper.reasons, c.whisperReasons);
      EXPECT_EQ(joined(choice.words), "耳语");
    } else {
      EXPECT_EQ(whisper.calls, 0);
      // A kept candidate must pass on its own words unchanged.
      EXPECT_EQ(joined(choice.words), joined(c.candidate.words));
    }
  }
}

TEST(LocalEngineChoiceTest, TheMediumDurationReachesTheRouter) {
  // 19 characters are enough for a 19.9-second medium, not for a 30-second one.
  const Candidate shortText("zh", cleanMandarin().left(19), someWords("你好"), 1, 0.2);
  for (const double duration : {19.9, 30.0}) {
    SCOPED_TRACE(duration);
    WhisperCall whisper;
    const auto choice =
        LocalEngineChoice::choose(false, [&] { return shortText; }, recordingWhisper(whisper), duration);
    // The 20.0 only tells the two rows apart. The test shows that the limit for 19 characters lies
    // above 19.9 s and not beyond 30 s, not where exactly it is.
    const bool tooLittle = duration >= 20.0;
    EXPECT_EQ(choice.engine, tooLittle ? ASREngine::whisperQuality : ASREngine::senseVoiceMandarinFast);
    if (tooLittle) EXPECT_EQ(whisper.reasons, QStringList{"too-little-text"});
  }
}

TEST(LocalEngineChoiceTest, SenseVoiceFailuresFallBackToWhisperWithNothing) {
  // The list goes from the runner's own errors to a plain standard exception and a thrown int. The
  // int has no exception base class, so a handler for std::exception alone would let it escape.
  const std::function<void()> failures[] = {
      [] { throw SenseVoiceRunner::RunError::processFailed(1, "model missing"); },
      [] { throw SenseVoiceRunner::RunError::badOutput("garbage"); },
      [] { throw SenseVoiceRunner::RunError::unavailable(); },
      [] { throw SenseVoiceRunner::FileError("unreadable", "/x.wav", "denied"); },
      [] { throw std::runtime_error("anything else"); },
      [] { throw 42; },
  };
  for (size_t i = 0; i < std::size(failures); ++i) {
    SCOPED_TRACE(i);
    WhisperCall whisper;
    // keepSenseVoice is true here, yet Whisper must run: the step threw, so there is no candidate
    // to keep. The empty return after the throwing call is not reached.
    const auto choice = LocalEngineChoice::choose(
        true, [&]() -> Candidate { failures[i](); return {}; }, recordingWhisper(whisper), 60.0);
    EXPECT_EQ(choice.engine, ASREngine::whisperQuality);
    EXPECT_EQ(whisper.calls, 1);
    EXPECT_FALSE(whisper.candidate.has_value());
    EXPECT_FALSE(whisper.reasons.has_value());
  }
}

TEST(LocalEngineChoiceTest, CancellationEndsTheChoice) {
  const Candidate english("<|en|>", "hello", someWords("hello"), 1, 0.5);
  {  // The SenseVoice runner's own cancel.
    WhisperCall whisper;
    // The error is caught by hand because its case matters as well as its type: other cases of the
    // same RunError fall back to Whisper, and only the cancelled one must come through.
    try {
      LocalEngineChoice::choose(
          false, []() -> Candidate { throw SenseVoiceRunner::RunError::cancelled(); }, recordingWhisper(whisper), 60);
      ADD_FAILURE() << "no error";
    } catch (const SenseVoiceRunner::RunError& error) {
      EXPECT_EQ(error.errorCase(), SenseVoiceRunner::RunError::Case::cancelled);
    }
    EXPECT_EQ(whisper.calls, 0);
  }
  {  // The task cancelled while SenseVoice ran.
    WhisperCall whisper;
    EXPECT_THROW(LocalEngineChoice::choose(
                     false, []() -> Candidate { throw CancellationError(); }, recordingWhisper(whisper), 60),
                 CancellationError);
    EXPECT_EQ(whisper.calls, 0);
  }
  {  // The task cancelled before anything ran.
    auto task = CancellationToken::create();
    // With the task already cancelled, choose() has to look at the token before the first step, so
    // neither engine may be called.
    task->cancel();
    int senseVoiceCalls = 0;
    WhisperCall whisper;
    EXPECT_THROW(LocalEngineChoice::choose(
                     false, [&] { ++senseVoiceCalls; return english; }, recordingWhisper(whisper), 60, task),
                 CancellationError);
    EXPECT_EQ(senseVoiceCalls, 0);
    EXPECT_EQ(whisper.calls, 0);
  }
  {  // Cancelled as SenseVoice returned a candidate whisper would replace.
    auto task = CancellationToken::create();
    WhisperCall whisper;
    // The step cancels the task but still returns normally. The English candidate would be
    // rejected and Whisper would come next, so the token has to be looked at again between the two
    // steps.
    EXPECT_THROW(LocalEngineChoice::choose(
                     false, [&] { task->cancel(); return english; }, recordingWhisper(whisper), 60, task),
                 CancellationError);
    EXPECT_EQ(whisper.calls, 0);
  }
  {  // Cancelled as SenseVoice failed.
    auto task = CancellationToken::create();
    WhisperCall whisper;
    // On its own this runtime_error would lead to Whisper. Because the task is cancelled too,
    // CancellationError must win over the fallback.
    EXPECT_THROW(LocalEngineChoice::choose(
                     false, [&]() -> Candidate { task->cancel(); throw std::runtime_error("broken"); },
                     recordingWhisper(whisper), 60, task),
                 CancellationError);
    EXPECT_EQ(whisper.calls, 0);
  }
}

TEST(LocalEngineChoiceTest, WhisperErrorsAreThrownUnchanged) {
  // Whisper is the last resort, with no further engine behind it, so its error has to reach the
  // caller with its type, status and text intact.
  const auto failingWhisper = [](const std::optional<Candidate>&, const std::optional<QStringList>&)
      -> std::vector<TimedWord> { throw WhisperRunner::RunError::processFailed("decoder crashed", 6); };
  try {
    LocalEngineChoice::choose(false, []() -> Candidate { throw std::runtime_error("no SenseVoice"); }, failingWhisper,
                              60);
    ADD_FAILURE() << "no error";
  } catch (const WhisperRunner::RunError& error) {
    EXPECT_EQ(error.which(), WhisperRunner::RunError::Case::processFailed);
    EXPECT_EQ(error.status(), 6);
    EXPECT_EQ(error.text(), "decoder crashed");
  }
}

// The real runner over the fake recogniser: what it hears decides the engine.
class LocalEngineChoiceRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(runtime_.ok());
    // Together the words hold only four characters. That is accepted for this 2-second medium, in
    // contrast to the 19 characters refused for 30 seconds above.
    words_ = {{QStringLiteral("你好"), 0.50, 0.90}, {QStringLiteral("世界"), 1.20, 1.60}};
    ASSERT_TRUE(test::writeCodedWav(wav(), words_, 2.0));
  }
  QString wav() const { return runtime_.path("input.wav"); }

  test::FakeSenseVoiceRuntime runtime_;
  QList<test::CodedWord> words_;
};

TEST_F(LocalEngineChoiceRunnerTest, RecognisedLanguageAndFailures) {
  struct Case {
    const char* name;
    QJsonObject scenario;
    ASREngine engine;
    bool whisperGetsCandidate;
    std::optional<QStringList> reasons;
  };
  // Only the Japanese row yields a candidate that is then rejected, so only there does Whisper
  // receive a candidate and a reason. A nonzero exit and unreadable output both count as failures
  // and pass on nothing.
  const Case cases[] = {
      {"mandarin", {{"lang", "<|zh|>"}}, ASREngine::senseVoiceMandarinFast, false, std::nullopt},
      {"japanese", {{"lang", "<|ja|>"}}, ASREngine::whisperQuality, true, QStringList{"language-ja"}},
      {"recogniser fails", {{"exit", 3}}, ASREngine::whisperQuality, false, std::nullopt},
      {"recogniser prints garbage", {{"rawOutput", "{\"lang\": oops"}}, ASREngine::whisperQuality, false,
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QJsonObject scenario = c.scenario;
    // The script is added to every row, including the failing ones, so the outcome depends on the
    // row's own key and not on missing speech.
    scenario.insert("script", test::codedScript(words_));
    ASSERT_TRUE(runtime_.setScenario(scenario));
    SenseVoiceRunner runner(runtime_.config());
    WhisperCall whisper;
    const auto choice = LocalEngineChoice::choose(
        false, [&] { return runner.transcribeCandidate(wav(), 2.0); }, recordingWhisper(whisper), 2.0);
    EXPECT_EQ(choice.engine, c.engine);
    if (c.engine == ASREngine::senseVoiceMandarinFast) {
      EXPECT_EQ(whisper.calls, 0);
      EXPECT_EQ(joined(choice.words), "你好世界");
    } else {
      EXPECT_EQ(whisper.calls, 1);
      EXPECT_EQ(whisper.candidate.has_value(), c.whisperGetsCandidate);
      EXPECT_EQ(whisper.reasons, c.reasons);
    }
  }
  // Nothing may be left behind after the four runs, the failed ones included.
  EXPECT_EQ(runtime_.leftovers(), QStringList());
}

}  // namespace
}  // namespace vorlane
