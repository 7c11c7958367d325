#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QString>
#include <QUuid>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <utility>

namespace vorlane {

class Scheduler;

// The rules of one line's text editor over a plain-text QML TextEdit: Return
// asks for a split at the caret (Shift+Return breaks the line, and while an
// input method composes the key is its own), Backspace at the very start
// asks for a merge, the focus is reported and taken on request with a caret,
// and the selected characters are reported (in characters, while carets are
// UTF-16 units) with their place for the style panel. It knows no drafts:
// everything goes through the bindings of the latest refresh. Only committed
// text is written: the input method's pre-edit stays out of `text`.
class SubtitleSplitTextEditor : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by its row editor")
  // The TextEdit this drives; the QML forwards its changes to the slots below.
  Q_PROPERTY(QQuickItem* textEdit READ textEdit WRITE setTextEdit NOTIFY textEditChanged)
  Q_PROPERTY(QColor textColor READ textColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor selectionColor READ selectionColor NOTIFY colorsChanged)
  Q_PROPERTY(QColor selectedTextColor READ selectedTextColor NOTIFY colorsChanged)

 public:
  struct CharRange {
    int offset = 0;
    int length = 0;
    friend bool operator==(const CharRange&, const CharRange&) = default;
  };
  struct Bindings {
    std::function<QString()> text;
    std::function<void(const QString&)> setText;
    std::function<std::optional<QUuid>()> focusedDraftID;
    std::function<void(std::optional<QUuid>)> setFocusedDraftID;
    std::function<std::optional<int>()> focusedCursorOffset;
    std::function<void(std::optional<int>)> setFocusedCursorOffset;
    std::function<void(const QString&)> setSelectedText;
    std::function<std::optional<CharRange>()> selectedCharRange;
    std::function<void(std::optional<CharRange>)> setSelectedCharRange;
    std::function<void(int)> onSplit;
    std::function<void()> onMergePrevious;
    // Whether the user works in the style panel or the colour dialog.
    std::function<bool()> panelInUse;
    // Where the selected characters and the whole text are (window
    // coordinates), for the style panel.
    std::function<void(const QRectF& anchor, const QRectF& textRect)> placeSelection;
  };

  SubtitleSplitTextEditor(Scheduler& scheduler, QObject* parent = nullptr);

  QQuickItem* textEdit() const { return textEdit_; }
  void setTextEdit(QQuickItem* textEdit);
  // Every refresh of the row: the line, whether it is current, the bindings.
  void update(const QUuid& draftID, bool isSelected, Bindings bindings);
  const QUuid& draftID() const { return draftID_; }
  bool isSelected() const { return isSelected_; }

  QColor textColor() const;
  QColor selectionColor() const;
  QColor selectedTextColor() const;

  // Keys before the TextEdit sees them: true when handled here. Tab and
  // Shift+Tab move the focus on, as in any other field.
  Q_INVOKABLE bool keyPressed(int key, int modifiers);
  Q_INVOKABLE void contentsChanged();
  Q_INVOKABLE void selectionChanged();
  Q_INVOKABLE void activeFocusChanged();

 Q_SIGNALS:
  void textEditChanged();
  void colorsChanged();

 private:
  QString contents() const;
  int selectionStart() const;
  int selectionEnd() const;
  bool composing() const;
  bool hasActiveFocus() const;
  void replaceContents(const QString& text);
  void takeFocus();
  void later(std::function<void()> task);

  Scheduler& scheduler_;
  QPointer<QQuickItem> textEdit_;
  QUuid draftID_;
  bool isSelected_ = false;
  Bindings bindings_;
  bool replacing_ = false;
  bool focusPending_ = false;
};

}  // namespace vorlane
