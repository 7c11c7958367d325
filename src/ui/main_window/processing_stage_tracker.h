#pragma once

// The three processing stages under the progress picture: which is done,
// which is current (with the session's live label) and which is pending, and
// every colour and weight a row is drawn with.

#include "appearance/app_skin.h"
#include "session/project_session.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct ProcessingStage {
  QString icon;
  QString title;
  QString detail;
};

// 读取, 识别, 审校: one per processing phase, in phase order.
const QList<ProcessingStage>& processingStages();

enum class StageState { done, current, pending };

struct StageRowLook {
  StageState state = StageState::pending;
  QString symbol;      // "checkmark" once done
  QString title;
  bool semibold = false;  // else medium
  QString detail;       // the live label without spaces while current
  QColor rowInk;        // the symbol's, and the title's unless current
  QColor titleInk;
  QColor detailInk;
  double opacity = 1;   // 0.82 while pending
};

// The row of stage `index` while the session is in `phase` with `liveLabel`.
StageRowLook stageRowLook(const QList<ProcessingStage>& stages, int index, ProjectSession::ProcessingPhase phase,
                          const QString& liveLabel, AppSkin skin);
// "当前处理阶段：" + title + "。" + detail of the current stage.
QString stageTrackerAccessibilityLabel(const QList<ProcessingStage>& stages, ProjectSession::ProcessingPhase phase);

// The tracker for QML: `rows` (one map per stage with the look's fields),
// rebuilt when the phase, the live label or the skin changes.
class ProcessingStageTracker : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the processing screen")
  Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
  Q_PROPERTY(QString accessibilityLabel READ accessibilityLabel NOTIFY changed)
  Q_PROPERTY(int currentIndex READ currentIndex NOTIFY changed)
  // The tracker's rounded background, its border and the dividers.
  Q_PROPERTY(QColor backgroundFill READ backgroundFill NOTIFY changed)
  Q_PROPERTY(QColor borderInk READ borderInk NOTIFY changed)
  Q_PROPERTY(QColor dividerInk READ dividerInk NOTIFY changed)

 public:
  explicit ProcessingStageTracker(ProjectSession& session, QObject* parent = nullptr);
  QVariantList rows() const;
  QString accessibilityLabel() const;
  int currentIndex() const;
  StageRowLook row(int index) const;
  static QColor backgroundFill();
  static QColor borderInk();
  static QColor dividerInk();

 Q_SIGNALS:
  void changed();

 private:
  QPointer<ProjectSession> session_;
};

}  // namespace vorlane
