/*
 * Pins the JSON form and file lookups of the evaluation runner's records: sample labels, run
 * configuration, tool and model paths, and the per-sample report. The record tests encode a value,
 * check its keys, then parse the text again and compare, so writer and reader are held to the same
 * form. Broken configurations and reports are made by editing parsed JSON one key at a time, which
 * ties each expected throw to one cause. The report tests share the filled report from
 * completeReport and take away or alter what their case needs.
 */
#include "evaluation/sample_report.h"

#include "support/document_fixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

namespace vorlane::EvalRunner {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

// ordered_json keeps insertion order, so this is the order in which the writer emits the keys;
// plain json would sort them.
std::vector<std::string> keysOf(const ordered_json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// Goes through real text, so number formatting and escaping are tested as well. Reading uses plain
// json with sorted keys, so a reader can't rely on the writer's order.
template <class T>
T roundTrip(const T& value) {
  return json::parse(ordered_json(value).dump()).get<T>();
}

TEST(SampleLabelsRecord, JSONForm) {
  EXPECT_EQ(ordered_json(SampleLabels{}).dump(), "{}");
  SampleLabels onlyFlag;
  // False has to be written: an absent flag says nothing about the reference, while false marks it
  // as incomplete.
  onlyFlag.referenceComplete = false;
  EXPECT_EQ(ordered_json(onlyFlag).dump(), R"({"referenceComplete":false})");

  SampleLabels all{"科技", "室内", "人名", QStringList{"三体"}, "访谈", true, "备注"};
  const ordered_json j = all;
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"domain", "audio", "properNouns", "properNounList", "form",
                                                 "referenceComplete", "note"}));
  EXPECT_EQ(roundTrip(all), all);

  EXPECT_EQ(json::parse(R"({"note": null, "extra": 1})").get<SampleLabels>(), SampleLabels{});
  // A wrong type throws instead of being ignored, and one number inside the string list is enough
  // to refuse the record.
  for (const char* bad : {R"({"referenceComplete": "yes"})", R"({"domain": 3})", R"({"properNounList": ["a", 1]})",
                          R"([])"}) {
    EXPECT_ANY_THROW(json::parse(bad).get<SampleLabels>()) << bad;
  }
}

// labels maps sample names to the entries of meta.json in the given folder. It is tolerant where
// the record's own reader is strict: a bad entry costs that entry, a bad or missing file gives an
// empty map.
TEST(SampleLabelsFile, MetaJSON) {
  QTemporaryDir root;
  ASSERT_TRUE(root.isValid());
  ASSERT_TRUE(QDir(root.path()).mkdir(QStringLiteral("data")));
  const QString folder = root.filePath(QStringLiteral("data"));
  const QString meta = QDir(folder).filePath(QStringLiteral("meta.json"));
  EXPECT_TRUE(labels(folder).empty());

  // Seven entries, three survivors. _about would decode well, so its absence shows that names
  // starting with an underscore are skipped. broken is dropped whole although its noun list is
  // valid, and scalar is not an object.
  ASSERT_TRUE(test::writeFile(meta, R"({
      "_about": {"note": "说明"},
      "_x": 3,
      "talk_one": {"properNounList": [], "extra": true},
      "broken": {"referenceComplete": "no", "properNounList": ["三体"]},
      "notes": {"note": null},
      "scalar": 5,
      "full": {"domain": "科技", "properNounList": ["三体", "北京"], "referenceComplete": false}
  })"));
  const auto map = labels(folder);
  ASSERT_EQ(map.size(), 3u);
  ASSERT_TRUE(map.at(QStringLiteral("talk_one")).properNounList);
  EXPECT_TRUE(map.at(QStringLiteral("talk_one")).properNounList->isEmpty());
  EXPECT_EQ(map.at(QStringLiteral("notes")), SampleLabels{});
  EXPECT_EQ(map.at(QStringLiteral("full")).properNounList, QStringList({"三体", "北京"}));
  EXPECT_EQ(map.at(QStringLiteral("full")).referenceComplete, false);
  EXPECT_FALSE(map.count(QStringLiteral("broken")));

  ASSERT_TRUE(test::writeFile(meta, R"([{"a": {}}])"));
  EXPECT_TRUE(labels(folder).empty());
  ASSERT_TRUE(test::writeFile(meta, "{"));
  EXPECT_TRUE(labels(folder).empty());
  // The parent's meta.json is not read.
  ASSERT_TRUE(QFile::remove(meta));
  ASSERT_TRUE(test::writeFile(root.filePath(QStringLiteral("meta.json")), R"({"a": {"note": "x"}})"));
  EXPECT_TRUE(labels(folder).empty());
}

