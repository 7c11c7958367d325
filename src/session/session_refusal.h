#pragma once

#include "core/error.h"

#include <QString>

namespace vorlane {

// A refusal the caller shows as it stands: a fixed domain and code with the
// Chinese message.
class SessionRefusal : public Error {
 public:
  static constexpr const char* exportDomain = "com.vorlane.export";

  SessionRefusal(const char* domain, int code, QString message)
      : Error(domain, std::to_string(code), std::move(message)), code_(code) {}

  const std::string& domain() const noexcept { return kind(); }
  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace vorlane
