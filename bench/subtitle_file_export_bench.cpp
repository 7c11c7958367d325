// 2,000 bilingual subtitle lines (a long interview): the whole verified
// export of every format (eight files written, synced and read back), and the
// import of a 2,000-cue bilingual SRT file. Needs a QGuiApplication for the
// ASS and FCPXML text measurement (offscreen platform).

#include "core/pipeline.h"
#include "export/srt.h"
#include "export/subtitle_file_importer.h"
#include "support/gui_application.h"

#include "interview_subtitles.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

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

}  // namespace
