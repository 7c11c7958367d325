#pragma once

#include <QByteArray>
#include <QtGlobal>

#include <optional>

namespace vorlane::test {

// Sets (or, with no value, unsets) an environment variable for a scope and
// restores what was there before.
class ScopedEnvironment {
 public:
  ScopedEnvironment(const char* name, const std::optional<QByteArray>& value)
      : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
    if (value) qputenv(name, *value); else qunsetenv(name);
  }
  ScopedEnvironment(const char* name, const QByteArray& value)
      : ScopedEnvironment(name, std::optional<QByteArray>(value)) {}
  ScopedEnvironment(const char* name, const char* value) : ScopedEnvironment(name, std::optional<QByteArray>(value)) {}
  ~ScopedEnvironment() {
    if (had_) qputenv(name_, old_); else qunsetenv(name_);
  }
  ScopedEnvironment(const ScopedEnvironment&) = delete;
  ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

 private:
  const char* name_;
  bool had_;
  QByteArray old_;
};

}  // namespace vorlane::test