TEST(ConfigRecord, JSONForm) {
  const Config plain(QStringLiteral("base"), ScriptMode::transcribe);
  EXPECT_EQ(ordered_json(plain).dump(),
            R"({"label":"base","mode":"transcribe","lexiconPrompt":true,"carryContext":true,)"
            R"("contextualCorrector":true,"scriptSource":"reference"})");
  EXPECT_EQ(plain.ablation(), PipelineAblation::full);

  Config all(QStringLiteral("all"), ScriptMode::hybrid);
  all.carryContext = false;
  all.model = QStringLiteral("ggml-small-q5_1");
  all.accurateModel = QStringLiteral("ggml-large-v3-q5_0");
  all.beamSize = 5;
  all.productionReview = false;
  all.dialectMode = QStringLiteral("mandarin");
  EXPECT_EQ(keysOf(ordered_json(all)),
            (std::vector<std::string>{"label", "mode", "lexiconPrompt", "carryContext", "contextualCorrector",
                                      "scriptSource", "model", "accurateModel", "beamSize", "productionReview",
                                      "dialectMode"}));
  EXPECT_EQ(roundTrip(all), all);
  EXPECT_EQ(roundTrip(all).productionReview, false);
  // The second flag is the one that follows carryContext; the model and beam settings changed
  // above have no part in the result.
  EXPECT_EQ(all.ablation(), (PipelineAblation{true, false, true}));

  json j = json::parse(ordered_json(plain).dump());
  j["beamSize"] = nullptr;
  EXPECT_EQ(j.get<Config>().beamSize, std::nullopt);
  // No default is filled in for these keys. carryContext is true in a new Config, yet a stored one
  // without the key is refused.
  for (const char* key : {"scriptSource", "label", "mode", "carryContext"}) {
    json missing = json::parse(ordered_json(plain).dump());
    missing.erase(key);
    EXPECT_ANY_THROW(missing.get<Config>()) << key;
  }
  json wrongCase = json::parse(ordered_json(plain).dump());
  wrongCase["mode"] = "Hybrid";
  EXPECT_ANY_THROW(wrongCase.get<Config>());
  json fraction = json::parse(ordered_json(plain).dump());
  // The JSON library's own integer conversion would cut 2.5 down to 2, so the reader has to check
  // for a whole number itself.
  fraction["beamSize"] = 2.5;
  EXPECT_ANY_THROW(fraction.get<Config>());
}

TEST(ToolchainRecord, Paths) {
  QTemporaryDir dir;
  ASSERT_TRUE(dir.isValid());
  // Just one of the named files exists, which separates the paths that are filled in regardless
  // from the optional models that need their file.
  ASSERT_TRUE(test::writeFile(dir.filePath(QStringLiteral("ggml-large-v3-q5_0.bin")), "model"));
  const Toolchain t(dir.path(), QStringLiteral("ggml-small-q5_1"), QStringLiteral("ggml-large-v3-q5_0"),
                    QStringLiteral("ggml-large-v3-turbo-q5_0"), QStringLiteral("ggml-silero-v5.1.2"));
  EXPECT_EQ(t.whisperCLI, dir.filePath(QStringLiteral("whisper-cli")));
  EXPECT_EQ(t.vadCLI, dir.filePath(QStringLiteral("whisper-vad-speech-segments")));
  EXPECT_EQ(t.model, dir.filePath(QStringLiteral("ggml-small-q5_1.bin")));  // not checked
  EXPECT_EQ(t.accurateModel, dir.filePath(QStringLiteral("ggml-large-v3-q5_0.bin")));
  EXPECT_EQ(t.semanticRescueModel, std::nullopt);  // its file is missing
  EXPECT_EQ(t.vadModel, dir.filePath(QStringLiteral("ggml-silero-v5.1.2.bin")));
  EXPECT_EQ(Toolchain(dir.path(), "m", std::nullopt, std::nullopt, "v").accurateModel, std::nullopt);
}

