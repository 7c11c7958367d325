#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

// Seconds as the review list shows them: minutes, seconds and tenths
// ("%02d:%04.1f", rounded before the split, so 59.96 reads 01:00.0).
// Negative and non-finite values read as 00:00.0.
QString reviewTimestamp(double seconds);

// Typed text as seconds: "75", "1:15", "0:1:15" (seconds and minutes below
// 60 where a larger piece follows; fractions anywhere); none otherwise.
std::optional<double> parseReviewTimestamp(const QString& text);

// The text being edited in a time field.
struct SubtitleTimeFieldEditing {
  QString text;
  bool isDirty = false;
};

// One time value of a row (its start or end) as an editable text. The value
// lives outside: `seconds` is bound to it, and a commit or step asks for a
// write through `writeRequested`, after which the field shows the value the
// owner kept. Outside changes replace the text only while the box is not
// focused.
class SubtitleTimeField : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(SubtitleTimeFieldModel)
  Q_PROPERTY(double seconds READ seconds WRITE setSeconds NOTIFY secondsChanged)
  // At most this many seconds; 0 or less means no bound.
  Q_PROPERTY(double maximum READ maximum WRITE setMaximum NOTIFY maximumChanged)
  Q_PROPERTY(bool focused READ focused WRITE setFocused NOTIFY focusedChanged)
  Q_PROPERTY(QString text READ text NOTIFY editingChanged)
  Q_PROPERTY(bool isDirty READ isDirty NOTIFY editingChanged)
  Q_PROPERTY(QString minusHelp READ minusHelp CONSTANT)
  Q_PROPERTY(QString plusHelp READ plusHelp CONSTANT)

 public:
  explicit SubtitleTimeField(QObject* parent = nullptr);

  double seconds() const { return seconds_; }
  void setSeconds(double seconds);
  double maximum() const { return maximum_; }
  void setMaximum(double maximum);
  bool focused() const { return focused_; }
  // Losing the focus commits.
  void setFocused(bool focused);
  const SubtitleTimeFieldEditing& editing() const { return editing_; }
  QString text() const { return editing_.text; }
  bool isDirty() const { return editing_.isDirty; }
  static QString minusHelp() { return QStringLiteral("减少 0.1 秒"); }
  static QString plusHelp() { return QStringLiteral("增加 0.1 秒"); }

  // Every edit of the box.
  Q_INVOKABLE void setTypedText(const QString& text);
  // Return, or the focus leaving.
  Q_INVOKABLE void commitEditing();
  Q_INVOKABLE void step(double by);

 Q_SIGNALS:
  void secondsChanged();
  void maximumChanged();
  void focusedChanged();
  void editingChanged();
  // The owner writes the value (and may adjust it) and sets `seconds`.
  void writeRequested(double seconds);

 private:
  double bounded(double value) const;
  void write(double value);
  void showValue();

  double seconds_ = 0;
  double maximum_ = 0;
  bool focused_ = false;
  SubtitleTimeFieldEditing editing_;
};

}  // namespace vorlane
