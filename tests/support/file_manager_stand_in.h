#pragma once

// A file manager of the test's own for a private session bus: it answers
// org.freedesktop.FileManager1's ShowItems and records the URIs of each call
// (the calls come in on the bus thread).

#include <QDBusVirtualObject>
#include <QStringList>

#include <mutex>
#include <vector>

namespace vorlane::test {

class FileManagerStandIn : public QDBusVirtualObject {
 public:
  static constexpr const char* service = "org.freedesktop.FileManager1";
  static constexpr const char* path = "/org/freedesktop/FileManager1";

  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override;
  QString introspect(const QString&) const override { return {}; }
  std::vector<QStringList> calls() const;

 private:
  mutable std::mutex mutex_;
  std::vector<QStringList> calls_;
};

}  // namespace vorlane::test
