// Project session: re-laying out a finished 2,000-line task after a change of
// resolution (the re-cut included), creating sessions with their font menu
// over the installed fonts, the preview's per-frame reads of a 2,000-draft
// task, the export checks and the subtitle export of a 2,000-line task, and
// the snapshot and restore of a finished
// two-hour task (two_hour_task.h) on the calling thread as on the main
// thread (aims: each below 50 ms for one task, ten tasks rebuilt below 200 ms),
// the workspace's snapshot of ten such tasks (aim below 50 ms) and the list
// signature of a 2,000-line task (aim below 0.1 ms); replacing the script of a
// two-hour task, 25,000 words and a 40,000-character script (aim below 1 s),
// and importing a 2,000-line bilingual SRT file (aim below 50 ms).

#include "core/manual_scheduler.h"
#include "interview_subtitles.h"
#include "session/project_session.h"
#include "session/session_prompter.h"
#include "session_bench_environment.h"
#include "snapshot/project_snapshot_store.h"
#include "speech_characters.h"
#include "stores/remote/app_glossary.h"
#include "support/gui_application.h"
#include "support/named_fonts.h"
#include "two_hour_task.h"
#include "workspace/task_workspace.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

SessionServices services() {
  SessionServices services;
  services.glossary = bench::SessionEnvironment::shared().glossary.get();
  return services;
}

// 2,000 lines over 25,000 words; the new resolution narrows every line.
void BM_RelayoutFinishedTask(benchmark::State& state) {
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  std::vector<TimedWord> words;
  words.reserve(25'000);
  for (int i = 0; i < 25'000; ++i) words.emplace_back(QStringLiteral("词"), i * 0.192, i * 0.192 + 0.18);
  for (auto _ : state) {
    state.PauseTiming();
    ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                           services());
    session.setItems(items);
    session.cachedWords = words;
    session.setStage(ProjectSession::Stage::done);
    state.ResumeTiming();
    session.setResolution(ResolutionChoice::portraitHD);
    benchmark::DoNotOptimize(session.exportSuccessGeneration);
  }
}
BENCHMARK(BM_RelayoutFinishedTask)->Unit(benchmark::kMillisecond);

// Ten new sessions, each checking the 25 built-in fonts.
void BM_CreateTenSessionsWithFonts(benchmark::State& state) {
  const SessionServices given = services();
  for (auto _ : state) {
    std::vector<std::unique_ptr<ProjectSession>> sessions;
    for (int i = 0; i < 10; ++i)
      sessions.push_back(std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                          &ProjectSession::makeDefaultTranslator, given));
    benchmark::DoNotOptimize(sessions.back()->chineseFonts.size());
  }
}
BENCHMARK(BM_CreateTenSessionsWithFonts)->Unit(benchmark::kMillisecond);

// What the preview reads on every frame, over 2,000 drafts whose source
// indices run backwards, so the previewed line is found near the end.
void BM_PreviewReadsOverTwoThousandDrafts(benchmark::State& state) {
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         services());
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  std::vector<int> indices(items.size());
  for (size_t i = 0; i < indices.size(); ++i) indices[i] = static_cast<int>(indices.size() - 1 - i);
  session.setItems(items);
  session.setReviewDraftItems(items);
  session.setReviewDraftSourceIndices(indices);
  session.setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session.setEnglish(bench::interviewTranslations(2'000));
  session.setPreviewIndex(100);
  for (auto _ : state) {
    benchmark::DoNotOptimize(session.previewItem());
    benchmark::DoNotOptimize(session.previewSourceIndex());
    benchmark::DoNotOptimize(session.previewTranslationText());
  }
}
BENCHMARK(BM_PreviewReadsOverTwoThousandDrafts)->Unit(benchmark::kMicrosecond);

// A finished, fully recognised 2,000-line task whose drafts equal its lines.
void BM_ValidateForExportWithDrafts(benchmark::State& state) {
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         services());
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  session.setItems(items);
  session.setReviewDraftItems(items);
  session.setRawRecognitionItems(items);
  session.setStrictReviewedItems(items);
  session.setSemanticSegmentedItems(items);
  session.lastInputs = PipelineInputs(QStringLiteral("/m/a.mp4"), QString(), QStringLiteral("/out"), QStringLiteral("a"));
  PipelineQualityReport report;
  report.completedStages = {PipelineQualityReport::Stage::asr};
  session.setReport(report);
  for (auto _ : state) benchmark::DoNotOptimize(session.validateForExport());
}
BENCHMARK(BM_ValidateForExportWithDrafts)->Unit(benchmark::kMicrosecond);

