/*
 * Checks the Markdown report that markdown builds from a summary and its sample reports, and the
 * cell formatters behind it. Two complete documents are compared character by character, one for a
 * rich input and one without configurations; other tests vary the rich input and look for single
 * rows or headings. The aggregate tables are fed from the summary, while sample rows and stage
 * times come from the reports, joined to a configuration by label. A change of wording or columns
 * therefore has to be made in the expected texts too.
 */
#include "evaluation/eval_report.h"

#include <gtest/gtest.h>


namespace vorlane::EvalReport {
namespace {

using EvalMetrics::ConfidenceInterval;
using EvalRunner::ConfigSummary;
using EvalRunner::SampleReport;
using EvalRunner::ScriptMode;
using EvalRunner::Summary;

// Several values round visibly: 61.4 becomes 61s, 0.876 becomes 88% and 0.256 becomes 0.26. The
// stage times end with their total, 1.25 + 2 + 10 + 0.5 = 13.75.
SampleReport sampleReport(const QString& sample, const QString& label, ScriptMode mode) {
  SampleReport r;
  r.sample = sample;
  r.config = EvalRunner::Config(label, mode);
  r.mediaSeconds = 61.4;
  r.text.referenceCharacters = 300;
  r.text.accuracy = 0.9123;
  r.hallucination.ratio = 0.015;
  r.anchorRatio = 0.876;
  r.skippedScriptCount = 2;
  r.insertionCount = 1;
  r.itemCount = 40;
  r.rtf = 0.256;
  r.stage = {1.25, 2, 10, 0.5, 13.75};
  return r;
}

// Two configurations (one compared with the baseline), an excluded sample,
// warnings and reference timings for one configuration only.
struct TwoConfigurations {
  Summary summary;
  std::vector<SampleReport> reports;

