// A Full review of 50 windows (50 doubted lines of 2 s, 10 s apart, in a 510 s
// recognition WAV) against instant fake tools: each window is cut, its speech found
// and decoded once, and its line evaluated. Reported beside the total: the cost of
// the two child processes a window runs (measured alone), and what remains per
// window, the review's own overhead. Aim: under 3 s in all.

#include "core/subtitle_item.h"
#include "engines/whisper_runner.h"

#include "support/coded_wav.h"
#include "support/fake_recognizer.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <vector>

namespace {

using namespace vorlane;

constexpr int kWindows = 50;

struct Setup {
  QTemporaryDir dir;
  QString media, cli, vad, model, reviewModel, vadModel;
  std::vector<SubtitleItem> items;
  QStringList drafts, raws;
  std::vector<QStringList> candidates;
  std::vector<int> suspects;

  Setup() {
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    QDir().mkpath(dir.filePath("tmp"));
    media = dir.filePath("source.wav");
    test::writeCodedWav(media, {}, 10.0 * kWindows + 10);
    cli = test::installFakeTool(dir.filePath("bin"), "whisper-cli");
    vad = test::installFakeTool(dir.filePath("bin"), "whisper-vad-speech-segments");
    model = dir.filePath("models/ggml-small.bin");
    reviewModel = dir.filePath("models/ggml-large-v3-q5_0.bin");
    vadModel = dir.filePath("models/ggml-silero.bin");
    test::createModelFile(model);
    test::writeScenario(vadModel, QJsonObject{{"segments", QJsonArray{QJsonArray{0.0, 4.0}}}});
    const QJsonArray words{QJsonObject{{"text", QString::fromUtf8("我们去")}, {"start", 1.0}, {"end", 2.0}, {"p", 0.95}},
                           QJsonObject{{"text", QString::fromUtf8("公园玩")}, {"start", 2.0}, {"end", 3.0}, {"p", 0.85}}};
    test::writeScenario(reviewModel, QJsonObject{{"skipAudio", true}, {"words", words}});
    for (int i = 0; i < kWindows; ++i) {
      items.emplace_back(QString::fromUtf8("我们去公圆玩"), 10.0 * i + 2, 10.0 * i + 4);
      drafts << QString::fromUtf8("我们去公园玩");
      raws << QString::fromUtf8("我们去公圆玩");
      candidates.emplace_back();
      suspects.push_back(i);
    }
  }

  WhisperRunner::Config config() const {
    WhisperRunner::Config c(cli, vad, model, vadModel, std::nullopt, reviewModel);
    c.threads = 2;
    return c;
  }
};

Setup& setup() {
  static Setup s;
  return s;
}

void BM_FullReview50Windows(benchmark::State& state) {
  Setup& s = setup();
  std::size_t revisions = 0;
  double seconds = 0;
  for (auto _ : state) {
    const auto started = std::chrono::steady_clock::now();
    WhisperRunner runner(s.config());
    const auto result = runner.rescueSemanticSuspects(s.media, s.items, {}, s.suspects, s.drafts, s.raws, s.candidates,
                                                      false, std::nullopt);
    revisions = result.size();
    benchmark::DoNotOptimize(result);
    seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
  }
  state.counters["windows"] = kWindows;
  state.counters["revisions"] = double(revisions);
  state.counters["msPerWindow"] = 1000.0 * seconds / double(state.iterations()) / kWindows;
}
BENCHMARK(BM_FullReview50Windows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void run(const QString& program, const QStringList& arguments) {
  QProcess process;
  process.start(program, arguments);
  process.waitForFinished(-1);
  process.readAllStandardOutput();
  process.readAllStandardError();
}

// The child processes of one window alone: one voice-activity run and one decode of a
// 4 s clip, started and awaited as the runner does.
void BM_ChildProcessesOfOneWindow(benchmark::State& state) {
  Setup& s = setup();
  const QString clip = s.dir.filePath("clip.wav");
  test::writeCodedWav(clip, {}, 4.0);
  const QString out = s.dir.filePath("tmp/out");
  for (auto _ : state) {
    run(s.vad, {"-vm", s.vadModel, "-f", clip, "-np", "-t", "1"});
    run(s.cli, {"-ng", "-m", s.reviewModel, "-f", clip, "-oj", "-ojf", "-of", out, "-np"});
  }
}
BENCHMARK(BM_ChildProcessesOfOneWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
