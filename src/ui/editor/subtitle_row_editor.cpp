/*
 * Joins one subtitle row to its workbench. Signals from the workbench and its session end in
 * refresh(), rangeChanged() or a change signal, and refresh() hands the text editor new bindings
 * for the current line id. Edits travel the other way through those bindings, into the line
 * commands or the view. The text, the selected range and the translation are not copied here: the
 * getters read them from the workbench on each call, so QML sees a new value only after the
 * matching signal. The one delayed step is opening_, which presents the style panel once a
 * selection has rested.
 */
#include "ui/editor/subtitle_row_editor.h"

#include "appearance/keyboard_focus_ring.h"
#include "session/project_session.h"
#include "ui/editor/char_style_panel.h"
#include "ui/editor/subtitle_line_commands.h"
#include "ui/timeline/timeline_lanes_painter.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QGuiApplication>
#include <QQuickWindow>

namespace vorlane {

SubtitleRowEditor::SubtitleRowEditor(QObject* parent) : QObject(parent) {}

SubtitleRowEditor::~SubtitleRowEditor() {
  opening_.cancel();
  // The host goes with the row: a panel it opened closes unless in use.
  if (commands() && commands()->charStylePopoverID() == id_ && !panelInUse())
    commands()->setCharStylePopoverID(std::nullopt);
}

// Null without a workbench, also after the workbench was destroyed, since workbench_ is a
// QPointer. Callers test the result or have checked the workbench first.
SubtitleLineCommands* SubtitleRowEditor::commands() const {
  return workbench_ ? &SubtitleLineCommands::of(*workbench_) : nullptr;
}

void SubtitleRowEditor::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  // The old connections go first, or signals of the previous workbench and its session would still
  // refresh this row.
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  // The editor keeps a reference to the scheduler of the workbench it was made for, so it is built
  // anew rather than handed over.
  delete editor_;
  editor_ = nullptr;
  workbench_ = workbench;
  if (workbench_) {
    editor_ = new SubtitleSplitTextEditor(*workbench_->services().scheduler, this);
    // The item may have been set before the workbench. The editor has no bindings yet, so it shows
    // nothing until the refresh() at the end.
    editor_->setTextEdit(textEdit_);
    ProjectSession& session = workbench_->session();
    auto changed = [this] { refresh(); };
    connections_ << connect(workbench_, &ChineseSubtitleReviewView::draftsChanged, this, changed)
                 << connect(workbench_, &ChineseSubtitleReviewView::focusedSubtitleEditorIDChanged, this, changed)
                 << connect(workbench_, &ChineseSubtitleReviewView::selectedCharRangeChanged, this,
                            &SubtitleRowEditor::rangeChanged)
                 << connect(commands(), &SubtitleLineCommands::charStylePopoverIDChanged, this,
                            &SubtitleRowEditor::styleChanged);
    // Whether a translation is current follows the staged lines and the
    // texts their translations were made for.
    for (auto signal : {&ProjectSession::subtitleModeChanged, &ProjectSession::englishChanged,
                        &ProjectSession::chineseConfirmedChanged, &ProjectSession::translatingChanged,
                        &ProjectSession::targetLanguageChanged, &ProjectSession::reviewDraftItemsChanged,
                        &ProjectSession::reviewDraftTranslationSourcesChanged})
      connections_ << connect(&session, signal, this, &SubtitleRowEditor::translationChanged);
  }
  // Sent after editor_ was replaced, because the editor and commands properties notify through
  // this signal too.
  Q_EMIT workbenchChanged();
  // The translation line reads the workbench: a row whose index was already
  // right when it got one (the first row, at 0) must hear of it too.
  Q_EMIT translationChanged();
  refresh();
}

void SubtitleRowEditor::setTextEdit(QQuickItem* textEdit) {
  if (textEdit_ == textEdit) return;
  textEdit_ = textEdit;
  // Without an editor the item is only remembered; setWorkbench() passes it on.
  if (editor_) editor_->setTextEdit(textEdit);
  Q_EMIT textEditChanged();
  refresh();
}

void SubtitleRowEditor::setDraftId(const QString& id) {
  // Text that is no UUID gives the null id, which refresh() does not pass to the editor.
  const QUuid parsed = QUuid::fromString(id);
  if (id_ == parsed) return;
  id_ = parsed;
  Q_EMIT draftIdChanged();
  Q_EMIT translationChanged();
  refresh();
}

void SubtitleRowEditor::setIndex(int index) {
  if (index_ == index) return;
  index_ = index;
  Q_EMIT indexChanged();
  // Only the translation is looked up by index; text and styles go by id, so no refresh() is
  // needed.
  Q_EMIT translationChanged();
}

void SubtitleRowEditor::setIsSelected(bool selected) {
  if (isSelected_ == selected) return;
  isSelected_ = selected;
  Q_EMIT isSelectedChanged();
  refresh();
}