// Fills the optional parts too, so that the encoded report has its complete set of keys. An
// optional field added to the report belongs here, or the round trip won't cover it.
SampleReport completeReport() {
  SampleReport r;
  r.sample = QStringLiteral("talk");
  r.media = QStringLiteral("/data/talk.mp4");
  r.reference = QStringLiteral("/data/talk.vtt");
  r.referenceKind = ReferenceKind::vtt;
  r.config = Config(QStringLiteral("base"), ScriptMode::transcribe);
  r.config.productionReview = true;
  r.labels = SampleLabels{};
  r.labels->properNounList = QStringList{"三体"};
  r.mediaSeconds = 12.5;
  r.speechSeconds = 9.25;
  r.chunkCount = 3;
  r.stage = {0.5, 0.25, 3.5, 0.75, 5.0};
  r.rtf = 0.4;
  r.text = EvalMetrics::scoreText(QStringLiteral("今天天气很好"), QStringLiteral("今天天汽很好啊"), true);
  r.comparableText = r.text;
  r.ignoredUnspokenReferenceCharacters = 0;
  r.properNouns = EvalMetrics::scoreProperNouns(QStringLiteral("三体"), QStringLiteral("三体"), {}, QStringList{"三体"}, true);
  // The third value is the second divided by the first. 1/6 has no exact decimal form, so it shows
  // whether numbers are written with enough digits.
  r.hallucination = {6, 1, 1.0 / 6, 2.0, 0.5};
  r.timingSanity = EvalMetrics::scoreTimingSanity({SubtitleItem("a", 1, 5)}, {{0, 2}, {4, 6}});
  r.timing = EvalMetrics::TimingScore{1, 1, 120, 120, 80, 80, 1, 1};
  r.segmentation = EvalMetrics::scoreSegmentation({SubtitleItem("今天天汽很好啊。", 0, 2)}, 16);
  r.anchorRatio = 0.875;
  r.suspectCount = 1;
  r.insertionCount = 2;
  r.skippedScriptCount = 3;
  r.itemCount = 1;
  r.hypothesis = QStringLiteral("今天天汽很好啊");
  r.meanTokenConfidence = 0.8125;
  r.lowConfidenceRatio = 0.125;
  // Zero here, like false for fullFallbackUsed below, is a present value and still takes a key.
  r.latinCharacterRatio = 0;
  r.audioReviewCandidateIndices = std::vector<std::int64_t>{0};
  r.referenceLanguageAssessment = EvalMetrics::assessReferenceLanguage("a", "b", r.text);
  r.fullFallbackUsed = false;
  r.asrEngine = QStringLiteral("whisperQuality");
  r.vadRescueUsed = true;
  r.internalGapRescueUsed = false;
  r.semanticAudioRescueCount = 4;
  r.items = std::vector<SubtitleItem>{SubtitleItem(QStringLiteral("今天天汽很好啊"), 0.5, 2.25)};
  SampleReport::ReviewAudit audit;
  audit.textReviewed = {QStringLiteral("今天天气很好啊")};
  audit.accepted = {QStringLiteral("今天天气很好啊")};
  audit.audioCandidateIndices = {0};
  audit.audioChanges = {{0, QStringLiteral("汽"), QStringLiteral("气")}};
  audit.audioFailures = std::vector<SampleReport::ReviewAudit::AudioFailure>{{{1, 2}, QStringLiteral("超时")}};
  audit.audioCoverage = QStringLiteral("full");
  r.review = audit;
  r.semanticReview = SampleReport::SemanticReview{
      true, 0.9, 10, 1, {{"气", "汽", "同音", "误识"}}, {}, {}, QStringLiteral("reliable"), QStringLiteral("ok")};
  r.words = std::vector<TimedWord>{TimedWord(QStringLiteral("今天"), 0.5, 1.0, 0.9), TimedWord(QStringLiteral("好"), 1, 2)};
  return r;
}

TEST(SampleReportRecord, CompleteReportRoundTrips) {
  const SampleReport r = completeReport();
  const ordered_json j = r;
  // Positions count from 0, so words, the last of 39 keys, sits at 38 and fourteen keys follow
  // hypothesis at 24. The OptionalKeys test depends on that boundary.
  EXPECT_EQ(keysOf(j).size(), 39u);
  EXPECT_EQ(keysOf(j).front(), "sample");
  EXPECT_EQ(keysOf(j)[10], "rtf");
  EXPECT_EQ(keysOf(j)[24], "hypothesis");
  EXPECT_EQ(keysOf(j).back(), "words");
  const SampleReport back = json::parse(j.dump()).get<SampleReport>();
  EXPECT_EQ(ordered_json(back).dump(), j.dump());
  EXPECT_EQ(back.config, r.config);
  EXPECT_EQ(back.text, r.text);
  EXPECT_EQ(back.review, r.review);
  EXPECT_EQ(back.semanticReview, r.semanticReview);
  EXPECT_EQ(back.stage, r.stage);
  EXPECT_EQ(back.words->at(0).confidence, 0.9);
  EXPECT_EQ(back.items->at(0).end, 2.25);
}

