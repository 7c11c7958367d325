#pragma once

// The scenario run's machine-readable outcome: the result file that
// VORL_E2E_RESULT names, and the driven task's record beside it as
// "session.json" (the form VORL_E2E_RESTORE continues from).

#include "core/e2e_environment.h"

#include <QString>

#include <functional>

namespace vorlane {

class ProjectSession;

// One diagnostic line (with its line feed) on standard error, flushed.
void writeE2EDiagnostic(const QString& line);

struct E2EResultOptions {
  // Default: e2eEnvironment().
  const EnvironmentSnapshot* environment = nullptr;
  // Where a failure to write is reported, one line with its line feed; default: standard error.
  std::function<void(const QString& line)> report;
};

// Writes both files, atomically, with sorted keys, creating the result's
// folder; nothing outside the local test environment or without
// VORL_E2E_RESULT. Never throws: a failure is reported as
// "VORL E2E: 无法写入结果: " + its description, and a session record that
// cannot be written keeps the result file from being written. Main thread.
void writeE2EResult(bool success, const QString& message, const ProjectSession* session,
                    const E2EResultOptions& options = {});

}  // namespace vorlane
