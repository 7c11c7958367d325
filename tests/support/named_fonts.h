#pragma once

#include <QString>

#include <vector>

namespace vorlane::test {

struct NamedFace {
  QString family;
  QString style;
  QString postScriptName;
  QString fullName;
};

// Writes tiny TrueType faces (one empty glyph each) with these names as one
// file at `path`, a collection for more than one face, and returns the path;
// empty when python3-fonttools is missing or the build fails.
QString writeFontFile(const QString& path, const std::vector<NamedFace>& faces);

// One face as `folder`/<postScriptName>.ttf.
QString writeNamedFont(const QString& folder, const QString& family, const QString& style,
                       const QString& postScriptName, const QString& fullName);

}  // namespace vorlane::test
