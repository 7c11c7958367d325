#pragma once

#include <QString>

namespace vorlane {

// Removes a file, or a folder with its contents, and swallows every error (a
// missing item included). A symbolic link is removed itself, never followed.
void removeFileIgnoringErrors(const QString& path);

}  // namespace vorlane
