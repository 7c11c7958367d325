#pragma once

#include <QString>

#include <optional>

namespace vorlane {

// Finds the identifier of the "Basic Title" Motion template that FCPXML
// titles name: the template file's path below "PETemplates.localized" inside
// the editing application, with a leading ".../". The answer is cached in
// "PellacorSubtitles/moti_uid.txt" under the user's data folder, so the search
// runs once per installation.
struct MotiDetector {
  static const QString& fallbackUID();

  // The editing application's bundle folder. This system has no application
  // registry and the application does not run here: none.
  static std::optional<QString> fcpURL();

  // The identifier found below the application folder, else fallbackUID().
  static QString detectUID(const std::optional<QString>& application = fcpURL());

  // The cache file's text when it is readable UTF-8 and not empty, exactly as
  // stored; otherwise the detected identifier, written to the cache
  // atomically (failures ignored). Never fails.
  static QString cachedUID();
  static QString cachedUID(const QString& cacheFile, const std::optional<QString>& application);

  // GenericDataLocation + "/PellacorSubtitles/moti_uid.txt".
  static QString cacheFilePath();
};

}  // namespace vorlane
