// Line quality of the two ways to subtitle lines on the installed dictionary,
// over two sets of spoken sentences (20-80 characters each) with the spans
// that a subtitler keeps whole: the 139 of line_quality_sentences.txt, some of
// them glossary terms the dictionary lacks (each path cuts with the glossary
// of the sentences it is given, as a run takes the task's), and the 63 of
// line_quality_sentences_fresh.txt, written apart from the first set and
// from the tests, with compounds, abbreviations before their verbs and time
// phrases whose words the dictionary tags otherwise than the rules first
// took them, and the 36 of line_quality_sentences_phrases.txt, written apart
// from both, with a time word before its clock time, a degree adverb before
// an adjective with 地, 各 before its bound word, a verb before its short
// object, foreign names with their middle dot and lists of 不 questions.
// Each path runs on each set ("/project", "/fresh", "/phrases"):
// - script: SentenceSplitter::split with the default line budget (18, 18);
// - segmenter: SpeechSegmenter::segment with its default options on
//   recogniser-like words (0.22 s a character, punctuation attached);
// - no script: Pipeline::realign without a script on the same words, and on
//   the words with their Chinese punctuation removed.
// Each run prints breaks inside spans, lines wider than 16 and 22, orphan
// lines (fewer than 4 letters, digits or ideographs; of them, those of one
// or two), characters lost or
// changed (clause and sentence marks aside), and the sentences whose lines differ when the whole set is cut as
// one recording instead of sentence by sentence. It prints figures and
// asserts none. With LINE_QUALITY_PRINT set it also prints the sentences
// with a break inside a span, the lines wider than 22, the orphan lines and
// the sentences cut differently inside the recording, with their breaks
// alone and inside it.

#include "core/pipeline.h"
#include "core/text_util.h"
#include "platform/language/task_words.h"
#include "platform/transform/characters.h"
#include "segmentation/segmenter/speech_segmenter.h"
#include "segmentation/sentence_splitter/sentence_splitter.h"
#include "segmentation/line_quality_cases.h"

#include <benchmark/benchmark.h>

#include <QFile>
#include <QStringList>

#include <cstdio>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace vorlane;

using Sentence = test::MarkedSentence;

constexpr const char* kProjectSet = "line_quality_sentences.txt";
constexpr const char* kFreshSet = "line_quality_sentences_fresh.txt";
constexpr const char* kPhraseSet = "line_quality_sentences_phrases.txt";

const std::vector<Sentence>& sentences(const char* name) {
  static std::map<std::string, std::vector<Sentence>> sets;
  auto [at, added] = sets.try_emplace(name);
  if (!added) return at->second;
  QFile file(QStringLiteral(VORLANE_BENCH_SOURCE_DIR "/") + QString::fromUtf8(name));
  if (!file.open(QIODevice::ReadOnly)) {
    std::fprintf(stderr, "cannot read %s\n", qPrintable(file.fileName()));
    return at->second;
  }
  for (const QString& line : QString::fromUtf8(file.readAll()).split(u'\n')) {
    if (line.trimmed().isEmpty() || line.startsWith(u'#')) continue;
    at->second.push_back(test::unmark(line.trimmed().toUtf8().constData()));
  }
  return at->second;
}

bool isContent(const QString& ch) { return TextUtil::containsSubtitleContent(ch); }

// The sentences as one recording of recogniser-like words, a pause after each.
std::vector<TimedWord> words(const std::vector<Sentence>& list) {
  std::vector<TimedWord> out;
  double t = 0;
  for (const Sentence& s : list) {
    const std::vector<TimedWord> more = test::recognisedWords(s.text, t);
    out.insert(out.end(), more.begin(), more.end());
    if (!more.empty()) t = more.back().end + 0.72;
  }
  return out;
}

struct Figures {
  int lines = 0;
  int breaks = 0;
  int breaksInSpans = 0;
  int over16 = 0;
  int over22 = 0;
  int orphans = 0;
  int short2 = 0;          // lines of one or two letters, digits or ideographs
  int lost = 0;            // input characters (spaces between words included) missing from the lines
  int dependent = 0;       // sentences cut differently inside the whole set
};

// The no-script chain places and drops clause and sentence marks itself
// (and removes them at line ends); they are not counted as lost.
bool isClauseOrSentenceMark(const QString& ch) { return QStringLiteral("，。！？；：、…").contains(ch); }

