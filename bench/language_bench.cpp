// The language layer on the installed dictionary (about 349,000 entries):
// loading it, tokenizing and tagging a 40,000-character script, and the Latin
// key of a 24-character subtitle line once the reading table is built.

#include "platform/language/latin_transliterator.h"
#include "platform/language/lexical_tagger.h"

#include <benchmark/benchmark.h>

#include <QFile>

#include <unistd.h>

#include <algorithm>

namespace {

using namespace vorlane;

double residentMegabytes() {
  QFile statm(QStringLiteral("/proc/self/statm"));
  if (!statm.open(QIODevice::ReadOnly)) return 0;
  const QList<QByteArray> fields = statm.readAll().split(' ');
  if (fields.size() < 2) return 0;
  return fields[1].toDouble() * static_cast<double>(sysconf(_SC_PAGESIZE)) / (1024.0 * 1024.0);
}

const std::shared_ptr<const WordDictionary>& installed() {
  static const std::shared_ptr<const WordDictionary> d =
      WordDictionary::load(QString::fromLatin1(WordDictionary::kDefaultPath));
  return d;
}

// Spoken-style Chinese with punctuation, Latin words and digits, repeated
// to the requested length in characters.
QString script(int characters) {
  static const QString paragraph = QStringLiteral(
      "大家好，欢迎回到我们的节目。今天我们来聊一聊人工智能在日常生活中的应用，"
      "比如手机里的语音助手、自动驾驶汽车，还有 iPhone 15 上的实时翻译。"
      "其实很多人并不知道，这些技术背后都离不开大量的数据和复杂的算法。"
      "我们需要面对现实：技术进步的同时，隐私保护的问题也越来越突出。"
      "接下来，我会用三个例子说明这个问题，希望大家看完之后能有自己的判断。");
  QString out;
  while (out.size() < characters) out += paragraph;
  out.truncate(characters);
  return out;
}

void BM_LoadInstalledDictionary(benchmark::State& state) {
  // Later iterations reuse the memory the first one freed, so the largest
  // growth (the first load) is the one that counts.
  double grown = 0;
  for (auto _ : state) {
    const double before = residentMegabytes();
    auto d = WordDictionary::load(QString::fromLatin1(WordDictionary::kDefaultPath));
    grown = std::max(grown, residentMegabytes() - before);
    benchmark::DoNotOptimize(d->wordCount());
  }
  state.counters["resident_MB"] = grown;
}
BENCHMARK(BM_LoadInstalledDictionary)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_Tokenize40000(benchmark::State& state) {
  const WordTokenizer tokenizer(installed());
  const QString text = script(40000);
  for (auto _ : state) benchmark::DoNotOptimize(tokenizer.tokenize(text));
}
BENCHMARK(BM_Tokenize40000)->Unit(benchmark::kMillisecond);

void BM_LexicalClasses40000(benchmark::State& state) {
  const LexicalTagger tagger(installed());
  const QString text = script(40000);
  for (auto _ : state) benchmark::DoNotOptimize(tagger.lexicalClasses(text));
}
BENCHMARK(BM_LexicalClasses40000)->Unit(benchmark::kMillisecond);

void BM_NameTypes40000(benchmark::State& state) {
  const LexicalTagger tagger(installed());
  const QString text = script(40000);
  for (auto _ : state) benchmark::DoNotOptimize(tagger.nameTypes(text, true));
}
BENCHMARK(BM_NameTypes40000)->Unit(benchmark::kMillisecond);

// The dictionary-word test on a 2-character window, uncached.
void BM_SingleWordTest(benchmark::State& state) {
  const WordTokenizer tokenizer(installed());
  const QString window = QStringLiteral("公园");
  for (auto _ : state) benchmark::DoNotOptimize(tokenizer.isSingleWord(window));
}
BENCHMARK(BM_SingleWordTest);

const QString& subtitleLine() {
  static const QString line = QStringLiteral("其实很多人并不知道，这些技术背后都离不开大量数据");  // 24 characters
  return line;
}

void BM_ReadingTableFirstUse(benchmark::State& state) {
  // Only the first iteration builds the table; the single iteration shows its cost.
  for (auto _ : state) benchmark::DoNotOptimize(LatinTransliterator::characterPinyin(U'中'));
}
BENCHMARK(BM_ReadingTableFirstUse)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_TonelessPinyinLine24(benchmark::State& state) {
  benchmark::DoNotOptimize(LatinTransliterator::tonelessPinyin(subtitleLine()));  // builds the table
  for (auto _ : state) benchmark::DoNotOptimize(LatinTransliterator::tonelessPinyin(subtitleLine()));
}
BENCHMARK(BM_TonelessPinyinLine24);

void BM_LatinLine24(benchmark::State& state) {
  benchmark::DoNotOptimize(LatinTransliterator::latin(subtitleLine()));
  for (auto _ : state) benchmark::DoNotOptimize(LatinTransliterator::latin(subtitleLine()));
}
BENCHMARK(BM_LatinLine24);

// A line with punctuation that was not seen before goes through ICU.
void BM_LatinLine24FirstSeen(benchmark::State& state) {
  int i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(LatinTransliterator::latin(subtitleLine() + QString::number(++i)));
  }
}
BENCHMARK(BM_LatinLine24FirstSeen);

void BM_LatinWordsLine24(benchmark::State& state) {
  benchmark::DoNotOptimize(LatinTransliterator::latinWords(subtitleLine()));
  for (auto _ : state) benchmark::DoNotOptimize(LatinTransliterator::latinWords(subtitleLine()));
}
BENCHMARK(BM_LatinWordsLine24);

}  // namespace
