#pragma once

// What a benchmark of project sessions needs: an application object,
// volatile login storage and an application glossary in a folder of its own.

#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "support/gui_application.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>

namespace vorlane::bench {

struct SessionEnvironment {
  SessionEnvironment() {
    qputenv("VORL_ACCOUNT_STORAGE", "volatile");
    // Offscreen: the subtitle export measures its text with real fonts.
    test::ensureGuiApplication();
    glossary = std::make_unique<AppGlossary>(folder.filePath(QStringLiteral("glossary")));
  }
  static SessionEnvironment& shared() {
    static SessionEnvironment environment;
    return environment;
  }
  QTemporaryDir folder;
  std::unique_ptr<AppGlossary> glossary;
};

// Services over the shared environment; every built-in font counts as loadable.
inline SessionServices sessionServices() {
  SessionServices services;
  services.glossary = SessionEnvironment::shared().glossary.get();
  services.fontLoadable = [](const QString&) { return true; };
  return services;
}

inline std::unique_ptr<ProjectSession> makeBenchSession() {
  return std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                                   &ProjectSession::makeDefaultTranslator, sessionServices());
}

}  // namespace vorlane::bench