  TwoConfigurations() {
    summary.dataset = "data2";
    summary.generatedAt = "2026-08-03T10:00:00Z";
    summary.sampleCount = 2;
    summary.totalMediaSeconds = 1800;
    summary.excludedSamples = {"b"};
    summary.baseline = "base";
    summary.warnings = {"第一条", "第二条"};

    ConfigSummary base;
    base.label = "base";
    base.mode = ScriptMode::transcribe;
    base.sampleCount = 2;
    base.cer = ConfidenceInterval{0.1234, 0.1002, 0.1488, 2, 2000};
    base.accuracy = 0.8766;
    base.semanticReviewedSampleCount = 1;
    base.publishableSemanticAccuracy = 0.95;
    base.comparableAccuracy = 0.9;
    base.rtfMedian = 0.2;
    base.rtfP90 = 0.3;
    base.properNounCER = 0.05;
    base.properNounRecall = 0.8;
    base.omissionRate = 0.02;
    base.hallucinationRatio = 0.001;
    base.overLimitRatioMedian = 0;
    base.overWidthRatioMedian = 0;
    base.widthP90 = 14.44;
    base.boundaryOnBreakMedian = 0.915;
    // A kind listed with 0 prints 0%, but a kind missing from the map prints a dash, so digit and
    // the unlisted kinds differ in the table.
    base.errorComposition = {{"homophone", 0.5}, {"deletion", 0.25}, {"insertion", 0.25}, {"digit", 0}};
    base.startMedianMs = 120.4;
    base.hitRate300ms = 0.9;
    base.timingCoverageMedian = 0.98765;
    base.outOfSpeechRatioMedian = 0.0312;

    ConfigSummary other;
    // The bar would split a table cell, so cells show the label escaped as new\|model, while the
    // section heading shows it as it is.
    other.label = "new|model";
    other.mode = ScriptMode::hybrid;
    other.sampleCount = 2;
    other.cer = ConfidenceInterval{0.11, std::nullopt, std::nullopt, 1, 0};
    other.anchorRatioMedian = 0.9;
    other.deltaVsBaseline = ConfidenceInterval{-0.012, -0.02, -0.004, 2, 2000};

    summary.configs = {base, other};

    reports = {sampleReport("c", "base", ScriptMode::transcribe), sampleReport("b", "base", ScriptMode::transcribe),
               sampleReport("a", "new|model", ScriptMode::hybrid), sampleReport("zz", "unknown", ScriptMode::hybrid)};
    reports[0].semanticReview = SampleReport::SemanticReview{true, 0.95, 20, 1};
    reports[0].semanticReview->referenceReliability = "高";
    // An invalid review hides its accuracy: the row of b shows a dash instead of 50.00%, though
    // its 3 error units are still printed.
    reports[1].semanticReview = SampleReport::SemanticReview{false, 0.5, 20, 3};
    // A line break would end the table row, so it becomes a space, and the bar is escaped.
    reports[1].semanticReview->referenceReliability = "低|\n存疑";
  }
};

// Expected output for TwoConfigurations, including the blank line at the end. The stage table adds
// up reports: base has two, so 2 x 1.25 gives 2.5s and 2 x 13.75 gives 27.5s, with the excluded b
// counted. The single report of the other configuration shows exact ties going to the even digit,
// 1.25 to 1.2s and 13.75 to 13.8s.
const char* twoConfigurationsDocument = R"(# ASR 评测报告

- 数据集：`data2`
- 生成时间：2026-08-03T10:00:00Z
- 样本：2 个，共 30.0 分钟
- 基线配置：`base`
- 声学字面分走产品自身的 `Pipeline.process`；可发布语义分来自独立联网裁决（若有）

## 读这份报告前必须知道

- 第一条
- 第二条

## 配置总览

| 配置 | 模式 | 样本 | 声学字面准确率 | 字面 CER（95% 置信区间） | 字符可比分 | 可发布语义准确率 | 语义已审 | 与基线差值 | RTF 中位 | RTF P90 |
|---|---|---:|---:|---|---:|---:|---:|---|---:|---:|
| `base` | 无稿听译 | 2 | 87.66% | 12.34%　[10.02%, 14.88%] | 90.00% | 95.00% | 1 | — | 0.20 | 0.30 |
| `new\|model` | 有稿·跟随口播 | 2 | — | 11.00%（样本不足，无区间） | — | — | 0 | -1.20% [-2.00%, -0.40%] 更好 | — | — |

“字符可比分”仍是确定性的字符指标；“可发布语义准确率”按意义单元审核，豁免粤普等义、真实英文、无信息语气词/重复及无害字幕优化，但人名、数字、否定、动作、事实和术语错误仍扣分。

## 质量细项

| 配置 | 专名 CER | 专名原样召回 | 漏字率 | 幻听率 | 锚点率中位 | 超上限占比 | 超屏宽占比 | 行宽 P90 | 断点合理占比 |
|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|
| `base` | 5.00% | 80.00% | 2.00% | 0.10% | — | 0.00% | 0.00% | 14.4 | 92% |
| `new\|model` | — | — | — | — | 90% | — | — | — | — |

「超上限」与「超屏宽」均按产品显示宽度判定（汉字与全角标点 1，拉丁字母数字 0.5）；前者保留为流水线回归哨兵，后者为兼容旧报告字段。

## 时间轴

| 配置 | 起点偏差中位 | ±300ms 命中率 | 时长覆盖率中位 | 越界时长占比 |
|---|---:|---:|---:|---:|
| `base` | 120 ms | 90% | 0.988 | 3.12% |
| `new\|model` | — ms | — | — | — |

## 错误构成

同音/近音占比高 → 声学与语言模型的判别能力问题，换模型比加规则有效；
删除占比高 → VAD 漏切或漏念；插入占比高 → 幻听或重复解码。

| 配置 | 同音 | 近音 | 的地得 | 数字 | 英文 | 其他替换 | 漏字 | 多字 |
|---|---:|---:|---:|---:|---:|---:|---:|---:|
| `base` | 50% | — | — | 0% | — | — | 25% | 25% |
| `new\|model` | — | — | — | — | — | — | — | — |

## 逐样本明细

标 ⊘ 的样本标准答案不完整，其 CER 衡量的是标注缺口而非识别质量，已从上面所有聚合数字里排除。

### `base`（无稿听译）

| 样本 | 时长 | 标准答案字数 | 声学字面准确率 | 可发布语义准确率 | 参考可靠性 | 真实错误单元 | 幻听率 | 锚点率 | 漏念 | 补回 | 条数 | RTF |
|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|
| ⊘ b | 61s | 300 | 91.23% | — | 低\| 存疑 | 3 | 1.50% | — | 2 | 1 | 40 | 0.26 |
| c | 61s | 300 | 91.23% | 95.00% | 高 | 1 | 1.50% | — | 2 | 1 | 40 | 0.26 |

### `new|model`（有稿·跟随口播）

| 样本 | 时长 | 标准答案字数 | 声学字面准确率 | 可发布语义准确率 | 参考可靠性 | 真实错误单元 | 幻听率 | 锚点率 | 漏念 | 补回 | 条数 | RTF |
|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|
| a | 61s | 300 | 91.23% | — | — | 0 | 1.50% | 88% | 2 | 1 | 40 | 0.26 |

## 阶段耗时

| 配置 | 抽音频 | VAD | 解码 | 对齐 | 合计 |
|---|---:|---:|---:|---:|---:|
| `base` | 2.5s | 4.0s | 20.0s | 1.0s | 27.5s |
| `new\|model` | 1.2s | 2.0s | 10.0s | 0.5s | 13.8s |

)";

// Without configurations the headings and table heads stay but have no rows. The warnings section
// is gone, the baseline is a dash, and the timing section takes its short form because no
// configuration brings a start deviation.
const char* noConfigurationsDocument = R"(# ASR 评测报告

- 数据集：``
- 生成时间：
- 样本：0 个，共 0.0 分钟
- 基线配置：`—`
- 声学字面分走产品自身的 `Pipeline.process`；可发布语义分来自独立联网裁决（若有）

## 配置总览

| 配置 | 模式 | 样本 | 声学字面准确率 | 字面 CER（95% 置信区间） | 字符可比分 | 可发布语义准确率 | 语义已审 | 与基线差值 | RTF 中位 | RTF P90 |
|---|---|---:|---:|---|---:|---:|---:|---|---:|---:|

“字符可比分”仍是确定性的字符指标；“可发布语义准确率”按意义单元审核，豁免粤普等义、真实英文、无信息语气词/重复及无害字幕优化，但人名、数字、否定、动作、事实和术语错误仍扣分。

## 质量细项

| 配置 | 专名 CER | 专名原样召回 | 漏字率 | 幻听率 | 锚点率中位 | 超上限占比 | 超屏宽占比 | 行宽 P90 | 断点合理占比 |
|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|

「超上限」与「超屏宽」均按产品显示宽度判定（汉字与全角标点 1，拉丁字母数字 0.5）；前者保留为流水线回归哨兵，后者为兼容旧报告字段。

## 时间轴

数据集没有 SRT 参考时间轴，只能做无参考体检：时长覆盖率应接近 1，越界时长占比应接近 0。

| 配置 | 时长覆盖率中位 | 越界时长占比中位 |
|---|---:|---:|

## 错误构成

同音/近音占比高 → 声学与语言模型的判别能力问题，换模型比加规则有效；
删除占比高 → VAD 漏切或漏念；插入占比高 → 幻听或重复解码。

| 配置 | 同音 | 近音 | 的地得 | 数字 | 英文 | 其他替换 | 漏字 | 多字 |
|---|---:|---:|---:|---:|---:|---:|---:|---:|

## 逐样本明细

标 ⊘ 的样本标准答案不完整，其 CER 衡量的是标注缺口而非识别质量，已从上面所有聚合数字里排除。

## 阶段耗时

| 配置 | 抽音频 | VAD | 解码 | 对齐 | 合计 |
|---|---:|---:|---:|---:|---:|

)";

