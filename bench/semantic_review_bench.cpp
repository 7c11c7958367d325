// The Full review's text decisions: choosing the run of a 120-character
// decoded window that matches a 15-character line, the strict window
// consensus over a 2,000-line transcript, and the evidence-backed arbitration
// of 2,000 lines with five proofreading candidates each (installed dictionary);
// the risks and review windows of a two-hour recording, and the evaluation of
// one four-line review window.

#include "core/subtitle_item.h"
#include "engines/whisper_runner.h"
#include "semantic_review/window_item_evaluation.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <vector>

namespace {

using namespace vorlane;

const QString& speech() {
  static const QString text = QStringLiteral(
      "大家好欢迎回到我们的节目今天我们来聊一聊人工智能在日常生活中的应用比如手机里的语音助手自动驾驶汽车"
      "还有iPhone上的实时翻译其实很多人并不知道这些技术背后都离不开大量的数据和复杂的算法我们慢慢地看看吧");
  return text;
}

void BM_BestSemanticCandidateSpan(benchmark::State& state) {
  const QString window = speech().left(120);
  const QString line = window.mid(52, 15);
  QString draft = line;
  draft[3] = QChar(0x5929);  // 天: a one-character difference
  WhisperRunner::bestSemanticCandidateSpan(window, line, draft);  // reading table built outside the timing
  for (auto _ : state) benchmark::DoNotOptimize(WhisperRunner::bestSemanticCandidateSpan(window, line, draft));
}
BENCHMARK(BM_BestSemanticCandidateSpan)->Unit(benchmark::kMillisecond);

void BM_StrictWindowConsensus(benchmark::State& state) {
  struct Line {
    QString current, raw, window, draft;
  };
  std::vector<Line> lines;
  const QString& text = speech();
  for (int i = 0; i < 2000; ++i) {
    const int start = (i * 7) % (text.size() - 40);
    const QString current = text.mid(start + 10, 12 + i % 8);
    QString draft = current;
    draft[(i * 3) % draft.size()] = QChar(0x516C);  // 公
    // Every other window holds the draft, so both the refusal and the full test are measured.
    const QString window = i % 2 == 0 ? text.mid(start, 10) + draft + text.mid(start + 30, 10) : text.mid(start, 40);
    lines.push_back({current, current, window, draft + QStringLiteral("。")});
  }
  for (auto _ : state) {
    int accepted = 0;
    for (const Line& l : lines) {
      accepted += WhisperRunner::strictWindowConsensusCandidate(l.current, l.raw, l.window, l.draft).has_value();
    }
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_StrictWindowConsensus)->Unit(benchmark::kMillisecond);

void BM_EvidenceBackedArbitration(benchmark::State& state) {
  struct Line {
    QString current, raw, audio, draft;
    QStringList candidates;
  };
  std::vector<Line> lines;
  const QString& text = speech();
  for (int i = 0; i < 2000; ++i) {
    const int start = (i * 7) % (text.size() - 30);
    const QString current = text.mid(start, 12 + i % 8);
    QString heard = current;
    heard[(i * 3) % heard.size()] = QChar(0x516C);  // 公
    QStringList candidates;
    for (int k = 0; k < 5; ++k) {
      QString candidate = current;
      candidate[(i + k * 5) % candidate.size()] = QChar(0x56ED);  // 园
      candidates.append(k == 2 ? heard : candidate);
    }
    lines.push_back({current, current, heard, i % 2 ? heard : current, candidates});
  }
  // The dictionary and the reading tables load outside the timing.
  WhisperRunner::bestEvidenceBackedSemanticCandidate(lines[1].current, lines[1].raw, lines[1].audio, lines[1].draft,
                                                     lines[1].candidates, 0.7, 0.9, false);
  for (auto _ : state) {
    int accepted = 0;
    for (const Line& l : lines) {
      accepted += WhisperRunner::bestEvidenceBackedSemanticCandidate(l.current, l.raw, l.audio, l.draft, l.candidates,
                                                                     0.7, 0.9, false)
                      .has_value();
    }
    benchmark::DoNotOptimize(accepted);
  }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(lines.size()));
}
BENCHMARK(BM_EvidenceBackedArbitration)->Unit(benchmark::kMillisecond);

// A two-hour recording: 2,000 lines, 25,000 words, 2,000 Latin mentions
// (a few names spelt in varying ways), speech regions every minute.
void BM_ReviewRisksAndWindows(benchmark::State& state) {
  const QStringList names{QStringLiteral("Kubernetes"), QStringLiteral("Kubernates"), QStringLiteral("OpenAI"),
                          QStringLiteral("iPhone"),     QStringLiteral("Python"),     QStringLiteral("Pythons"),
                          QStringLiteral("Docker"),     QStringLiteral("GitHub"),     QStringLiteral("Github Actions")};
  std::vector<SubtitleItem> items;
  std::vector<TimedWord> words;
  std::vector<WhisperRunner::SpeechRegion> regions;
  const QString& text = speech();
  for (int i = 0; i < 2000; ++i) {
    const double start = i * 3.6;
    QString line = text.mid((i * 11) % (text.size() - 20), 12) + names[(i * 7) % names.size()];
    items.emplace_back(line, start, start + 3.0);
    for (int k = 0; k < 12 + (i % 3 == 0 ? 1 : 0) && words.size() < 25000; ++k) {
      const double w = start + k * 0.24 + (i % 17 == 0 && k == 6 ? 1.3 : 0.0);
      words.emplace_back(line.mid(k, 1), w, w + 0.2, 0.3 + 0.05 * (k % 12));
    }
  }
  for (double t = 0; t < 2000 * 3.6; t += 60) regions.push_back({t, t + 58});
  std::vector<int> suspects;
  for (int i = 0; i < 2000; i += 9) suspects.push_back(i);
  for (auto _ : state) {
    const auto risks = WhisperRunner::timelineReviewRisks(items, words, regions, suspects);
    const auto windows = WhisperRunner::reviewWindows(items, risks, std::nullopt);
    benchmark::DoNotOptimize(WhisperRunner::mergeReviewWindows(windows, items));
  }
  state.counters["words"] = static_cast<double>(words.size());
}
BENCHMARK(BM_ReviewRisksAndWindows)->Unit(benchmark::kMillisecond);

// One four-line review window of 80 decoded words.
void BM_EvaluateWindowItems(benchmark::State& state) {
  ReviewItemSources sources;
  std::vector<TimedWord> decoded;
  const QString& text = speech();
  for (int i = 0; i < 4; ++i) {
    const QString line = text.mid(i * 18, 18);
    QString draft = line;
    draft[4] = QChar(0x516C);  // 公
    sources.items.emplace_back(line, i * 5.0, i * 5.0 + 4.5);
    sources.deepSeekDraft.append(draft);
    sources.rawSentences.append(line);
    sources.semanticCandidateSentences.push_back({draft, line.left(16)});
    for (int k = 0; k < 18; ++k) {
      const double w = i * 5.0 + k * 0.25;
      sources.originalWords.emplace_back(line.mid(k, 1), w, w + 0.2, 0.6);
      decoded.emplace_back((k == 4 ? draft : line).mid(k, 1), w, w + 0.2, 0.92);
    }
  }
  for (int k = 0; k < 8; ++k) decoded.emplace_back(text.mid(90 + k, 1), 20.0 + k * 0.25, 20.2 + k * 0.25, 0.9);
  evaluateWindowItem(sources, 0, 0, decoded);  // dictionary and tables load outside the timing
  for (auto _ : state) {
    for (int i = 0; i < 4; ++i) benchmark::DoNotOptimize(evaluateWindowItem(sources, i, 0, decoded));
  }
}
BENCHMARK(BM_EvaluateWindowItems)->Unit(benchmark::kMillisecond);

}  // namespace
