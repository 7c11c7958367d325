// One keystroke through a line editor of a 5,000-line task: the TextEdit's
// change reaches the editor, which writes the line's text (undo step merged
// into the typing burst, spans re-mapped, selection, staging of every line)
// (aim < 5 ms).

#include "core/manual_scheduler.h"
#include "interview_subtitles.h"
#include "no_media_backend.h"
#include "session_bench_environment.h"
#include "ui/editor/subtitle_line_commands.h"
#include "ui/editor/subtitle_split_text_editor.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

constexpr int kLines = 5'000;

void BM_KeystrokeThroughTheEditor(benchmark::State& state) {
  auto session = bench::makeBenchSession();
  session->setItems(bench::interviewItems(kLines));
  // Locals are destroyed in reverse order, so the scheduler and media declared here outlive the
  // view and the editor that are given their addresses or references.
  ManualScheduler scheduler;
  bench::NoMediaBackend media;
  ChineseSubtitleReviewView view(*session, ChineseSubtitleReviewView::Presentation::embeddedWorkbench,
                                 WorkbenchServices{&scheduler, nullptr, &media});
  SubtitleLineCommands& commands = SubtitleLineCommands::of(view);
  const QUuid id = view.drafts()[2'500].id();

  QQmlEngine engine;
  QQmlComponent component(&engine);
  component.setData("import QtQuick\nTextEdit { textFormat: TextEdit.PlainText }", QUrl());
  std::unique_ptr<QObject> made(component.create());
  auto* textEdit = qobject_cast<QQuickItem*>(made.get());
  // A failed create() returns null and the cast passes it on, so this one test covers both a QML
  // error and a wrong root type.
  if (!textEdit) return state.SkipWithError("no TextEdit");

  SubtitleSplitTextEditor editor(scheduler);
  editor.setTextEdit(textEdit);
  SubtitleSplitTextEditor::Bindings bindings;
  // Both lambdas capture commands and id by reference, so these must stay in scope as long as the
  // editor can call them.
  bindings.text = [&] { return commands.draftText(id); };
  bindings.setText = [&](const QString& text) { commands.setDraftText(text, id); };
  editor.update(id, true, bindings);
  // Read after update(), so the typing continues from whatever the TextEdit holds by then.
  QString text = textEdit->property("text").toString();
  for (auto _ : state) {
    state.PauseTiming();
    // The text grows by one character per iteration, so no pass writes the same text twice;
    // changing the TextEdit itself stays untimed.
    text += u'字';
    textEdit->setProperty("text", text);
    state.ResumeTiming();
    editor.contentsChanged();
  }
  // Checked once after the loop: the draft must hold every appended character.
  if (view.drafts()[2'500].text() != text) state.SkipWithError("the keystroke was not written");
}
BENCHMARK(BM_KeystrokeThroughTheEditor)->Unit(benchmark::kMicrosecond);

}  // namespace
