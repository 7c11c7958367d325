// Judging revisions of long runs of one character (laughter, stutters):
// every removed repetition leads to a shorter run, so the candidate search
// reaches the same texts along many paths.
//
// Input: a 48-character line of one repeated character (哈), judged against
// a revision that is refused only after every candidate was tried, and
// against one that is accepted. Aim: under 10 ms per judgement.

#include "core/text_util_revision.h"

#include <benchmark/benchmark.h>

#include <QString>

namespace {

void BM_ConservativeRevision_RunOf48_Refused(benchmark::State& state) {
  const QString original(48, QChar(u'哈'));
  const QString revised = QStringLiteral("呵呵呵");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_RunOf48_Refused)->Unit(benchmark::kMillisecond);

void BM_ConservativeRevision_RunOf48_Accepted(benchmark::State& state) {
  const QString original(48, QChar(u'哈'));
  const QString revised = QStringLiteral("哈哈哈");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_RunOf48_Accepted)->Unit(benchmark::kMillisecond);

// An ordinary one-character homophone fix in a 24-character line, for scale.
void BM_ConservativeRevision_OrdinaryLine(benchmark::State& state) {
  const QString original = QStringLiteral("我们明天在来这里看看，然后一起去公园散步吧好不好呢");
  const QString revised = QStringLiteral("我们明天再来这里看看，然后一起去公园散步吧好不好呢");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_OrdinaryLine)->Unit(benchmark::kMicrosecond);

// A line of 20 separate phrases each said twice, judged against an unrelated
// revision: every combination of removed copies is a candidate, so this
// measures the cap on the candidate search.
void BM_ConservativeRevision_TwentyRepetitions_Refused(benchmark::State& state) {
  const char* phrases[] = {"春天来", "夏日长", "秋风起", "冬雪落", "山高远", "水流急", "花开好",
                           "鸟飞快", "云朵白", "月光明", "星河亮", "海浪大", "林中静", "草原阔",
                           "江水长", "岁月稠", "灯火暖", "晚风轻", "细雨柔", "长路远"};
  QString original;
  for (const char* phrase : phrases) original += QString::fromUtf8(phrase).repeated(2);
  const QString revised = QStringLiteral("今天天气很好我们去公园散步");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_TwentyRepetitions_Refused)->Unit(benchmark::kMillisecond);

}  // namespace

// Long lines: one of 1,000 characters of one repeated character (a long
// laugh), judged against an unrelated revision (refused after the capped
// search) and against a shorter run (accepted); and a 1,000-character line of
// ordinary text with one homophone fixed. Aim: under 50 ms each.
void BM_ConservativeRevision_RunOf1000_Refused(benchmark::State& state) {
  const QString original(1000, QChar(u'哈'));
  const QString revised = QStringLiteral("呵呵呵");
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_RunOf1000_Refused)->Unit(benchmark::kMillisecond);

void BM_ConservativeRevision_RunOf1000_Accepted(benchmark::State& state) {
  const QString original(1000, QChar(u'哈'));
  const QString revised(500, QChar(u'哈'));
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_RunOf1000_Accepted)->Unit(benchmark::kMillisecond);

void BM_ConservativeRevision_OrdinaryLineOf1000(benchmark::State& state) {
  const QString sentence = QStringLiteral("我们明天在来这里看看，然后一起去公园散步吧好不好呢");
  QString original;
  while (original.size() < 1000) original += sentence;
  original.truncate(1000);
  QString revised = original;
  revised[6] = QChar(u'再');
  for (auto _ : state) benchmark::DoNotOptimize(vorlane::TextUtil::isConservativeRevision(original, revised));
}
BENCHMARK(BM_ConservativeRevision_OrdinaryLineOf1000)->Unit(benchmark::kMillisecond);
