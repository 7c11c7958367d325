/*
 * Indexes the fonts fontconfig lists and maps stored font names onto them. The constructor copies
 * what it needs from fontconfig into an Index that is not changed afterwards, so lookups need no
 * lock. resolve() tries the installed faces, then the fixed-weight aliases, then the prefix
 * aliases, and ends at the fallback chosen during construction. Exact-name checks on the shared
 * catalogue go another way: they ask a separate, locked list that follows fontconfig's current
 * setup, so fonts registered later are seen there but not by resolve().
 */
#include "platform/text/font_catalogue.h"

#include <QFile>
#include <QSet>

#include <mutex>

#include <fontconfig/fontconfig.h>

#include <QHash>

#include <array>
#include <cstdlib>

namespace vorlane {

namespace {

// The n-th value of a property, copied so that it outlives the pattern. A missing value comes back
// empty, which is what ends the loops that count n upwards.
QString fcString(FcPattern* pattern, const char* object, int n = 0) {
  FcChar8* value = nullptr;
  if (FcPatternGetString(pattern, object, n, &value) != FcResultMatch || value == nullptr) return {};
  return QString::fromUtf8(reinterpret_cast<const char*>(value));
}

// fontconfig's weight scale to the CSS one (FC_WEIGHT_REGULAR 80 → 400).
int cssWeight(FcPattern* pattern) {
  // Stays regular when the pattern holds no single weight that can be read.
  int weight = FC_WEIGHT_REGULAR;
  FcPatternGetInteger(pattern, FC_WEIGHT, 0, &weight);
  double css = FcWeightToOpenTypeDouble(weight);
  // The conversion gives a negative number for a weight outside fontconfig's scale; such a face
  // counts as regular.
  return css > 0 ? static_cast<int>(css) : 400;
}

// Takes the first family name alone; the constructor files the face under its other family names
// as well.
FontFace faceOf(FcPattern* pattern) {
  return FontFace{fcString(pattern, FC_FAMILY), fcString(pattern, FC_STYLE), fcString(pattern, FC_POSTSCRIPT_NAME),
                  cssWeight(pattern)};
}

// Family names compare without case and spaces, as the fonts' own tables
// spell them inconsistently ("NotoSansCJKsc", "Noto Sans CJK SC").
QString key(const QString& name) { return name.toCaseFolded().remove(u' '); }

struct Alias {
  const char* prefix;  // compared with the key of the stored name
  const char* family;
};

// First match wins, so longer prefixes come before shorter ones.
constexpr std::array kAliases = {
    Alias{"pingfang", "Noto Sans CJK SC"},        Alias{"hiraginosans", "Noto Sans CJK SC"},
    Alias{"hiraginokaku", "Noto Sans CJK SC"},    Alias{"stheiti", "Noto Sans CJK SC"},
    Alias{"heiti", "Noto Sans CJK SC"},           Alias{"microsoftyahei", "Noto Sans CJK SC"},
    Alias{"sourcehansans", "Noto Sans CJK SC"},   Alias{"simhei", "Noto Sans CJK SC"},
    Alias{"lantinghei", "Noto Sans CJK SC"},      Alias{"songti", "Noto Serif CJK SC"},
    Alias{"stsong", "Noto Serif CJK SC"},         Alias{"simsun", "Noto Serif CJK SC"},
    Alias{"stfangsong", "Noto Serif CJK SC"},     Alias{"fangsong", "Noto Serif CJK SC"},
    Alias{"sourcehanserif", "Noto Serif CJK SC"}, Alias{"hiraginomin", "Noto Serif CJK SC"},
    Alias{"kaiti", "LXGW WenKai"},                Alias{"stkaiti", "LXGW WenKai"},
    Alias{"lxgwwenkai", "LXGW WenKai"},
    Alias{"helvetica", "Liberation Sans"},
    Alias{"arial", "Liberation Sans"},            Alias{"times", "Liberation Serif"},
    Alias{"georgia", "Liberation Serif"},         Alias{"courier", "Liberation Mono"},
    Alias{"menlo", "Liberation Mono"},            Alias{"monaco", "Liberation Mono"},
    Alias{"sfpro", "Inter"},                      Alias{".sfns", "Inter"},
    Alias{"sfns", "Inter"},                       Alias{"avenir", "Inter"},
    Alias{"systemfont", "Inter"},
};

// Faces whose weight is fixed by name rather than by the nearest installed
// weight: the application font's three names. fonts-noto-cjk has no medium
// face, so medium draws with the regular one.
struct WeightedAlias {
  const char* name;  // compared with the key of the stored name
  const char* family;
  int weight;
};
// Matched on the whole key and before kAliases. Otherwise "PingFangSC-Medium" would match the
// "pingfang" prefix and ask for weight 500, which could select a different face where a medium one
// is installed.
constexpr std::array kWeightedAliases = {
    WeightedAlias{"pingfangsc-regular", "Noto Sans CJK SC", 400},
    WeightedAlias{"pingfangsc-medium", "Noto Sans CJK SC", 400},
    WeightedAlias{"pingfangsc-semibold", "Noto Sans CJK SC", 700},
};

// The weight a PostScript-style name asks for ("PingFangSC-Medium" → 500).
int weightOfName(const QString& name) {
  const QString k = key(name);
  struct Suffix {
    const char* text;
    int weight;
  };
  // The first matching ending wins, so compound endings stand before the short ones they contain:
  // "PingFangSC-Semibold" also ends with "bold" and would give 700 instead of 600 if "bold" came
  // first.
  static constexpr std::array kSuffixes = {
      Suffix{"ultralight", 200}, Suffix{"extralight", 200}, Suffix{"thin", 100},    Suffix{"light", 300},
      Suffix{"semibold", 600},   Suffix{"demibold", 600},   Suffix{"extrabold", 800}, Suffix{"heavy", 900},
      Suffix{"black", 900},      Suffix{"bold", 700},       Suffix{"medium", 500},  Suffix{"regular", 400},
  };
  for (const Suffix& s : kSuffixes) {
    if (k.endsWith(QLatin1String(s.text))) return s.weight;
  }
  return 400;
}

}  // namespace

// The lookup tables behind one catalogue, filled by its constructor and only read afterwards.
// Faces are held by value, so nothing here depends on a fontconfig object staying alive.
struct FontCatalogue::Index {
  // When two listed faces share a key, the later one replaces the earlier.
  QHash<QString, FontFace> byPostScriptName;  // keyed by key()
  QHash<QString, QList<FontFace>> byFamily;    // every face of a family, keyed by key() of each family name
  QHash<QString, bool> italicOf;               // keyed by postScriptName + style
  QSet<QString> exactNames;                    // every PostScript and full name, as written
  FontFace fallback;

