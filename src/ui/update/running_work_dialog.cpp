#include "ui/update/running_work_dialog.h"

#include "update/running_work_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace vorlane {

bool askAbandonRunningWork(QWidget* parent) {
  QMessageBox alert(parent);
  alert.setObjectName(QStringLiteral("runningWorkQuestion"));
  alert.setIcon(QMessageBox::Warning);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.setText(QStringLiteral("字幕还在生成中"));
  alert.setInformativeText(QStringLiteral("现在关闭会丢掉当前进度，确定要关闭吗？"));
  alert.setTextFormat(Qt::PlainText);
  QPushButton* keep = alert.addButton(QStringLiteral("继续生成"), QMessageBox::RejectRole);
  QPushButton* abandon = alert.addButton(QStringLiteral("放弃并关闭"), QMessageBox::DestructiveRole);
  keep->setObjectName(QStringLiteral("keepRunningWork"));
  abandon->setObjectName(QStringLiteral("abandonRunningWork"));
  alert.setDefaultButton(keep);
  alert.setEscapeButton(keep);
  alert.exec();
  return alert.clickedButton() == abandon;
}

void installRunningWorkDialog() {
  RunningWorkQuestion::install([] { return askAbandonRunningWork(); });
}

}  // namespace vorlane
