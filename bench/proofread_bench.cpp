// One proofreading call's own work for 2,000 recognised sentences: the body,
// the request key and the reply check (aim: under 20 ms in all).
#include <benchmark/benchmark.h>

#include "service/translator.h"

#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

void BM_ProofreadBodyKeyAndReply2000Sentences(benchmark::State& state) {
  QStringList sentences;
  // Built once, before the timing starts, so the loop measures only the work on a finished reply.
  nlohmann::json reply{{"sentences", nlohmann::json::array()},
                       {"suspectIndices", nlohmann::json::array()},
                       {"candidateSentences", nlohmann::json::array()}};
  for (int i = 0; i < 2000; ++i) {
    const QString s = QStringLiteral("第%1句：今天我们来聊一聊人工智能的发展，它的发展非常快。").arg(i);
    sentences.push_back(s);
    reply["sentences"].push_back(s.toStdString());
    // Every seventh index is a suspect: 0, 7, 14 and so on to 1995, which makes 286 of the 2,000.
    if (i % 7 == 0) reply["suspectIndices"].push_back(i);
    // A sentence that is no suspect still gets an empty array, so entry i here belongs to entry i
    // of "sentences" and both arrays hold 2,000 entries.
    reply["candidateSentences"].push_back(i % 7 == 0 ? nlohmann::json::array({s.toStdString()}) : nlohmann::json::array());
  }
  const QString run = QStringLiteral("5F0C6A1E-2B7D-4C1A-9E3B-7A2D1C4B9E10");
  for (auto _ : state) {
    // dump() is inside the timing, so turning the body into text counts towards the result.
    benchmark::DoNotOptimize(Translator::proofreadBody(sentences, run, QStringLiteral("mandarin")).dump());
    benchmark::DoNotOptimize(Translator::proofreadRequestKey(sentences, run, QStringLiteral("mandarin")));
    benchmark::DoNotOptimize(Translator::proofreadResult(reply, sentences.size()));
  }
}
BENCHMARK(BM_ProofreadBodyKeyAndReply2000Sentences)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlane
