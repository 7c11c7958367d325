/*
 * Computes the ratio between a font's line height and its em. A stored name is resolved by
 * FontCatalogue to an installed face, fontconfig turns that face into a file and index, and
 * FreeType reads the height from the file. Ratios are cached by stored name for the life of the
 * process, including the 1 that stands for a failed step.
 */
#include "platform/text/ass_font_metrics.h"

#include "platform/text/font_catalogue.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <QHash>

#include <mutex>
#include <optional>

namespace vorlane {
namespace {

// The file and face index fontconfig gives for a family and style.
struct FaceFile {
  QByteArray path;
  // Selects the face within a collection file; 0 for a file with a single face.
  int index = 0;
};

std::optional<FaceFile> faceFile(const FontFace& face) {
  FcPattern* wanted = FcPatternCreate();
  const QByteArray family = face.family.toUtf8();
  FcPatternAddString(wanted, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
  const QByteArray style = face.style.toUtf8();
  if (!style.isEmpty()) FcPatternAddString(wanted, FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
  // FcFontMatch() expects both substitutions to have been applied to the pattern first.
  FcConfigSubstitute(nullptr, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  FcPattern* match = FcFontMatch(nullptr, wanted, &result);
  FcPatternDestroy(wanted);
  if (!match) return std::nullopt;
  std::optional<FaceFile> found;
  FcChar8* file = nullptr;
  int index = 0;
  if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch && file) {
    FcPatternGetInteger(match, FC_INDEX, 0, &index);
    // The file string belongs to the match pattern, so it is copied here, before that pattern is
    // destroyed.
    found = FaceFile{QByteArray(reinterpret_cast<const char*>(file)), index};
  }
  FcPatternDestroy(match);
  return found;
}

// Windows ascent and descent when they are set, else the typographic ones,
// else the glyph box: the order in which ASS renderers pick a line height.
double lineHeightPerEm(const FaceFile& file) {
  FT_Library library = nullptr;
  if (FT_Init_FreeType(&library) != 0) return 1;
  double ratio = 1;
  FT_Face face = nullptr;
  if (FT_New_Face(library, file.path.constData(), file.index, &face) == 0) {
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    double height = 0;
    // For example, an ascent of 1160 and a descent of 320 with 1000 units per em give 1480 / 1000
    // = 1.48.
    if (os2 && static_cast<short>(os2->usWinAscent) + static_cast<short>(os2->usWinDescent) != 0)
      height = static_cast<short>(os2->usWinAscent) + static_cast<short>(os2->usWinDescent);
    else if (os2 && os2->sTypoAscender - os2->sTypoDescender != 0)
      height = os2->sTypoAscender - os2->sTypoDescender;
    else
      height = static_cast<double>(face->bbox.yMax - face->bbox.yMin);
    if (face->units_per_EM > 0 && height > 0) ratio = height / face->units_per_EM;
    FT_Done_Face(face);
  }
  FT_Done_FreeType(library);
  return ratio;
}

}  // namespace

double assLineHeightPerEm(const QString& fontName) {
  static std::mutex mutex;
  static QHash<QString, double> known;
  {
    std::lock_guard lock(mutex);
    if (const auto it = known.constFind(fontName); it != known.cend()) return *it;
  }
  const std::optional<FaceFile> file = faceFile(FontCatalogue::shared().resolve(fontName).face);
  const double ratio = file ? lineHeightPerEm(*file) : 1.0;
  // The lock is not held while the font is read, so two threads may work out the same name at
  // once; the second insert merely replaces the first.
  std::lock_guard lock(mutex);
  known.insert(fontName, ratio);
  return ratio;
}

}  // namespace vorlane
