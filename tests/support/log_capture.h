#pragma once

#include <QString>
#include <QStringList>

namespace vorlane::test {

// Collects the log lines written while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  QStringList lines() const;
  QString text() const { return lines().join(u'\n'); }
  bool contains(const QString& part) const { return text().contains(part); }
};

}  // namespace vorlane::test
