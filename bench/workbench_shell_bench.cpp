// Opening the embedded workbench of a 5,000-line task to its first frame:
// the model loading the lines, the QML shell built around it, the window
// shown and rendered once (aim < 300 ms, reported).

#include "core/manual_scheduler.h"
#include "interview_subtitles.h"
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "support/gui_application.h"
#include "ui/timeline/media_backend.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

// Answers every playback request with null, so no video is opened and none of its cost enters the
// figure.
class NoMedia final : public MediaBackend {
 public:
  std::unique_ptr<MediaPlayback> makePlayback(const QUrl&) override { return nullptr; }
};

void BM_OpenEmbeddedWorkbenchToFirstFrame(benchmark::State& state) {
  // Set before the application and the session are created, so code that reads the variable while
  // they start already finds it.
  qputenv("VORL_ACCOUNT_STORAGE", "volatile");
  test::ensureGuiApplication();
  QTemporaryDir folder;
  AppGlossary glossary(folder.filePath(QStringLiteral("glossary")));
  ManualScheduler scheduler;
  NoMedia media;
  SessionServices services;
  services.glossary = &glossary;
  ProjectSession session(QUuid::createUuid(), QDateTime::currentDateTimeUtc(), &ProjectSession::makeDefaultTranslator,
                         services);
  session.setItems(bench::interviewItems(5'000));
  session.mediaInfo = MediaProbe::Info(12'000, 25.0, 1920, 1080);

  // Engine and component are made once, ahead of the timed loop: an iteration pays for creating
  // the objects, not for starting an engine or compiling this inline document.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Vorlane.Editor
ReviewWorkbenchView {}
)", QUrl(QStringLiteral("qrc:/bench/Workbench.qml")));
  for (auto _ : state) {
    QQuickWindow window;
    window.resize(1280, 800);
    auto view = std::make_unique<ChineseSubtitleReviewView>(
        session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench, WorkbenchServices{&scheduler, nullptr, &media});
    // The QML tree gets a bare pointer to the view, so it must die first; declared after `view`,
    // `root` does so on the early return too.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("workbench"), QVariant::fromValue(view.get())}}));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    if (!item) {
      state.SkipWithError(component.errorString().toUtf8().constData());
      return;
    }
    // Sets the visual parent only; `root` still owns the item.
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    scheduler.runUntilIdle();
    // Grabbing renders the scene and reads it back before returning, which puts a finished frame
    // inside the measured time.
    benchmark::DoNotOptimize(window.grabWindow());
    state.PauseTiming();
    // Same order as above, QML tree before view, with the clock stopped.
    root.reset();
    view.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenEmbeddedWorkbenchToFirstFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
