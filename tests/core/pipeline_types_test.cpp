/*
 * Pins down the value types the pipeline hands around: when a quality report counts as complete,
 * the exact text each enum is written as and read back from, its JSON form, and what a
 * default-built value holds. Enum values are checked against hand-written tables in both
 * directions, so a changed spelling shows up on writing and on reading. The tests share no state,
 * and the one helper builds a new report on each call, so they can run in any order.
 */
#include "core/pipeline.h"

#include "core/json_coding.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <type_traits>

namespace vorlane {
namespace {

using Stage = Pipeline::QualityReport::Stage;

// The nested names must be aliases of the namespace-level types. A separate struct with the same
// fields would stop the build here.
static_assert(std::is_same_v<Pipeline::QualityReport, PipelineQualityReport>);
static_assert(std::is_same_v<Pipeline::Inputs, PipelineInputs>);

// Completed stages are not a constructor argument, so they are set on a finished report. The set
// is taken by value, so the caller's own copy stays whole.
Pipeline::QualityReport reportWithStages(std::set<Stage> stages) {
  Pipeline::QualityReport report({}, 1.0);
  report.completedStages = std::move(stages);
  return report;
}

TEST(PipelineQualityReport, CompleteOnlyWithEveryStageAndNoFailure) {
  // Built from allStages rather than listed by hand, so a stage added there is also required by
  // the checks below.
  const std::set<Stage> all(Pipeline::QualityReport::allStages.begin(), Pipeline::QualityReport::allStages.end());

  EXPECT_FALSE(Pipeline::QualityReport({}, 1.0).isComplete()) << "a new report has no completed stages";
  EXPECT_TRUE(reportWithStages(all).isComplete());

  // Takes one stage at a time out of a full set. A check that looked only at the last stage would
  // pass the empty and the full case above but fail here.
  for (Stage missing : Pipeline::QualityReport::allStages) {
    std::set<Stage> stages = all;
    stages.erase(missing);
    EXPECT_FALSE(reportWithStages(stages).isComplete()) << toString(missing).toStdString() << " missing";
  }

  // Every stage is present, so only failedStage can make this report incomplete: a recorded
  // failure outweighs a full set.
  Pipeline::QualityReport failed = reportWithStages(all);
  failed.failedStage = Stage::timeline;
  EXPECT_FALSE(failed.isComplete());

  // The same with the review flag: semanticReview is in the set, yet a failed review still keeps
  // the report from being complete.
  Pipeline::QualityReport reviewFailed = reportWithStages(all);
  reviewFailed.semanticReviewFailed = true;
  EXPECT_FALSE(reviewFailed.isComplete());
  EXPECT_FALSE(Pipeline::QualityReport({}, 1.0, {}, {}, {}, false, {}, {}, true).isComplete());
}

TEST(PipelineQualityReport, ConstructorSetsItsNineFieldsOnly) {
  // The arguments are positional and several share a type, so each gets its own value. If suspects
  // {2}, insertions {4, 5} and semanticSuspects {1} were mixed up, the compiler would not notice,
  // but the checks below would.
  const Pipeline::QualityReport report({{1, 3}, {7, 7}}, 0.75, {2}, {4, 5}, {QStringLiteral("漏掉的一句")}, true,
                                       {{0, QStringLiteral("在坐"), QStringLiteral("在座")}}, {1}, true);
  // The outer parentheses are needed: the preprocessor does not group by braces, so the commas
  // inside would split the macro's arguments.
  EXPECT_EQ(report.suspectRanges, (std::vector<std::pair<int, int>>{{1, 3}, {7, 7}}));
  EXPECT_EQ(report.anchorRatio, 0.75);
  EXPECT_EQ(report.suspects, std::vector<int>{2});
  EXPECT_EQ(report.insertions, (std::vector<int>{4, 5}));
  EXPECT_EQ(report.skippedScript, QStringList{QStringLiteral("漏掉的一句")});
  EXPECT_TRUE(report.noScript);
  ASSERT_EQ(report.semanticCorrections.size(), 1u);
  EXPECT_EQ(report.semanticCorrections[0].replacement, QStringLiteral("在座"));
  EXPECT_EQ(report.semanticSuspects, std::vector<int>{1});
  EXPECT_TRUE(report.semanticReviewFailed);
  // The remaining fields are filled in after construction. They must start empty or zero, or a new
  // report would claim progress, a failure or an engine it does not have.
  EXPECT_TRUE(report.completedStages.empty());
  EXPECT_FALSE(report.failedStage.has_value());
  EXPECT_EQ(report.semanticAudioRescueCount, 0);
  EXPECT_FALSE(report.asrEngine.has_value());
}

TEST(PipelineRawValues, MatchExactlyAndCaseSensitively) {
  // The strings are written out here instead of taken from toString, so a renamed value cannot
  // change both sides at once.
  const std::pair<Stage, const char*> stages[] = {
      {Stage::asr, "asr"},
      {Stage::rawTrack, "rawTrack"},
      {Stage::semanticReview, "semanticReview"},
      {Stage::fullRescue, "fullRescue"},
      {Stage::segmentation, "segmentation"},
      {Stage::timeline, "timeline"},
      {Stage::outputVerification, "outputVerification"},
  };
  // An assertion, because the loop indexes allStages by the table's length. A stage missing from
  // the table also fails here.
  ASSERT_EQ(std::size(stages), Pipeline::QualityReport::allStages.size());
  for (size_t i = 0; i < std::size(stages); ++i) {
    const auto& [stage, raw] = stages[i];
    EXPECT_EQ(Pipeline::QualityReport::allStages[i], stage) << "order of allStages";
    EXPECT_EQ(toString(stage), QString::fromUtf8(raw));
    EXPECT_EQ(stageFromString(QString::fromUtf8(raw)), stage);
  }

  const std::pair<ASREngine, const char*> engines[] = {{ASREngine::senseVoiceMandarinFast, "senseVoiceMandarinFast"},
                                                      {ASREngine::whisperQuality, "whisperQuality"}};
  for (const auto& [engine, raw] : engines) {
    EXPECT_EQ(toString(engine), QString::fromUtf8(raw));
    EXPECT_EQ(asrEngineFromString(QString::fromUtf8(raw)), engine);
  }

  const std::pair<Pipeline::AlignMode, const char*> modes[] = {{Pipeline::AlignMode::strict, "strict"},
                                                              {Pipeline::AlignMode::hybrid, "hybrid"}};
  for (const auto& [mode, raw] : modes) {
    EXPECT_EQ(toString(mode), QString::fromUtf8(raw));
    EXPECT_EQ(alignModeFromString(QString::fromUtf8(raw)), mode);
  }

  // The enumerator ends in an underscore because auto is a keyword, but its text is plain "auto".
  // "auto_" is among the rejected strings below.
  const std::pair<Pipeline::ZhVariant, const char*> variants[] = {{Pipeline::ZhVariant::auto_, "auto"},
                                                                 {Pipeline::ZhVariant::simplified, "simplified"},
                                                                 {Pipeline::ZhVariant::traditional, "traditional"}};
  ASSERT_EQ(std::size(variants), allZhVariants.size());
  for (size_t i = 0; i < std::size(variants); ++i) {
    EXPECT_EQ(allZhVariants[i], variants[i].first) << "order of allZhVariants";
    EXPECT_EQ(toString(variants[i].first), QString::fromUtf8(variants[i].second));
    EXPECT_EQ(zhVariantFromString(QString::fromUtf8(variants[i].second)), variants[i].first);
  }

  // Near misses: a parser that ignored case would accept "ASR", and one that trimmed spaces would
  // accept " asr" and "asr ".
  for (const char* wrong : {"Timeline", "ASR", " asr", "asr ", "", "raw_track"})
    EXPECT_FALSE(stageFromString(QString::fromUtf8(wrong))) << wrong;
  for (const char* wrong : {"whisper", "WhisperQuality", "senseVoice", ""})
    EXPECT_FALSE(asrEngineFromString(QString::fromUtf8(wrong))) << wrong;
  // "auto" is a valid ZhVariant but no AlignMode, so each parser must know only its own enum's
  // strings.
  for (const char* wrong : {"Strict", "auto", ""}) EXPECT_FALSE(alignModeFromString(QString::fromUtf8(wrong))) << wrong;
  for (const char* wrong : {"Auto", "automatic", "auto_", "hans"})
    EXPECT_FALSE(zhVariantFromString(QString::fromUtf8(wrong))) << wrong;
}

TEST(PipelineRawValues, JsonIsTheBareRawValue) {
  // dump returns JSON text, so the quotes are part of the expected value; a number or a wrapping
  // object would not match.
  EXPECT_EQ(nlohmann::json(ASREngine::whisperQuality).dump(), "\"whisperQuality\"");
  EXPECT_EQ(nlohmann::json::parse("\"fullRescue\"").get<Stage>(), Stage::fullRescue);
  for (Stage stage : Pipeline::QualityReport::allStages)
    EXPECT_EQ(nlohmann::json(stage).get<Stage>(), stage) << toString(stage).toStdString();
  for (ASREngine engine : {ASREngine::senseVoiceMandarinFast, ASREngine::whisperQuality})
    EXPECT_EQ(nlohmann::json(engine).get<ASREngine>(), engine);

  // Inside a record the values stay bare strings.
  const std::vector<Stage> stages = {Stage::asr, Stage::outputVerification};
  EXPECT_EQ(nlohmann::json(stages).dump(), R"(["asr","outputVerification"])");

  // An unknown name, a wrong case and wrong JSON types must all end in JSONCodingError. The
  // library's own type error for 0 or null would fail the check.
  for (const char* bad : {R"("whisper")", R"("WhisperQuality")", R"(0)", R"(null)", R"(["whisperQuality"])"})
    EXPECT_THROW((void)nlohmann::json::parse(bad).get<ASREngine>(), JSONCodingError) << bad;
  // A number is refused even where it could be an enumerator's position, and so is valid text
  // inside an object: only the bare string counts.
  for (const char* bad : {R"("Timeline")", R"("")", R"(1)", R"({"raw":"asr"})"})
    EXPECT_THROW((void)nlohmann::json::parse(bad).get<Stage>(), JSONCodingError) << bad;
}

TEST(PipelineValueTypes, Defaults) {
  const Pipeline::Inputs inputs(QStringLiteral("/media/a.mp4"), QStringLiteral("台词"), QStringLiteral("/out"),
                                QStringLiteral("a"));
  EXPECT_EQ(inputs.mediaURL, QStringLiteral("/media/a.mp4"));
  EXPECT_EQ(inputs.baseName, QStringLiteral("a"));
  EXPECT_TRUE(inputs.glossary.isEmpty());

  const Pipeline::Settings settings;
  // The fraction is the length of one frame in seconds: 100 / 2500 = 0.04, which gives 2500 / 100
  // = 25 frames per second.
  EXPECT_EQ(settings.frameRate.numerator, 100);
  EXPECT_EQ(settings.frameRate.denominator, 2500);
  EXPECT_EQ(settings.frameRate.fps, 25.0);
  EXPECT_EQ(settings.frameRate.label, QStringLiteral("25"));
  EXPECT_EQ(settings.width, 1920);
  EXPECT_EQ(settings.height, 1080);
  EXPECT_EQ(settings.style, FCPXMLGenerator::Style());
  // The comparison above holds whatever the defaults of Style are; this ties one of them to a
  // number.
  EXPECT_EQ(settings.style.zhSize, 55);
  EXPECT_FALSE(settings.english.has_value());
  EXPECT_EQ(settings.timeOffset, 0.0);
  EXPECT_FALSE(settings.sourceMedia.has_value());
  EXPECT_TRUE(settings.overlays.empty());

  // An ablation built without arguments switches nothing off.
  EXPECT_EQ(Pipeline::Ablation(), Pipeline::Ablation::full);
  EXPECT_TRUE(Pipeline::Ablation::full.lexiconPrompt && Pipeline::Ablation::full.carryContext &&
              Pipeline::Ablation::full.contextualCorrector);
  // False for the whole "or" means all three switches are off. With "and", a single one being off
  // would be enough to pass.
  EXPECT_FALSE(Pipeline::Ablation::none.lexiconPrompt || Pipeline::Ablation::none.carryContext ||
               Pipeline::Ablation::none.contextualCorrector);
}

TEST(PipelineValueTypes, ExportFormatsThatWriteFcpxml) {
  const std::pair<Pipeline::ExportFormat, bool> formats[] = {
      {Pipeline::ExportFormat::fcpxml, true}, {Pipeline::ExportFormat::srt, false},
      {Pipeline::ExportFormat::ass, false},   {Pipeline::ExportFormat::vtt, false},
      {Pipeline::ExportFormat::both, true},   {Pipeline::ExportFormat::all, true},
  };
  for (const auto& [format, expected] : formats) EXPECT_EQ(includesFCPXML(format), expected) << int(format);
}

TEST(PipelineValueTypes, PhasesAndRouteDecisions) {
  EXPECT_EQ(Pipeline::Phase::extracting(0.5), Pipeline::Phase::extracting(0.5));
  // Equal progress but another kind here, the same kind but other progress on the next line:
  // equality has to look at both.
  EXPECT_NE(Pipeline::Phase::extracting(0.5), Pipeline::Phase::transcribing(0.5));
  EXPECT_NE(Pipeline::Phase::transcribing(0.2), Pipeline::Phase::transcribing(0.8));
  EXPECT_EQ(Pipeline::Phase::aligning().kind, Pipeline::Phase::Kind::aligning);

  const QStringList reasons = {QStringLiteral("mixed-latin"), QStringLiteral("number-dense")};
  // The same two reasons in the other order. The list compares by position, so the decisions below
  // differ although the engine is the same.
  const QStringList reversed = {QStringLiteral("number-dense"), QStringLiteral("mixed-latin")};
  EXPECT_EQ(ASRRouteDecision(ASREngine::whisperQuality, reasons), ASRRouteDecision(ASREngine::whisperQuality, reasons));
  EXPECT_NE(ASRRouteDecision(ASREngine::whisperQuality, reasons),
            ASRRouteDecision(ASREngine::whisperQuality, reversed));
  EXPECT_NE(ASRRouteDecision(ASREngine::whisperQuality, reasons),
            ASRRouteDecision(ASREngine::senseVoiceMandarinFast, reasons));

  // The engine is an argument of the result itself; the report passed beside it was built without
  // one.
  const Pipeline::ProcessResult result({}, Pipeline::QualityReport({}, 1.0), MediaProbe::Info(12.5), {},
                                       ASREngine::senseVoiceMandarinFast);
  EXPECT_EQ(result.asrEngine, ASREngine::senseVoiceMandarinFast);
  EXPECT_EQ(result.mediaInfo.duration, 12.5);
}

}  // namespace
}  // namespace vorlane
