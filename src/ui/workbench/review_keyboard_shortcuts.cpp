#include "ui/workbench/review_keyboard_shortcuts.h"

#include "ui/timeline/subtitle_review_audio_player.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickWindow>

namespace vorlane {

namespace {

constexpr Qt::KeyboardModifiers kCommandKeys =
    Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier;

}  // namespace

ReviewKeyShortcut::ReviewKeyShortcut(QQuickItem* parent) : QQuickItem(parent) {
  // Application-wide, so that a key is seen before Shortcut items and the
  // focused item; the window test below keeps it to this item's window.
  if (QCoreApplication* app = QCoreApplication::instance()) app->installEventFilter(this);
}

ReviewKeyShortcut::~ReviewKeyShortcut() {
  if (QCoreApplication* app = QCoreApplication::instance()) app->removeEventFilter(this);
}

void ReviewKeyShortcut::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  workbench_ = workbench;
  Q_EMIT workbenchChanged();
}

Qt::KeyboardModifiers ReviewKeyShortcut::commandKeys(const QKeyEvent& event) {
  return event.modifiers() & kCommandKeys;
}

bool ReviewKeyShortcut::typing() const {
  QQuickWindow* shown = window();
  QObject* focus = shown ? shown->focusObject() : nullptr;
  return focus && (focus->inherits("QQuickTextEdit") || focus->inherits("QQuickTextInput"));
}

namespace {

// The dialog, menu or panel an item is drawn in, if any.
const QQuickItem* enclosingPopup(const QQuickItem* item) {
  for (; item; item = item->parentItem())
    if (item->inherits("QQuickPopupItem")) return item;
  return nullptr;
}

}  // namespace

bool ReviewKeyShortcut::inPopup() const {
  // Dialogs, menus and panels are drawn inside the window here; a key for
  // another one than the workbench's own (a sheet shows the workbench in
  // one) belongs to it as a key of another window would.
  QQuickWindow* shown = window();
  const QQuickItem* focus = shown ? shown->activeFocusItem() : nullptr;
  return focus && enclosingPopup(focus) != enclosingPopup(this);
}

bool ReviewKeyShortcut::eventFilter(QObject* watched, QEvent* event) {
  const QEvent::Type type = event->type();
  if (type != QEvent::KeyPress && type != QEvent::ShortcutOverride) return false;
  // Key events reach the window before its items: judging them there sees
  // each press once, and only presses of this item's own window.
  QQuickWindow* shown = window();
  if (!shown || watched != shown || !workbench_ || inPopup()) return false;
  auto& key = static_cast<QKeyEvent&>(*event);
  if (type == QEvent::ShortcutOverride) {
    // Claiming the override keeps Shortcut items and the focused editor from
    // taking the key first; the press itself then comes here.
    if (!claimsAhead() || judge(key, typing()) == Verdict::pass) return false;
    key.accept();
    return true;
  }
  switch (judge(key, typing())) {
    case Verdict::pass:
      return false;
    case Verdict::swallow:
      return true;
    case Verdict::act:
      return perform(key);
  }
  return false;
}

// --- undo and redo ---

namespace {

enum class HistoryKey { none, undo, redo };

// Ctrl+Z undoes; Ctrl+Shift+Z and Ctrl+Y, as subtitle editors have it, redo.
HistoryKey historyKey(const QKeyEvent& event, Qt::KeyboardModifiers keys) {
  if (event.key() == Qt::Key_Z && keys == Qt::ControlModifier) return HistoryKey::undo;
  if (event.key() == Qt::Key_Z && keys == (Qt::ControlModifier | Qt::ShiftModifier)) return HistoryKey::redo;
  if (event.key() == Qt::Key_Y && keys == Qt::ControlModifier) return HistoryKey::redo;
  return HistoryKey::none;
}

}  // namespace

ReviewKeyShortcut::Verdict WorkbenchUndoShortcutMonitor::judge(const QKeyEvent& event, bool) const {
  switch (historyKey(event, commandKeys(event))) {
    case HistoryKey::none:
      return Verdict::pass;
    case HistoryKey::undo:
      return workbench_->canUndo() ? Verdict::act : Verdict::pass;
    case HistoryKey::redo:
      return workbench_->canRedo() ? Verdict::act : Verdict::pass;
  }
  return Verdict::pass;
}

bool WorkbenchUndoShortcutMonitor::perform(const QKeyEvent& event) {
  if (historyKey(event, commandKeys(event)) == HistoryKey::redo)
    workbench_->redo();
  else
    workbench_->undo();
  return true;
}

// --- play or pause ---

ReviewKeyShortcut::Verdict ReviewSpacebarShortcut::judge(const QKeyEvent& event, bool typing) const {
  if (event.key() != Qt::Key_Space || typing) return Verdict::pass;
  return event.isAutoRepeat() ? Verdict::swallow : Verdict::act;
}

bool ReviewSpacebarShortcut::perform(const QKeyEvent&) {
  if (SubtitleReviewAudioPlayer* player = workbench_->audioPlayer()) player->togglePlayback();
  return true;
}

// --- select all ---

ReviewKeyShortcut::Verdict ReviewSelectAllShortcut::judge(const QKeyEvent& event, bool typing) const {
  if (event.key() != Qt::Key_A || commandKeys(event) != Qt::ControlModifier || typing) return Verdict::pass;
  return Verdict::act;
}

bool ReviewSelectAllShortcut::perform(const QKeyEvent&) {
  workbench_->selectAllDrafts();
  return true;
}

// --- ranges ---

ReviewKeyShortcut::Verdict ReviewRangeSelectShortcut::judge(const QKeyEvent& event, bool typing) const {
  if (event.key() != Qt::Key_Down && event.key() != Qt::Key_Up) return Verdict::pass;
  if (commandKeys(event) != (Qt::ShiftModifier | Qt::ControlModifier) || typing) return Verdict::pass;
  return Verdict::act;  // a held key repeats the step
}

bool ReviewRangeSelectShortcut::perform(const QKeyEvent& event) {
  workbench_->selectRangeFromCurrent(event.key() == Qt::Key_Down);
  return true;
}

// --- delete ---

ReviewKeyShortcut::Verdict ReviewDeleteShortcut::judge(const QKeyEvent& event, bool typing) const {
  if (event.key() != Qt::Key_Backspace && event.key() != Qt::Key_Delete) return Verdict::pass;
  // Only the keypad flag may come with the key.
  if ((event.modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || typing) return Verdict::pass;
  return event.isAutoRepeat() ? Verdict::swallow : Verdict::act;
}

bool ReviewDeleteShortcut::perform(const QKeyEvent&) { return workbench_->deleteSelection(); }

}  // namespace vorlane
