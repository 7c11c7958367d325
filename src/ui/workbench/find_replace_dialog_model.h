#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

class AppSkin;

// What the batch-replace dialog answers: the texts exactly as typed.
struct FindReplaceDialogResult {
  QString find;
  QString replacement;
  bool addsToGlossary = false;
  friend bool operator==(const FindReplaceDialogResult&, const FindReplaceDialogResult&) = default;
};

// The state of one shown batch-replace dialog: its two fields, which one
// has the focus, and its answer. "全部替换" and "替换并加入词库" answer only
// while the find text is not empty; "取消" (and Escape) answers nothing.
// It answers once.
class FindReplaceDialogModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("the workbench opens the dialog")
  Q_PROPERTY(QString find READ find WRITE setFind NOTIFY findChanged)
  Q_PROPERTY(QString replacement READ replacement WRITE setReplacement NOTIFY replacementChanged)
  Q_PROPERTY(bool canReplace READ canReplace NOTIFY findChanged)
  Q_PROPERTY(Field focusedField READ focusedField WRITE setFocusedField NOTIFY focusedFieldChanged)
  Q_PROPERTY(bool answered READ answered NOTIFY answeredChanged)

 public:
  enum Field { NoField, FindField, ReplacementField };
  Q_ENUM(Field)

  explicit FindReplaceDialogModel(QString initialFind, QObject* parent = nullptr);

  const QString& find() const { return find_; }
  void setFind(const QString& find);
  const QString& replacement() const { return replacement_; }
  void setReplacement(const QString& replacement);
  bool canReplace() const { return !find_.isEmpty(); }
  Field focusedField() const { return focusedField_; }
  void setFocusedField(Field field);
  bool answered() const { return answered_; }

  Q_INVOKABLE void replace(bool addsToGlossary);
  Q_INVOKABLE void cancel();

 Q_SIGNALS:
  void findChanged();
  void replacementChanged();
  void focusedFieldChanged();
  void answeredChanged();
  // Once: the result, or none when cancelled.
  void finished(std::optional<vorlane::FindReplaceDialogResult> result);

 private:
  QString find_;
  QString replacement_;
  Field focusedField_ = NoField;
  bool answered_ = false;
};

// The dialog's inks and field colours per skin (singleton
// `FindReplaceDialogLook`; calls take `Skin.skin` so bindings follow it).
class FindReplaceDialogLook : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_SINGLETON

 public:
  using QObject::QObject;

  static QColor primaryInk(AppSkin skin);
  static QColor secondaryInk(AppSkin skin);
  static QColor cardFill(AppSkin skin);
  static QColor cardBorder(AppSkin skin);
  static QColor fieldFill(AppSkin skin);
  static QColor fieldBorder(AppSkin skin, bool focused);
  static double fieldBorderWidth(bool focused) { return focused ? 1.4 : 1.0; }

  Q_INVOKABLE QColor primaryInk(const QString& skin) const;
  Q_INVOKABLE QColor secondaryInk(const QString& skin) const;
  Q_INVOKABLE QColor placeholderInk(const QString& skin) const;
  Q_INVOKABLE QColor cardFill(const QString& skin) const;
  Q_INVOKABLE QColor cardBorder(const QString& skin) const;
  Q_INVOKABLE QColor fieldFill(const QString& skin) const;
  Q_INVOKABLE QColor fieldBorder(const QString& skin, bool focused) const;
  Q_INVOKABLE double borderWidth(bool focused) const { return fieldBorderWidth(focused); }
};

}  // namespace vorlane
