#pragma once

#include "update/update_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// What the update sheet shows of its controller, stage by stage: the header, the
// body and the buttons, and what each button does. The sheet holds no state of
// its own; everything here is read from the controller when it changes.
class UpdateSheetModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QObject* controller READ controllerObject WRITE setControllerObject NOTIFY controllerChanged)
  Q_PROPERTY(bool showSheet READ showSheet NOTIFY changed)
  // Escape and a press outside close the sheet only while this holds.
  Q_PROPERTY(bool dismissible READ dismissible NOTIFY changed)
  // "none", "stage" (17 points) or "offer" (19 points, with the offer line).
  Q_PROPERTY(QString headerKind READ headerKind NOTIFY changed)
  Q_PROPERTY(QString title READ title NOTIFY changed)
  Q_PROPERTY(QString offerLine READ offerLine NOTIFY changed)
  // "none", "busy" (an indeterminate indicator), "offer", "progress" or "text".
  Q_PROPERTY(QString bodyKind READ bodyKind NOTIFY changed)
  Q_PROPERTY(QString releaseNotes READ releaseNotes NOTIFY changed)
  Q_PROPERTY(bool showMandatoryLine READ showMandatoryLine NOTIFY changed)
  Q_PROPERTY(double progress READ progress NOTIFY changed)
  Q_PROPERTY(QString progressText READ progressText NOTIFY changed)
  Q_PROPERTY(QString bodyText READ bodyText NOTIFY changed)
  // The row, left to right: a plain button, the primary button, a plain button;
  // an empty action where there is none.
  Q_PROPERTY(QString leadingText READ leadingText NOTIFY changed)
  Q_PROPERTY(QString leadingAction READ leadingAction NOTIFY changed)
  Q_PROPERTY(QString primaryText READ primaryText NOTIFY changed)
  Q_PROPERTY(QString primaryAction READ primaryAction NOTIFY changed)
  Q_PROPERTY(QString trailingText READ trailingText NOTIFY changed)
  Q_PROPERTY(QString trailingAction READ trailingAction NOTIFY changed)
  Q_PROPERTY(double sheetWidth READ sheetWidth CONSTANT)
  Q_PROPERTY(double sheetPadding READ sheetPadding CONSTANT)

 public:
  static constexpr double kSheetWidth = 440;
  static constexpr double kSheetPadding = 28;

  explicit UpdateSheetModel(QObject* parent = nullptr);

  UpdateController* controller() const { return controller_; }
  void setController(UpdateController* controller);
  QObject* controllerObject() const { return controller_; }
  void setControllerObject(QObject* controller);

  bool showSheet() const;
  bool dismissible() const;
  QString headerKind() const;
  QString title() const;
  QString offerLine() const;
  QString bodyKind() const;
  QString releaseNotes() const;
  bool showMandatoryLine() const;
  double progress() const;
  QString progressText() const;
  QString bodyText() const;
  struct Button {
    QString text;
    QString action;
  };
  Button leadingButton() const;
  Button primaryButton() const;
  Button trailingButton() const;
  QString leadingText() const { return leadingButton().text; }
  QString leadingAction() const { return leadingButton().action; }
  QString primaryText() const { return primaryButton().text; }
  QString primaryAction() const { return primaryButton().action; }
  QString trailingText() const { return trailingButton().text; }
  QString trailingAction() const { return trailingButton().action; }
  double sheetWidth() const { return kSheetWidth; }
  double sheetPadding() const { return kSheetPadding; }

  // A button's action: "download", "ignore", "cancel", "dismiss", "retry" or "quit".
  Q_INVOKABLE void trigger(const QString& action);
  // The sheet was closed through the window (Escape, a press outside).
  Q_INVOKABLE void sheetClosed();

  // A byte count as the file-size style writes it, in decimal units: "999 bytes",
  // "12 KB", "12.3 MB", "1.23 GB"; the same in every locale.
  static QString byteCountText(qint64 bytes);

 Q_SIGNALS:
  void controllerChanged();
  void changed();

 private:
  UpdateController::Stage stage() const;

  QPointer<UpdateController> controller_;
  QMetaObject::Connection stageConnection_, sheetConnection_;
};

}  // namespace vorlane
