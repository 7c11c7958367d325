#include "ui/update/running_work_dialog.h"

#include "update/running_work_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace vorlane {

bool askAbandonRunningWork(QWidget* parent) {
  const RunningWorkQuestion::Wording wording = RunningWorkQuestion::wordingNow();
  QMessageBox alert(parent);
  alert.setObjectName(QStringLiteral("runningWorkQuestion"));
  alert.setIcon(QMessageBox::Warning);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.setText(wording.title);
  alert.setInformativeText(wording.informativeText);
  alert.setTextFormat(Qt::PlainText);
  QPushButton* keep = alert.addButton(wording.keepButton, QMessageBox::RejectRole);
  QPushButton* abandon = alert.addButton(wording.abandonButton, QMessageBox::DestructiveRole);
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
