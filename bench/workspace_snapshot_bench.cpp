// "workspace.json" of ten tasks of a two-hour recording: each task keeps
// 25,000 recognised words twice (cached words and the checkpoint) and 2,000
// lines on each of four tracks (lines, drafts, raw recognition, semantic
// re-cut). Encoding plus the atomic write, and the load; the file size is
// reported as a counter. A store's first write into an empty folder against
// a fresh store's first write over an existing file (as after a restart):
// the latter within 1.2 x the former in time and in peak memory ("peak MB":
// the resident high-water mark the write adds).

#include "snapshot/project_snapshot_store.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

using namespace vorlane;

constexpr int kTasks = 10;
constexpr int kWords = 25000;
constexpr int kLines = 2000;

std::vector<TimedWord> words() {
  static const QString tokens[] = {QStringLiteral("今天"), QStringLiteral("我们"), QStringLiteral("来"),
                                   QStringLiteral("聊一聊"), QStringLiteral("这部"), QStringLiteral("电影")};
  std::vector<TimedWord> out;
  out.reserve(kWords);
  for (int i = 0; i < kWords; ++i)
    out.emplace_back(tokens[i % 6], i * 0.288, i * 0.288 + 0.25, i % 3 == 0 ? std::optional<double>(0.91) : std::nullopt);
  return out;
}

std::vector<SubtitleItem> lines() {
  std::vector<SubtitleItem> out;
  out.reserve(kLines);
  for (int i = 0; i < kLines; ++i) {
    SubtitleItem item(QStringLiteral("今天我们来聊一聊这部电影的拍摄过程"), i * 3.6, i * 3.6 + 3.2);
    if (i % 10 == 0) item.charStyles = {CharStyleSpan(0, 2, 1.2, FCPXMLGenerator::FontColor(1, 0.8, 0, 1))};
    out.push_back(std::move(item));
  }
  return out;
}

ProjectWorkspaceSnapshot tenTasks() {
  const std::vector<TimedWord> w = words();
  const std::vector<SubtitleItem> l = lines();
  PipelineQualityReport report;
  for (auto stage : PipelineQualityReport::allStages) report.completedStages.insert(stage);
  ProjectWorkspaceSnapshot snapshot;
  for (int t = 0; t < kTasks; ++t) {
    ProjectSessionSnapshot s;
    s.id = QUuid::createUuid();
    s.projectName = QStringLiteral("访谈 %1").arg(t);
    s.createdAt = QDateTime(QDate(2025, 3, 1), QTime(8, 0), QTimeZone::utc());
    s.stage = QStringLiteral("done");
    s.media = ProjectFileReference(QStringLiteral("/home/user/视频/访谈%1.mp4").arg(t));
    s.progress = 1;
    s.frameRate = QStringLiteral("25");
    s.resolution = QStringLiteral("横屏 1080p");
    s.zhVariant = QStringLiteral("auto");
    s.dialectOutput = QStringLiteral("不转换");
    s.items = l;
    s.report = ProjectQualityReportSnapshot(report);
    s.style = ProjectStyleSnapshot(FCPXMLGenerator::Style());
    s.targetLanguage = QStringLiteral("en");
    s.cachedWords = w;
    s.alignMode = QStringLiteral("hybrid");
    s.mediaInfo = ProjectMediaInfoSnapshot(MediaProbe::Info(7200, 25, 1920, 1080));
    s.reviewDraftItems = l;
    s.rawRecognitionItems = l;
    s.semanticSegmentedItems = l;
    s.updatedAt = *s.createdAt;
    RecognitionCheckpoint c;
    c.identity = QString(64, u'a');
    c.requestID = QString(32, u'B');
    c.report = *s.report;
    c.words = w;
    c.mediaInfo = *s.mediaInfo;
    c.speechRegions.emplace();
    s.recognitionCheckpoint = std::move(c);
    snapshot.sessions.push_back(std::move(s));
  }
  snapshot.selectedID = snapshot.sessions.front().id;
  return snapshot;
}

