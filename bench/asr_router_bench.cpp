// Engine routing on a long candidate: a two-hour transcript's worth of
// SenseVoice text (40,000 characters), varied and as a decoding loop. Aim: under 20 ms per decision.

#include "core/asr_router.h"

#include <benchmark/benchmark.h>

#include <QString>
#include <QStringList>

#include <cstdint>

namespace {

constexpr int kCharacters = 40000;

// Ideographs in a seeded pseudo-random order with a comma every 15, so the
// text neither repeats itself nor trips the Latin, digit or filler rules.
QString transcript() {
  QString out;
  uint32_t seed = 20240601;
  while (out.size() < kCharacters) {
    seed = seed * 1664525u + 1013904223u;
    out += QChar(char16_t(0x4E00 + (seed >> 8) % 0x51A0));
    if (out.size() % 16 == 15) out += QChar(u'，');
  }
  return out;
}

void BM_Decide_Transcript40k(benchmark::State& state) {
  const QString text = transcript();
  const std::optional<QString> language = QStringLiteral("<|zh|>");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::ASRRouter::decide(false, language, text, 7200));
}
BENCHMARK(BM_Decide_Transcript40k)->Unit(benchmark::kMillisecond);

void BM_Decide_Loop40k(benchmark::State& state) {
  QString text = QStringLiteral("谢谢大家收看").repeated(kCharacters / 6);
  const std::optional<QString> language = QStringLiteral("zh");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::ASRRouter::decide(false, language, text, 7200));
}
BENCHMARK(BM_Decide_Loop40k)->Unit(benchmark::kMillisecond);

}  // namespace