TEST(SampleReportRecord, OptionalKeys) {
  SampleReport r = completeReport();
  r.labels.reset();
  r.rtf.reset();
  r.timing.reset();
  r.review.reset();
  r.semanticReview.reset();
  r.audioReviewCandidateIndices = std::vector<std::int64_t>{};
  const ordered_json j = r;
  for (const char* key : {"labels", "rtf", "timing", "review", "semanticReview"}) EXPECT_FALSE(j.contains(key)) << key;
  const SampleReport back = json::parse(j.dump()).get<SampleReport>();
  EXPECT_FALSE(back.timing);
  EXPECT_FALSE(back.labels);
  ASSERT_TRUE(back.audioReviewCandidateIndices);
  EXPECT_TRUE(back.audioReviewCandidateIndices->empty());

  // Keys 25-38 missing, or null, decode as absent.
  json stored = json::parse(ordered_json(completeReport()).dump());
  const std::vector<std::string> keys = keysOf(ordered_json(completeReport()));
  json nulls = stored;
  // Prepares two copies, one with the keys gone and one with them null. The range begins just
  // after hypothesis, so a key inserted earlier in the report shifts it and this start has to move
  // too.
  for (std::size_t k = 25; k < keys.size(); ++k) {
    stored.erase(keys[k]);
    nulls[keys[k]] = nullptr;
  }
  // timing lies outside the loop's range, so it is still set in the other copy and is checked on
  // this one alone.
  nulls["timing"] = nullptr;
  for (const json& variant : {stored, nulls}) {
    const SampleReport partial = variant.get<SampleReport>();
    EXPECT_FALSE(partial.meanTokenConfidence);
    EXPECT_FALSE(partial.audioReviewCandidateIndices);
    EXPECT_FALSE(partial.items);
    EXPECT_FALSE(partial.words);
    EXPECT_FALSE(partial.review);
  }
  EXPECT_FALSE(nulls.get<SampleReport>().timing);
}

TEST(SampleReportRecord, RequiredKeysAndTypes) {
  const json stored = json::parse(ordered_json(completeReport()).dump());
  for (const char* key : {"hypothesis", "stage", "sample", "config", "segmentation", "itemCount", "referenceKind"}) {
    json missing = stored;
    missing.erase(key);
    EXPECT_ANY_THROW(missing.get<SampleReport>()) << key;
  }
  json fraction = stored;
  fraction["chunkCount"] = 2.5;
  EXPECT_ANY_THROW(fraction.get<SampleReport>());
  json wrongType = stored;
  wrongType["asrEngine"] = 3;
  EXPECT_ANY_THROW(wrongType.get<SampleReport>());
  json badConfig = stored;
  badConfig["config"].erase("scriptSource");
  EXPECT_ANY_THROW(badConfig.get<SampleReport>());
  json whole = stored;
  // A whole number stored as 4.0 is accepted: the check is on the value, not on how it is written.
  whole["chunkCount"] = 4.0;
  EXPECT_EQ(whole.get<SampleReport>().chunkCount, 4);
  json big = stored;
  // Beyond the 32-bit limit of 2147483647, so a narrower type on the way would change the number.
  big["itemCount"] = 5000000000LL;
  EXPECT_EQ(big.get<SampleReport>().itemCount, 5000000000LL);
}

TEST(SampleReportRecord, ReviewAudit) {
  const json audit = json::parse(ordered_json(*completeReport().review).dump());
  json minimal = audit;
  minimal.erase("audioFailures");
  minimal.erase("audioCoverage");
  const auto decoded = minimal.get<SampleReport::ReviewAudit>();
  EXPECT_FALSE(decoded.audioFailures);
  EXPECT_FALSE(decoded.audioCoverage);
  json noChanges = audit;
  noChanges.erase("audioChanges");
  EXPECT_ANY_THROW(noChanges.get<SampleReport::ReviewAudit>());
  json badIndex = audit;
  // One fractional element spoils the whole array; the valid index 1 is not salvaged.
  badIndex["audioCandidateIndices"] = json::array({1, 1.5});
  EXPECT_ANY_THROW(badIndex.get<SampleReport::ReviewAudit>());
}

}  // namespace
}  // namespace vorlane::EvalRunner
