#pragma once

#include <QString>

namespace vorlane::test {

// Writes a tiny TrueType font (one empty glyph) with these names into
// `folder` and returns its path; empty when python3-fonttools is missing
// or the build fails.
QString writeNamedFont(const QString& folder, const QString& family, const QString& style,
                       const QString& postScriptName, const QString& fullName);

}  // namespace vorlane::test
