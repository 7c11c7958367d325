#include "core/remove_file_ignoring_errors.h"

#include <filesystem>
#include <system_error>

namespace vorlane {

void removeFileIgnoringErrors(const QString& path) {
  if (path.isEmpty()) return;
  std::error_code ignored;
  // remove_all removes a symbolic link itself and never descends through one.
  std::filesystem::remove_all(std::filesystem::path(path.toStdString()), ignored);
}

}  // namespace vorlane
