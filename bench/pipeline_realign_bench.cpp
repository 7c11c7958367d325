// The post-recognition stage on the installed dictionary over a two-hour
// recording: 25,000 recognised words (about 50,000 characters, 0.288 s a
// word) without a script, and with a 2,000-sentence script of the same
// wording aligned in hybrid and in strict mode; the stage's growth from
// 25,000 to 200,000 words, on generated speech and on the Chinese manual pages.

#include "core/pipeline.h"
#include "platform/transform/characters.h"

#include "growth_exponent.h"
#include "manual_pages.h"
#include "speech_characters.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <map>
#include <vector>

namespace {

using namespace vorlane;

using bench::speechCharacters;

struct Recording {
  std::vector<TimedWord> words;
  QString script;
};

// `count` words of one to three characters, 0.288 s a word; a sentence every
// 25 characters, with a short pause after it.
Recording recordingOf(int count) {
  Recording out;
  const QStringList& chars = speechCharacters();
  const double wordSeconds = 7200.0 / 25000.0;
  double t = 0;
  int c = 0;
  QString sentence;
  QStringList sentences;
  for (int w = 0; w < count; ++w) {
    const int length = 1 + (w * 7) % 3;
    QString text;
    for (int i = 0; i < length; ++i) text += chars[(c++) % chars.size()];
    out.words.emplace_back(text, t, t + wordSeconds * 0.9, 0.93);
    t += wordSeconds;
    sentence += text;
    if (characterCount(sentence) >= 25 && sentences.size() < count * 2 / 25 - 1) {
      sentences.append(sentence + QStringLiteral("。"));
      sentence.clear();
      t += 0.2;
    }
  }
  sentences.append(sentence + QStringLiteral("。"));
  out.script = sentences.join(QString());
  return out;
}

// A two-hour recording: 25,000 words and a 2,000-sentence script.
const Recording& recording() {
  static const Recording r = recordingOf(25000);
  return r;
}

void run(benchmark::State& state, const QString& script, Pipeline::AlignMode mode) {
  const Recording& r = recording();
  // The dictionary loads on first use; that is not the stage's cost.
  Pipeline::realign(QString(), {r.words.begin(), r.words.begin() + 200}, mode, Pipeline::ZhVariant::auto_,
                    std::nullopt, Pipeline::Ablation::full, 0, false);
  for (auto _ : state) {
    benchmark::DoNotOptimize(Pipeline::realign(script, r.words, mode, Pipeline::ZhVariant::auto_, std::nullopt,
                                               Pipeline::Ablation::full, 0, false));
  }
}

void BM_RealignWithoutScript(benchmark::State& state) { run(state, QString(), Pipeline::AlignMode::hybrid); }
BENCHMARK(BM_RealignWithoutScript)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RealignHybrid(benchmark::State& state) { run(state, recording().script, Pipeline::AlignMode::hybrid); }
BENCHMARK(BM_RealignHybrid)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_RealignStrict(benchmark::State& state) { run(state, recording().script, Pipeline::AlignMode::strict); }
BENCHMARK(BM_RealignStrict)->Unit(benchmark::kMillisecond)->Iterations(3);

// From two to sixteen hours of speech without a script: the stage's cost
// should grow no faster than its input (aim: exponent at most 1.1).
void BM_RealignGrowthFrom25000To200000Words(benchmark::State& state) {
  std::map<int, std::vector<TimedWord>> inputs;
  for (int n : {25000, 50000, 100000, 200000}) inputs[n] = recordingOf(n).words;
  const auto realign = [](const std::vector<TimedWord>& words) {
    return Pipeline::realign(QString(), words, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_, std::nullopt,
                             Pipeline::Ablation::full, 0, false);
  };
  realign({inputs[25000].begin(), inputs[25000].begin() + 200});  // the dictionary loads outside the timing
  for (auto _ : state) {
    // Three rounds: on a shared machine one round at some size can meet a
    // neighbour's load, and the fastest of three seldom does.
    bench::measureGrowth(state, {25000, 50000, 100000, 200000}, 3,
                         [&](int n) { benchmark::DoNotOptimize(realign(inputs[n])); });
  }
}
BENCHMARK(BM_RealignGrowthFrom25000To200000Words)->Unit(benchmark::kMillisecond)->Iterations(1);

// The same on real prose: the Chinese manual pages (manual_pages.h) as
// recognised words (aim: exponent at most 1.1).
void BM_RealignGrowthOnManualPagesFrom25000To200000Words(benchmark::State& state) {
  std::map<int, std::vector<TimedWord>> inputs;
  for (int n : {25000, 50000, 100000, 200000}) inputs[n] = bench::recognisedWordsOf(bench::manualPageProse(), n);
  if (inputs[200000].size() < 200000) {
    state.SkipWithError("the manual pages are missing (manpages-zh, scripts/install-deps.sh)");
    return;
  }
  const auto realign = [](const std::vector<TimedWord>& words) {
    return Pipeline::realign(QString(), words, Pipeline::AlignMode::hybrid, Pipeline::ZhVariant::auto_, std::nullopt,
                             Pipeline::Ablation::full, 0, false);
  };
  realign({inputs[25000].begin(), inputs[25000].begin() + 200});
  for (auto _ : state) {
    bench::measureGrowth(state, {25000, 50000, 100000, 200000}, 3,
                         [&](int n) { benchmark::DoNotOptimize(realign(inputs[n])); });
  }
}
BENCHMARK(BM_RealignGrowthOnManualPagesFrom25000To200000Words)->Unit(benchmark::kMillisecond)->Iterations(1);
}  // namespace