TEST(EvalReport, GoldenDocuments) {
  TwoConfigurations f;
  EXPECT_EQ(markdown(f.summary, f.reports).toStdString(), twoConfigurationsDocument);

  Summary none;
  // The name must leave no trace in the document: exclusion shows as a mark on a sample row, and
  // there is no such row here.
  none.excludedSamples = {"x"};
  EXPECT_EQ(markdown(none, {}).toStdString(), noConfigurationsDocument);
}

TEST(EvalReport, DocumentForms) {
  TwoConfigurations f;
  f.summary.warnings.clear();
  const QString text = markdown(f.summary, f.reports);
  EXPECT_TRUE(text.contains(QStringLiteral("（若有）\n\n## 配置总览\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("读这份报告前必须知道")));
  EXPECT_TRUE(text.endsWith(QStringLiteral("|\n\n")));
  EXPECT_FALSE(text.contains(QStringLiteral("zz")));  // a label of no configuration shows nowhere

  // Without reference timings anywhere the short timing table is used.
  f.summary.configs[0].startMedianMs.reset();
  f.summary.baseline.reset();
  // The second configuration never had a start median, and the first still has its hit rate of
  // 0.9, so the choice of table rests on the median.
  const QString noTiming = markdown(f.summary, f.reports);
  EXPECT_TRUE(noTiming.contains(QStringLiteral("| `base` | 0.988 | 3.12% |\n")));
  EXPECT_FALSE(noTiming.contains(QStringLiteral("起点偏差中位")));
  EXPECT_TRUE(noTiming.contains(QStringLiteral("- 基线配置：`—`\n")));
}

TEST(EvalReport, Cells) {
  EXPECT_EQ(percentText(0.1234, 2), QStringLiteral("12.34%"));
  EXPECT_EQ(percentText(0.1234, 0), QStringLiteral("12%"));
  EXPECT_EQ(percentText(std::nullopt, 2), QStringLiteral("—"));
  EXPECT_EQ(numberText(1.25, 1), QStringLiteral("1.2"));  // printf's rounding of an exact tie
  EXPECT_EQ(numberText(1234567.5, 0), QStringLiteral("1234568"));
  EXPECT_EQ(numberText(std::nullopt, 1), QStringLiteral("—"));

  EXPECT_EQ(cerIntervalText({std::nullopt, 0.1, 0.2, 3, 2000}), QStringLiteral("—"));
  EXPECT_EQ(cerIntervalText({0.1234, std::nullopt, 0.2, 1, 0}), QStringLiteral("12.34%（样本不足，无区间）"));
  EXPECT_EQ(cerIntervalText({0.1234, 0.1002, 0.1488, 3, 2000}), QStringLiteral("12.34%\u3000[10.02%, 14.88%]"));

  struct Case {
    std::optional<ConfidenceInterval> delta;
    const char* text;
  };
  // No point gives a dash; a missing bound leaves the point alone, without a plus sign; two bounds
  // add the interval, signs and a verdict. The verdict needs the whole interval on one side of 0,
  // below for better and above for worse. A bound of exactly 0 counts as undecided, as in [+0.00%,
  // +2.00%].
  const Case cases[] = {
      {std::nullopt, "—"},
      {ConfidenceInterval{std::nullopt, -0.1, 0.1, 2, 2000}, "—"},
      {ConfidenceInterval{-0.012, std::nullopt, std::nullopt, 1, 0}, "-1.20%"},
      {ConfidenceInterval{0.012, 0.01, std::nullopt, 1, 0}, "1.20%"},
      {ConfidenceInterval{-0.001, -0.005, 0.003, 2, 2000}, "-0.10% [-0.50%, +0.30%] 无法区分"},
      {ConfidenceInterval{-0.012, -0.02, -0.004, 2, 2000}, "-1.20% [-2.00%, -0.40%] 更好"},
      {ConfidenceInterval{0.012, 0.004, 0.02, 2, 2000}, "+1.20% [+0.40%, +2.00%] 更差"},
      {ConfidenceInterval{0.01, 0, 0.02, 2, 2000}, "+1.00% [+0.00%, +2.00%] 无法区分"},
      {ConfidenceInterval{-0.01, -0.02, 0, 2, 2000}, "-1.00% [-2.00%, +0.00%] 无法区分"},
  };
  for (const Case& c : cases) EXPECT_EQ(deltaText(c.delta), QString::fromUtf8(c.text)) << c.text;
}

TEST(EvalReport, SampleRowsAndStageSums) {
  TwoConfigurations f;
  // Rows sorted by sample, equal names in input order.
  f.reports.push_back(sampleReport("a", "base", ScriptMode::transcribe));
  // The two added rows differ in this count alone, which makes their order visible.
  f.reports.back().itemCount = 7;
  f.reports.push_back(sampleReport("a", "base", ScriptMode::transcribe));
  f.reports.back().itemCount = 8;
  const QString text = markdown(f.summary, f.reports);
  const qsizetype first = text.indexOf(QStringLiteral("| a | 61s | 300 | 91.23% | — | — | 0 | 1.50% | — | 2 | 1 | 7 |"));
  const qsizetype second = text.indexOf(QStringLiteral("| a | 61s | 300 | 91.23% | — | — | 0 | 1.50% | — | 2 | 1 | 8 |"));
  const qsizetype b = text.indexOf(QStringLiteral("| ⊘ b |"));
  // indexOf gives -1 for a missing text, so without this check a missing first row would pass the
  // comparison below.
  ASSERT_GE(first, 0);
  EXPECT_LT(first, second);
  EXPECT_LT(second, b);
  // Stage sums count every report, excluded ones too.
  EXPECT_TRUE(text.contains(QStringLiteral("| `base` | 5.0s | 8.0s | 40.0s | 2.0s | 55.0s |")));
}

}  // namespace
}  // namespace vorlane::EvalReport
