/*
 * Turns the keys, edits, selection and focus of a QML TextEdit into calls on a set of bindings,
 * and carries outside changes back into the item. QML reports through the invokable methods, while
 * update() brings new bindings and rewrites the text only where it differs. A binding may refresh
 * the row and so re-enter update(); splits, merges and changes of the selected range therefore
 * wait for the next turn in later(). Text, selection and focus are read from the item each time,
 * and the two flags kept here only stop echoes and repeated focus requests.
 */
#include "ui/editor/subtitle_split_text_editor.h"

#include "appearance/app_skin.h"
#include "appearance/keyboard_focus_ring.h"
#include "appearance/skin_controller.h"
#include "core/scheduler.h"
#include "platform/transform/characters.h"

#include <QQuickWindow>

#include <algorithm>

namespace vorlane {

namespace {

bool forest() { return AppSkin::current() == AppSkin::forest; }

QColor rgb(double r, double g, double b, double a = 1) { return QColor::fromRgbF(r, g, b, a); }

// The number of characters before a UTF-16 position.
int charactersBefore(const QString& text, int position) {
  // Counts the boundaries up to the position, less the one at 0. With boundaries 0, 2 and 3 (a
  // two-unit emoji and a letter), position 2 gives 1 and position 3 gives 2; position 1, inside
  // the emoji, gives 0.
  const std::vector<int> boundaries = graphemeBoundaries(text);
  return static_cast<int>(std::upper_bound(boundaries.begin(), boundaries.end(), position) - boundaries.begin()) - 1;
}

// Calls a binding through a copy of it. The call may refresh the row, which
// replaces the bindings; the running function, and the line id it captured,
// must live until it returns.
template <class Function, class... Args>
void callBinding(const Function& binding, Args&&... args) {
  // An unset binding is skipped, so callers need not test for one first.
  if (!binding) return;
  const Function running = binding;
  running(std::forward<Args>(args)...);
}

}  // namespace

SubtitleSplitTextEditor::SubtitleSplitTextEditor(Scheduler& scheduler, QObject* parent)
    : QObject(parent), scheduler_(scheduler) {
  // The colours are worked out from the current skin on each read, so passing the signal on is
  // enough.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &SubtitleSplitTextEditor::colorsChanged);
}

void SubtitleSplitTextEditor::setTextEdit(QQuickItem* textEdit) {
  if (textEdit_ == textEdit) return;
  textEdit_ = textEdit;
  Q_EMIT textEditChanged();
  // A new item starts without the line's text and focus; running the last update again supplies
  // both. Before the first update there is nothing to supply.
  if (textEdit_ && bindings_.text) update(draftID_, isSelected_, bindings_);
}

QColor SubtitleSplitTextEditor::textColor() const {
  if (forest()) return isSelected_ ? rgb(1, 1, 1, 0.98) : QColor(Qt::white);
  return isSelected_ ? rgb(0.10, 0.14, 0.20) : rgb(0.16, 0.16, 0.16);
}

QColor SubtitleSplitTextEditor::selectionColor() const {
  return forest() ? rgb(0.945, 0.44, 0.625, 0.55) : rgb(0.70, 0.82, 1.00);
}

QColor SubtitleSplitTextEditor::selectedTextColor() const {
  return forest() ? QColor(Qt::white) : rgb(0.10, 0.14, 0.20);
}

QString SubtitleSplitTextEditor::contents() const {
  return textEdit_ ? textEdit_->property("text").toString() : QString();
}
int SubtitleSplitTextEditor::selectionStart() const {
  return textEdit_ ? textEdit_->property("selectionStart").toInt() : 0;
}
int SubtitleSplitTextEditor::selectionEnd() const { return textEdit_ ? textEdit_->property("selectionEnd").toInt() : 0; }
bool SubtitleSplitTextEditor::composing() const {
  return textEdit_ && textEdit_->property("inputMethodComposing").toBool();
}
bool SubtitleSplitTextEditor::hasActiveFocus() const { return textEdit_ && textEdit_->hasActiveFocus(); }

void SubtitleSplitTextEditor::later(std::function<void()> task) {
  // Tasks capture a bare this, so the guard here is what keeps them from running on a deleted
  // editor.
  QPointer<SubtitleSplitTextEditor> self(this);
  scheduler_.nextTurn(
      [self, task = std::move(task)] {
        if (self) task();
      },
      this);
}

void SubtitleSplitTextEditor::update(const QUuid& draftID, bool isSelected, Bindings bindings) {
  // Stored before any signal or binding call, so whatever those set off already finds the new
  // line.
  draftID_ = draftID;
  bindings_ = std::move(bindings);
  if (isSelected_ != isSelected) {
    isSelected_ = isSelected;
    Q_EMIT colorsChanged();
  }
  if (!textEdit_) return;
  const QString wanted = bindings_.text ? bindings_.text() : QString();
  // While the user types, the draft already equals the item's text, so the refresh that follows
  // leaves the item and its caret alone.
  if (contents() != wanted) replaceContents(wanted);
  // The workbench asks for focus by naming this line. Several refreshes in one turn lead to a
  // single request.
  if (bindings_.focusedDraftID && bindings_.focusedDraftID() == draftID_ && !hasActiveFocus() && !focusPending_) {
    focusPending_ = true;
    later([this] {
      // Reset first, so a later refresh can ask again if the focus was not obtained.
      focusPending_ = false;
      takeFocus();
    });
  }
}

void SubtitleSplitTextEditor::replaceContents(const QString& text) {
  // An outside change (undo, another command) is not written back.
  replacing_ = true;
  // The item reports the change from within this call, while the flag is still set, and
  // contentsChanged() ignores it.
  textEdit_->setProperty("text", text);
  replacing_ = false;
}

void SubtitleSplitTextEditor::takeFocus() {
  // Asked again because a turn has passed and the focus may have been given to another line.
  if (!textEdit_ || !bindings_.focusedDraftID || bindings_.focusedDraftID() != draftID_) return;
  if (textEdit_->window()) textEdit_->forceActiveFocus(Qt::OtherFocusReason);
  const std::optional<int> requested = bindings_.focusedCursorOffset ? bindings_.focusedCursorOffset() : std::nullopt;
  const int length = static_cast<int>(contents().size());
  // A request for 5 in a text of 3 units ends at 3; no request, or one below 1, puts the caret at
  // the start.
  const int caret = std::clamp(requested && *requested >= 1 ? *requested : 0, 0, length);
  textEdit_->setProperty("cursorPosition", caret);
  QMetaObject::invokeMethod(textEdit_, "select", Q_ARG(int, caret), Q_ARG(int, caret));
  // The request is used up, so the next focus does not jump back to this caret.
  callBinding(bindings_.setFocusedCursorOffset, std::nullopt);
}

bool SubtitleSplitTextEditor::keyPressed(int key, int modifiers) {
  // A line holds no tabs: Tab moves on to the row's next control.
  if (textEdit_ && !composing() &&
      KeyboardFocusRing::moveFocusOnTab(*textEdit_, key, Qt::KeyboardModifiers(modifiers)))
    return true;
  if (key == Qt::Key_Return || key == Qt::Key_Enter) {
    if (composing() || (modifiers & Qt::ShiftModifier)) return false;
    // Read now, as the caret may have moved by the next turn. With text selected, the split falls
    // at the start of the selection.
    const int at = selectionStart();
    // Put off until the key handler has returned, since a split can refresh this row.
    later([this, at] { callBinding(bindings_.onSplit, at); });
    return true;
  }
  if (key == Qt::Key_Backspace) {
    // Both ends at 0 mean a caret at the very start. A selection from 0 to 4 is left to the
    // TextEdit, which deletes it.
    if (composing() || selectionStart() != 0 || selectionEnd() != 0) return false;
    later([this] { callBinding(bindings_.onMergePrevious); });
    return true;
  }
  return false;
}

void SubtitleSplitTextEditor::contentsChanged() {
  if (replacing_ || !textEdit_) return;
  const QString text = contents();
  // Text the draft already holds is not written a second time.
  if (bindings_.text && bindings_.text() == text) return;
  callBinding(bindings_.setText, text);
}

void SubtitleSplitTextEditor::selectionChanged() {
  if (!textEdit_) return;
  const int start = selectionStart();
  const int end = selectionEnd();
  const QString text = contents();
  // An end beyond the text is handled like an empty selection, so no position outside the text is
  // cut or counted.
  if (end > start && end <= text.size()) {
    callBinding(bindings_.setSelectedText, text.mid(start, end - start));
    if (bindings_.placeSelection) {
      // The anchor runs between the two caret rectangles when they share a line: from x 20 to 80
      // it is 60 wide. If the selection ends on a lower line it reaches the item's right edge, 280
      // wide in an item of 300. The width never drops below 0.
      QRectF first;
      QMetaObject::invokeMethod(textEdit_, "positionToRectangle", Q_RETURN_ARG(QRectF, first), Q_ARG(int, start));
      QRectF last;
      QMetaObject::invokeMethod(textEdit_, "positionToRectangle", Q_RETURN_ARG(QRectF, last), Q_ARG(int, end));
      // The first line of the selection.
      const double right = last.top() <= first.top() ? last.left() : textEdit_->width();
      const QRectF anchor(first.left(), first.top(), std::max(0.0, right - first.left()), first.height());
      callBinding(bindings_.placeSelection, textEdit_->mapRectToScene(anchor),
             textEdit_->mapRectToScene(QRectF(0, 0, textEdit_->width(), textEdit_->height())));
    }
    // The item counts UTF-16 units, the range characters: after a two-unit emoji, units 2 to 4 of
    // plain letters become offset 1, length 2.
    const int offset = charactersBefore(text, start);
    const CharRange range{offset, charactersBefore(text, end) - offset};
    // The same range is not reported twice, but the selected text and the place above were still
    // renewed.
    if (bindings_.selectedCharRange && bindings_.selectedCharRange() == range) return;
    later([this, range] { callBinding(bindings_.setSelectedCharRange, range); });
    return;
  }
  // Working in the panel can cost the text its selection; the stored range stays, as it names the
  // characters being styled.
  if (bindings_.panelInUse && bindings_.panelInUse()) return;
  if (bindings_.selectedCharRange && bindings_.selectedCharRange())
    later([this] { callBinding(bindings_.setSelectedCharRange, std::nullopt); });
}

void SubtitleSplitTextEditor::activeFocusChanged() {
  if (hasActiveFocus()) {
    // When takeFocus() brought the focus here, the workbench already names this line and nothing
    // is reported.
    if (bindings_.focusedDraftID && bindings_.focusedDraftID() != draftID_)
      callBinding(bindings_.setFocusedDraftID, draftID_);
    return;
  }
  if (bindings_.panelInUse && bindings_.panelInUse()) return;
  // Given up only while it still names this line; a row that took the focus may have entered its
  // own id already.
  if (bindings_.focusedDraftID && bindings_.focusedDraftID() == draftID_)
    callBinding(bindings_.setFocusedDraftID, std::nullopt);
  if (bindings_.selectedCharRange && bindings_.selectedCharRange())
    later([this] { callBinding(bindings_.setSelectedCharRange, std::nullopt); });
}

}  // namespace vorlane
