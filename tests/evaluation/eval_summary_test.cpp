/*
 * Tests how per-sample reports are folded into a summary with one entry per configuration, along
 * with the JSON form of that summary and a helper that remaps indices. The reports are built by
 * hand with small error and character counts, so expected ratios can be worked out on paper.
 * summarize leaves excluded samples out, computes figures per label and compares each
 * configuration with the baseline; the tests observe this through the returned fields and the list
 * of warnings. Warnings are compared as full sentences, often by position, so changing a text or
 * the order breaks tests here.
 */
#include "evaluation/eval_summary.h"
#include "core/remap_optional_indices.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace vorlane::EvalRunner {
namespace {

using nlohmann::json;
using nlohmann::ordered_json;

std::vector<std::string> keysOf(const ordered_json& j) {
  std::vector<std::string> keys;
  for (auto it = j.begin(); it != j.end(); ++it) keys.push_back(it.key());
  return keys;
}

// The default CER is 1 / 10 = 0.1. The hypothesis is given the reference's length, which keeps
// these reports clear of the warning about references that cover just part of the audio.
SampleReport report(const QString& sample, const QString& label, int errors = 1, int referenceCharacters = 10,
                    double mediaSeconds = 60, ScriptMode mode = ScriptMode::transcribe) {
  SampleReport r;
  r.sample = sample;
  r.config = Config(label, mode);
  r.mediaSeconds = mediaSeconds;
  r.text.errors = errors;
  r.text.referenceCharacters = referenceCharacters;
  r.text.hypothesisCharacters = referenceCharacters;
  return r;
}

// Returns a reference into the summary, so the summary must outlive it and must not be a
// temporary. An unknown label throws, which fails the test with a message instead of reading
// something else.
const ConfigSummary& configNamed(const Summary& s, const QString& label) {
  for (const ConfigSummary& c : s.configs) {
    if (c.label == label) return c;
  }
  throw std::runtime_error("no such configuration");
}

const QString noTimingWarning =
    QStringLiteral("数据集没有 SRT 参考时间轴，时间轴指标只有无参考体检项(时长覆盖率/越界率/跨静音率)。");

TEST(SummaryRecords, JSONForm) {
  ConfigSummary bare;
  bare.label = QStringLiteral("a");
  const ordered_json j = bare;
  // cer is written even without a point, and the error map even when empty; the unset figures
  // write no key.
  EXPECT_EQ(keysOf(j), (std::vector<std::string>{"label", "mode", "sampleCount", "mediaSeconds", "cer",
                                                 "errorComposition"}));
  EXPECT_EQ(j["mode"], "hybrid");
  EXPECT_TRUE(j["errorComposition"].is_object());

  json missing = json::parse(j.dump());
  missing.erase("errorComposition");
  EXPECT_ANY_THROW(missing.get<ConfigSummary>());
  json wrong = json::parse(j.dump());
  wrong["sampleCount"] = 1.5;
  EXPECT_ANY_THROW(wrong.get<ConfigSummary>());

  Summary empty;
  // The time is kept as plain text: an impossible hour and quotes have to survive, so nothing may
  // parse it as a date.
  empty.generatedAt = QStringLiteral("昨天 25:61 ± \"x\"");
  const ordered_json e = empty;
  EXPECT_FALSE(e.contains("baseline"));
  for (const char* key : {"orphanReferences", "excludedSamples", "configs", "warnings"}) {
    EXPECT_TRUE(e[key].is_array()) << key;
  }
  const Summary back = json::parse(e.dump()).get<Summary>();
  EXPECT_EQ(back, empty);
  EXPECT_FALSE(back.baseline);

  // A full summary survives the round trip, extra keys and nulls ignored.
  std::vector<SampleReport> reports = {report("s1", "a", 2, 20), report("s2", "a", 1, 30), report("s1", "b", 3, 20),
                                       report("s2", "b", 0, 30)};
  reports[0].rtf = 0.25;
  reports[0].text.errorsByKind = {{"homophone", 2}, {"deletion", 0}};
  const Summary full = summarize(reports, "集", "2026-01-01T00:00:00Z", {"x.txt"}, std::nullopt);
  json text = json::parse(ordered_json(full).dump());
  text["extra"] = 1;
  text["configs"][0]["rtfP90"] = nullptr;
  Summary decoded = text.get<Summary>();
  EXPECT_FALSE(decoded.configs[0].rtfP90);
  // Puts back the one value lost to the null, so the comparison covers everything else in the
  // summary.
  decoded.configs[0].rtfP90 = full.configs[0].rtfP90;
  EXPECT_EQ(decoded, full);
  EXPECT_EQ(keysOf(ordered_json(full)), (std::vector<std::string>{"dataset", "generatedAt", "sampleCount",
                                                                  "totalMediaSeconds", "orphanReferences",
                                                                  "excludedSamples", "baseline", "configs",
                                                                  "warnings"}));
}

TEST(SummaryHelpers, MedianAndSharedNames) {
  ASSERT_TRUE(medianOfPresent({std::nullopt, 0.2, std::nullopt, 0.4}));
  EXPECT_DOUBLE_EQ(*medianOfPresent({std::nullopt, 0.4, std::nullopt, 0.2}), 0.3);
  EXPECT_EQ(medianOfPresent({0.7}), std::optional<double>(0.7));
  EXPECT_FALSE(medianOfPresent({std::nullopt, std::nullopt}));
  EXPECT_FALSE(medianOfPresent({}));

  const std::vector<SampleReport> reports = {report("b", "x"), report("a", "x")};
  EXPECT_EQ(sharedSampleNames({"a", "c", "b", "a"}, reports), QStringList({"a", "b", "a"}));

  // The first report of a name stands for it.
  std::vector<SampleReport> twice = {report("a", "x", 1, 10), report("a", "x", 5, 10), report("b", "x", 2, 20)};
  // Follows the order of the names given: b first with 2 errors, then a with 1 from its first
  // report rather than 5. zz has no report and is left out.
  const auto cases = pairedCases(twice, {"b", "a", "zz"});
  ASSERT_EQ(cases.size(), 2u);
  EXPECT_EQ(cases[0].errors, 2);
  EXPECT_EQ(cases[1].errors, 1);
}

TEST(Summarize, NoReports) {
  const Summary s = summarize({}, "d", "t", {"o1.txt", "o2.srt"}, std::nullopt);
  EXPECT_TRUE(s.configs.empty());
  EXPECT_FALSE(s.baseline);
  EXPECT_EQ(s.sampleCount, 0);
  EXPECT_EQ(s.totalMediaSeconds, 0);
  EXPECT_EQ(s.warnings, QStringList({QStringLiteral("以下标准答案没有配对媒体，未参与评测：o1.txt、o2.srt"), noTimingWarning}));
  EXPECT_EQ(summarize({}, "d", "t", {}, std::nullopt).warnings, QStringList({noTimingWarning}));
}

TEST(Summarize, BaselineChoiceAndPairing) {
  std::vector<SampleReport> reports;
  // base has a, b, c; short has a, b, d, the same count but only two in common; wide has all four.
  // A configuration is compared when it covers every baseline sample, so wide qualifies with its
  // extra d ignored and short does not.
  for (const char* s : {"c", "a", "b"}) reports.push_back(report(s, "base", 2, 20, 3600));
  for (const char* s : {"a", "b", "d"}) reports.push_back(report(s, "short", 1, 20, 3600));
  for (const char* s : {"a", "b", "c", "d"}) reports.push_back(report(s, "wide", 1, 20, 3600));

  const Summary s = summarize(reports, "d", "t", {}, std::nullopt);
  EXPECT_EQ(s.baseline, QStringLiteral("base"));
  EXPECT_EQ(s.sampleCount, 4);
  EXPECT_EQ(s.totalMediaSeconds, 3 * 3600);  // the baseline's reports only, no size warning
  ASSERT_EQ(s.configs.size(), 3u);
  EXPECT_EQ(s.configs[0].label, QStringLiteral("base"));
  EXPECT_FALSE(s.configs[0].deltaVsBaseline);
  EXPECT_FALSE(s.configs[1].deltaVsBaseline);
  ASSERT_TRUE(s.configs[2].deltaVsBaseline);
  // Compared over a, b, c only: the same three cases on both sides.
  const std::vector<EvalMetrics::BootstrapCase> base(3, {2, 20}), wide(3, {1, 20});
  // The interval comes from resampling, so equality holds only if summarize passes the same cases
  // in the same roles and the same last two arguments.
  EXPECT_EQ(*s.configs[2].deltaVsBaseline, EvalMetrics::bootstrapPairedDelta(base, wide, 2000, 20260803));
  EXPECT_EQ(s.configs[2].deltaVsBaseline->sampleCount, 3);
  // Configuration minus baseline: 3/60 - 6/60 = -0.05, so a negative value means fewer errors.
  EXPECT_DOUBLE_EQ(*s.configs[2].deltaVsBaseline->point, -0.05);
  EXPECT_EQ(s.warnings.front(), QStringLiteral("short 与基线样本集不一致(共有 2/3 个)，跳过配对比较"));
  EXPECT_EQ(s.warnings.size(), 2);

  // A baseline label that names no configuration: no deltas, no warning about sizes.
  const Summary none = summarize(reports, "d", "t", {}, QStringLiteral("missing"));
  EXPECT_EQ(none.baseline, QStringLiteral("missing"));
  // The total counts the baseline's reports, and no report has this label; at zero the size
  // warning stays away.
  EXPECT_EQ(none.totalMediaSeconds, 0);
  for (const ConfigSummary& c : none.configs) EXPECT_FALSE(c.deltaVsBaseline) << c.label.toStdString();
  EXPECT_EQ(none.warnings, QStringList({noTimingWarning}));

  // A given baseline label that exists.
  const Summary wideBase = summarize(reports, "d", "t", {}, QStringLiteral("wide"));
  EXPECT_TRUE(configNamed(wideBase, "base").deltaVsBaseline == std::nullopt);
  // wide has four samples and the others three, so now both fall short. Being covered by the
  // baseline is not enough.
  EXPECT_EQ(wideBase.warnings.mid(0, 2),
            QStringList({QStringLiteral("base 与基线样本集不一致(共有 3/4 个)，跳过配对比较"),
                         QStringLiteral("short 与基线样本集不一致(共有 3/4 个)，跳过配对比较")}));
}

TEST(Summarize, DatasetSizeWarning) {
  const auto warningsAt = [](double seconds) {
    return summarize({report("a", "x", 1, 10, seconds)}, "d", "t", {}, std::nullopt).warnings;
  };
  EXPECT_EQ(warningsAt(1800).front(),
            QStringLiteral("数据集仅 30.0 分钟音频，远小于可信 A/B 所需的 3 小时；CER 置信区间会很宽，只能作为方向性参考。"));
  // The limit of three hours, 10800 seconds, is itself enough. Zero is treated as no data rather
  // than as too little.
  EXPECT_EQ(warningsAt(10800), QStringList({noTimingWarning}));
  EXPECT_EQ(warningsAt(0), QStringList({noTimingWarning}));
  EXPECT_TRUE(warningsAt(100).front().contains(QStringLiteral("仅 1.7 分钟")));
}

TEST(Summarize, ExcludedSamples) {
  // m and z carry 9 errors under a, k just 1. If exclusion failed, the CER of a would be 19/30
  // instead of the expected 1/10.
  std::vector<SampleReport> reports = {report("m", "a", 9, 10, 100), report("k", "a", 1, 10, 100),
                                       report("z", "a", 9, 10, 100), report("m", "b", 1, 10, 100),
                                       report("k", "b", 1, 10, 100), report("z", "b", 1, 10, 100)};
  reports[3].labels = SampleLabels{};
  reports[3].labels->referenceComplete = false;  // under b only, excluded everywhere
  reports[2].referenceLanguageAssessment = EvalMetrics::ReferenceLanguageAssessment{};
  reports[2].referenceLanguageAssessment->likelyTranslatedReference = true;
  reports[1].labels = SampleLabels{};
  reports[1].labels->referenceComplete = true;  // changes nothing
  reports[4].referenceLanguageAssessment = EvalMetrics::ReferenceLanguageAssessment{};

  const Summary s = summarize(reports, "d", "t", {}, std::nullopt);
  EXPECT_EQ(s.excludedSamples, QStringList({"m", "z"}));
  EXPECT_EQ(s.sampleCount, 1);
  EXPECT_EQ(s.totalMediaSeconds, 100);
  for (const ConfigSummary& c : s.configs) {
    EXPECT_EQ(c.sampleCount, 1);
    EXPECT_EQ(c.cer.point, std::optional<double>(0.1));
  }
  EXPECT_TRUE(s.warnings.contains(QStringLiteral(
      "以下样本因标准答案不完整，或疑似把实际英文口播意译为中文，已从逐字 CER 聚合与最低排名中隔离，仅保留逐样本和语义审核明细：m、z")));

  // A configuration whose reports are all excluded.
  reports.push_back(report("m", "c", 1, 10, 100, ScriptMode::strict));
  const Summary withC = summarize(reports, "d", "t", {}, std::nullopt);
  const ConfigSummary& c = configNamed(withC, "c");
  EXPECT_EQ(c.sampleCount, 0);
  // The strict report was left out together with its sample, so there is none to take the mode
  // from and the default hybrid remains.
  EXPECT_EQ(c.mode, ScriptMode::hybrid);
  EXPECT_EQ(c.mediaSeconds, 0);
  EXPECT_EQ(c.cer.sampleCount, 0);
  EXPECT_FALSE(c.cer.point);
  EXPECT_FALSE(c.accuracy || c.comparableAccuracy || c.omissionRate || c.rtfMedian || c.anchorRatioMedian ||
               c.hallucinationRatio || c.properNounRecall);
  EXPECT_EQ(c.semanticReviewedSampleCount, 0);
  EXPECT_TRUE(c.errorComposition.empty());
  EXPECT_EQ(withC.warnings.front(), QStringLiteral("c 与基线样本集不一致(共有 0/1 个)，跳过配对比较"));
}

TEST(Summarize, PartialReferenceWarning) {
  struct Case {
    const char* name;
    int errors, insertions, hypothesis;
    bool flags;
  };
  // Each case after the first misses one limit by a step. flag meets them all: 20 errors, 16/20 =
  // 0.8 insertions, 120 characters against 100. Then 19 errors, 15/20 = 0.75, and 119 characters
  // fail in turn.
  const Case cases[] = {{"flag", 20, 16, 120, true},
                        {"nineteen", 19, 16, 120, false},
                        {"fifteen", 20, 15, 120, false},
                        {"short", 20, 16, 119, false}};
  std::vector<SampleReport> reports;
  for (const Case& c : cases) {
    SampleReport r = report(c.name, "x", c.errors, 100);
    r.text.insertions = c.insertions;
    r.text.hypothesisCharacters = c.hypothesis;
    reports.push_back(r);
    reports.push_back(r);  // listed once
  }
  SampleReport excluded = reports.front();
  excluded.sample = "gone";
  excluded.labels = SampleLabels{};
  excluded.labels->referenceComplete = false;
  reports.push_back(excluded);

  const QString expected = QStringLiteral(
      "⚠️ 以下样本的错误几乎全是插入且识别文本明显长于标准答案，标准答案疑似只覆盖了音频前段：flag。请人工核对后在 meta.json 里标 referenceComplete，否则聚合 CER 衡量的是标注缺口而不是识别质量。");
  const QStringList warnings = summarize(reports, "d", "t", {}, std::nullopt).warnings;
  EXPECT_TRUE(warnings.contains(expected)) << warnings.join("\n").toStdString();
  // The second code point, U+FE0F, is invisible in an editor; spelling it out here catches its
  // loss from the text above.
  EXPECT_TRUE(expected.startsWith(QString::fromUtf8("\u26A0\uFE0F ")));
}

TEST(Summarize, ScriptModeAndProperNounWarnings) {
  const QString script1 = QStringLiteral(
      "⚠️ 有稿模式用标准答案当逐字稿，输出文本本身就来自稿子，CER 只反映流水线偏离稿子多少(实测 0%–3%)，不能读作识别准确率。有稿模式请看锚点率、漏念句数、补回条数和时间轴指标。");
  const QString script2 =
      QStringLiteral("要衡量真实有稿场景，需要与音频**独立**的用户稿件(含错别字、增删改)，data2 目前不具备。");
  const QString mixed = QStringLiteral(
      "专名指标混合使用人工专名表与自动抽取：提供 properNounList 的样本按人工表计分，其余样本由 NLTagger 与书名号近似抽取。");
  const QString automatic = QStringLiteral("专名集由 NLTagger 与书名号自动抽取，是近似标注，不等于人工标注的专名表。");

  std::vector<SampleReport> reports = {report("a", "t", 1, 10, 20000), report("b", "t", 1, 10, 20000)};
  reports[0].timing = EvalMetrics::TimingScore{};
  EXPECT_TRUE(summarize(reports, "d", "t", {}, std::nullopt).warnings.isEmpty());

  reports.push_back(report("a", "h", 1, 10, 60, ScriptMode::hybrid));
  reports.push_back(report("b", "s", 1, 10, 60, ScriptMode::strict));
  reports.push_back(report("c", "s", 1, 10, 60, ScriptMode::strict));
  // One script from a user does not lift the warning, since the reports of a under h and b under s
  // still use the reference as their script.
  reports.back().config.scriptSource = "user";
  reports[1].properNouns.spanCount = 2;
  // The baseline is named, and only the last three entries are compared, because h and s don't
  // cover all samples of t and add pairing warnings ahead of them.
  QStringList w = summarize(reports, "d", "t", {}, QStringLiteral("t")).warnings;
  EXPECT_EQ(w.mid(w.size() - 3), QStringList({script1, script2, automatic}));

  // A manual list counts only on a report that has spans; an empty list is not one.
  reports[0].labels = SampleLabels{};
  reports[0].labels->properNounList = QStringList{"北京"};
  reports[1].labels = SampleLabels{};
  reports[1].labels->properNounList = QStringList{};
  w = summarize(reports, "d", "t", {}, QStringLiteral("t")).warnings;
  EXPECT_EQ(w.back(), automatic);
  reports[1].labels->properNounList = QStringList{"上海"};
  w = summarize(reports, "d", "t", {}, QStringLiteral("t")).warnings;
  EXPECT_EQ(w.back(), mixed);
  EXPECT_FALSE(w.contains(automatic));
}

TEST(Summarize, ErrorComposition) {
  std::vector<SampleReport> reports = {report("a", "x", 0), report("b", "x", 0), report("a", "y", 0)};
  // Kinds with a count of 0 keep their key and get a share of 0; the total is 0 too, so the shares
  // can't come from a plain division.
  reports[0].text.errorsByKind = {{"homophone", 0}, {"deletion", 0}};
  reports[1].text.errorsByKind = {{"homophone", 0}};
  const Summary s = summarize(reports, "d", "t", {}, std::nullopt);
  EXPECT_EQ(s.configs[0].errorComposition, (std::map<QString, double>{{"deletion", 0}, {"homophone", 0}}));
  EXPECT_TRUE(s.configs[1].errorComposition.empty());

  // Shares are of the summed kinds, not of text.errors, which is 0 here: homophone 3 + 1 = 4 of 8,
  // insertion 3 of 8, deletion 1 of 8.
  reports[0].text.errorsByKind = {{"homophone", 3}, {"deletion", 1}};
  reports[1].text.errorsByKind = {{"homophone", 1}, {"insertion", 3}};
  const auto composition = summarize(reports, "d", "t", {}, std::nullopt).configs[0].errorComposition;
  EXPECT_EQ(composition, (std::map<QString, double>{{"deletion", 0.125}, {"homophone", 0.5}, {"insertion", 0.375}}));
}

// Three samples, every figure against a hand computation.
TEST(Summarize, ConfigurationFigures) {
  std::vector<SampleReport> reports = {report("s1", "x", 2, 20, 30, ScriptMode::strict),
                                       report("s2", "x", 3, 30, 40, ScriptMode::strict),
                                       report("s3", "x", 5, 50, 50, ScriptMode::strict)};
  // s3 runs without a script: its anchor ratio is left out.
  reports[2].config.mode = ScriptMode::transcribe;
  // The median of 0.5 and 0.9 is 0.7; with the 0.1 of the scriptless s3 it would be 0.5.
  const double anchors[] = {0.5, 0.9, 0.1};
  const int deletions[] = {1, 0, 4};
  for (int i = 0; i < 3; ++i) {
    reports[i].anchorRatio = anchors[i];
    reports[i].text.deletions = deletions[i];
  }
  // s3 has no comparable score and adds nothing to either sum: 1 - (1 + 1) / (18 + 22) = 0.95.
  reports[0].comparableText = EvalMetrics::TextScore{};
  reports[0].comparableText->errors = 1;
  reports[0].comparableText->referenceCharacters = 18;
  reports[1].comparableText = EvalMetrics::TextScore{};
  reports[1].comparableText->errors = 1;
  reports[1].comparableText->referenceCharacters = 22;

  reports[0].semanticReview = SampleReport::SemanticReview{true, 0.9, 10, 1};
  reports[1].semanticReview = SampleReport::SemanticReview{false, 0.5, 10, 5};  // not valid
  reports[2].semanticReview = SampleReport::SemanticReview{true, 0.8, 0, 0};    // no units

  // Error rates are pooled, not averaged per sample: (1 + 0) / (4 + 6) = 0.1. Recall is weighted
  // by occurrences, so (0.5 x 2 + 1 x 3 + 0 x 1) / 6, about 0.667.
  reports[0].properNouns.errors = 1;
  reports[0].properNouns.coveredCharacters = 4;
  reports[0].properNouns.occurrenceCount = 2;
  reports[0].properNouns.verbatimRecall = 0.5;
  reports[1].properNouns.errors = 0;
  reports[1].properNouns.coveredCharacters = 6;
  reports[1].properNouns.occurrenceCount = 3;
  reports[1].properNouns.verbatimRecall = 1;
  reports[2].properNouns.occurrenceCount = 1;  // recall absent counts as 0

  reports[0].hallucination.silentCharacters = 1;
  reports[0].hallucination.totalCharacters = 20;
  reports[2].hallucination.silentCharacters = 3;
  reports[2].hallucination.totalCharacters = 60;

  // P90 interpolates between sorted values. For 0.1, 0.2, 0.3 the position is 0.9 x 2 = 1.8,
  // giving 0.2 + 0.8 x 0.1 = 0.28; the widths 10, 14, 20 give 14 + 0.8 x 6 = 18.8.
  reports[0].rtf = 0.3;
  reports[1].rtf = 0.1;
  reports[2].rtf = 0.2;
  reports[0].timingSanity.coverage = 0.9;
  reports[2].timingSanity.coverage = 1.1;
  reports[1].timingSanity.outOfSpeechRatio = 0.05;
  reports[0].segmentation.overLimitRatio = 0.0;
  reports[1].segmentation.overLimitRatio = 0.2;
  reports[2].segmentation.overLimitRatio = 0.1;
  reports[0].segmentation.overWidthRatio = 0.3;
  reports[0].segmentation.widthP90 = 10;
  reports[1].segmentation.widthP90 = 14;
  reports[2].segmentation.widthP90 = 20;
  reports[1].segmentation.boundaryOnBreakRatio = 0.6;
  reports[2].segmentation.boundaryOnBreakRatio = 0.8;

  // A score with no matches is left out: the start median comes from 100 and 300 and gives 200,
  // where 900 would pull it to 300. The hit rate likewise uses two values, (0.5 + 1.0) / 2 = 0.75.
  reports[0].timing = EvalMetrics::TimingScore{2, 2, 100.0, {}, {}, {}, {}, 0.5};
  reports[1].timing = EvalMetrics::TimingScore{0, 2, 900.0, {}, {}, {}, {}, 0.0};  // nothing matched
  reports[2].timing = EvalMetrics::TimingScore{3, 3, 300.0, {}, {}, {}, {}, 1.0};

  const Summary s = summarize(reports, "d", "t", {}, std::nullopt);
  ASSERT_EQ(s.configs.size(), 1u);
  const ConfigSummary& c = s.configs[0];
  EXPECT_EQ(c.mode, ScriptMode::strict);  // of the first report
  EXPECT_EQ(c.sampleCount, 3);
  EXPECT_DOUBLE_EQ(c.mediaSeconds, 120);
  EXPECT_DOUBLE_EQ(*c.cer.point, 0.1);  // 10 / 100
  EXPECT_EQ(c.cer, EvalMetrics::bootstrapCER({{2, 20}, {3, 30}, {5, 50}}, 2000, 20260803));
  ASSERT_TRUE(c.cer.low && c.cer.high);
  EXPECT_DOUBLE_EQ(*c.accuracy, 0.9);
  EXPECT_DOUBLE_EQ(*c.comparableAccuracy, 1 - 2.0 / 40);
  EXPECT_DOUBLE_EQ(*c.publishableSemanticAccuracy, 0.9);
  EXPECT_EQ(c.semanticReviewedSampleCount, 1);
  EXPECT_DOUBLE_EQ(*c.properNounCER, 0.1);
  EXPECT_DOUBLE_EQ(*c.properNounRecall, (0.5 * 2 + 1 * 3 + 0) / 6.0);
  EXPECT_DOUBLE_EQ(*c.omissionRate, 0.05);
  EXPECT_DOUBLE_EQ(*c.hallucinationRatio, 4.0 / 80);
  EXPECT_DOUBLE_EQ(*c.rtfMedian, 0.2);
  EXPECT_DOUBLE_EQ(*c.rtfP90, 0.28);
  EXPECT_DOUBLE_EQ(*c.timingCoverageMedian, 1.0);
  EXPECT_DOUBLE_EQ(*c.outOfSpeechRatioMedian, 0.05);
  EXPECT_DOUBLE_EQ(*c.overLimitRatioMedian, 0.1);
  EXPECT_DOUBLE_EQ(*c.overWidthRatioMedian, 0.3);
  EXPECT_DOUBLE_EQ(*c.widthP90, 18.8);
  EXPECT_DOUBLE_EQ(*c.boundaryOnBreakMedian, 0.7);
  EXPECT_DOUBLE_EQ(*c.anchorRatioMedian, 0.7);
  EXPECT_DOUBLE_EQ(*c.startMedianMs, 200);
  EXPECT_DOUBLE_EQ(*c.hitRate300ms, 0.75);
  EXPECT_FALSE(c.deltaVsBaseline);

  // Accuracy never goes below 0.
  const Summary worse = summarize({report("a", "x", 30, 10)}, "d", "t", {}, std::nullopt);
  EXPECT_EQ(worse.configs[0].accuracy, std::optional<double>(0));
}

// The list holds positions counted from 1, while the map's keys and values count from 0. So 2
// looks up key 1, finds 2 and returns 3, and 1 looks up key 0 and returns 1 and 2: {2, 1} becomes
// {3, 1, 2}. A position without an entry yields nothing, and repeats in the input are repeated in
// the output.
TEST(RemapOptionalIndices, Cases) {
  EXPECT_TRUE(remapOptionalIndices({}, {{0, {1}}}).empty());
  EXPECT_EQ(remapOptionalIndices({2, 1}, {{0, {0, 1}}, {1, {2}}}), (std::vector<int>{3, 1, 2}));
  EXPECT_TRUE(remapOptionalIndices({5}, {{0, {0}}}).empty());
  EXPECT_EQ(remapOptionalIndices({1, 1}, {{0, {3}}}), (std::vector<int>{4, 4}));
}

}  // namespace
}  // namespace vorlane::EvalRunner
