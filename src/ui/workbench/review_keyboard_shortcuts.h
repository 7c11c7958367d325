#pragma once

// The workbench's own keys: undo and redo, play or pause, select all, the
// ranges to the first or last line and delete. Each is a zero-size item that
// sees every key press of the application before it is dispatched (menus,
// Shortcut items and focused editors included), takes those that are its own
// in its window (not those for a dialog or menu shown in it) and passes on
// the rest unchanged. Ctrl stands for Command,
// Meta for Control and Alt for Option.

#include "ui/workbench/chinese_subtitle_review_view.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class QKeyEvent;

namespace vorlane {

class ReviewKeyShortcut : public QQuickItem {
  Q_OBJECT
  QML_ANONYMOUS
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)

 public:
  explicit ReviewKeyShortcut(QQuickItem* parent = nullptr);
  ~ReviewKeyShortcut() override;

  ChineseSubtitleReviewView* workbench() const { return workbench_; }
  void setWorkbench(ChineseSubtitleReviewView* workbench);

 Q_SIGNALS:
  void workbenchChanged();

 protected:
  enum class Verdict {
    pass,     // not ours: the key goes on unchanged
    swallow,  // ours, but a repeat: consumed without action
    act,      // ours: the action runs
  };
  // Whether a press is this shortcut's, from the key, the modifiers, the
  // repeat flag and whether an editor has the focus; no side effects.
  virtual Verdict judge(const QKeyEvent& event, bool typing) const = 0;
  // Runs the action; false passes the key on after all.
  virtual bool perform(const QKeyEvent& event) = 0;
  // Whether the verdict is known before the action runs; when it is not,
  // the shortcut does not claim the key ahead of Shortcut items and
  // editors, and decides when the press itself arrives.
  virtual bool claimsAhead() const { return true; }

  // Shift, Ctrl, Alt and Meta of the event.
  static Qt::KeyboardModifiers commandKeys(const QKeyEvent& event);

  bool eventFilter(QObject* watched, QEvent* event) override;

  QPointer<ChineseSubtitleReviewView> workbench_;

 private:
  bool typing() const;
  bool inPopup() const;
};

// (The base is named in full so that QML tools find it.)
// Ctrl+Z undoes and Ctrl+Shift+Z or Ctrl+Y redoes the workbench's history,
// also while an editor has the focus; an empty stack passes the key to the editor.
class WorkbenchUndoShortcutMonitor : public vorlane::ReviewKeyShortcut {
  Q_OBJECT
  QML_ELEMENT

 public:
  using ReviewKeyShortcut::ReviewKeyShortcut;

 protected:
  Verdict judge(const QKeyEvent& event, bool typing) const override;
  bool perform(const QKeyEvent& event) override;
};

// Space, with any modifiers, plays or pauses; a held key toggles once.
class ReviewSpacebarShortcut : public vorlane::ReviewKeyShortcut {
  Q_OBJECT
  QML_ELEMENT

 public:
  using ReviewKeyShortcut::ReviewKeyShortcut;

 protected:
  Verdict judge(const QKeyEvent& event, bool typing) const override;
  bool perform(const QKeyEvent& event) override;
};

// Ctrl+A selects every main-track line, the first one the anchor.
class ReviewSelectAllShortcut : public vorlane::ReviewKeyShortcut {
  Q_OBJECT
  QML_ELEMENT

 public:
  using ReviewKeyShortcut::ReviewKeyShortcut;

 protected:
  Verdict judge(const QKeyEvent& event, bool typing) const override;
  bool perform(const QKeyEvent& event) override;
};

// Ctrl+Shift+Down selects from the current line to the last, Ctrl+Shift+Up
// from the first to the current one.
class ReviewRangeSelectShortcut : public vorlane::ReviewKeyShortcut {
  Q_OBJECT
  QML_ELEMENT

 public:
  using ReviewKeyShortcut::ReviewKeyShortcut;

 protected:
  Verdict judge(const QKeyEvent& event, bool typing) const override;
  bool perform(const QKeyEvent& event) override;
};

// Backspace and Delete (keypad ones too) delete the selection; with nothing
// selected the key goes on.
class ReviewDeleteShortcut : public vorlane::ReviewKeyShortcut {
  Q_OBJECT
  QML_ELEMENT

 public:
  using ReviewKeyShortcut::ReviewKeyShortcut;

 protected:
  Verdict judge(const QKeyEvent& event, bool typing) const override;
  bool perform(const QKeyEvent& event) override;
  bool claimsAhead() const override { return false; }
};

}  // namespace vorlane
