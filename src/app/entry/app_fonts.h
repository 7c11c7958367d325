#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorlane {

// Registers, for this process only, every file directly inside the
// application's font folders (ApplicationResources::fontFolders, `folder`
// standing in for the resources folder) whose lower-cased extension is "otf"
// or "ttf". Never the current working directory: a font planted where the
// program starts would be parsed. Folders that cannot be listed and files
// the font database rejects are skipped without a message. Returns the files
// that registered (for diagnostics and tests).
QStringList registerAppFonts(const std::optional<QString>& folder = std::nullopt);

}  // namespace vorlane