// Answers every dialog the same way.
class FixedPrompter : public SessionPrompter {
 public:
  int button = 0;
  std::optional<FormatAnswer> format;
  std::optional<QString> location;
  std::optional<int> alert(const Alert&) override { return button; }
  std::optional<FormatAnswer> chooseExportFormat(const FormatChoice&) override { return format; }
  std::optional<QString> chooseSaveLocation(const SaveLocation&) override { return location; }
};

// 2,000 drafts, every other one with its own style naming one of two
// application fonts; neither is installed, so the folders are scanned (the
// machine's own system font folders included) and the alert is asked.
void BM_FinalCutProFontCheckOverTwoThousandLines(benchmark::State& state) {
  QTemporaryDir root;
  const QString app = root.filePath(QStringLiteral("resources"));
  QDir().mkpath(app);
  test::writeFontFile(app + QStringLiteral("/A.ttf"), {{"Bench A", "Regular", "BenchA-Regular", "Bench A"}});
  test::writeFontFile(app + QStringLiteral("/B.ttf"), {{"Bench B", "Regular", "BenchB-Regular", "Bench B"}});
  FixedPrompter prompter;
  prompter.button = 1;  // "直接导出"
  SessionServices given = services();
  given.prompter = &prompter;
  FontFolders folders = FontFolders::standard();
  folders.applicationFonts = {app};
  folders.userFonts = root.filePath(QStringLiteral("user"));
  folders.userFolders = {folders.userFonts};
  given.fontFolders = folders;
  const EnvironmentSnapshot none;
  given.environment = none;
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         given);
  std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  FCPXMLGenerator::Style style;
  style.zhFont = QStringLiteral("BenchA-Regular");
  FCPXMLGenerator::Style other = style;
  other.zhFont = QStringLiteral("Bench B");
  for (size_t i = 0; i < items.size(); i += 2) items[i].styleOverride = i % 4 == 0 ? style : other;
  session.setItems(items);
  session.setReviewDraftItems(items);
  for (auto _ : state) benchmark::DoNotOptimize(session.confirmFinalCutProFonts(style, true));
}
BENCHMARK(BM_FinalCutProFontCheckOverTwoThousandLines)->Unit(benchmark::kMillisecond);

