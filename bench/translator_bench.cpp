// Identifiers of one 5,000-line translation: the task's and its ten batches',
// each over the whole input (aim: under 20 ms in all).
#include <benchmark/benchmark.h>

#include "service/translator.h"

namespace vorlane {
namespace {

QStringList fiveThousandLines() {
  QStringList lines;
  for (int i = 0; i < 5000; ++i) {
    lines.push_back(QStringLiteral("第%1行：今天我们来聊一聊人工智能的发展，还有它对字幕制作的影响。").arg(i));
  }
  return lines;
}

void BM_TranslationIdentifiers5000Lines(benchmark::State& state) {
  const QStringList lines = fiveThousandLines();
  // As translate() makes them: the document written once, hashed eleven times.
  for (auto _ : state) {
    const Translator::Identity identity(lines, Translator::TargetLanguage::english);
    benchmark::DoNotOptimize(identity.id(std::nullopt));
    for (int chunk = 0; chunk < 10; ++chunk) benchmark::DoNotOptimize(identity.id(chunk));
  }
}
BENCHMARK(BM_TranslationIdentifiers5000Lines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlane
