/*
 * Shows files in the desktop's file manager over D-Bus, or opens a folder when that does not work.
 * The constructor fills in empty channels, so reveal can call both without checking; it turns to
 * openFolder only when showItems returns false.
 */
#include "platform/files/file_revealer.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDesktopServices>
#include <QFileInfo>

namespace vorlane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.FileManager1");
const QString kPath = QStringLiteral("/org/freedesktop/FileManager1");

}  // namespace

FileRevealer& FileRevealer::system() {
  // Built on first use and shared by later callers.
  static DesktopFileRevealer revealer;
  return revealer;
}

DesktopFileRevealer::DesktopFileRevealer(Channels channels) : channels_(std::move(channels)) {
  if (!channels_.showItems) channels_.showItems = &DesktopFileRevealer::showItemsOnSessionBus;
  if (!channels_.openFolder) channels_.openFolder = [](const QUrl& folder) { QDesktopServices::openUrl(folder); };
}

bool DesktopFileRevealer::showItemsOnSessionBus(const QStringList& uris) {
  QDBusConnection bus = QDBusConnection::sessionBus();
  if (!bus.isConnected() || bus.interface() == nullptr) return false;
  // Only a running (or activatable) file manager: never wait on a missing one.
  const QStringList activatable = bus.interface()->activatableServiceNames().value();
  if (!bus.interface()->isServiceRegistered(kService).value() && !activatable.contains(kService)) return false;
  QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("ShowItems"));
  call << uris << QString();
  // Blocks the calling thread for up to 5 seconds. An error reply or a timeout is not a
  // ReplyMessage, so it returns false and leads to the folder instead.
  const QDBusMessage reply = bus.call(call, QDBus::Block, 5000);
  return reply.type() == QDBusMessage::ReplyMessage;
}

void DesktopFileRevealer::reveal(const QStringList& files) {
  if (files.isEmpty()) return;
  QStringList uris;
  for (const QString& file : files) uris << QUrl::fromLocalFile(file).toString(QUrl::FullyEncoded);
  if (channels_.showItems(uris)) return;
  // Only the first file's folder opens, even when the files lie in several.
  channels_.openFolder(QUrl::fromLocalFile(QFileInfo(files.front()).absolutePath()));
}

}  // namespace vorlane
