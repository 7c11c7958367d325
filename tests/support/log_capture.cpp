/*
 * Routes Qt's log messages into one process-wide list, guarded by a mutex, and puts the earlier
 * handler back on destruction.
 */
#include "support/log_capture.h"

#include <QtGlobal>

#include <mutex>

namespace vorlane::test {
namespace {

std::mutex logMutex;
QStringList* logged = nullptr;
QtMessageHandler previousHandler = nullptr;

void collect(QtMsgType, const QMessageLogContext&, const QString& text) {
  std::lock_guard lock(logMutex);
  // A message already on its way here when the capture ends finds a null list and is dropped.
  if (logged) logged->append(text);
}

}  // namespace

LogCapture::LogCapture() {
  std::lock_guard lock(logMutex);
  logged = new QStringList;
  previousHandler = qInstallMessageHandler(collect);
}

LogCapture::~LogCapture() {
  qInstallMessageHandler(previousHandler);
  std::lock_guard lock(logMutex);
  delete logged;
  logged = nullptr;
}

QStringList LogCapture::lines() const {
  std::lock_guard lock(logMutex);
  return logged ? *logged : QStringList();
}

}  // namespace vorlane::test
