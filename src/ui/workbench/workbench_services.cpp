/*
 * Backs Beeper::system with one function-local static, which beeps through QApplication and stays
 * silent in an application without widgets.
 */
#include "ui/workbench/workbench_services.h"

#include <QApplication>

namespace vorlane {

namespace {

class SystemBeeper final : public Beeper {
 public:
  void beep() override {
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) QApplication::beep();
  }
};

}  // namespace

Beeper& Beeper::system() {
  static SystemBeeper beeper;
  return beeper;
}

}  // namespace vorlane
