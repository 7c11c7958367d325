// Glossary store: adding a pasted list to a large glossary, and merging a
// full service reply. Both include the synchronous save of the whole file.

#include "stores/remote/glossary_store.h"

#include <QDir>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <nlohmann/json.hpp>

namespace {

using vorlane::GlossaryStore;
using nlohmann::json;

QString lines(int count, int offset) {
  QStringList list;
  for (int i = 0; i < count; ++i) list.append(QStringLiteral("术语%1号").arg(i + offset));
  return list.join(u'\n');
}

// 10,000 pasted lines, half of them already among 5,000 terms.
void BM_AddTenThousandLinesToFiveThousandTerms(benchmark::State& state) {
  QTemporaryDir folder;
  const QString pasted = lines(10'000, 2'500);
  for (auto _ : state) {
    state.PauseTiming();
    QDir(folder.path()).removeRecursively();
    GlossaryStore store(QStringLiteral("bench@example.com"), folder.path());
    store.add(lines(5'000, 0), GlossaryStore::Source::manual);
    state.ResumeTiming();
    benchmark::DoNotOptimize(store.add(pasted, GlossaryStore::Source::replace));
  }
}
BENCHMARK(BM_AddTenThousandLinesToFiveThousandTerms)->Unit(benchmark::kMillisecond);

// A full reply of 5,000 terms over 5,000 entries with 500 pending changes.
void BM_ApplyFullReplyOfFiveThousandTerms(benchmark::State& state) {
  QTemporaryDir folder;
  json terms = json::array();
  for (int i = 0; i < 5'000; ++i) {
    terms.push_back({{"term", QStringLiteral("远程%1").arg(i).toStdString()}, {"source", "learned"}});
  }
  const json reply = {{"terms", terms}, {"cursor", "c"}, {"full", true}};
  const GlossaryStore::Transport transport = [&](const json&) { return reply; };
  for (auto _ : state) {
    state.PauseTiming();
    QDir(folder.path()).removeRecursively();
    GlossaryStore store(QStringLiteral("bench@example.com"), folder.path());
    store.add(lines(4'500, 0), GlossaryStore::Source::manual);
    store.sync([](const json&) { return json{{"terms", json::array()}, {"cursor", "c0"}}; });
    store.add(lines(500, 10'000), GlossaryStore::Source::manual);
    // The 500 pending changes go out with the measured exchange; a store
    // whose changes are acknowledged mid-merge is the common case.
    state.ResumeTiming();
    store.sync(transport);
  }
}
BENCHMARK(BM_ApplyFullReplyOfFiveThousandTerms)->Unit(benchmark::kMillisecond);

}  // namespace
