#include "main_window_test_support.h"

namespace vorlane::test {

SessionMaker::SessionMaker()
    : defaults_(std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")))) {}

std::unique_ptr<ProjectSession> SessionMaker::make(AppGlossary* glossary) {
  SessionServices services;
  services.glossary = glossary;
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  return std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                          [] { return std::optional<Translator>(); }, services);
}

}  // namespace vorlane::test
