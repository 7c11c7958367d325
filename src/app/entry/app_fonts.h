#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace vorlane {

// The folders whose fonts the application registers, in order: `folder`
// (default: the resources folder, none when it is missing), then the
// "fonts" folder inside the resources folder when it exists. Never the
// current working directory: a font planted where the program starts would
// be parsed.
QStringList appFontFolders(const std::optional<QString>& folder = std::nullopt);

// Registers, for this process only, every file directly inside those folders
// whose lower-cased extension is "otf" or "ttf". Folders that cannot be
// listed and files the font database rejects are skipped without a message.
// Returns the files that registered (for diagnostics and tests).
QStringList registerAppFonts(const std::optional<QString>& folder = std::nullopt);

}  // namespace vorlane
