// 2,000 bilingual subtitle lines (a long interview): the whole verified
// export of every format (eight files written, synced and read back), and the
// import of a 2,000-cue bilingual SRT file. Needs a QGuiApplication for the
// ASS and FCPXML text measurement (offscreen platform).
//
// The ASS export of 5,000 distinct lines of real text (8 to 24 characters)
// read from an SRT file, aim: a whole process no slower than
// `ffmpeg -i in.srt out.ass` on that file. The file is written once into
// media-cache/ beside this program; compare the processes
//   subtitle_file_export_bench --benchmark_filter=ASSExportOf5000LinesFromSRT
//   ffmpeg -nostdin -y -loglevel error -i media-cache/distinct-5000.srt out.ass
// with any whole-process timer (/usr/bin/time), or within one run through
// BM_ASSExportProcessOf5000Lines, which times both as whole processes taking
// turns (ratio_to_ffmpeg; BM_FfmpegProgramASSOf5000Lines times ffmpeg
// alone). The same holds for the SRT written back from
// that file against `ffmpeg -i in.srt out.srt`.

#include "core/pipeline.h"
#include "export/srt.h"
#include "export/subtitle_file_importer.h"
#include "support/gui_application.h"

#include "distinct_subtitles.h"
#include "interview_subtitles.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <vector>