SubtitleSplitTextEditor::Bindings SubtitleRowEditor::bindings() {
  // The view is guarded and the id copied, so a binding that is still running keeps naming its own
  // line when the row moves to another, and one called after the view is gone does nothing or
  // returns an empty value. Bindings that capture this may do so because the editor holding them
  // is a child of the row.
  QPointer<ChineseSubtitleReviewView> view = workbench_;
  const QUuid id = id_;
  SubtitleSplitTextEditor::Bindings b;
  b.text = [view, id] { return view ? SubtitleLineCommands::of(*view).draftText(id) : QString(); };
  b.setText = [view, id](const QString& text) {
    if (view) SubtitleLineCommands::of(*view).setDraftText(text, id);
  };
  b.focusedDraftID = [view] { return view ? view->focusedSubtitleEditorID() : std::nullopt; };
  b.setFocusedDraftID = [view](std::optional<QUuid> focused) {
    if (view) view->setFocusedSubtitleEditorID(focused);
  };
  b.focusedCursorOffset = [view] { return view ? view->focusedSubtitleEditorCursorOffset() : std::nullopt; };
  b.setFocusedCursorOffset = [view](std::optional<int> offset) {
    if (view) view->setFocusedSubtitleEditorCursorOffset(offset);
  };
  b.setSelectedText = [view](const QString& text) {
    if (view) view->setSelectedSubtitleText(text);
  };
  b.selectedCharRange = [this] { return ownRange(); };
  b.setSelectedCharRange = [view, id](std::optional<SubtitleSplitTextEditor::CharRange> range) {
    if (!view) return;
    if (range) {
      view->setSelectedCharRange(ChineseSubtitleReviewView::CharRange{id, range->offset, range->length});
    } else if (view->selectedCharRange() && view->selectedCharRange()->id == id) {
      // Cleared only while the range is still this line's. The editor clears a turn late, and by
      // then another row may have stored its own selection.
      view->setSelectedCharRange(std::nullopt);
    }
  };
  b.onSplit = [view, id](int offset) {
    if (view) SubtitleLineCommands::of(*view).splitDraft(id, offset);
  };
  b.onMergePrevious = [view, id] {
    if (view) SubtitleLineCommands::of(*view).mergeWithPrevious(id);
  };
  b.panelInUse = [this] { return panelInUse(); };
  b.placeSelection = [this](const QRectF& anchor, const QRectF& textRect) {
    // The panel is looked up per window, so there is nothing to place until the item is in one.
    if (!workbench_ || !editor_ || !editor_->textEdit() || !editor_->textEdit()->window()) return;
    QQuickWindow* window = editor_->textEdit()->window();
    CharStylePanel& panel = CharStylePanel::forWindow(*window, *workbench_->services().scheduler);
    panel.anchor = anchor;
    panel.textRect = textRect;
    panel.ownerWindow = window;
  };
  return b;
}

void SubtitleRowEditor::refresh() {
  // A null id means the row has no line yet. The signals below still go out, so QML reads its
  // properties again.
  if (editor_ && !id_.isNull()) editor_->update(id_, isSelected_, bindings());
  Q_EMIT lineChanged();
  rangeChanged();
}

bool SubtitleRowEditor::panelInUse() const {
  if (!workbench_ || !editor_ || !editor_->textEdit() || !editor_->textEdit()->window()) return false;
  return CharStylePanel::forWindow(*editor_->textEdit()->window(), *workbench_->services().scheduler).isInUse();
}

std::optional<SubtitleSplitTextEditor::CharRange> SubtitleRowEditor::ownRange() const {
  // The workbench holds one range for all rows, and its id tells whose it is. A range of another
  // line counts as no selection here, so two rows with different ids never host the panel at once.
  if (!workbench_) return std::nullopt;
  const auto& range = workbench_->selectedCharRange();
  if (!range || range->id != id_) return std::nullopt;
  return SubtitleSplitTextEditor::CharRange{range->offset, range->length};
}

void SubtitleRowEditor::rangeChanged() {
  // Compares the area now with the one of the last call, to tell a selection that begins, changes
  // or ends. refresh() comes through here as well, often with nothing changed.
  const StyleArea area = styleArea();
  const std::optional<SubtitleSplitTextEditor::CharRange> range = ownRange();
  if (area == StyleArea::panelHost) {
    // styleArea() gives panelHost only when ownRange() has a value, so range can be read here.
    // Offset 2 and length 3 make the key "2-3"; a refresh with the same key leaves the running
    // delay alone, while a new range cancels it and starts over.
    const QString key = QStringLiteral("%1-%2").arg(range->offset).arg(range->length);
    if (key != openingKey_ || shownArea_ != StyleArea::panelHost) {
      openingKey_ = key;
      opening_.cancel();
      QPointer<SubtitleRowEditor> self(this);
      const SubtitleSplitTextEditor::CharRange wanted = *range;
      opening_ = workbench_->services().scheduler->after(
          kOpenDelay,
          [self, wanted] {
            // The row may be gone by now, and a selection still being dragged opens nothing.
            if (!self || QGuiApplication::mouseButtons() != Qt::NoButton) return;
            // The range must still be the one the delay began with. A match also proves there is a
            // workbench, so commands() is not null.
            if (self->ownRange() == wanted) self->commands()->setCharStylePopoverID(self->id_);
          },
          this);
    }
  } else if (shownArea_ == StyleArea::panelHost) {
    // The host goes: the selection went away, became empty or moved on.
    opening_.cancel();
    // Forgotten with the host, so selecting the same characters again starts a new delay.
    openingKey_.clear();
    // The popover id is shared by the rows: only a panel of this line is closed, and not while the
    // user works in it.
    if (commands() && commands()->charStylePopoverID() == id_ && !panelInUse())
      commands()->setCharStylePopoverID(std::nullopt);
  }
  // Stored last, since the branches above need the previous area. The signal goes out even for an
  // unchanged area, because the offset, the length or the span count may differ.
  shownArea_ = area;
  Q_EMIT styleChanged();
}

