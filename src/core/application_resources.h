#pragma once

// Where the application's own files live: the resources folder share/vorlane
// beside the program's bin/ folder (the install prefix, or the build tree in
// development). Relative resource paths resolve against it, never against the
// current working directory, so a folder planted wherever the program starts
// cannot supply code or data the program loads.

#include <QString>

#include <optional>

namespace vorlane::ApplicationResources {

// The folder holding the running program (from /proc/self/exe when no
// QCoreApplication exists yet).
QString applicationDirectory();

// applicationDirectory()/../share/vorlane, cleaned; whether or not it exists.
QString resourceDirectoryPath();

// The resources folder when it exists as a folder.
std::optional<QString> resourceDirectory();

// An absolute path unchanged; a relative one resolved against the resources folder.
QString resolve(const QString& path);

}  // namespace vorlane::ApplicationResources
