#pragma once

// Fonts for tests that draw. A fontconfig configuration that knows the font
// files of the project's font packages alone (those scripts/install-deps.sh
// installs) and rejects every other font, so a picture is the same on a
// machine with more fonts. The machine's rules (hinting, aliases) still apply.

#include <QString>
#include <QStringList>

namespace vorlane::test {

// The font files of the project's packages (found when the build was
// configured); empty when they were not installed then.
QStringList projectFontFiles();

// Writes the configuration to `path`; false when it cannot be written or
// there are no project fonts to list.
bool writeProjectFontConfig(const QString& path);

// Writes it as "fonts.conf" into `folder` and points FONTCONFIG_FILE at it,
// for this process and the programs it starts. Call before anything opens
// fontconfig (the application object's first font, the font catalogue).
// Returns the file, or empty when the machine's fonts stay in use.
QString useProjectFontsOnly(const QString& folder);

}  // namespace vorlane::test
