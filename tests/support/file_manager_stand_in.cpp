/*
 * Records each ShowItems call's URI list under a mutex and only then replies, so a caller that has
 * its reply will find the call in calls().
 */
#include "support/file_manager_stand_in.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace vorlane::test {

bool FileManagerStandIn::handleMessage(const QDBusMessage& message, const QDBusConnection& connection) {
  // False tells Qt that the message was not handled.
  if (message.member() != QLatin1String("ShowItems") || message.arguments().size() != 2) return false;
  {
    std::lock_guard lock(mutex_);
    calls_.push_back(message.arguments().at(0).toStringList());
  }
  connection.send(message.createReply());
  return true;
}

std::vector<QStringList> FileManagerStandIn::calls() const {
  std::lock_guard lock(mutex_);
  return calls_;
}

}  // namespace vorlane::test
