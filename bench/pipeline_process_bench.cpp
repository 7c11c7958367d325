// The recognition driver on a two-hour recording (a 230 MB 16 kHz WAV) with
// a 2,000-sentence script, hybrid alignment and instant fake recognisers:
// SenseVoice hears about 25,000 words (104 in each 30-second chunk) and its
// candidate is kept after the probe alignment. Reported per stage from the
// run's own phases: extraction, recognition (the fakes and the runner's
// chunking and the probe alignment), the probe alignment timed alone, and
// the final alignment; and the peak resident memory above the start. Aims:
// everything after the extraction under 3 s, the memory no more than the
// WAV's 230 MB.

#include "core/pipeline.h"
#include "core/wav_file_writer.h"
#include "engines/sense_voice_runner.h"
#include "engines/whisper_runner.h"
#include "support/fake_recognizer.h"
#include "support/media_fixtures.h"

#include "speech_characters.h"

#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <mutex>
#include <string>

namespace {

using namespace vorlane;
using Clock = std::chrono::steady_clock;

// Peak resident memory of this process in bytes since the last reset.
long long peakResidentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

long long residentBytes() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
  }
  return 0;
}

const QStringList& pool() { return bench::speechCharacters(); }

void BM_ProcessTwoHoursScriptedHybrid(benchmark::State& state) {
  QTemporaryDir dir;
  const QString tmp = dir.filePath(QStringLiteral("tmp"));
  QDir().mkpath(tmp);
  qputenv("TMPDIR", QFile::encodeName(tmp));

  // Two hours of quiet audio (the fakes do not listen).
  const QString media = dir.filePath(QStringLiteral("recording.wav"));
  // Written a second at a time, so the setup never holds the recording and a
  // heap profile's peak is the run's own.
  {
    WavFileWriter writer(media, 16000);
    std::vector<int16_t> second(16000);
    for (size_t s = 0; s < 7200; ++s) {
      for (size_t j = 0; j < second.size(); ++j) {
        const size_t i = s * second.size() + j;
        second[j] = i % 97 == 0 ? int16_t((i * 31) % 2000 - 1000) : int16_t(0);
      }
      writer.append(second.data(), second.size());
    }
    writer.finish();
  }

  // 104 words of two characters in every chunk, 0.28 s apart; the script is
  // what the recording says, cut every 25 characters.
  QJsonArray chunkWords;
  QString chunkText;
  for (int w = 0; w < 104; ++w) {
    const QString text = pool()[(2 * w) % pool().size()] + pool()[(2 * w + 1) % pool().size()];
    chunkText += text;
    chunkWords.append(QJsonObject{{"text", text}, {"start", 0.1 + w * 0.28}, {"end", 0.1 + w * 0.28 + 0.25}});
  }
  QString script;
  const QString spoken = chunkText.repeated(240);
  for (qsizetype i = 0; i < spoken.size(); i += 25) script += spoken.mid(i, 25) + QStringLiteral("。");

  const QString runtime = dir.filePath(QStringLiteral("runtime"));
  const QString svModel = runtime + QStringLiteral("/models/sensevoice-small-int8.onnx");
  const QString svTokens = runtime + QStringLiteral("/models/sensevoice-small-tokens.txt");
  const QString svLib = runtime + QStringLiteral("/sensevoice/lib");
  QDir().mkpath(svLib);
  const QString sherpa =
      test::installFakeTool(runtime + QStringLiteral("/sensevoice/bin"), QStringLiteral("sherpa-onnx-offline"));
  test::createModelFile(svTokens);
  test::writeScenario(svModel, QJsonObject{{"lang", "<|zh|>"}, {"words", chunkWords}});
  const QString cli = test::installFakeTool(dir.filePath(QStringLiteral("bin")), QStringLiteral("whisper-cli"));
  const QString vad =
      test::installFakeTool(dir.filePath(QStringLiteral("bin")), QStringLiteral("whisper-vad-speech-segments"));
  const QString whisperModel = dir.filePath(QStringLiteral("models/ggml-small-q5_1.bin"));
  const QString vadModel = dir.filePath(QStringLiteral("models/ggml-silero-v5.1.2.bin"));
  test::createModelFile(whisperModel);
  test::createModelFile(vadModel);
  if (sherpa.isEmpty() || cli.isEmpty()) {
    state.SkipWithError("fake recognisers missing");
    return;
  }

  Pipeline pipeline(std::make_shared<WhisperRunner>(WhisperRunner::Config(cli, vad, whisperModel, vadModel)),
                    std::make_shared<SenseVoiceRunner>(SenseVoiceRunner::Config(sherpa, svModel, svTokens, svLib, 4)));
  Pipeline::Inputs inputs(media, script, dir.filePath(QStringLiteral("out")), QStringLiteral("recording"));

  for (auto _ : state) {
    std::mutex mutex;
    Clock::time_point started = Clock::now(), transcribing{}, aligning{};
    const auto onPhase = [&](const Pipeline::Phase& phase) {
      std::lock_guard lock(mutex);
      if (phase.kind == Pipeline::Phase::Kind::transcribing && transcribing == Clock::time_point{})
        transcribing = Clock::now();
      if (phase.kind == Pipeline::Phase::Kind::aligning) aligning = Clock::now();
    };
    const long long before = residentBytes();
    resetPeakResident();
    started = Clock::now();
    const Pipeline::ProcessResult result = pipeline.process(inputs, Pipeline::AlignMode::hybrid,
                                                            Pipeline::ZhVariant::auto_, std::nullopt,
                                                            Pipeline::Ablation::full, nullptr, onPhase);
    const Clock::time_point ended = Clock::now();
    const long long peak = peakResidentBytes();

    // The probe alignment alone, as the run made it (cutting the script included).
    const Clock::time_point probeStart = Clock::now();
    benchmark::DoNotOptimize(Pipeline::realign(inputs.scriptText, result.words, Pipeline::AlignMode::hybrid,
                                               Pipeline::ZhVariant::auto_, std::nullopt, Pipeline::Ablation::full, 0,
                                               true));
    const double probe = std::chrono::duration<double>(Clock::now() - probeStart).count();

    const auto seconds = [](Clock::time_point a, Clock::time_point b) {
      return std::chrono::duration<double>(b - a).count();
    };
    state.counters["words"] = double(result.words.size());
    state.counters["lines"] = double(result.items.size());
    state.counters["extraction_s"] = seconds(started, transcribing);
    // The fakes, the runner's chunking and the probe alignment.
    state.counters["recognition_s"] = seconds(transcribing, aligning);
    state.counters["probe_alignment_s"] = probe;
    state.counters["final_alignment_s"] = seconds(aligning, ended);
    state.counters["after_extraction_s"] = seconds(transcribing, ended);
    state.counters["peak_above_start_MB"] = double(peak - before) / 1e6;
  }
}
BENCHMARK(BM_ProcessTwoHoursScriptedHybrid)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
