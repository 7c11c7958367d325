#pragma once

// Where the application's own files live: the resources folder share/vorlane
// beside the program's bin/ folder (the install prefix, or the build tree in
// development). Relative resource paths resolve against it, never against the
// current working directory, so a folder planted wherever the program starts
// cannot supply code or data the program loads.

#include <QString>
#include <QStringList>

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

// The folders holding the application's own fonts, in the order they are
// registered: the resources folder (when it exists), then its "fonts"
// folder (when that exists). `resources` stands in for the resources folder.
// Everything that asks which fonts are the application's reads these.
QStringList fontFolders(const std::optional<QString>& resources = std::nullopt);

}  // namespace vorlane::ApplicationResources
