#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

class ChineseSubtitleReviewView;

// What the workbench's footer shows and does. Embedded in the result stage:
// the staged-edits note, or the export cancel while a video renders, and
// the export button (disabled while translating; a disabled progress title
// during a video export). In the review sheet: "仅保存，暂不翻译" in a
// bilingual project and the main button that commits with confirmation.
// Follows the workbench and its session. Main thread.
class WorkbenchFooterActions : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::ChineseSubtitleReviewView* workbench READ workbench WRITE setWorkbench NOTIFY workbenchChanged)
  Q_PROPERTY(bool embedded READ embedded NOTIFY changed)
  Q_PROPERTY(bool showsStagedStatus READ showsStagedStatus NOTIFY changed)
  Q_PROPERTY(bool exportRunning READ exportRunning NOTIFY changed)
  Q_PROPERTY(QString exportTitle READ exportTitle NOTIFY changed)
  Q_PROPERTY(bool exportEnabled READ exportEnabled NOTIFY changed)
  Q_PROPERTY(bool showsSaveOnly READ showsSaveOnly NOTIFY changed)
  Q_PROPERTY(QString mainButtonTitle READ mainButtonTitle NOTIFY changed)

 public:
  explicit WorkbenchFooterActions(QObject* parent = nullptr);
  explicit WorkbenchFooterActions(ChineseSubtitleReviewView* workbench, QObject* parent = nullptr);

  ChineseSubtitleReviewView* workbench() const { return workbench_; }
  void setWorkbench(ChineseSubtitleReviewView* workbench);

  bool embedded() const;
  // No export running, edits staged since the last commit, and the tasks'
  // file saving.
  bool showsStagedStatus() const;
  // A video export is running (its progress is published).
  bool exportRunning() const;
  QString exportTitle() const;
  bool exportEnabled() const;
  bool showsSaveOnly() const;
  // "保存修改", or "确认并生成" and the target language's name in a
  // bilingual project.
  QString mainButtonTitle() const;

  Q_INVOKABLE void requestExport();
  // Cancels the session's export task when there is one.
  Q_INVOKABLE void cancelExport();
  // The sheet's buttons: commit without, and with, confirmation.
  Q_INVOKABLE void saveOnly();
  Q_INVOKABLE void confirm();

 Q_SIGNALS:
  void workbenchChanged();
  void changed();

 private:
  QPointer<ChineseSubtitleReviewView> workbench_;
  QMetaObject::Connection connections_[6];
};

}  // namespace vorlane
