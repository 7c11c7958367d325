#pragma once

#include "core/error.h"

#include <QString>

#include <string>

namespace vorlane {

// A refusal the session's callers show as it stands: a fixed domain (for
// example "com.vorlane.translation"), a code within it and the Chinese
// message.
class DomainError : public Error {
 public:
  DomainError(QString domain, int code, QString message)
      : Error(domain.toStdString(), std::to_string(code), std::move(message)), domain_(std::move(domain)), code_(code) {}

  const QString& domain() const noexcept { return domain_; }
  int code() const noexcept { return code_; }

 private:
  QString domain_;
  int code_;
};

}  // namespace vorlane