// The finishing clean-up writes one third-person pronoun.
bool same(const QString& a, const QString& b) {
  static const QString pronouns = QStringLiteral("他她它");
  return a == b || (pronouns.contains(a) && pronouns.contains(b));
}

// Break offsets of each sentence (into its chars), found by walking the lines
// over the sentences' characters in order; characters the lines do not hold
// count as lost (a space at a line edge is no loss).
std::vector<std::set<int>> breakOffsets(const std::vector<Sentence>& list, const QStringList& lines, int* lost) {
  QStringList all;
  std::vector<std::pair<int, int>> where;  // sentence and offset of each character of all
  for (std::size_t s = 0; s < list.size(); ++s) {
    for (int k = 0; k < list[s].chars.size(); ++k) {
      all.append(list[s].chars[k]);
      where.emplace_back(static_cast<int>(s), k);
    }
  }
  std::vector<std::set<int>> out(list.size());
  int at = 0;
  for (int li = 0; li < lines.size(); ++li) {
    const QStringList chars = graphemeClusters(lines[li]);
    for (int c = 0; c < chars.size(); ++c) {
      int found = -1;
      for (int j = at; j < all.size() && j < at + 6; ++j) {
        if (same(all[j], chars[c])) {
          found = j;
          break;
        }
      }
      if (found < 0) continue;  // a mark the chain added
      for (int j = at; j < found; ++j) {
        if (!(all[j] == u" " && c == 0) && !isClauseOrSentenceMark(all[j])) ++*lost;
      }
      at = found + 1;
    }
    if (li + 1 < lines.size() && at > 0 && at < all.size()) {
      const auto [s, k] = where[static_cast<std::size_t>(at - 1)];
      out[static_cast<std::size_t>(s)].insert(k + 1);
    }
  }
  for (int j = at; j < all.size(); ++j) {
    if (!isClauseOrSentenceMark(all[j])) ++*lost;
  }
  return out;
}

// The sentence with " / " at the given break offsets.
QString withBreaks(const Sentence& s, const std::set<int>& breaks) {
  QString out;
  for (int k = 0; k < s.chars.size(); ++k) {
    if (breaks.count(k) != 0) out += QStringLiteral(" / ");
    out += s.chars[k];
  }
  return out;
}

using Cutter = std::function<QStringList(const std::vector<Sentence>&)>;

// The glossary of the sentences, one term a line, as a task holds it.
QString glossary(const std::vector<Sentence>& list) {
  QStringList terms;
  for (const Sentence& s : list) terms += s.glossary;
  return terms.join(u'\n');
}

Figures measure(const std::vector<Sentence>& list, const Cutter& cut) {
  Figures f;
  std::vector<std::set<int>> alone;
  for (const Sentence& s : list) {
    const QStringList lines = cut({s});
    f.lines += static_cast<int>(lines.size());
    for (const QString& line : lines) {
      const int width = TextUtil::subtitleDisplayLength(TextUtil::removingTrailingSubtitlePunctuation(line));
      if (width > 16) ++f.over16;
      if (width > 22) {
        ++f.over22;
        if (qEnvironmentVariableIsSet("LINE_QUALITY_PRINT")) std::printf("  wide: %s\n", qPrintable(line));
      }
      if (TextUtil::alignmentLen(line) <= 2) ++f.short2;
      if (TextUtil::alignmentLen(line) < 4) {
        ++f.orphans;
        if (qEnvironmentVariableIsSet("LINE_QUALITY_PRINT")) std::printf("  orphan: %s\n", qPrintable(lines.join(u" / ")));
      }
    }
    const auto offsets = breakOffsets({s}, lines, &f.lost);
    alone.push_back(offsets[0]);
    f.breaks += static_cast<int>(offsets[0].size());
    for (int b : offsets[0]) {
      for (const auto& [from, to] : s.spans) {
        if (from < b && b < to) {
          ++f.breaksInSpans;
          if (qEnvironmentVariableIsSet("LINE_QUALITY_PRINT")) std::printf("  %s\n", qPrintable(lines.join(u" / ")));
        }
      }
    }
  }
  int lostTogether = 0;
  const auto together = breakOffsets(list, cut(list), &lostTogether);
  for (std::size_t k = 0; k < list.size(); ++k) {
    // Breaks after the sentence's last letter, digit or ideograph are between sentences.
    int contentEnd = static_cast<int>(list[k].chars.size());
    while (contentEnd > 0 && !isContent(list[k].chars[contentEnd - 1])) --contentEnd;
    std::set<int> inner;
    for (int b : together[k]) {
      if (b < contentEnd) inner.insert(b);
    }
    std::set<int> own;
    for (int b : alone[k]) {
      if (b < contentEnd) own.insert(b);
    }
    if (inner != own) {
      ++f.dependent;
      if (qEnvironmentVariableIsSet("LINE_QUALITY_PRINT")) {
        std::printf("  differs: %s\n    inside: %s\n", qPrintable(withBreaks(list[k], own)),
                    qPrintable(withBreaks(list[k], inner)));
      }
    }
  }
  return f;
}

