// The glossary editor sheet over a 5,000-term glossary: made, laid out and
// rendered to its first frame, the list building only the rows in view
// (aim < 30 ms), then one frame of scrolling the list by 200 points.

#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "support/gui_application.h"
#include "ui/main_window/glossary_editor_sheet.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

// The application exists before the engine.
struct Application {
  // A base class is constructed before the members of the class derived from it, so the
  // environment variable and the application are in place before the fixture creates its engine,
  // component or session.
  Application() {
    qputenv("VORL_ACCOUNT_STORAGE", "volatile");
    test::ensureGuiApplication();
  }
};

// The member order matters: members are destroyed in reverse, so the component goes before its
// engine, and the session before the glossary it was given as a bare pointer.
struct Fixture : Application {
  QTemporaryDir folder;
  std::unique_ptr<AppGlossary> glossary;
  std::unique_ptr<ProjectSession> session;
  QQmlEngine engine;
  QQmlComponent component{&engine};

  Fixture() {
    glossary = std::make_unique<AppGlossary>(folder.filePath(QStringLiteral("glossary")));
    QStringList terms;
    for (int i = 0; i < 5'000; ++i) terms.append(QStringLiteral("术语%1号").arg(i));
    glossary->store().add(terms.join(u'\n'), GlossaryStore::Source::manual);
    glossary->publishChanges();
    SessionServices services;
    services.glossary = glossary.get();
    session = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                               &ProjectSession::makeDefaultTranslator, services);
    // The import path has to be known before setData, which resolves the imports of the text
    // below.
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    component.setData(R"(
import QtQuick
import Vorlane.MainWindow
GlossaryEditorSheetView {}
)", QUrl(QStringLiteral("qrc:/bench/GlossarySheet.qml")));
  }

  // The sheet's view in a shown window; null (and the error) when it fails.
  std::unique_ptr<QObject> open(GlossaryEditorSheet& sheet, QQuickWindow& window, benchmark::State& state) {
    // The sheet is passed as an initial property, so the view's bindings see it from their first
    // evaluation. The view only points to it; the caller keeps the sheet alive longer than the
    // returned root.
    std::unique_ptr<QObject> root(
        component.createWithInitialProperties({{QStringLiteral("sheet"), QVariant::fromValue(&sheet)}}));
    auto* item = qobject_cast<QQuickItem*>(root.get());
    // Covers a failed creation too, since casting a null root also gives null.
    if (item == nullptr) {
      state.SkipWithError(component.errorString().toUtf8().constData());
      return nullptr;
    }
    // Sets only the visual parent; the returned pointer still owns the view.
    item->setParentItem(window.contentItem());
    item->setSize(window.size());
    window.show();
    return root;
  }
};

// The list lives in the sheet's popup, a child of the view's root object.
QQuickItem* termList(QObject& root) {
  // Searches the QObject tree recursively, not the visual one, and returns null when no item has
  // the name.
  for (QQuickItem* item : root.findChildren<QQuickItem*>()) {
    if (item->objectName() == QStringLiteral("vorl.glossary.terms")) return item;
  }
  return nullptr;
}

void BM_OpenTheGlossarySheetOnFiveThousandTerms(benchmark::State& state) {
  Fixture fixture;
  for (auto _ : state) {
    QQuickWindow window;
    window.resize(760, 680);
    GlossaryEditorSheet sheet(*fixture.session, *fixture.glossary, [] {});
    std::unique_ptr<QObject> root = fixture.open(sheet, window, state);
    if (!root) return;
    // Grabbing renders the window at once, so the first frame is part of the measured time.
    benchmark::DoNotOptimize(window.grabWindow());
    state.PauseTiming();
    // The view is destroyed outside the timing, and before the sheet and the window it uses.
    root.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_OpenTheGlossarySheetOnFiveThousandTerms)->Unit(benchmark::kMillisecond);

void BM_ScrollTheGlossarySheetsList(benchmark::State& state) {
  Fixture fixture;
  QQuickWindow window;
  window.resize(760, 680);
  GlossaryEditorSheet sheet(*fixture.session, *fixture.glossary, [] {});
  std::unique_ptr<QObject> root = fixture.open(sheet, window, state);
  if (!root) return;
  // The first frame lays the list out; its height and content height are read only after that.
  window.grabWindow();
  QQuickItem* list = termList(*root);
  if (list == nullptr) {
    state.SkipWithError("no term list");
    return;
  }
  // The largest scroll offset at which the list is still filled to its lower edge.
  const double end = list->property("contentHeight").toDouble() - list->height();
  double y = 0;
  for (auto _ : state) {
    // Returns to the top when another step would pass the end: with an end of 1,000 the offsets
    // are 200, 400, … 1,000, then 0.
    y = y + 200 > end ? 0 : y + 200;
    list->setProperty("contentY", y);
    benchmark::DoNotOptimize(window.grabWindow());
  }
}
BENCHMARK(BM_ScrollTheGlossarySheetsList)->Unit(benchmark::kMillisecond);

}  // namespace
