#pragma once

// Sessions for the main window's tests: user defaults in a private file and
// every built-in font taken as loadable; nothing else of the application's.

#include "core/user_defaults.h"
#include "session/project_session.h"

#include <QTemporaryDir>

#include <memory>

namespace vorlane {
class AppGlossary;
}

namespace vorlane::test {

class SessionMaker {
 public:
  SessionMaker();
  // `glossary` none: the application glossary.
  std::unique_ptr<ProjectSession> make(AppGlossary* glossary = nullptr);
  UserDefaults& defaults() { return *defaults_; }

 private:
  QTemporaryDir folder_;
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace vorlane::test