namespace {

using namespace vorlane;

constexpr int kLines = 2000;

void BM_ExportAllBilingual(benchmark::State& state) {
  test::ensureGuiApplication();
  QTemporaryDir data;
  qputenv("XDG_DATA_HOME", data.path().toUtf8());  // the template identifier cache
  QTemporaryDir out;
  const auto items = bench::interviewItems(kLines);
  Pipeline::Settings settings;
  settings.english = bench::interviewTranslations(kLines);
  const Pipeline::Inputs inputs(QString(), QString(), out.path(), QStringLiteral("访谈"));
  for (auto _ : state)
    benchmark::DoNotOptimize(Pipeline::export_(items, {}, inputs, settings, Pipeline::ExportFormat::all));
}
BENCHMARK(BM_ExportAllBilingual)->Unit(benchmark::kMillisecond);

void BM_ImportSRT(benchmark::State& state) {
  const QString text = SRT::render(bench::interviewItems(kLines), bench::interviewTranslations(kLines), false);
  for (auto _ : state) benchmark::DoNotOptimize(SubtitleFileImporter::parse(text));
}
BENCHMARK(BM_ImportSRT)->Unit(benchmark::kMillisecond);

// The Chinese-only SRT of 5,000 distinct lines, written on first use.
QString fiveThousandLineSRT() {
  const auto folder = std::filesystem::read_symlink("/proc/self/exe").parent_path() / "media-cache";
  std::filesystem::create_directories(folder);
  const QString path = QString::fromStdString((folder / "distinct-5000.srt").string());
  if (!QFile::exists(path)) {
    QFile file(path + ".part");
    if (file.open(QIODevice::WriteOnly)) file.write(SRT::render(bench::distinctLines(5000), std::nullopt, false).toUtf8());
    file.close();
    QFile::rename(path + ".part", path);
  }
  return path;
}

// Reading the SRT and the verified export of one format, once: the process
// is what is compared.
void exportFromSRT(benchmark::State& state, Pipeline::ExportFormat format) {
  test::ensureGuiApplication();
  const QString source = fiveThousandLineSRT();
  QTemporaryDir out;
  const Pipeline::Inputs inputs(QString(), QString(), out.path(), QStringLiteral("访谈"));
  for (auto _ : state) {
    QFile file(source);
    if (!file.open(QIODevice::ReadOnly)) state.SkipWithError("no SRT");
    const SubtitleFileImporter::Result read = SubtitleFileImporter::parse(QString::fromUtf8(file.readAll()));
    benchmark::DoNotOptimize(Pipeline::export_(read.items, {}, inputs, Pipeline::Settings(), format));
  }
}

void BM_ASSExportOf5000LinesFromSRT(benchmark::State& state) { exportFromSRT(state, Pipeline::ExportFormat::ass); }
BENCHMARK(BM_ASSExportOf5000LinesFromSRT)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The same file written back as SRT, aim: a whole process no slower than
// `ffmpeg -i in.srt out.srt`.
void BM_SRTExportOf5000LinesFromSRT(benchmark::State& state) { exportFromSRT(state, Pipeline::ExportFormat::srt); }
BENCHMARK(BM_SRTExportOf5000LinesFromSRT)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Whole processes: this program run again for one export alone, and the
// ffmpeg program converting the same file. The figure is the median of
// seven runs, so that one run that waited long on a busy disk does not move it.
constexpr int kProcessRuns = 7;

// Seconds of one run of the program; false when it failed.
bool timeProcess(const QString& program, const QStringList& arguments, std::vector<double>& seconds) {
  QProcess process;
  const auto started = std::chrono::steady_clock::now();
  process.start(program, arguments);
  const bool ran =
      process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
  seconds.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  return ran;
}

double median(std::vector<double> values) {
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}

QStringList ffmpegArguments(const QString& source, const QTemporaryDir& out, const QString& suffix) {
  return {"-nostdin", "-y", "-loglevel", "error", "-i", source, out.filePath("out" + suffix)};
}

void runProcess(benchmark::State& state, const QString& program, const QStringList& arguments) {
  for (auto _ : state) {
    std::vector<double> seconds;
    for (int run = 0; run < kProcessRuns; ++run) {
      if (!timeProcess(program, arguments, seconds)) state.SkipWithError("the process failed");
    }
    state.SetIterationTime(median(seconds));
  }
}

// This program's export and the ffmpeg program take turns, so that both
// meet the same load; ratio_to_ffmpeg is the median of one against the
// median of the other.
void exportProcess(benchmark::State& state, const char* benchmark, const QString& suffix) {
  const QString self = QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string());
  const QString source = fiveThousandLineSRT();
  QTemporaryDir out;
  const QStringList ours = {QStringLiteral("--benchmark_filter=^%1/").arg(QLatin1String(benchmark))};
  for (auto _ : state) {
    std::vector<double> seconds, ffmpeg;
    for (int run = 0; run < kProcessRuns; ++run) {
      if (!timeProcess(self, ours, seconds) ||
          !timeProcess(QStringLiteral("ffmpeg"), ffmpegArguments(source, out, suffix), ffmpeg)) {
        state.SkipWithError("the process failed");
      }
    }
    state.SetIterationTime(median(seconds));
    state.counters["ffmpeg_ms"] = median(ffmpeg) * 1e3;
    state.counters["ratio_to_ffmpeg"] = median(seconds) / median(ffmpeg);
  }
}

void ffmpegFromSRT(benchmark::State& state, const QString& suffix) {
  const QString source = fiveThousandLineSRT();
  QTemporaryDir out;
  runProcess(state, QStringLiteral("ffmpeg"), ffmpegArguments(source, out, suffix));
}

void BM_ASSExportProcessOf5000Lines(benchmark::State& state) {
  exportProcess(state, "BM_ASSExportOf5000LinesFromSRT", QStringLiteral(".ass"));
}
BENCHMARK(BM_ASSExportProcessOf5000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_FfmpegProgramASSOf5000Lines(benchmark::State& state) { ffmpegFromSRT(state, QStringLiteral(".ass")); }
BENCHMARK(BM_FfmpegProgramASSOf5000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_SRTExportProcessOf5000Lines(benchmark::State& state) {
  exportProcess(state, "BM_SRTExportOf5000LinesFromSRT", QStringLiteral(".srt"));
}
BENCHMARK(BM_SRTExportProcessOf5000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

void BM_FfmpegProgramSRTOf5000Lines(benchmark::State& state) { ffmpegFromSRT(state, QStringLiteral(".srt")); }
BENCHMARK(BM_FfmpegProgramSRTOf5000Lines)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace
