#pragma once

// The installed fonts, as fontconfig knows them. Stored font names come from
// styles made on other systems ("PingFangSC-Medium"); they are never
// rewritten, but measure and draw with an installed face: the font itself
// when a family or PostScript name matches, else its alias (sans faces →
// Noto Sans CJK SC, Song → Noto Serif CJK SC, Kai → LXGW WenKai, Latin
// faces → Inter or Liberation), else fontconfig's sans-serif at semibold.

#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// One installed face.
struct FontFace {
  QString family;          // the face's first family name
  QString style;           // e.g. "Medium"
  QString postScriptName;  // e.g. "NotoSansCJKsc-Medium"; may be empty
  int weight = 400;        // CSS scale (400 regular, 600 semibold)

  bool operator==(const FontFace&) const = default;
};

// How a stored font name was resolved.
enum class FontResolution { installed, alias, fallback };

struct ResolvedFont {
  FontFace face;
  FontResolution resolution = FontResolution::fallback;
};

class FontCatalogue {
 public:
  // The fonts installed when first asked; thread-safe.
  static const FontCatalogue& shared();

  // The installed face with this family name (its regular face) or this
  // PostScript name, compared without regard to case; none otherwise.
  std::optional<FontFace> installedFace(const QString& name) const;
  bool hasFont(const QString& name) const { return installedFace(name).has_value(); }

  // A face has exactly this PostScript or full name (case and blanks as
  // written; no substitution): the name can be loaded as a font.
  bool canLoad(const QString& name) const;

  // A style naming this font draws with a face meant for it: the name loads
  // as it is, or its alias family is installed ("PingFangSC-Medium" → Noto
  // Sans CJK SC). What the font menus offer; unknown names draw with the
  // fallback and are left out.
  bool canCreate(const QString& name) const;

  // A catalogue of the fonts in one folder alone (for checks over a known set).
  static std::unique_ptr<FontCatalogue> overFolder(const QString& folder);

  // The faces one font file describes (each face of a collection), read
  // with fontconfig's FreeType query; empty when it is not a font file.
  static std::vector<FontFace> facesInFile(const QString& path);

  // The face a stored name measures and draws with.
  ResolvedFont resolve(const QString& name) const;

  // fontconfig's sans-serif at semibold: the stand-in for unknown names.
  const FontFace& semiboldFallback() const;

  // The alias family of a stored name that is not installed ("PingFang SC",
  // "Songti SC", "STKaiti", "Helvetica Neue", ...), or none.
  static std::optional<QString> aliasFamily(const QString& name);

  FontCatalogue(const FontCatalogue&) = delete;
  FontCatalogue& operator=(const FontCatalogue&) = delete;
  ~FontCatalogue();

 private:
  explicit FontCatalogue(const std::optional<QString>& onlyFolder);
  struct Index;
  Index* index_;
};

}  // namespace vorlane
