#pragma once

#include "core/e2e_environment.h"
#include "update/updater.h"

#include <QString>

#include <optional>

namespace vorlane {

// The self-update's controller. So far its update test mode: one check against a
// local feed, installed without asking, with the outcome in a JSON result file.
class UpdateController {
 public:
  // The environment the update test mode reads, taken once on first use.
  static const EnvironmentSnapshot& updateTestEnvironment();

  // VORL_UPDATE_E2E is exactly "1", the build is a dev or test build, and
  // VORL_API is a local service address.
  static bool isEndToEndUpdateMode();
  static bool isEndToEndUpdateMode(const EnvironmentSnapshot& environment);

  // VORL_UPDATE_E2E_RESULT as an absolute, cleaned path; none when missing or empty.
  static std::optional<QString> updateTestResultURL();
  static std::optional<QString> updateTestResultURL(const EnvironmentSnapshot& environment);

  // In the test mode with a result path: replaces the result file with the status,
  // the offer's version, build, mandatory, sha256 and sizeBytes, and the error's
  // description ("error"). A failure goes to standard error only.
  static void writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                    const std::optional<QString>& error);
  static void writeUpdateTestResult(const QString& status, const std::optional<Updater::UpdateInfo>& info,
                                    const std::optional<QString>& error, const EnvironmentSnapshot& environment);
};

}  // namespace vorlane
