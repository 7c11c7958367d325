#pragma once

#include "core/error.h"

#include <QString>

#include <exception>

namespace vorlane {

// What the user is shown for a failure: the error's own message, else its
// technical text.
inline QString userFacingText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const Error*>(&e); error && !error->message().isEmpty()) {
    return error->message();
  }
  return QString::fromUtf8(e.what());
}

}  // namespace vorlane
