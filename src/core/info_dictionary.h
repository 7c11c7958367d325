#pragma once

#include <QString>

#include <map>
#include <optional>

namespace vorlane {

// The application's own build settings, read under the names the rest of the
// code knows them by ("VorlaneAPIBaseURL", "VorlaneEnvironment",
// "CFBundleVersion", "CFBundleShortVersionString"). They are fixed when the
// program is built (CMake cache values VORLANE_API_BASE_URL,
// VORLANE_ENVIRONMENT, VORLANE_BUILD_NUMBER, VORLANE_VERSION); an empty build
// value counts as absent. Tests replace the whole dictionary for a scope.
class InfoDictionary {
 public:
  using Values = std::map<QString, QString>;

  // The value of key, or none when the build does not set it.
  static std::optional<QString> value(const QString& key);
  // What the build sets.
  static Values built();

  // Replaces the dictionary until destroyed; not nested across threads.
  class ScopedOverride {
   public:
    explicit ScopedOverride(Values values);
    ~ScopedOverride();
    ScopedOverride(const ScopedOverride&) = delete;
    ScopedOverride& operator=(const ScopedOverride&) = delete;

   private:
    std::optional<Values> previous_;
  };
};

}  // namespace vorlane
