// The hybrid script aligner on the installed dictionary: a two-hour script of
// 2,000 sentences (40,000 spoken characters) matching its speech, the same
// after a 5,000-character unscripted opening, and one revision of a
// 200-character sentence against a 260-character stretch.

#include "platform/transform/characters.h"
#include "repair/post/hybrid_aligner.h"

#include "speech_characters.h"

#include <benchmark/benchmark.h>

#include <QStringList>

#include <vector>

namespace {

using namespace vorlane;

using bench::speechCharacters;

QString characters(int from, int count) {
  const QStringList& chars = speechCharacters();
  QString out;
  for (int i = 0; i < count; ++i) out += chars[(from + i) % chars.size()];
  return out;
}

// 2,000 sentences of 20 characters and their speech, 0.18 s a character.
struct Scene {
  QStringList sentences;
  std::vector<TimedWord> words;
};

Scene scene(int openingCharacters) {
  Scene s;
  double t = 0;
  const auto speak = [&](const QString& text) {
    for (const QString& ch : graphemeClusters(text)) {
      s.words.emplace_back(ch, t, t + 0.18, 0.93);
      t += 0.18;
    }
    t += 0.3;
  };
  for (int i = 0; i < openingCharacters; i += 20) speak(characters(7 * i + 3, 20));
  for (int k = 0; k < 2000; ++k) {
    s.sentences.append(characters(k * 20, 20) + QStringLiteral("。"));
    speak(characters(k * 20, 20));
  }
  return s;
}

void BM_AlignMatchingScript(benchmark::State& state) {
  const Scene s = scene(0);
  for (auto _ : state) benchmark::DoNotOptimize(HybridAligner::align(s.sentences, s.words));
}
BENCHMARK(BM_AlignMatchingScript)->Unit(benchmark::kMillisecond);

void BM_AlignAfterUnscriptedOpening(benchmark::State& state) {
  const Scene s = scene(5000);
  for (auto _ : state) benchmark::DoNotOptimize(HybridAligner::align(s.sentences, s.words));
}
BENCHMARK(BM_AlignAfterUnscriptedOpening)->Unit(benchmark::kMillisecond);

void BM_ReviseSentence(benchmark::State& state) {
  const QString sentence = characters(0, 200);
  // The same wording with 60 characters of speech spread through it.
  QString said;
  for (int i = 0; i < 200; i += 10) said += characters(i, 10) + characters(5000 + i, 3);
  std::vector<TimedWord> words;
  for (int i = 0; i < 260; ++i) words.emplace_back(graphemeClusters(said)[i], i * 0.2, i * 0.2 + 0.2, 0.95);
  const std::vector<HybridAligner::SpokenChar> spoken = HybridAligner::spokenCharacters(words);
  const HybridAligner::Options options;
  for (auto _ : state) benchmark::DoNotOptimize(HybridAligner::reviseSentence(sentence, spoken, options));
}
BENCHMARK(BM_ReviseSentence)->Unit(benchmark::kMicrosecond);

}  // namespace
