#pragma once

// Sessions for the main window's tests: user defaults in a private file and
// every built-in font taken as loadable; nothing else of the application's.

#include "core/user_defaults.h"
#include "session/project_session.h"

#include <QTemporaryDir>

#include <memory>

namespace vorlane::test {

class SessionMaker {
 public:
  SessionMaker();
  std::unique_ptr<ProjectSession> make();
  UserDefaults& defaults() { return *defaults_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace vorlane::test
