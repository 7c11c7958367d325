/*
 * Translates the update controller's stage into the texts, kinds and buttons a sheet shows, and
 * sends button presses back as controller calls. Nothing about the stage is cached: each getter
 * asks the controller again, and a single changed signal tells the view to re-read. Buttons carry
 * an action word which trigger() matches, so the words in the button getters and in trigger() must
 * stay in step. Without a controller the stage counts as idle and the sheet stays hidden.
 */
#include "ui/update/update_sheet_model.h"

#include "core/updater_version.h"

#include <cmath>

namespace vorlane {

namespace {

using Case = UpdateController::Stage::Case;

UpdateSheetModel::Button button(const QString& text, const char* action) { return {text, QString::fromLatin1(action)}; }

// At most `decimals` digits after the point, trailing zeros dropped.
QString decimal(double value, int decimals) {
  // With two decimals 2.5 becomes "2.50" and ends as "2.5"; 3 becomes "3.00" and ends as "3".
  QString text = QString::number(value, 'f', decimals);
  // Only a text with a point may lose zeros; otherwise a whole "120" would shrink to "12".
  if (text.contains(u'.')) {
    while (text.endsWith(u'0')) text.chop(1);
    if (text.endsWith(u'.')) text.chop(1);
  }
  return text;
}

}  // namespace

UpdateSheetModel::UpdateSheetModel(QObject* parent) : QObject(parent) {}

void UpdateSheetModel::setControllerObject(QObject* controller) {
  // The cast yields null for an object of another type, which then clears the controller.
  setController(qobject_cast<UpdateController*>(controller));
}

void UpdateSheetModel::setController(UpdateController* controller) {
  if (controller == controller_) return;
  // The previous controller's connections go first, so it can no longer make this model announce
  // changes.
  disconnect(stageConnection_);
  disconnect(sheetConnection_);
  controller_ = controller;
  if (controller_) {
    stageConnection_ = connect(controller_, &UpdateController::stageChanged, this, &UpdateSheetModel::changed);
    sheetConnection_ = connect(controller_, &UpdateController::showSheetChanged, this, &UpdateSheetModel::changed);
  }
  Q_EMIT controllerChanged();
  // Everything derived from the stage may differ under the new controller, so the view re-reads
  // even though no stage signal fired.
  Q_EMIT changed();
}

UpdateController::Stage UpdateSheetModel::stage() const {
  // The idle fallback lets the other getters switch on the stage without a null check of their
  // own.
  return controller_ ? controller_->stage() : UpdateController::Stage::idle();
}

bool UpdateSheetModel::showSheet() const { return controller_ && controller_->showSheet(); }

bool UpdateSheetModel::dismissible() const { return !controller_ || !controller_->hasMandatoryPending(); }

QString UpdateSheetModel::headerKind() const {
  switch (stage().which) {
    case Case::idle:
      return QStringLiteral("none");
    case Case::available:
    case Case::downloading:
      return QStringLiteral("offer");
    // Checking, installing, up to date and failed share this header.
    default:
      return QStringLiteral("stage");
  }
}

QString UpdateSheetModel::title() const {
  switch (stage().which) {
    case Case::checking:
      return QStringLiteral("正在检查更新…");
    case Case::available:
    case Case::downloading:
      // The controller cannot be null here, since without one stage() is idle.
      return controller_->hasMandatoryPending() ? QStringLiteral("需要更新才能继续使用") : QStringLiteral("发现新版本");
    case Case::installing:
      return QStringLiteral("正在安装更新…");
    case Case::upToDate:
      return QStringLiteral("已经是最新版本");
    case Case::failed:
      return QStringLiteral("更新未完成");
    case Case::idle:
      break;
  }
  return {};
}

QString UpdateSheetModel::offerLine() const {
  const UpdateController::Stage s = stage();
  // The offer is optional, so it is tested before its version, build and size are read.
  if (!s.offer || (!s.is(Case::available) && !s.is(Case::downloading))) return {};
  return QStringLiteral("Vorlane ") + s.offer->version + QStringLiteral("(构建 ") + QString::number(s.offer->build) +
         QStringLiteral(") · ") + byteCountText(s.offer->sizeBytes);
}

QString UpdateSheetModel::bodyKind() const {
  switch (stage().which) {
    case Case::idle:
      return QStringLiteral("none");
    case Case::checking:
    case Case::installing:
      return QStringLiteral("busy");
    case Case::available:
      return QStringLiteral("offer");
    case Case::downloading:
      return QStringLiteral("progress");
    case Case::upToDate:
    case Case::failed:
      return QStringLiteral("text");
  }
  return QStringLiteral("none");
}

QString UpdateSheetModel::releaseNotes() const {
  const UpdateController::Stage s = stage();
  return s.is(Case::available) && s.offer ? s.offer->releaseNotes : QString();
}

bool UpdateSheetModel::showMandatoryLine() const {
  const UpdateController::Stage s = stage();
  return s.is(Case::available) && s.offer && s.offer->mandatory;
}

double UpdateSheetModel::progress() const {
  const UpdateController::Stage s = stage();
  return s.is(Case::downloading) ? s.fraction : 0;
}

QString UpdateSheetModel::progressText() const {
  if (!stage().is(Case::downloading)) return {};
  // Truncated rather than rounded: 0.999 shows 99%, and 100% appears only when the fraction
  // reaches 1.
  return QStringLiteral("正在下载 ") + QString::number(qint64(std::trunc(progress() * 100))) + u'%';
}

QString UpdateSheetModel::bodyText() const {
  const UpdateController::Stage s = stage();
  if (s.is(Case::failed)) return s.message;
  if (s.is(Case::upToDate)) {
    return QStringLiteral("当前版本 ") + Updater::currentVersion() + QStringLiteral("(构建 ") +
           QString::number(Updater::currentBuild()) + QStringLiteral(")已是最新。");
  }
  return {};
}

UpdateSheetModel::Button UpdateSheetModel::leadingButton() const {
  const UpdateController::Stage s = stage();
  const bool mandatory = controller_ && controller_->hasMandatoryPending();
  switch (s.which) {
    case Case::available:
      return mandatory ? button(QStringLiteral("退出应用"), "quit") : button(QStringLiteral("忽略当前版本"), "ignore");
    case Case::downloading:
      return button(QStringLiteral("取消下载"), "cancel");
    case Case::failed:
      // A failed stage is judged by its own mandatory flag, as in primaryButton(), so quit and
      // retry appear together. An optional failure leaves this slot empty.
      return s.mandatory ? button(QStringLiteral("退出应用"), "quit") : UpdateSheetModel::Button();
    default:
      return {};
  }
}

UpdateSheetModel::Button UpdateSheetModel::primaryButton() const {
  const UpdateController::Stage s = stage();
  switch (s.which) {
    case Case::available:
      return button(QStringLiteral("下载并安装"), "download");
    case Case::upToDate:
      return button(QStringLiteral("好的"), "dismiss");
    case Case::failed:
      return s.mandatory ? button(QStringLiteral("重试"), "retry") : button(QStringLiteral("好的"), "dismiss");
    default:
      return {};
  }
}

UpdateSheetModel::Button UpdateSheetModel::trailingButton() const {
  const bool mandatory = controller_ && controller_->hasMandatoryPending();
  // During a mandatory download the leading slot holds cancel, so quitting moves here.
  return stage().is(Case::downloading) && mandatory ? button(QStringLiteral("退出应用"), "quit") : UpdateSheetModel::Button();
}

// An unknown action, including the empty one of a default button, does nothing.
void UpdateSheetModel::trigger(const QString& action) {
  if (!controller_) return;
  UpdateController& c = *controller_;
  if (action == QLatin1String("download")) {
    c.startDownload();
  } else if (action == QLatin1String("ignore")) {
    c.ignoreOfferedBuild();
  } else if (action == QLatin1String("cancel")) {
    c.cancelDownloadByUser();
  } else if (action == QLatin1String("dismiss")) {
    c.dismissSheet();
  } else if (action == QLatin1String("retry")) {
    // Retrying needs the offer the controller still holds; without it the failed stage stays as it
    // is.
    if (!c.pendingInfo()) return;
    // The stage returns to available with that offer first, so the download starts from an offer
    // instead of the failure.
    c.setStage(UpdateController::Stage::available(*c.pendingInfo()));
    c.startDownload();
  } else if (action == QLatin1String("quit")) {
    // Any check or download is cancelled before the application is told to end.
    c.cancelCheck();
    c.cancelDownloadByUser();
    c.terminateApplication();
  }
}

void UpdateSheetModel::sheetClosed() {
  // Reports the closing back, so the controller's flag agrees with what is on screen.
  if (controller_) controller_->setShowSheet(false);
}

QString UpdateSheetModel::byteCountText(qint64 bytes) {
  // Returning early here means the loop below runs at least once, so the unit index is never still
  // -1 when used.
  if (bytes < 1000) return QString::number(bytes) + (bytes == 1 ? QStringLiteral(" byte") : QStringLiteral(" bytes"));
  static const char* const units[] = {"KB", "MB", "GB", "TB", "PB"};
  double value = double(bytes);
  int unit = -1;
  // Steps are decimal: 1,500,000 goes to 1500, then 1.5, giving "1.5 MB"; 12,345 gives "12 KB".
  // The index limit stops at PB, however large the value remains.
  while (value >= 1000 && unit < 4) {
    value /= 1000;
    ++unit;
  }
  // Kilobytes whole, megabytes to one decimal, larger units to two.
  const int decimals = unit == 0 ? 0 : unit == 1 ? 1 : 2;
  return decimal(value, decimals) + u' ' + QLatin1String(units[unit]);
}

}  // namespace vorlane
