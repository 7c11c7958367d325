/*
 * Renders an evaluation summary and its per-sample reports as one Markdown document with Chinese
 * headings. markdown() collects the lines section by section: overview, quality, timing, error
 * composition, sample details and stage times. Table rows follow the order of summary.configs, and
 * the per-sample reports are looked up by configuration label. Small helpers format the cells, and
 * a missing value shows as a dash, which keeps it distinct from a measured zero. Nothing is
 * written to disk; the caller gets the text.
 */
#include "evaluation/eval_report.h"

#include "evaluation/fixed_text.h"
#include "evaluation/text_alignment.h"

#include <QStringList>

#include <algorithm>
#include <array>

namespace vorlane::EvalReport {

namespace {

using EvalRunner::ConfigSummary;
using EvalRunner::SampleReport;
using EvalRunner::ScriptMode;

// Stands for a value that is absent, in table cells and for a missing baseline.
const QString dash = QStringLiteral("—");

QString fixed(double value, int digits) { return EvalMetrics::fixedText(value, digits); }

// printf's "%+.Nf": a sign always.
QString signedFixed(double value, int digits) {
  const QString text = fixed(value, digits);
  // Looks at the formatted text rather than the number, so a minus already printed never gets a
  // plus in front. Zero printed without a sign becomes "+0.00".
  return text.startsWith(QLatin1Char('-')) ? text : QStringLiteral("+") + text;
}

// User text inside a table cell: a "|" would end the cell and a line break
// the row.
QString cellText(QString text) {
  // CR LF goes first so that the pair becomes one space; the two single replacements after it
  // would otherwise leave two.
  text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
  text.replace(QLatin1Char('\n'), QLatin1Char(' '));
  text.replace(QLatin1Char('\r'), QLatin1Char(' '));
  text.replace(QStringLiteral("|"), QStringLiteral("\\|"));
  return text;
}

QString configCell(const QString& label) { return QStringLiteral("`") + cellText(label) + QStringLiteral("`"); }

QString modeLabel(ScriptMode mode) {
  switch (mode) {
    case ScriptMode::hybrid:
      return QStringLiteral("有稿·跟随口播");
    case ScriptMode::strict:
      return QStringLiteral("有稿·严格跟稿");
    case ScriptMode::transcribe:
      return QStringLiteral("无稿听译");
  }
  // Reached only by a value outside the enumerators, which gives an empty label.
  return {};
}

QString errorKindLabel(EvalMetrics::ErrorKind kind) {
  using EvalMetrics::ErrorKind;
  switch (kind) {
    case ErrorKind::homophone:
      return QStringLiteral("同音");
    case ErrorKind::nearHomophone:
      return QStringLiteral("近音");
    case ErrorKind::deDiDe:
      return QStringLiteral("的地得");
    case ErrorKind::digit:
      return QStringLiteral("数字");
    case ErrorKind::latin:
      return QStringLiteral("英文");
    case ErrorKind::otherSubstitution:
      return QStringLiteral("其他替换");
    case ErrorKind::deletion:
      return QStringLiteral("漏字");
    case ErrorKind::insertion:
      return QStringLiteral("多字");
  }
  return {};
}

// {"a", "b"} becomes "| a | b |". Cells are inserted as they are, so user text must go through
// cellText first, and the number of cells must match the table's header.
QString row(const QStringList& cells) { return QStringLiteral("| ") + cells.join(QStringLiteral(" | ")) + QStringLiteral(" |"); }

QString count(std::int64_t value) { return QString::number(value); }

// Builds the thirteen cells of one line in the details table, in the order of the header written
// by markdown(). Change both together.
QString sampleRow(const SampleReport& r, const QStringList& excluded) {
  const QString name = (excluded.contains(r.sample) ? QStringLiteral("⊘ ") : QString()) + cellText(r.sample);
  const auto& review = r.semanticReview;
  // The semantic accuracy needs a review marked valid, whereas the reliability and error units
  // below are shown for any review. Without a review, the reliability is a dash and the error
  // units read 0.
  const QString semantic =
      review && review->valid ? percentText(review->accuracy, 2) : dash;
  const QString reliability = review ? cellText(review->referenceReliability) : dash;
  const QString errorUnits = count(review ? review->errorUnits : 0);
  // Transcribing has no script to anchor to, so the ratio is shown as a dash instead of a
  // percentage.
  const QString anchor = r.config.mode == ScriptMode::transcribe ? dash : fixed(r.anchorRatio * 100, 0) + QStringLiteral("%");
  return row({name, fixed(r.mediaSeconds, 0) + QStringLiteral("s"), count(r.text.referenceCharacters),
              percentText(r.text.accuracy, 2), semantic, reliability, errorUnits,
              percentText(r.hallucination.ratio, 2), anchor, count(r.skippedScriptCount), count(r.insertionCount),
              count(r.itemCount), numberText(r.rtf, 2)});
}

}  // namespace

// Takes a fraction, not a percentage: 0.125 with two digits gives "12.50%".
QString percentText(const std::optional<double>& fraction, int digits) {
  if (!fraction) return dash;
  return fixed(*fraction * 100, digits) + QStringLiteral("%");
}

QString numberText(const std::optional<double>& value, int digits) {
  if (!value) return dash;
  return fixed(*value, digits);
}

// A point of 0.08 with bounds 0.06 and 0.1 gives "8.00%", an ideographic space and "[6.00%,
// 10.00%]". If either bound is missing, the point is kept with a note that there are too few
// samples for an interval.
QString cerIntervalText(const EvalMetrics::ConfidenceInterval& cer) {
  if (!cer.point) return dash;
  const QString point = percentText(cer.point, 2);
  if (!cer.low || !cer.high) return point + QStringLiteral("（样本不足，无区间）");
  return point + QChar(0x3000) + QStringLiteral("[") + percentText(cer.low, 2) + QStringLiteral(", ") +
         percentText(cer.high, 2) + QStringLiteral("]");
}

// Shows a difference from the baseline with its interval and a verdict. A point of -0.02 with
// bounds -0.035 and -0.005 gives "-2.00% [-3.50%, -0.50%] 更好". Lower counts as better, as for an
// error rate.
QString deltaText(const std::optional<EvalMetrics::ConfidenceInterval>& delta) {
  if (!delta || !delta->point) return dash;
  // Without both bounds there is no verdict, and the point has no forced plus sign: 0.02 reads
  // "2.00%".
  if (!delta->low || !delta->high) return percentText(delta->point, 2);
  const double point = *delta->point, low = *delta->low, high = *delta->high;
  QString verdict;
  // The interval is tested before the sign of the point. If it contains zero, or just touches it,
  // the result is "cannot be told apart", however large the point is.
  if (low <= 0 && high >= 0) {
    verdict = QStringLiteral("无法区分");
  } else if (point < 0) {
    verdict = QStringLiteral("更好");
  } else {
    verdict = QStringLiteral("更差");
  }
  return signedFixed(point * 100, 2) + QStringLiteral("% [") + signedFixed(low * 100, 2) + QStringLiteral("%, ") +
         signedFixed(high * 100, 2) + QStringLiteral("%] ") + verdict;
}

// Groups reports by label, keeping the input order within each group. The pointers refer to
// elements of the caller's vector, so the map must not outlive it, nor be used after the vector is
// resized.
std::map<QString, std::vector<const SampleReport*>> reportsByConfig(const std::vector<SampleReport>& reports) {
  std::map<QString, std::vector<const SampleReport*>> byLabel;
  for (const SampleReport& r : reports) byLabel[r.config.label].push_back(&r);
  return byLabel;
}

// Each element of lines is one output line, and an empty QString is a blank line. The blank lines
// matter: Markdown needs them to separate headings, paragraphs and tables.
QString markdown(const EvalRunner::Summary& summary, const std::vector<SampleReport>& reports) {
  QStringList lines;
  const auto& configs = summary.configs;
  const auto byLabel = reportsByConfig(reports);
  // Returns null for a configuration without reports, which the two per-sample sections use to
  // skip it. The summary tables still list it.
  auto reportsOf = [&](const QString& label) -> const std::vector<const SampleReport*>* {
    const auto it = byLabel.find(label);
    return it == byLabel.end() || it->second.empty() ? nullptr : &it->second;
  };

  lines << QStringLiteral("# ASR 评测报告") << QString()
        << QStringLiteral("- 数据集：`") + summary.dataset + QStringLiteral("`")
        << QStringLiteral("- 生成时间：") + summary.generatedAt
        << QStringLiteral("- 样本：") + count(summary.sampleCount) + QStringLiteral(" 个，共 ") +
               fixed(summary.totalMediaSeconds / 60, 1) + QStringLiteral(" 分钟")
        << QStringLiteral("- 基线配置：`") + summary.baseline.value_or(dash) + QStringLiteral("`")
        << QStringLiteral("- 声学字面分走产品自身的 `Pipeline.process`；可发布语义分来自独立联网裁决（若有）") << QString();

  // The warnings come before any table, and the whole section is dropped when there are none.
  if (!summary.warnings.isEmpty()) {
    lines << QStringLiteral("## 读这份报告前必须知道") << QString();
    for (const QString& w : summary.warnings) lines << QStringLiteral("- ") + w;
    lines << QString();
  }

  lines << QStringLiteral("## 配置总览") << QString()
        << QStringLiteral("| 配置 | 模式 | 样本 | 声学字面准确率 | 字面 CER（95% 置信区间） | 字符可比分 | 可发布语义准确率 | 语义已审 | 与基线差值 | RTF 中位 | RTF P90 |")
        << QStringLiteral("|---|---|---:|---:|---|---:|---:|---:|---|---:|---:|");
  // The eleven cells follow the header above position by position; a column added there needs its
  // cell here and its mark in the separator line.
  for (const ConfigSummary& c : configs) {
    lines << row({configCell(c.label), modeLabel(c.mode), count(c.sampleCount), percentText(c.accuracy, 2),
                  cerIntervalText(c.cer), percentText(c.comparableAccuracy, 2),
                  percentText(c.publishableSemanticAccuracy, 2), count(c.semanticReviewedSampleCount.value_or(0)),
                  deltaText(c.deltaVsBaseline), numberText(c.rtfMedian, 2), numberText(c.rtfP90, 2)});
  }
  lines << QString()
        << QStringLiteral("“字符可比分”仍是确定性的字符指标；“可发布语义准确率”按意义单元审核，豁免粤普等义、真实英文、无信息语气词/重复及无害字幕优化，但人名、数字、否定、动作、事实和术语错误仍扣分。")
        << QString();

  lines << QStringLiteral("## 质量细项") << QString()
        << QStringLiteral("| 配置 | 专名 CER | 专名原样召回 | 漏字率 | 幻听率 | 锚点率中位 | 超上限占比 | 超屏宽占比 | 行宽 P90 | 断点合理占比 |")
        << QStringLiteral("|---|---:|---:|---:|---:|---:|---:|---:|---:|---:|");
  // Ratios are printed as percentages, but the line width is a plain number with one decimal. All
  // of them may be absent and then show a dash.
  for (const ConfigSummary& c : configs) {
    lines << row({configCell(c.label), percentText(c.properNounCER, 2), percentText(c.properNounRecall, 2),
                  percentText(c.omissionRate, 2), percentText(c.hallucinationRatio, 2),
                  percentText(c.anchorRatioMedian, 0), percentText(c.overLimitRatioMedian, 2),
                  percentText(c.overWidthRatioMedian, 2), numberText(c.widthP90, 1),
                  percentText(c.boundaryOnBreakMedian, 0)});
  }
  lines << QString()
        << QStringLiteral("「超上限」与「超屏宽」均按产品显示宽度判定（汉字与全角标点 1，拉丁字母数字 0.5）；前者保留为流水线回归哨兵，后者为兼容旧报告字段。")
        << QString();

  lines << QStringLiteral("## 时间轴") << QString();
  // One configuration with a start deviation is enough to choose the wider table for all; the
  // others then show a dash in that column. If none has one, the shorter table below uses just the
  // two measures that need no reference times.
  const bool referenceTimings =
      std::any_of(configs.begin(), configs.end(), [](const ConfigSummary& c) { return c.startMedianMs.has_value(); });
  if (referenceTimings) {
    lines << QStringLiteral("| 配置 | 起点偏差中位 | ±300ms 命中率 | 时长覆盖率中位 | 越界时长占比 |")
          << QStringLiteral("|---|---:|---:|---:|---:|");
    for (const ConfigSummary& c : configs) {
      lines << row({configCell(c.label), numberText(c.startMedianMs, 0) + QStringLiteral(" ms"),
                    percentText(c.hitRate300ms, 0), numberText(c.timingCoverageMedian, 3),
                    percentText(c.outOfSpeechRatioMedian, 2)});
    }
  } else {
    lines << QStringLiteral("数据集没有 SRT 参考时间轴，只能做无参考体检：时长覆盖率应接近 1，越界时长占比应接近 0。") << QString()
          << QStringLiteral("| 配置 | 时长覆盖率中位 | 越界时长占比中位 |") << QStringLiteral("|---|---:|---:|");
    for (const ConfigSummary& c : configs) {
      lines << row({configCell(c.label), numberText(c.timingCoverageMedian, 3), percentText(c.outOfSpeechRatioMedian, 2)});
    }
  }
  lines << QString();

  lines << QStringLiteral("## 错误构成") << QString()
        << QStringLiteral("同音/近音占比高 → 声学与语言模型的判别能力问题，换模型比加规则有效；")
        << QStringLiteral("删除占比高 → VAD 漏切或漏念；插入占比高 → 幻听或重复解码。") << QString();
  QStringList kindHeader{QStringLiteral("配置")};
  QString kindSeparator = QStringLiteral("|---");
  // Header and separator grow in the same loop, so their column counts agree whatever kinds the
  // list holds. The rows below walk the same list, which keeps each share under its own heading.
  for (EvalMetrics::ErrorKind k : EvalMetrics::allErrorKinds()) {
    kindHeader << errorKindLabel(k);
    kindSeparator += QStringLiteral("|---:");
  }
  lines << row(kindHeader) << kindSeparator + QStringLiteral("|");
  for (const ConfigSummary& c : configs) {
    QStringList cells{configCell(c.label)};
    for (EvalMetrics::ErrorKind k : EvalMetrics::allErrorKinds()) {
      // The composition is keyed by the kind's toString name, not by the Chinese label in the
      // header. A kind missing from the map gives a dash; one stored as 0 gives "0%".
      const auto it = c.errorComposition.find(EvalMetrics::toString(k));
      cells << (it == c.errorComposition.end() ? dash : percentText(it->second, 0));
    }
    lines << row(cells);
  }
  lines << QString();

  lines << QStringLiteral("## 逐样本明细") << QString();
  // Explains the mark that sampleRow puts before excluded samples, so it is written only when the
  // summary names some.
  if (!summary.excludedSamples.isEmpty()) {
    lines << QStringLiteral("标 ⊘ 的样本标准答案不完整，其 CER 衡量的是标注缺口而非识别质量，已从上面所有聚合数字里排除。")
          << QString();
  }
  for (const ConfigSummary& c : configs) {
    const auto* own = reportsOf(c.label);
    if (own == nullptr) continue;
    // Copies the pointers, not the reports, because the grouped map is const and must keep its
    // order.
    std::vector<const SampleReport*> sorted = *own;
    // A stable sort keeps repeated reports of one sample in input order. QString's operator<
    // compares UTF-16 units, not scalars as the dataset listing does.
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const SampleReport* a, const SampleReport* b) { return a->sample < b->sample; });
    lines << QStringLiteral("### `") + c.label + QStringLiteral("`（") + modeLabel(c.mode) + QStringLiteral("）")
          << QString()
          << QStringLiteral("| 样本 | 时长 | 标准答案字数 | 声学字面准确率 | 可发布语义准确率 | 参考可靠性 | 真实错误单元 | 幻听率 | 锚点率 | 漏念 | 补回 | 条数 | RTF |")
          << QStringLiteral("|---|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---:|---:|");
    for (const SampleReport* r : sorted) lines << sampleRow(*r, summary.excludedSamples);
    lines << QString();
  }

  lines << QStringLiteral("## 阶段耗时") << QString() << QStringLiteral("| 配置 | 抽音频 | VAD | 解码 | 对齐 | 合计 |")
        << QStringLiteral("|---|---:|---:|---:|---:|---:|");
  for (const ConfigSummary& c : configs) {
    const auto* own = reportsOf(c.label);
    if (own == nullptr) continue;
    EvalRunner::Stage total;
    // Adds up all reports of the configuration, including those of excluded samples, since their
    // processing time was spent too. The total is summed from each report's own total rather than
    // from the four stages, so the columns need not add up to it.
    for (const SampleReport* r : *own) {
      total.extractSeconds += r->stage.extractSeconds;
      total.vadSeconds += r->stage.vadSeconds;
      total.decodeSeconds += r->stage.decodeSeconds;
      total.alignSeconds += r->stage.alignSeconds;
      total.totalSeconds += r->stage.totalSeconds;
    }
    const auto seconds = [](double v) { return fixed(v, 1) + QStringLiteral("s"); };
    lines << row({configCell(c.label), seconds(total.extractSeconds), seconds(total.vadSeconds),
                  seconds(total.decodeSeconds), seconds(total.alignSeconds), seconds(total.totalSeconds)});
  }
  lines << QString();

  // join puts breaks only between lines, so the final line feed is added here.
  return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

}  // namespace vorlane::EvalReport