void BM_EncodeAndWriteTenTasks(benchmark::State& state) {
  QTemporaryDir temp;
  ProjectSnapshotStore store(temp.path());
  const ProjectWorkspaceSnapshot snapshot = tenTasks();
  const QString path = store.workspaceURL(QStringLiteral("local"));
  for (auto _ : state) {
    // The workspace hands over a snapshot it has just built; copying one is not the store's work.
    state.PauseTiming();
    ProjectWorkspaceSnapshot copy = snapshot;
    state.ResumeTiming();
    store.write(std::move(copy), path);
  }
  state.counters["file MB"] = QFileInfo(path).size() / 1e6;
}
BENCHMARK(BM_EncodeAndWriteTenTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

// A figure of /proc/self/status in MB: "VmHWM" (the resident high-water
// mark) or "VmRSS" (resident now).
double statusMB(const QByteArray& key) {
  QFile status(QStringLiteral("/proc/self/status"));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n'))
    if (line.startsWith(key + ':')) return line.mid(key.size() + 1).trimmed().split(' ').front().toDouble() / 1024;
  return 0;
}
// Resets the high-water mark to what is resident now.
void resetResidentPeak() {
  QFile clear(QStringLiteral("/proc/self/clear_refs"));
  if (clear.open(QIODevice::WriteOnly)) clear.write("5");
}

// One fresh store's first write, timed: over the file an earlier store wrote
// when `over`. The peak it adds goes to `peakMB`.
double timedFirstWrite(const ProjectWorkspaceSnapshot& snapshot, bool over, double& peakMB) {
  QTemporaryDir temp;
  const QString path = ProjectSnapshotStore(temp.path()).workspaceURL(QStringLiteral("local"));
  if (over) ProjectSnapshotStore(temp.path()).write(snapshot, path);
  ProjectWorkspaceSnapshot copy = snapshot;
  auto store = std::make_unique<ProjectSnapshotStore>(temp.path());
  resetResidentPeak();
  const double before = statusMB("VmRSS");
  const auto start = std::chrono::steady_clock::now();
  store->write(std::move(copy), path);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  peakMB = std::max(peakMB, statusMB("VmHWM") - before);
  return seconds;
}

double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The write over an existing file and the write into an empty folder take
// turns (each goes first in every other round), so both meet the same load;
// ratio_to_empty_folder is the median of one against the median of the other.
void BM_FirstWriteOverAnExistingFileInTurns(benchmark::State& state) {
  const ProjectWorkspaceSnapshot snapshot = tenTasks();
  std::vector<double> over, empty;
  double overPeak = 0, emptyPeak = 0;
  for (auto _ : state) {
    const bool overFirst = over.size() % 2 == 0;
    for (const bool isOver : {overFirst, !overFirst}) {
      if (isOver) {
        over.push_back(timedFirstWrite(snapshot, true, overPeak));
      } else {
        empty.push_back(timedFirstWrite(snapshot, false, emptyPeak));
      }
    }
    state.SetIterationTime(over.back());
  }
  state.counters["empty_folder_ms"] = median(empty) * 1e3;
  state.counters["ratio_to_empty_folder"] = median(over) / median(empty);
  state.counters["peak MB"] = overPeak;
  state.counters["empty folder peak MB"] = emptyPeak;
}
BENCHMARK(BM_FirstWriteOverAnExistingFileInTurns)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// Each first write alone, for reference.
void firstWriteOfAFreshStore(benchmark::State& state, bool over) {
  const ProjectWorkspaceSnapshot snapshot = tenTasks();
  double peak = 0;
  for (auto _ : state) state.SetIterationTime(timedFirstWrite(snapshot, over, peak));
  state.counters["peak MB"] = peak;
}
void BM_FirstWriteIntoAnEmptyFolder(benchmark::State& state) { firstWriteOfAFreshStore(state, false); }
BENCHMARK(BM_FirstWriteIntoAnEmptyFolder)->Unit(benchmark::kMillisecond)->UseManualTime();
void BM_FirstWriteOverAnExistingFile(benchmark::State& state) { firstWriteOfAFreshStore(state, true); }
BENCHMARK(BM_FirstWriteOverAnExistingFile)->Unit(benchmark::kMillisecond)->UseManualTime();

void BM_EncodeTenTasks(benchmark::State& state) {
  const ProjectWorkspaceSnapshot snapshot = tenTasks();
  for (auto _ : state) benchmark::DoNotOptimize(ProjectSnapshotStore::encode(snapshot));
}
BENCHMARK(BM_EncodeTenTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_LoadTenTasks(benchmark::State& state) {
  QTemporaryDir temp;
  ProjectSnapshotStore store(temp.path());
  store.saveSynchronously(tenTasks(), QStringLiteral("local"));
  for (auto _ : state) {
    std::optional<ProjectWorkspaceSnapshot> loaded = store.load(QStringLiteral("local"));
    if (!loaded) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(loaded);
  }
}
BENCHMARK(BM_LoadTenTasks)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