bool SubtitleRowEditor::placeholderVisible() const {
  return !commands() || commands()->draftText(id_).isEmpty();
}

SubtitleRowEditor::StyleArea SubtitleRowEditor::styleArea() const {
  // Selected characters win over the summary and do not need the row to be the current one. A
  // range of length 0 falls through to the summary rules.
  if (const auto range = ownRange(); range && range->length > 0) return StyleArea::panelHost;
  if (!workbench_ || !isSelected_) return StyleArea::none;
  // The id may have no draft in the workbench; the row then shows no style area.
  const std::optional<int> found = workbench_->indexOfDraft(id_);
  return found && !workbench_->drafts()[*found].charStyles().empty() ? StyleArea::summary : StyleArea::none;
}

QString SubtitleRowEditor::summaryText() const {
  const std::optional<int> found = workbench_ ? workbench_->indexOfDraft(id_) : std::nullopt;
  // styleArea() asks for the summary only with at least one span, so 0 is just the fallback for a
  // missing draft.
  const std::size_t spans = found ? workbench_->drafts()[*found].charStyles().size() : 0;
  return QStringLiteral("有 %1 处单字样式").arg(spans);
}

bool SubtitleRowEditor::panelPresented() const { return commands() && commands()->charStylePopoverID() == id_; }
// Counted in characters, not UTF-16 units. 0 stands both for no selection and for one at the start
// of the line; selectedLength() tells them apart.
int SubtitleRowEditor::selectedOffset() const { return ownRange() ? ownRange()->offset : 0; }
int SubtitleRowEditor::selectedLength() const { return ownRange() ? ownRange()->length : 0; }

bool SubtitleRowEditor::showsTranslation() const {
  return workbench_ && workbench_->session().subtitleMode() == ProjectSession::SubtitleMode::bilingual;
}

bool SubtitleRowEditor::translationHasSlot() const {
  if (!workbench_) return false;
  const auto& english = workbench_->session().english();
  // With three translations, index 2 has a slot and index 3 has none.
  return english && index_ >= 0 && index_ < english->size();
}

QString SubtitleRowEditor::translationText() const {
  return commands() ? commands()->translationText(index_) : QString();
}

QString SubtitleRowEditor::translationStatus() const {
  if (!workbench_ || !translationText().isEmpty()) return {};
  const ProjectSession& session = workbench_->session();
  // Tested before the confirmed state, so a running translation is what the row reports when both
  // hold.
  if (session.translating()) return QStringLiteral("正在生成") + Translator::displayName(session.targetLanguage());
  if (session.chineseConfirmed()) return QStringLiteral("尚未生成译文");
  return QStringLiteral("确认中文字幕后即可生成");
}

bool SubtitleRowEditor::translationIsStale() const {
  // A translation of nothing but spaces counts as missing, not as stale.
  if (!workbench_ || translationText().trimmed().isEmpty()) return false;
  return !workbench_->session().translationIsCurrent(index_);
}

QString SubtitleRowEditor::staleTranslationMark() const {
  // The timeline's translation lane says the same of such a line.
  return translationIsStale() ? QString::fromUtf8(TimelineLanesPainter::missingTranslation) : QString();
}

void SubtitleRowEditor::setTranslation(const QString& text) {
  // Stored by row position, not by draft id, so index_ must be up to date before this is called.
  if (commands()) commands()->setTranslationText(text, index_);
}

bool SubtitleRowEditor::translationKeyPressed(QQuickItem* field, int key, int modifiers) {
  return field != nullptr && KeyboardFocusRing::moveFocusOnTab(*field, key, Qt::KeyboardModifiers(modifiers));
}

void SubtitleRowEditor::clearCharStyles() {
  if (workbench_) workbench_->clearCharStyles(id_);
}

void SubtitleRowEditor::closePanel() {
  // A close coming from this row leaves a panel that now belongs to another line open. Unlike the
  // close in rangeChanged(), it does not ask whether the panel is in use.
  if (commands() && commands()->charStylePopoverID() == id_) commands()->setCharStylePopoverID(std::nullopt);
}

}  // namespace vorlane
