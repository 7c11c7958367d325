// Whisper decoding with instant fake tools:
// - cutting every chunk of a two-hour recognition WAV (7,200 s, 230.4 MB; 120 speech
//   regions of 56 s, one a minute) in the persistent mode, where all chunks are cut
//   before one recogniser run that reads none of them; peak resident memory is
//   reported against the file's size;
// - parsing one recogniser JSON file of 1 MB (full form, DTW times);
// - the transcript filters over 50,000 words (two hours of speech).

#include "core/wav_file_writer.h"
#include "engines/whisper_runner.h"

#include "support/fake_recognizer.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace vorlane;
using Region = WhisperRunner::SpeechRegion;

constexpr double kTwoHours = 7200.0;

// Peak resident set of this process in MB since the last reset.
double peakResidentMB() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
  }
  return 0;
}

void resetPeakResident() { std::ofstream("/proc/self/clear_refs") << "5"; }

struct TwoHourSetup {
  QTemporaryDir dir;
  QString wav, cli, vad, model, vadModel;
  std::vector<Region> regions;

  TwoHourSetup() {
    qputenv("TMPDIR", QFile::encodeName(dir.filePath("tmp")));
    QDir().mkpath(dir.filePath("tmp"));
    wav = dir.filePath("two-hours.wav");
    // Written a second at a time, so the setup itself stays small.
    WavFileWriter writer(wav, 16000);
    std::vector<int16_t> second(16000);
    for (int s = 0; s < int(kTwoHours); ++s) {
      for (int i = 0; i < 16000; ++i) second[size_t(i)] = int16_t((s * 7 + i) % 2000 - 1000);
      writer.append(second.data(), second.size());
    }
    writer.finish();
    cli = test::installFakeTool(dir.filePath("bin"), "whisper-cli");
    vad = test::installFakeTool(dir.filePath("bin"), "whisper-vad-speech-segments");
    model = dir.filePath("ggml-small.bin");
    vadModel = dir.filePath("ggml-silero.bin");
    test::createModelFile(vadModel);
    test::writeScenario(model, {{"skipAudio", true}, {"rawOutput", R"({"transcription":[]})"}});
    for (int m = 0; m < int(kTwoHours / 60); ++m) regions.push_back({m * 60.0 + 2, m * 60.0 + 58});
  }
};

void BM_CutEveryChunkOfATwoHourWav(benchmark::State& state) {
  static TwoHourSetup setup;
  qputenv("VORL_PERSISTENT_WHISPER", "1");
  WhisperRunner::Config config(setup.cli, setup.vad, setup.model, setup.vadModel);
  config.useDTW = false;
  WhisperRunner runner(config);
  const double fileMB = double(QFile(setup.wav).size()) / (1024.0 * 1024.0);
  resetPeakResident();
  const double baseMB = peakResidentMB();
  for (auto _ : state) {
    benchmark::DoNotOptimize(runner.decodeChunks(setup.wav, setup.regions, {}, kTwoHours));
  }
  qunsetenv("VORL_PERSISTENT_WHISPER");
  state.counters["chunks"] = double(setup.regions.size());
  state.counters["fileMB"] = fileMB;
  state.counters["peakResidentMB"] = peakResidentMB();
  state.counters["peakAboveStartMB"] = peakResidentMB() - baseMB;
}
BENCHMARK(BM_CutEveryChunkOfATwoHourWav)->Unit(benchmark::kMillisecond)->Iterations(3);

// A recogniser JSON file in the tool's own layout (tab indents, every token with its
// timestamps, offsets, id, p and DTW time).
QByteArray recogniserJSON(size_t targetBytes) {
  nlohmann::ordered_json transcription = nlohmann::ordered_json::array();
  static const char* texts[] = {"今天", "我们", "来", "聊一聊", "这部", "电影", "的", "拍摄", " OK", "，"};
  size_t approx = 0;
  int centis = 0;
  for (int s = 0; approx < targetBytes; ++s) {
    nlohmann::ordered_json tokens = nlohmann::ordered_json::array();
    const int segmentStart = centis;
    for (int t = 0; t < 20; ++t, centis += 23) {
      tokens.push_back({{"text", texts[(s + t) % 10]},
                        {"timestamps", {{"from", "00:00:00,000"}, {"to", "00:00:00,230"}}},
                        {"offsets", {{"from", centis * 10}, {"to", (centis + 23) * 10}}},
                        {"id", 50365 + t},
                        {"p", 0.5 + (t % 5) * 0.1},
                        {"t_dtw", centis + 23}});
      approx += 260;
    }
    transcription.push_back({{"timestamps", {{"from", "00:00:00,000"}, {"to", "00:00:04,600"}}},
                             {"offsets", {{"from", segmentStart * 10}, {"to", centis * 10}}},
                             {"text", "今天我们来聊一聊这部电影的拍摄"},
                             {"tokens", tokens}});
  }
  nlohmann::ordered_json root = {{"systeminfo", "AVX = 1"}, {"model", {{"type", "small"}}},
                                 {"transcription", transcription}};
  return QByteArray::fromStdString(root.dump(1, '\t'));
}

void BM_ParseWhisperJSON1MB(benchmark::State& state) {
  const QByteArray json = recogniserJSON(1024 * 1024);
  size_t words = 0;
  for (auto _ : state) {
    const auto parsed = WhisperRunner::parseWhisperJSON(json, 120.0, 0.35);
    words = parsed.size();
    benchmark::DoNotOptimize(parsed);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * json.size());
  state.counters["jsonKB"] = double(json.size()) / 1024.0;
  state.counters["words"] = double(words);
}
BENCHMARK(BM_ParseWhisperJSON1MB)->Unit(benchmark::kMillisecond);

// Two hours of words: one or two varied CJK characters each, every eighth a comma,
// every 97th a Latin word; speech regions of 56 s a minute.
void BM_TranscriptFilters50000Words(benchmark::State& state) {
  std::vector<TimedWord> words;
  uint32_t seed = 12345;
  const auto next = [&] { return seed = seed * 1664525u + 1013904223u; };
  for (int i = 0; i < 50000; ++i) {
    QString text;
    if (i % 8 == 7) {
      text = QStringLiteral("，");
    } else if (i % 97 == 0) {
      text = QStringLiteral(" iPhone");
    } else {
      const int length = 1 + int(next() >> 31);
      for (int k = 0; k < length; ++k) text += QChar(char16_t(0x4E00 + (next() >> 8) % 6000));
    }
    const double start = i * (kTwoHours / 50000);
    words.emplace_back(text, start, start + 0.12, 0.9);
  }
  std::vector<Region> regions;
  for (int m = 0; m < int(kTwoHours / 60); ++m) regions.push_back({m * 60.0 + 2, m * 60.0 + 58});

  for (auto _ : state) {
    auto filtered = WhisperRunner::removeSilentHallucinations(words, regions);
    filtered = WhisperRunner::clampWords(filtered, kTwoHours);
    filtered = WhisperRunner::collapseRepeatedLoops(filtered, 3);
    WhisperRunner::validateOutput(filtered);
    benchmark::DoNotOptimize(filtered);
  }
  state.counters["words"] = double(words.size());
}
BENCHMARK(BM_TranscriptFilters50000Words)->Unit(benchmark::kMillisecond);

}  // namespace
