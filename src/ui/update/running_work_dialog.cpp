/*
 * Asks a blocking question whose text tracks the running work, and registers that question for the
 * rest of the program. While the dialog's own event loop runs, busy-state changes either reword it
 * or close it.
 */
#include "ui/update/running_work_dialog.h"

#include "snapshot/busy_state.h"
#include "update/running_work_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace vorlane {

bool askAbandonRunningWork(QWidget* parent) {
  QMessageBox alert(parent);
  alert.setObjectName(QStringLiteral("runningWorkQuestion"));
  alert.setIcon(QMessageBox::Warning);
  alert.setWindowModality(Qt::ApplicationModal);
  alert.setTextFormat(Qt::PlainText);
  QPushButton* keep = alert.addButton(QString(), QMessageBox::RejectRole);
  QPushButton* abandon = alert.addButton(QString(), QMessageBox::DestructiveRole);
  keep->setObjectName(QStringLiteral("keepRunningWork"));
  abandon->setObjectName(QStringLiteral("abandonRunningWork"));
  alert.setDefaultButton(keep);
  alert.setEscapeButton(keep);
  // Fills the buttons too, which were created without text, so one call refreshes the whole
  // wording.
  const auto word = [&] {
    const RunningWorkQuestion::Wording wording = RunningWorkQuestion::wordingNow();
    alert.setText(wording.title);
    alert.setInformativeText(wording.informativeText);
    keep->setText(wording.keepButton);
    abandon->setText(wording.abandonButton);
  };
  word();
  // The question follows the work it names: once nothing runs it has
  // nothing left to ask and the close goes on; while other work runs it
  // names that.
  bool nothingRuns = false;
  // Using the alert as context ends the connection with it, so the captured locals are not used
  // after return.
  QObject::connect(&BusyState::shared(), &BusyState::changed, &alert, [&] {
    if (BusyState::shared().activeTasks.isEmpty()) {
      nothingRuns = true;
      alert.done(QMessageBox::Ok);
    } else {
      word();
    }
  });
  alert.exec();
  // Closing through done() involves no click on the abandon button, so the flag carries that yes.
  return nothingRuns || alert.clickedButton() == abandon;
}

void installRunningWorkDialog() {
  RunningWorkQuestion::install([] { return askAbandonRunningWork(); });
}

}  // namespace vorlane
