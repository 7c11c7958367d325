#include "update/running_work_question.h"

namespace vorlane {

namespace {

std::function<bool()>& installedQuestion() {
  static std::function<bool()> ask;
  return ask;
}

}  // namespace

void RunningWorkQuestion::install(std::function<bool()> ask) { installedQuestion() = std::move(ask); }

bool RunningWorkQuestion::isInstalled() { return bool(installedQuestion()); }

bool confirmAbandonRunningWork() {
  const std::function<bool()>& ask = installedQuestion();
  return ask ? ask() : false;
}

}  // namespace vorlane
