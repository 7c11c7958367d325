/*
 * Turns the session's phase and progress label into the rows of a three-stage tracker.
 * stageRowLook() works from its arguments alone; the class feeds it the session's present values
 * and the current skin, and passes their changes on as one signal, changed. No look is cached, so
 * rows() and the inks are computed afresh on each call.
 */
#include "ui/main_window/processing_stage_tracker.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"

namespace vorlane {

// The order is part of the logic: a stage's position is compared with int(phase), so a stage moved
// or added here must stay in step with ProcessingPhase.
const QList<ProcessingStage>& processingStages() {
  static const QList<ProcessingStage> stages{
      {QStringLiteral("film"), QStringLiteral("读取"), QStringLiteral("准备素材")},
      {QStringLiteral("waveform"), QStringLiteral("识别"), QStringLiteral("生成字幕")},
      {QStringLiteral("checkmark.seal"), QStringLiteral("审校"), QStringLiteral("检查字幕")},
  };
  return stages;
}

StageRowLook stageRowLook(const QList<ProcessingStage>& stages, int index, ProjectSession::ProcessingPhase phase,
                          const QString& liveLabel, AppSkin skin) {
  StageRowLook look;
  const int current = int(phase);
  // With the phase at 1, row 0 is done, row 1 is current and row 2 is pending.
  look.state = index < current ? StageState::done : index == current ? StageState::current : StageState::pending;
  const ProcessingStage& stage = stages.at(index);
  const bool forest = skin == AppSkin::forest;
  look.symbol = look.state == StageState::done ? QStringLiteral("checkmark") : stage.icon;
  look.title = stage.title;
  look.semibold = look.state == StageState::current;
  if (look.state == StageState::current) {
    look.detail = liveLabel;
    // Works on the row's own copy and drops plain spaces only: "识别 42 %" becomes "识别42%".
    look.detail.remove(QLatin1Char(' '));
  } else {
    look.detail = stage.detail;
  }
  if (look.state == StageState::pending)
    look.rowInk = at(at(skinBodyInk(skin), forest ? 0.86 : 0.84), 0.62);
  else
    look.rowInk = forest ? skinAccent(skin) : skinTitleInk(skin);
  // Only the current title leaves the row ink, and the difference exists only under forest: in
  // other skins the current row's ink already is the title ink.
  look.titleInk = look.state == StageState::current ? skinTitleInk(skin) : look.rowInk;
  look.detailInk = forest ? at(skinBodyInk(skin), look.state == StageState::current ? 0.96 : 0.86) : skinBodyInk(skin);
  look.opacity = look.state == StageState::pending ? 0.82 : 1;
  return look;
}

QString stageTrackerAccessibilityLabel(const QList<ProcessingStage>& stages, ProjectSession::ProcessingPhase phase) {
  // Uses the stage's fixed detail, not the live label, so the text changes with the phase and not
  // with each progress update. The phase must lie inside the list, as at() has no fallback.
  const ProcessingStage& stage = stages.at(int(phase));
  return QStringLiteral("当前处理阶段：") + stage.title + QStringLiteral("。") + stage.detail;
}

ProcessingStageTracker::ProcessingStageTracker(ProjectSession& session, QObject* parent)
    : QObject(parent), session_(&session) {
  connect(&session, &ProjectSession::processingPhaseChanged, this, &ProcessingStageTracker::changed);
  connect(&session, &ProjectSession::progressLabelChanged, this, &ProcessingStageTracker::changed);
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &ProcessingStageTracker::changed);
}

int ProcessingStageTracker::currentIndex() const {
  // With the session gone the index falls back on 0, while row() gives a default look and the
  // accessibility label is empty.
  return session_ != nullptr ? int(session_->processingPhase()) : 0;
}

StageRowLook ProcessingStageTracker::row(int index) const {
  if (session_ == nullptr) return {};
  return stageRowLook(processingStages(), index, session_->processingPhase(), session_->progressLabel(),
                      AppSkin::current());
}

QVariantList ProcessingStageTracker::rows() const {
  QVariantList list;
  for (int i = 0; i < processingStages().size(); ++i) {
    const StageRowLook look = row(i);
    // The rows are read by these key names at run time, so renaming one breaks its reader without
    // a compile error.
    list.append(QVariantMap{{QStringLiteral("symbol"), look.symbol},
                            {QStringLiteral("title"), look.title},
                            {QStringLiteral("semibold"), look.semibold},
                            {QStringLiteral("detail"), look.detail},
                            {QStringLiteral("rowInk"), look.rowInk},
                            {QStringLiteral("titleInk"), look.titleInk},
                            {QStringLiteral("detailInk"), look.detailInk},
                            {QStringLiteral("opacity"), look.opacity},
                            {QStringLiteral("pending"), look.state == StageState::pending},
                            {QStringLiteral("last"), i == processingStages().size() - 1},
                            {QStringLiteral("dividerInk"), dividerInk()}});
  }
  return list;
}

QString ProcessingStageTracker::accessibilityLabel() const {
  return session_ != nullptr ? stageTrackerAccessibilityLabel(processingStages(), session_->processingPhase())
                             : QString();
}

}  // namespace vorlane

namespace vorlane {

// This fill and the two inks below read the skin when called; a value kept by the caller goes
// stale on a skin change, which changed announces.
QColor ProcessingStageTracker::backgroundFill() {
  return AppSkin::current() == AppSkin::forest ? at(Qt::black, 0.22) : at(Qt::white, 0.58);
}

QColor ProcessingStageTracker::borderInk() {
  return AppSkin::current() == AppSkin::forest ? at(Qt::white, 0.2) : at(skinHairline(), 0.62);
}

QColor ProcessingStageTracker::dividerInk() {
  return AppSkin::current() == AppSkin::forest ? at(Qt::white, 0.12) : at(skinHairline(), 0.32);
}

}  // namespace vorlane