// A finished bilingual 2,000-line task with a differing raw-recognition
// track, exported in all formats (eight bilingual and Chinese files and four
// raw-track files, each read back), replacing the files of the last round.
void BM_ExportBilingualTaskWithRawTrackInAllFormats(benchmark::State& state) {
  QTemporaryDir out;
  FixedPrompter prompter;
  prompter.button = 0;  // "替换这些文件"
  prompter.format = SessionPrompter::FormatAnswer{4, 0, false};  // all formats (audio only)
  prompter.location = out.filePath(QStringLiteral("访谈"));
  ManualScheduler scheduler;
  SessionServices given = services();
  given.prompter = &prompter;
  given.scheduler = &scheduler;
  given.fontFolders = FontFolders{};
  const EnvironmentSnapshot none;
  given.environment = none;
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         given);
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  std::vector<SubtitleItem> raw = items;
  raw[7].text += QStringLiteral("啊");
  session.setSubtitleMode(ProjectSession::SubtitleMode::bilingual);
  session.setItems(items);
  session.setRawRecognitionItems(raw);
  session.setEnglish(bench::interviewTranslations(2'000));
  session.setChineseConfirmed(true);
  session.mediaInfo = MediaProbe::Info(4'800);
  session.lastInputs = PipelineInputs(QStringLiteral("/m/a.mp4"), QString(), out.path(), QStringLiteral("访谈"));
  PipelineQualityReport report;
  for (PipelineQualityReport::Stage stage : ProjectSession::requiredExportStages()) report.completedStages.insert(stage);
  session.setReport(report);
  for (auto _ : state) {
    session.requestExport();
    scheduler.runNextTurn();
    if (session.exportedURLs().size() != 12) state.SkipWithError("the export did not write every file");
  }
}
BENCHMARK(BM_ExportBilingualTaskWithRawTrackInAllFormats)->Unit(benchmark::kMillisecond);
std::unique_ptr<ProjectSession> newSession(const ProjectSessionSnapshot& s) {
  return std::make_unique<ProjectSession>(s.id, *s.createdAt, &ProjectSession::makeDefaultTranslator, services());
}

void BM_MakeSnapshotTwoHourTask(benchmark::State& state) {
  const ProjectSessionSnapshot record = bench::twoHourTask();
  auto session = newSession(record);
  session->restore(record);
  for (auto _ : state) {
    ProjectSessionSnapshot snapshot = session->makeSnapshot();
    benchmark::DoNotOptimize(snapshot.items.size());
  }
}
BENCHMARK(BM_MakeSnapshotTwoHourTask)->Unit(benchmark::kMillisecond);

// Rebuilding 1 and 10 two-hour tasks into new sessions.
void BM_RestoreTwoHourTasks(benchmark::State& state) {
  const int count = static_cast<int>(state.range(0));
  const ProjectSessionSnapshot record = bench::twoHourTask();
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::unique_ptr<ProjectSession>> sessions;
    for (int i = 0; i < count; ++i) sessions.push_back(newSession(record));
    state.ResumeTiming();
    for (auto& session : sessions) session->restore(record);
    benchmark::DoNotOptimize(sessions.back()->items().size());
    state.PauseTiming();
    sessions.clear();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_RestoreTwoHourTasks)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_WorkspaceSnapshotTenTwoHourTasks(benchmark::State& state) {
  ProjectSnapshotStore store(bench::SessionEnvironment::shared().folder.filePath(QStringLiteral("projects")));
  TaskWorkspaceServices given;
  given.session = services();
  given.localE2ETest = true;  // nothing read or written
  TaskWorkspace workspace(store, given);
  ProjectWorkspaceSnapshot ten;
  for (int i = 0; i < 10; ++i) {
    ten.sessions.push_back(bench::twoHourTask());
    ten.sessions.back().id = QUuid::createUuid();
  }
  ten.selectedID = ten.sessions.front().id;
  workspace.replaceWorkspace(ten);
  for (auto _ : state) {
    ProjectWorkspaceSnapshot snapshot = workspace.makeSnapshot();
    benchmark::DoNotOptimize(snapshot.sessions.size());
  }
}
BENCHMARK(BM_WorkspaceSnapshotTenTwoHourTasks)->Unit(benchmark::kMillisecond);

void BM_SignatureOf2000LineTask(benchmark::State& state) {
  const ProjectSessionSnapshot record = bench::twoHourTask();
  auto session = newSession(record);
  session->restore(record);
  session->setDeletedAt(QDateTime::currentDateTimeUtc());
  for (auto _ : state) benchmark::DoNotOptimize(session->workspaceSignature());
}
BENCHMARK(BM_SignatureOf2000LineTask)->Unit(benchmark::kMicrosecond);

// 25,000 words of one or two characters, a sentence of the script every 25
// characters: about 42,000 characters of script.
void BM_ReplaceScriptTwoHourTask(benchmark::State& state) {
  const QStringList& chars = bench::speechCharacters();
  std::vector<TimedWord> words;
  QString script, sentence;
  int c = 0;
  for (int w = 0; w < 25'000; ++w) {
    QString text;
    for (int i = 0; i < (w % 3 == 0 ? 1 : 2); ++i) text += chars[(c++) % chars.size()];
    words.emplace_back(text, w * 0.288, w * 0.288 + 0.25, 0.93);
    sentence += text;
    if (sentence.size() >= 25) {
      script += sentence + QStringLiteral("。\n");
      sentence.clear();
    }
  }
  script += sentence;
  const ProjectSessionSnapshot record = bench::twoHourTask();
  auto session = newSession(record);
  session->restore(record);
  session->cachedWords = words;
  session->replaceReferenceScript(std::nullopt, script.left(200));  // the dictionary loads once
  for (auto _ : state) {
    session->replaceReferenceScript(std::nullopt, script);
    benchmark::DoNotOptimize(session->items().size());
  }
  state.counters["lines"] = static_cast<double>(session->items().size());
  state.counters["scriptCharacters"] = static_cast<double>(script.size());
}
BENCHMARK(BM_ReplaceScriptTwoHourTask)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ImportBilingualSrt2000(benchmark::State& state) {
  const std::vector<SubtitleItem> items = bench::interviewItems(2'000);
  const QStringList english = bench::interviewTranslations(2'000);
  auto stamp = [](double t) {
    const int ms = static_cast<int>(t * 1000 + 0.5);
    return QString::asprintf("%02d:%02d:%02d,%03d", ms / 3'600'000, ms / 60'000 % 60, ms / 1000 % 60, ms % 1000);
  };
  QString text;
  for (size_t i = 0; i < items.size(); ++i)
    text += QString::number(i + 1) + u'\n' + stamp(items[i].start) + QStringLiteral(" --> ") + stamp(items[i].end) +
            u'\n' + items[i].text + u'\n' + english[static_cast<qsizetype>(i)] + QStringLiteral("\n\n");
  const QString path = bench::SessionEnvironment::shared().folder.filePath(QStringLiteral("interview.srt"));
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly)) return state.SkipWithError("cannot write the SRT file");
  file.write(text.toUtf8());
  file.close();
  for (auto _ : state) {
    state.PauseTiming();
    auto session = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                    &ProjectSession::makeDefaultTranslator, services());
    state.ResumeTiming();
    if (!session->importSubtitleFile(path)) return state.SkipWithError("import failed");
    benchmark::DoNotOptimize(session->items().size());
  }
}
BENCHMARK(BM_ImportBilingualSrt2000)->Unit(benchmark::kMillisecond);

}  // namespace
