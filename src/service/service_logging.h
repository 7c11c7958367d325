#pragma once

#include <QLoggingCategory>

namespace vorlane {

// The service clients' log lines. Never a token, password, code or e-mail.
Q_DECLARE_LOGGING_CATEGORY(lcService)

}  // namespace vorlane