  // The face of `family` nearest the weight.
  std::optional<FontFace> faceOfFamily(const QString& family, int weight) const {
    const auto it = byFamily.constFind(key(family));
    if (it == byFamily.cend() || it->isEmpty()) return std::nullopt;
    const FontFace* best = nullptr;
    int bestDistance = 0;
    for (const FontFace& face : *it) {
      const bool italic = italicOf.value(face.postScriptName + u'\n' + face.style);
      // The 1000 added for a slanted face outweighs any difference in weight, so an italic is
      // chosen only when the family has no upright face. Asked for 600 with upright faces at 400
      // and 700 and an italic at 600, the distances are 200, 100 and 1000, and the 700 face wins.
      const int distance = std::abs(face.weight - weight) + (italic ? 1000 : 0);
      // The strict comparison keeps the face listed first on a tie, such as 400 and 600 when 500
      // is wanted.
      if (best == nullptr || distance < bestDistance) {
        best = &face;
        bestDistance = distance;
      }
    }
    return *best;
  }
};

FontCatalogue::FontCatalogue(const std::optional<QString>& onlyFolder) : index_(new Index) {
  FcConfig* config = nullptr;
  if (onlyFolder) {
    // A new configuration starts without fonts, so the folder added next is the sole source and
    // the system's fonts stay out of the index.
    config = FcConfigCreate();
    if (config != nullptr &&
        !FcConfigAppFontAddDir(config, reinterpret_cast<const FcChar8*>(QFile::encodeName(*onlyFolder).constData()))) {
      FcConfigDestroy(config);
      config = nullptr;
    }
  } else {
    config = FcInitLoadConfigAndFonts();
  }
  // The index stays empty and the fallback keeps FontFace's defaults, with no family name.
  if (config == nullptr) return;
  // An empty pattern matches every font. The listed results carry just the properties named in the
  // object set, so a property read in the loop below has to be named there too.
  FcPattern* all = FcPatternCreate();
  FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FULLNAME, FC_WEIGHT, FC_SLANT,
                                          static_cast<char*>(nullptr));
  FcFontSet* fonts = FcFontList(config, all, objects);
  for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
    FcPattern* font = fonts->fonts[i];
    const FontFace face = faceOf(font);
    if (face.family.isEmpty()) continue;
    int slant = FC_SLANT_ROMAN;
    FcPatternGetInteger(font, FC_SLANT, 0, &slant);
    // Anything other than roman counts as italic here, oblique included.
    index_->italicOf.insert(face.postScriptName + u'\n' + face.style, slant != FC_SLANT_ROMAN);
    if (!face.postScriptName.isEmpty()) {
      index_->byPostScriptName.insert(key(face.postScriptName), face);
      index_->exactNames.insert(face.postScriptName);
    }
    for (int n = 0;; ++n) {
      const QString fullName = fcString(font, FC_FULLNAME, n);
      if (fullName.isEmpty()) break;
      index_->exactNames.insert(fullName);
    }
    // A font can carry its family name in several languages; filing the face under each lets a
    // stored name match in any of them.
    for (int n = 0;; ++n) {
      const QString family = fcString(font, FC_FAMILY, n);
      if (family.isEmpty()) break;
      index_->byFamily[key(family)].append(face);
    }
  }
  if (fonts != nullptr) FcFontSetDestroy(fonts);
  FcObjectSetDestroy(objects);
  FcPatternDestroy(all);

  // A name that neither is installed nor has an alias draws with the
  // interface's Chinese family, so the look does not follow whatever
  // "sans-serif" means on this machine; fontconfig chooses only without it.
  if (auto face = index_->faceOfFamily(QStringLiteral("Noto Sans CJK SC"), 600)) {
    index_->fallback = *face;
    // The chosen face is already a copy, so the configuration can go before this early return.
    FcConfigDestroy(config);
    return;
  }
  // Asks for an upright demibold sans-serif, the same weight as the 600 requested from the Noto
  // family above.
  FcPattern* wanted = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif"));
  FcPatternAddInteger(wanted, FC_WEIGHT, FC_WEIGHT_DEMIBOLD);
  FcPatternAddInteger(wanted, FC_SLANT, FC_SLANT_ROMAN);
  FcConfigSubstitute(config, wanted, FcMatchPattern);
  FcDefaultSubstitute(wanted);
  FcResult result = FcResultNoMatch;
  if (FcPattern* match = FcFontMatch(config, wanted, &result)) {
    index_->fallback = faceOf(match);
    FcPatternDestroy(match);
  }
  FcPatternDestroy(wanted);
  // Leaves a usable generic family name when the match failed or named no family.
  if (index_->fallback.family.isEmpty()) index_->fallback = FontFace{QStringLiteral("sans-serif"), {}, {}, 600};
  FcConfigDestroy(config);
}

