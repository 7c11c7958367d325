#pragma once

// How large a subtitle renderer that reads ASS files draws a font size:
// such renderers take the size as the font's Windows ascent plus descent
// (from its OS/2 table), not as its em, so the same number draws smaller
// glyphs than a size in pixels does.

#include <QString>

namespace vorlane {

// The face's line height (ascent plus descent, read with FreeType as ASS
// renderers read it) per em, for the installed face a stored name resolves
// to (FontCatalogue); 1 when no face or table can be read.
double assLineHeightPerEm(const QString& fontName);

}  // namespace vorlane