void report(benchmark::State& state, const char* path, const char* set, const Figures& f) {
  const std::string name = std::string(set == kFreshSet ? "fresh" : set == kPhraseSet ? "phrases" : "project") + ": " + path;
  std::printf("%-35s lines %4d  breaks %4d  in spans %3d  over 16 %3d  over 22 %3d  orphans %3d (1-2: %2d)  lost %3d  "
              "differ in recording %3d\n",
              name.c_str(), f.lines, f.breaks, f.breaksInSpans, f.over16, f.over22, f.orphans, f.short2, f.lost,
              f.dependent);
  state.counters["breaks_in_spans"] = f.breaksInSpans;
  state.counters["over_16"] = f.over16;
  state.counters["over_22"] = f.over22;
  state.counters["orphans"] = f.orphans;
  state.counters["lines_of_1_or_2"] = f.short2;
  state.counters["lost"] = f.lost;
  state.counters["differ"] = f.dependent;
}

QStringList texts(const std::vector<SubtitleItem>& items) {
  QStringList out;
  for (const SubtitleItem& item : items) out.append(item.text);
  return out;
}

QStringList script(const std::vector<Sentence>& list) {
  QString text;
  for (const Sentence& s : list) text += s.text;
  const auto budget = Pipeline::defaultLineBudget;
  const TaskWords::Scope taskWords(Pipeline::lineCutTerms(text, glossary(list)));
  return SentenceSplitter::split(text, budget.target, budget.hardMax);
}

QStringList segmenter(const std::vector<Sentence>& list) {
  const TaskWords::Scope taskWords(Pipeline::lineCutTerms(QString(), glossary(list)));
  return texts(SpeechSegmenter::segment(words(list)));
}

QStringList noScript(const std::vector<Sentence>& list) {
  const TaskWords::Scope taskWords(Pipeline::lineCutTerms(QString(), glossary(list)));
  return texts(Pipeline::realign(QString(), words(list), Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_,
                                 std::nullopt, Pipeline::Ablation::full, 0, false)
                   .items);
}

void BM_LineQualityScript(benchmark::State& state, const char* set) {
  for (auto _ : state) report(state, "script (splitter)", set, measure(sentences(set), script));
}
BENCHMARK_CAPTURE(BM_LineQualityScript, project, kProjectSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualityScript, fresh, kFreshSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualityScript, phrases, kPhraseSet)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LineQualitySegmenter(benchmark::State& state, const char* set) {
  for (auto _ : state) report(state, "segmenter (defaults)", set, measure(sentences(set), segmenter));
}
BENCHMARK_CAPTURE(BM_LineQualitySegmenter, project, kProjectSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualitySegmenter, fresh, kFreshSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualitySegmenter, phrases, kPhraseSet)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LineQualityNoScript(benchmark::State& state, const char* set) {
  for (auto _ : state) report(state, "no script (realign)", set, measure(sentences(set), noScript));
}
BENCHMARK_CAPTURE(BM_LineQualityNoScript, project, kProjectSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualityNoScript, fresh, kFreshSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualityNoScript, phrases, kPhraseSet)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_LineQualityNoScriptUnpunctuated(benchmark::State& state, const char* set) {
  std::vector<Sentence> bare;
  for (const Sentence& s : sentences(set)) bare.push_back(test::withoutPunctuation(s));
  for (auto _ : state) report(state, "no script, no punctuation", set, measure(bare, noScript));
}
BENCHMARK_CAPTURE(BM_LineQualityNoScriptUnpunctuated, project, kProjectSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualityNoScriptUnpunctuated, fresh, kFreshSet)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(BM_LineQualityNoScriptUnpunctuated, phrases, kPhraseSet)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