// Defined here because Index is a complete type only in this file, and delete needs that.
FontCatalogue::~FontCatalogue() { delete index_; }

// A snapshot taken at the first call: fonts installed later do not change what installedFace() and
// resolve() return.
const FontCatalogue& FontCatalogue::shared() {
  static const FontCatalogue catalogue{std::nullopt};  // initialised once, thread-safe
  return catalogue;
}

std::unique_ptr<FontCatalogue> FontCatalogue::overFolder(const QString& folder) {
  // The constructor is private, which std::make_unique could not reach.
  return std::unique_ptr<FontCatalogue>(new FontCatalogue(folder));
}

namespace {

// The exact names of the process's current fontconfig setup, with the fonts
// the process registered itself; listed again when fontconfig reports a
// change of its files or the registered set grows or shrinks.
class LiveFontNames {
 public:
  // Holds the lock throughout, as the refresh, the comparison and the set all touch shared state.
  // When fontconfig cannot refresh itself, the answer comes from the names listed last.
  bool contains(const QString& name) {
    std::lock_guard lock(lock_);
    if (!FcInitBringUptoDate()) return names_.contains(name);
    FcConfig* config = FcConfigGetCurrent();
    FcFontSet* registered = FcConfigGetFonts(config, FcSetApplication);
    const int registeredCount = registered != nullptr ? registered->nfont : 0;
    // A reload by fontconfig shows as a different current configuration, and fonts added by the
    // process as a different count. Listing again only then keeps repeated checks cheap.
    if (config != config_ || registeredCount != registeredCount_) list(config);
    registeredCount_ = registeredCount;
    return names_.contains(name);
  }

