// Resegmenter stages on the installed dictionary:
// - script sentence ends on the fuzzy path: 2,000 lines against a
//   40,000-character script they differ from (aim < 1 s);
// - recognised punctuation of 2,000 lines with 25,000 words (aim < 200 ms);
// - pause commas of 2,000 spans of about 20 characters (aim < 1 s);
// - boundary repair of 2,000 lines with 25,000 words (aim < 300 ms);
// - the join test at the 1,999 seams of those lines (aim < 300 ms);
// - the whole re-cut of those lines, as the realignment calls it (boundaries
//   preserved, no script) and with the script (aim < 3 s each).

#include "platform/transform/characters.h"
#include "segmentation/resegmenter/boundary_repair.h"
#include "segmentation/resegmenter/recognized_punctuation.h"
#include "segmentation/resegmenter/reviewed_subtitle_resegmenter.h"
#include "segmentation/resegmenter/script_sentence_ends.h"
#include "segmentation/resegmenter/span_joining.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <random>
#include <vector>

namespace {

using namespace vorlane;

const QStringList& wordPool() {
  static const QStringList pool = QStringLiteral(
      "我们 今天 一起 来 聊一聊 人工智能 在 日常 生活 中的 应用 比如 手机 里的 语音 助手 自动 驾驶 汽车 还有 "
      "实时 翻译 其实 很多 人 并不 知道 这些 技术 背后 都 离不开 大量 的 数据 和 复杂 算法 需要 面对 现实 "
      "进步 同时 隐私 保护 问题 也 越来越 突出 接下来 我 会 用 三个 例子 说明 这个 希望 大家 看完 之后 能 有 "
      "自己 判断 按照 计划 去年 一共 完成 了 两部 作品 改编")
                                      .split(u' ');
  return pool;
}

// A transcript of recognised words, about 1.6 words per line-second, with a
// mark after some words and pauses between some of them.
struct Recording {
  std::vector<TimedWord> words;
  std::vector<SubtitleItem> lines;  // the words' letters, about 20 characters per line
  QString script;                   // the same text with sentence ends, and an extra word after every tenth line
};

Recording recording(int lineCount, int wordsPerLine) {
  std::mt19937 random(11);
  const QStringList& pool = wordPool();
  Recording r;
  double t = 0;
  for (int i = 0; i < lineCount; ++i) {
    QString text;
    const double lineStart = t;
    for (int w = 0; w < wordsPerLine; ++w) {
      QString word = pool[static_cast<qsizetype>(random() % pool.size())];
      text += word;
      r.script += word;
      const unsigned roll = random() % 10;
      if (w + 1 == wordsPerLine && roll < 5) {
        word += u'。';
        r.script += u'。';
      } else if (roll == 0) {
        word += u',';
        r.script += u'，';
      }
      const double duration = 0.12 * characterCount(word);
      const double pause = roll < 2 ? 0.5 : 0.05;
      r.words.emplace_back(word, t, t + duration, 0.9);
      t += duration + pause;
    }
    if (i % 10 == 9) r.script += pool[static_cast<qsizetype>(random() % pool.size())];
    r.lines.emplace_back(text, lineStart, t);
  }
  return r;
}

void BM_ScriptSentenceEndsFuzzy(benchmark::State& state) {
  const Recording r = recording(2000, 10);
  QString script = r.script;
  script.truncate(40000);
  std::size_t found = 0;
  for (auto _ : state) found = ReviewedSubtitleResegmenter::scriptSentenceEndIndices(r.lines, script).size();
  state.counters["script characters"] = characterCount(script);
  state.counters["protected"] = static_cast<double>(found);
}
BENCHMARK(BM_ScriptSentenceEndsFuzzy)->Unit(benchmark::kMillisecond);

void BM_TransferRecognizedPunctuation(benchmark::State& state) {
  const Recording r = recording(2000, 12);
  int changed = 0;
  for (auto _ : state) {
    changed = 0;
    for (const SubtitleItem& line : r.lines)
      changed += ReviewedSubtitleResegmenter::transferRecognizedPunctuation(line, r.words).text != line.text;
  }
  state.counters["words"] = static_cast<double>(r.words.size());
  state.counters["lines changed"] = changed;
}
BENCHMARK(BM_TransferRecognizedPunctuation)->Unit(benchmark::kMillisecond);

void BM_InsertingPauseCommas(benchmark::State& state) {
  const Recording r = recording(2000, 8);
  ReviewedSubtitleResegmenter::insertingPauseCommas(r.lines[0].text, r.words, r.lines[0].start,
                                                    r.lines[0].end);  // loads the dictionary outside the timing
  int changed = 0;
  for (auto _ : state) {
    changed = 0;
    for (const SubtitleItem& line : r.lines)
      changed += ReviewedSubtitleResegmenter::insertingPauseCommas(line.text, r.words, line.start, line.end) != line.text;
  }
  state.counters["spans changed"] = changed;
}
BENCHMARK(BM_InsertingPauseCommas)->Unit(benchmark::kMillisecond);

void BM_RepairAdjacentBoundaries(benchmark::State& state) {
  const Recording r = recording(2000, 12);
  ReviewedSubtitleResegmenter::repairAdjacentBoundaries(r.lines, r.words, false, {});  // loads the dictionary
  int changed = 0;
  for (auto _ : state) {
    const auto out = ReviewedSubtitleResegmenter::repairAdjacentBoundaries(r.lines, r.words, false, {});
    changed = 0;
    for (std::size_t i = 0; i < out.size(); ++i) changed += out[i].text != r.lines[i].text;
  }
  state.counters["words"] = static_cast<double>(r.words.size());
  state.counters["lines changed"] = changed;
}
BENCHMARK(BM_RepairAdjacentBoundaries)->Unit(benchmark::kMillisecond);

void BM_ShouldJoin(benchmark::State& state) {
  const Recording r = recording(2000, 12);
  int joined = 0;
  for (auto _ : state) {
    joined = 0;
    for (std::size_t i = 0; i + 1 < r.lines.size(); ++i) {
      const SubtitleItem& line = r.lines[i];
      const ReviewedSubtitleResegmenter::SemanticSpan span{line.text, line.start, line.end, static_cast<int>(i)};
      joined += ReviewedSubtitleResegmenter::shouldJoin(span, r.lines[i + 1], r.words);
    }
  }
  state.counters["joined"] = joined;
}
BENCHMARK(BM_ShouldJoin)->Unit(benchmark::kMillisecond);

void BM_ResegmenterSplit(benchmark::State& state) {
  const bool withScript = state.range(0) != 0;
  const Recording r = recording(2000, 12);
  const QString script = withScript ? r.script : QString();
  const bool preserve = !withScript;
  ReviewedSubtitleResegmenter::split({r.lines[0]}, r.words, 14, 18, {}, preserve, script);  // loads the dictionary
  std::size_t lines = 0;
  for (auto _ : state)
    lines = ReviewedSubtitleResegmenter::split(r.lines, r.words, 14, 18, {}, preserve, script).items.size();
  state.counters["words"] = static_cast<double>(r.words.size());
  state.counters["lines out"] = static_cast<double>(lines);
}
BENCHMARK(BM_ResegmenterSplit)->Arg(0)->Arg(1)->ArgName("script")->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