 private:
  // Rebuilds the set from nothing, so names of fonts that have gone disappear too. The caller
  // holds lock_.
  void list(FcConfig* config) {
    config_ = config;
    names_.clear();
    FcPattern* all = FcPatternCreate();
    FcObjectSet* objects = FcObjectSetBuild(FC_POSTSCRIPT_NAME, FC_FULLNAME, static_cast<char*>(nullptr));
    FcFontSet* fonts = FcFontList(config, all, objects);
    for (int i = 0; fonts != nullptr && i < fonts->nfont; ++i) {
      const QString postScriptName = fcString(fonts->fonts[i], FC_POSTSCRIPT_NAME, 0);
      if (!postScriptName.isEmpty()) names_.insert(postScriptName);
      for (int n = 0;; ++n) {
        const QString fullName = fcString(fonts->fonts[i], FC_FULLNAME, n);
        if (fullName.isEmpty()) break;
        names_.insert(fullName);
      }
    }
    if (fonts != nullptr) FcFontSetDestroy(fonts);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(all);
  }

  std::mutex lock_;
  FcConfig* config_ = nullptr;
  // No real count is -1, so the first call to contains() that gets past the refresh always lists
  // the names.
  int registeredCount_ = -1;
  QSet<QString> names_;
};

}  // namespace

std::vector<FontFace> FontCatalogue::facesInFile(const QString& path) {
  std::vector<FontFace> faces;
  const QByteArray file = QFile::encodeName(path);
  FcFontSet* set = FcFontSetCreate();
  int count = 0;
  // An id of -1 asks for every face in the file rather than one. A file that cannot be read as a
  // font adds nothing to the set, so the result is empty.
  FcFreeTypeQueryAll(reinterpret_cast<const FcChar8*>(file.constData()), -1, nullptr, &count, set);
  for (int i = 0; i < set->nfont; ++i) faces.push_back(faceOf(set->fonts[i]));
  FcFontSetDestroy(set);
  return faces;
}

bool FontCatalogue::canLoad(const QString& name) const {
  // A catalogue over one folder answers from its own fixed index; the shared one consults the live
  // list, created at the first such call.
  if (this != &shared()) return index_->exactNames.contains(name);
  static LiveFontNames live;
  return live.contains(name);
}

bool FontCatalogue::canCreate(const QString& name) const {
  if (name.trimmed().isEmpty()) return false;
  // The second test also accepts names that are not exact PostScript or full names, such as a
  // family name in different case or one with an installed alias.
  return canLoad(name) || resolve(name).resolution != FontResolution::fallback;
}

// The PostScript name is tried first because it identifies one face with its own weight; a family
// name has to settle for the face nearest 400.
std::optional<FontFace> FontCatalogue::installedFace(const QString& name) const {
  if (name.trimmed().isEmpty()) return std::nullopt;
  const auto ps = index_->byPostScriptName.constFind(key(name));
  if (ps != index_->byPostScriptName.cend()) return *ps;
  return index_->faceOfFamily(name, 400);
}

// "PingFangSC-Light", when not installed, has no fixed-weight entry; its prefix leads to Noto Sans
// CJK SC and its ending asks for weight 300. An alias whose family is missing does not end the
// search, which goes on to the fallback.
ResolvedFont FontCatalogue::resolve(const QString& name) const {
  if (auto face = installedFace(name)) return {*face, FontResolution::installed};
  const QString k = key(name);
  for (const WeightedAlias& alias : kWeightedAliases) {
    if (k != QLatin1String(alias.name)) continue;
    if (auto face = index_->faceOfFamily(QString::fromLatin1(alias.family), alias.weight))
      return {*face, FontResolution::alias};
  }
  if (auto family = aliasFamily(name)) {
    if (auto face = index_->faceOfFamily(*family, weightOfName(name))) return {*face, FontResolution::alias};
  }
  return {index_->fallback, FontResolution::fallback};
}

// The reference points into this catalogue's index and is valid only as long as the catalogue
// lives.
const FontFace& FontCatalogue::semiboldFallback() const { return index_->fallback; }

// Consults the table alone and does not check that the family is installed; resolve() does that.
// "Helvetica Neue" becomes "helveticaneue", which starts with "helvetica" and gives Liberation
// Sans.
std::optional<QString> FontCatalogue::aliasFamily(const QString& name) {
  const QString k = key(name);
  for (const Alias& alias : kAliases) {
    if (k.startsWith(QLatin1String(alias.prefix))) return QString::fromLatin1(alias.family);
  }
  return std::nullopt;
}

}  // namespace vorlane
