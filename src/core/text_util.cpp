/*
 * Classifies characters, cleans and measures subtitle text, and compares scalar sequences by edit
 * distance. The code works in three units that must not be mixed: scalars for character classes,
 * grapheme clusters where whole characters are dropped or replaced, and UTF-16 units for the
 * ideograph scans. The alignment functions share one traversal, so their scalars, count and text
 * agree. Display text is made in a fixed order: strip white space, cut trailing punctuation, then
 * turn separators into spaces. The word and mark lists are built on first use and only read
 * afterwards.
 */
#include "core/text_util.h"

#include "platform/transform/characters.h"
#include "platform/transform/chinese_script_converter.h"

#include <unicode/locid.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace TextUtil {

namespace {

// Line breaks do not count, unlike in isWhitespaceScalar; the ideographic space U+3000 does.
bool isHorizontalWhitespaceScalar(char32_t s) { return s == U'\t' || u_charType(static_cast<UChar32>(s)) == U_SPACE_SEPARATOR; }


// Scalars of the text with case that full lower-casing may change (beyond ASCII).
bool needsFullLowercasing(const QString& text) {
  bool needed = false;
  forEachScalar(text, [&](char32_t s) {
    if (!needed && s >= 0x80 && !isCJK(s) && u_hasBinaryProperty(static_cast<UChar32>(s), UCHAR_CASED)) needed = true;
  });
  return needed;
}

// Calls f for every alignment scalar of the text.
template <class F>
void forEachAlignmentScalar(const QString& text, F&& f) {
  // Without cased scalars beyond ASCII, each scalar can be folded alone and the lower-cased copy
  // of the text is saved. Both paths have to yield the same kind of output: lower case, with
  // punctuation, symbols and spaces dropped.
  if (!needsFullLowercasing(text)) {
    forEachScalar(text, [&](char32_t s) {
      if (s < 0x80) {
        if (s >= U'A' && s <= U'Z') s += U'a' - U'A';
        if ((s >= U'a' && s <= U'z') || (s >= U'0' && s <= U'9')) f(s);
      } else if (isCJK(s) || isAlphanumericScalar(s)) {
        f(s);
      }
    });
    return;
  }
  // Full lower-casing with context (final sigma, dotted capital I).
  icu::UnicodeString u(reinterpret_cast<const char16_t*>(text.constData()), static_cast<int32_t>(text.size()));
  u.toLower(icu::Locale::getRoot());
  const QString lowered(reinterpret_cast<const QChar*>(u.getBuffer()), u.length());
  forEachScalar(lowered, [&](char32_t s) {
    if (isAlphanumericScalar(s)) f(s);
  });
}

// The range left when scalars matching `isTrimmed` are removed from both ends.
template <class P>
QStringView trimmedScalars(QStringView text, P&& isTrimmed) {
  const QChar* p = text.data();
  qsizetype begin = 0;
  qsizetype end = text.size();
  // Reads the scalar at i and sets how many units it takes. It sees the current value of end, so a
  // pair is never completed with a unit that was already trimmed; an unpaired surrogate is passed
  // on as it is.
  auto scalarAt = [&](qsizetype i, int& units) -> char32_t {
    const char16_t u = p[i].unicode();
    if (QChar::isHighSurrogate(u) && i + 1 < end && QChar::isLowSurrogate(p[i + 1].unicode())) {
      units = 2;
      return QChar::surrogateToUcs4(u, p[i + 1].unicode());
    }
    units = 1;
    return u;
  };
  while (begin < end) {
    int units = 1;
    if (!isTrimmed(scalarAt(begin, units))) break;
    begin += units;
  }
  while (end > begin) {
    qsizetype i = end - 1;
    // Step back to the high half, so that the pair is tested and removed as one scalar. The check
    // against begin keeps this out of the part trimmed at the front.
    if (QChar::isLowSurrogate(p[i].unicode()) && i > begin && QChar::isHighSurrogate(p[i - 1].unicode())) --i;
    int units = 1;
    if (!isTrimmed(scalarAt(i, units))) break;
    end = i;
  }
  return text.mid(begin, end - begin);
}

// Text with nothing to trim is returned as the same implicitly shared QString, without a new
// buffer.
template <class P>
QString trimScalars(const QString& text, P&& isTrimmed) {
  const QStringView kept = trimmedScalars(QStringView(text), isTrimmed);
  if (kept.size() == text.size()) return text;
  return kept.toString();
}

// The lengths and first units are compared before the whole: the words of a list mostly differ there.
bool contains(const QStringList& list, const QString& s) {
  for (const QString& w : list) {
    // The isEmpty test must come before front(), which needs at least one unit.
    if (w.size() == s.size() && (s.isEmpty() || w.front() == s.front()) && w == s) return true;
  }
  return false;
}

}  // namespace

// Letters, marks and numbers by general category. Combining marks therefore count too, and so do
// number forms such as ½, while an underscore does not.
bool isAlphanumericScalar(char32_t s) {
  return (U_GET_GC_MASK(static_cast<UChar32>(s)) & (U_GC_L_MASK | U_GC_M_MASK | U_GC_N_MASK)) != 0;
}

bool isDecimalDigitScalar(char32_t s) { return u_charType(static_cast<UChar32>(s)) == U_DECIMAL_DIGIT_NUMBER; }

bool isAsciiAlphanumericCharacter(QStringView c) {
  return c.size() == 1 && c.front().unicode() < 0x80 && c.front().isLetterOrNumber();
}

// Tells whether a symbol belongs to the number or word next to it, looking at one character on
// each side. The tests run from the most specific to the loosest and the first hit wins: "10:30"
// and "a-5" give infix, "50%" gives suffix, and "-5" after a space gives prefix.
NumberSymbol numberSymbolRole(QStringView before, QStringView c, QStringView after) {
  if (c.size() != 1) return NumberSymbol::none;
  // No ideograph is among the symbols below; most characters asked are ideographs.
  if (c.front().unicode() >= 0x4E00 && c.front().unicode() <= 0x9FFF) return NumberSymbol::none;
  const auto digit = [](QStringView x) {
    return x.size() == 1 && x.front().isDigit();  // ASCII and full-width digits
  };
  const QChar u = c.front();
  const bool digitBefore = digit(before);
  const bool digitAfter = digit(after);
  if (QStringView(u".,:\uFF0E\uFF1A~\uFF5E").contains(u) && digitBefore && digitAfter) return NumberSymbol::infix;
  if (QStringView(u"-\u2010\u2013\uFF0D").contains(u) && isAsciiAlphanumericCharacter(before) &&
      isAsciiAlphanumericCharacter(after)) {
    return NumberSymbol::infix;
  }
  if (QStringView(u"%\uFF05\u2030\u2103\u2109\u00B0").contains(u) && digitBefore) return NumberSymbol::suffix;
  const bool currency = QStringView(u"$\u00A5\uFFE5\u20AC\u00A3\u20A9").contains(u);
  // The digit after is tried first, so a currency sign between two digits belongs to the second
  // one: "$5" and "5$6" give prefix, "5€" gives suffix.
  if (currency && digitAfter) return NumberSymbol::prefix;
  if (currency && digitBefore) return NumberSymbol::suffix;
  // A sign right after an ASCII letter or digit is no sign of a number: in "3+5" the plus has no
  // role.
  if (QStringView(u"+-\u2212\uFF0B\uFF0D").contains(u) && digitAfter && !isAsciiAlphanumericCharacter(before))
    return NumberSymbol::prefix;
  return NumberSymbol::none;
}

bool isNameJoiner(QStringView c) {
  return c.size() == 1 && (c.front() == QChar(0x00B7) || c.front() == QChar(0x30FB) || c.front() == QChar(0x2027));
}

// Goes by Unicode category, so “ and 《 are opening marks, but the straight quote, which has no
// direction, is not.
bool isOpeningMark(QStringView c) {
  if (c.isEmpty()) return false;
  const auto category = QChar::category(c.front().isHighSurrogate() && c.size() > 1
                                            ? QChar::surrogateToUcs4(c[0], c[1])
                                            : static_cast<char32_t>(c.front().unicode()));
  return category == QChar::Punctuation_Open || category == QChar::Punctuation_InitialQuote;
}

bool isPunctuationScalar(char32_t s) { return (U_GET_GC_MASK(static_cast<UChar32>(s)) & U_GC_P_MASK) != 0; }

// The range skipped below starts at U+3001 on purpose: U+3000, the ideographic space, is white
// space and has to reach the property lookup.
bool isWhitespaceScalar(char32_t s) {
  if (s < 0x80) return s == U' ' || (s >= U'\t' && s <= U'\r');
  // The ideographs and the CJK and full-width marks hold no white space;
  // they are most of what is asked.
  if ((s >= 0x3001 && s <= 0x9FFF) || (s >= 0xFF00 && s <= 0xFFEF)) return false;
  return u_hasBinaryProperty(static_cast<UChar32>(s), UCHAR_WHITE_SPACE);
}

// The half-width katakana from U+FF61 on stay outside. The dashes, curly quotes and ellipsis in
// the last row are listed singly because they lie outside the East Asian blocks.
bool isFullWidthScalar(char32_t s) {
  return (s >= 0x1100 && s <= 0x115F) || (s >= 0x2E80 && s <= 0xA4CF) || (s >= 0xA960 && s <= 0xA97F) ||
         (s >= 0xAC00 && s <= 0xD7A3) || (s >= 0xF900 && s <= 0xFAFF) || (s >= 0xFE30 && s <= 0xFE6F) ||
         (s >= 0xFF00 && s <= 0xFF60) || (s >= 0xFFE0 && s <= 0xFFE6) || (s >= 0x20000 && s <= 0x3FFFD) ||
         s == 0x2014 || s == 0x2018 || s == 0x2019 || s == 0x201C || s == 0x201D || s == 0x2026;
}

// Every scalar of the character has to pass, so an ideograph followed by a scalar outside isCJK
// gives false.
bool isCJKCharacter(const QString& character) {
  if (character.isEmpty()) return false;
  bool all = true;
  forEachScalar(character, [&](char32_t s) { all = all && isCJK(s); });
  return all;
}

// Looks at the first scalar only. The numeric type also covers ideographs such as 一 and 千, not
// just digits.
bool isNumericCharacter(const QString& character) {
  if (character.isEmpty()) return false;
  return u_getIntPropertyValue(static_cast<UChar32>(firstScalar(character)), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
}

bool isWhitespaceCharacter(const QString& character) {
  return !character.isEmpty() && isWhitespaceScalar(firstScalar(character));
}

// Tried in this order by removingUninformativeFillers, which drops one only when a comma follows
// it.
const QStringList& leadingFillers() {
  static const QStringList list{QStringLiteral("嗯"), QStringLiteral("呃"), QStringLiteral("啊"), QStringLiteral("哦"), QStringLiteral("喔")};
  return list;
}

const QStringList& trailingParticles() {
  static const QStringList list{QStringLiteral("啊"), QStringLiteral("呢"), QStringLiteral("呀"), QStringLiteral("哦"), QStringLiteral("喔"), QStringLiteral("呃"), QStringLiteral("嗯")};
  return list;
}

// The pronouns of a person. 它 names a thing or an animal, never a person,
// and stays as recognised.
const QStringList& thirdPersonPronouns() {
  static const QStringList list{QStringLiteral("他"), QStringLiteral("她")};
  return list;
}

// Words in which 他 does not stand for a particular person, so normalizingThirdPersonPronoun must
// leave it alone.
const QStringList& pronounProtectingWords() {
  static const QStringList list{QStringLiteral("其他"), QStringLiteral("他人"), QStringLiteral("他乡"), QStringLiteral("他国"), QStringLiteral("他日"), QStringLiteral("他处"),
                                QStringLiteral("他者"), QStringLiteral("他山"), QStringLiteral("吉他"), QStringLiteral("利他"), QStringLiteral("排他"), QStringLiteral("无他"),
                                QStringLiteral("他律"), QStringLiteral("自他")};
  return list;
}

// Marks that subtitleDisplayText turns into a space inside a line. Others, such as 、 or ？, stay
// when they are not at the end.
const QStringList& displaySeparatorMarks() {
  static const QStringList list{QStringLiteral("，"), QStringLiteral("。"), QStringLiteral("；"), QStringLiteral(","), QStringLiteral(";")};
  return list;
}

bool containsCJK(QStringView text) {
  for (QChar c : text) {
    if (isCJK(c.unicode())) return true;  // every CJK ideograph is a single BMP unit
  }
  return false;
}

int cnLen(const QString& text) {
  int n = 0;
  for (QChar c : text) n += isCJK(c.unicode()) ? 1 : 0;
  return n;
}

QString onlyCN(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (QChar c : text) {
    if (isCJK(c.unicode())) out.append(c);
  }
  return out;
}

std::vector<char32_t> alignmentScalars(const QString& text) {
  std::vector<char32_t> out;
  out.reserve(static_cast<size_t>(text.size()));
  forEachAlignmentScalar(text, [&](char32_t s) { out.push_back(s); });
  return out;
}

// Counts after lower-casing, so the result can exceed the number of scalars in the text: İ becomes
// i plus a combining dot and counts as 2.
int alignmentLen(const QString& text) {
  int n = 0;
  forEachAlignmentScalar(text, [&](char32_t) { ++n; });
  return n;
}

// True when every scalar is folded on its own and gives at most one alignment scalar, whatever
// stands around it. Otherwise context or a one-to-many mapping may play a part.
bool alignmentIsPerCharacter(const QString& text) { return !needsFullLowercasing(text); }

QString alignmentText(const QString& text) {
  QString out;
  out.reserve(text.size());
  forEachAlignmentScalar(text, [&](char32_t s) { appendScalar(out, s); });
  return out;
}

QString strip(const QString& text) { return trimScalars(text, isWhitespaceScalar); }
// The result points into the caller's text and is valid only as long as that buffer.
QStringView strippedView(QStringView text) { return trimmedScalars(text, isWhitespaceScalar); }

// One letter, mark or number is enough; empty text and text of punctuation alone, such as "……",
// give false.
bool containsSubtitleContent(const QString& text) {
  bool found = false;
  forEachScalar(text, [&](char32_t s) { found = found || isAlphanumericScalar(s); });
  return found;
}

// White space takes no width, a full-width scalar 1 and any other 0.5: "你好 ab" is 2 + 2 + 1 + 1 =
// 6 halves, so 3.0.
double subtitleDisplayWidth(const QString& text) {
  // Count half units as integers so long texts add up exactly.
  long long halves = 0;
  forEachScalar(text, [&](char32_t s) {
    if (isWhitespaceScalar(s)) return;
    halves += isFullWidthScalar(s) ? 2 : 1;
  });
  return static_cast<double>(halves) / 2.0;
}

// Rounds a half up: "你a" has a width of 1.5 and a length of 2.
int subtitleDisplayLength(const QString& text) { return static_cast<int>(std::ceil(subtitleDisplayWidth(text))); }

// Closing quotes and brackets are set aside first, because the punctuation to drop may stand
// inside them: “好。” loses its full stop but keeps its closing quote.
QString removingTrailingSubtitlePunctuation(const QString& text) {
  static const QStringList closing{QStringLiteral("”"), QStringLiteral("’"), QStringLiteral("」"), QStringLiteral("』"), QStringLiteral("）"), QStringLiteral(")"), QStringLiteral("】"), QStringLiteral("]"), QStringLiteral("》")};
  static const QStringList trailing{QStringLiteral("。"), QStringLiteral("，"), QStringLiteral("、"), QStringLiteral("；"), QStringLiteral("："), QStringLiteral("！"), QStringLiteral("？"),
                                    QStringLiteral("…"), QStringLiteral("."),  QStringLiteral(","),  QStringLiteral(";"),  QStringLiteral(":"),  QStringLiteral("!"),  QStringLiteral("?")};
  const QString trimmed = strip(text);
  const std::vector<int> b = graphemeBoundaries(trimmed);
  // The boundaries must hold at least one entry, also for empty text: k is unsigned and b[k] is
  // read at the end. last() may only be called while k is above 0.
  size_t k = b.size() - 1;  // characters 0 ..< k remain
  auto last = [&] { return trimmed.mid(b[k - 1], b[k] - b[k - 1]); };
  QString suffix;
  while (k > 0 && contains(closing, last())) {
    // Prepending keeps several closing marks in their original order, as the walk goes from the
    // end backwards.
    suffix.prepend(last());
    --k;
  }
  while (k > 0 && contains(trailing, last())) --k;
  return strip(trimmed.left(b[k])) + suffix;
}

// "你好，世界。" first loses its final mark, then the comma becomes a space: "你好 世界". Line breaks inside
// the text are kept, since only the plain space and the separator marks are rewritten.
QString subtitleDisplayText(const QString& text) {
  const QString base = removingTrailingSubtitlePunctuation(text);
  const QStringList chars = graphemeClusters(base);
  const QStringList& separators = displaySeparatorMarks();
  QString out;
  out.reserve(base.size());
  // Skipping the space at the start and after another space makes a run such as "， " come out as
  // one space.
  auto writeSpace = [&] {
    if (!out.isEmpty() && !out.endsWith(u' ')) out.append(u' ');
  };
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QString& c = chars.at(i);
    if (contains(separators, c)) {
      // A comma between digits is a thousands separator (1,000; 一,千 counts too).
      if (c == u"," && i > 0 && i + 1 < chars.size() && isNumericCharacter(chars.at(i - 1)) &&
          isNumericCharacter(chars.at(i + 1))) {
        out.append(c);
      } else {
        writeSpace();
      }
    } else if (c == u" ") {
      writeSpace();
    } else {
      out.append(c);
    }
  }
  return trimScalars(out, isHorizontalWhitespaceScalar);
}

std::vector<SubtitleItem> displayTexts(std::vector<SubtitleItem> items) {
  for (SubtitleItem& item : items) {
    QString shown = subtitleDisplayText(item.text);
    // A line with nothing but marks, such as "？！", would turn into an empty subtitle, so it keeps
    // its stored text.
    if (containsSubtitleContent(shown)) item.text = std::move(shown);
  }
  return items;
}

// When the converter gives no result the text comes back unchanged, so callers cannot tell a
// failure from text that needed no change.
QString toSimplified(const QString& text) { return ChineseScriptConverter::toSimplified(text).value_or(text); }

QString toTraditional(const QString& text) { return ChineseScriptConverter::toTraditional(text).value_or(text); }

// Counts how many ideographs change when converted to simplified script. Many characters are the
// same in both scripts, so a small share is enough: of 100 ideographs, 6 changed give true and 5
// give false. Only the start of a long text is looked at.
bool isMostlyTraditional(const QString& text) {
  QStringList H;
  for (const QString& c : graphemeClusters(leadingCharacters(text, 2000))) {
    if (isCJKCharacter(c)) H.append(c);
  }
  if (H.isEmpty()) return false;
  const QStringList S = graphemeClusters(toSimplified(H.join(QString())));
  // Positions are compared pairwise, so a conversion that changes the number of characters must
  // not lead past the shorter list.
  const qsizetype n = std::min(H.size(), S.size());
  if (n == 0) return false;
  qsizetype changed = 0;
  for (qsizetype i = 0; i < n; ++i) changed += H.at(i) != S.at(i) ? 1 : 0;
  return static_cast<double>(changed) / static_cast<double>(n) > 0.05;
}

// Replaces each free-standing pronoun with the given one. With 她, "其他人说他" becomes "其他人说她": the
// first 他 is protected by 其他, the last one by nothing.
QString normalizingThirdPersonPronoun(const QString& text, const QString& pronoun) {
  const QStringList& pronouns = thirdPersonPronouns();
  bool any = false;
  for (const QString& p : pronouns) any = any || text.contains(p);
  // Text without a pronoun skips the splitting and the word search.
  if (!any) return text;

  const QStringList chars = graphemeClusters(text);
  std::vector<bool> isProtected(static_cast<size_t>(chars.size()), false);
  // All words are marked before anything is replaced, because they may overlap, as 其他 and 他人 do in
  // 其他人.
  for (const QString& word : pronounProtectingWords()) {
    const QStringList w = graphemeClusters(word);
    for (qsizetype start = 0; start + w.size() <= chars.size(); ++start) {
      bool match = true;
      for (qsizetype k = 0; k < w.size() && match; ++k) match = chars.at(start + k) == w.at(k);
      if (!match) continue;
      for (qsizetype k = 0; k < w.size(); ++k) {
        if (contains(pronouns, chars.at(start + k))) isProtected[static_cast<size_t>(start + k)] = true;
      }
    }
  }
  QString out;
  out.reserve(text.size());
  for (qsizetype i = 0; i < chars.size(); ++i) {
    const QString& c = chars.at(i);
    out.append(!isProtected[static_cast<size_t>(i)] && contains(pronouns, c) ? pronoun : c);
  }
  return out;
}

// Works line by line and removes at most one leading filler and one trailing particle: "嗯，今天很好啊"
// becomes "今天很好". Lines that end up empty are kept, so the number of lines does not change, and
// each line loses its outer white space even when no filler is found.
QString removingUninformativeFillers(const QString& text) {
  QStringList lines = text.split(u'\n', Qt::KeepEmptyParts);
  for (QString& line : lines) {
    QString l = strip(line);
    for (const QString& filler : leadingFillers()) {
      if (hasCharacterPrefix(l, filler + QStringLiteral("，")) || hasCharacterPrefix(l, filler + QStringLiteral(","))) {
        // The extra 1 is the comma, a single UTF-16 unit in both forms.
        l = strip(l.mid(filler.size() + 1));
        break;
      }
    }
    for (const QString& particle : trailingParticles()) {
      if (hasCharacterSuffix(l, particle)) {
        // A line of one character left is the particle's own line ("好啊"): keep it whole.
        QString shortened = strip(l.left(l.size() - particle.size()));
        if (characterCount(shortened) > 1) l = shortened;
        // The search ends here even when the line was too short to cut, so no further particle is
        // tried.
        break;
      }
    }
    line = l;
  }
  return lines.join(u'\n');
}

}  // namespace TextUtil

// Levenshtein distance with a cost of 1 for each insertion, removal or substitution. One row is
// enough: before row i is worked out, row[j] holds the distance from the first i - 1 scalars of a
// to the first j of b. When one side is empty the result is the length of the other.
int editDistance(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  std::vector<int> row(b.size() + 1);
  for (size_t j = 0; j <= b.size(); ++j) row[j] = static_cast<int>(j);
  for (size_t i = 1; i <= a.size(); ++i) {
    int diagonal = row[0];
    row[0] = static_cast<int>(i);
    for (size_t j = 1; j <= b.size(); ++j) {
      const int above = row[j];
      row[j] = std::min({above + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
      // The old value has to be saved before it is lost: it is the upper-left neighbour of the
      // next cell.
      diagonal = above;
    }
  }
  return row[b.size()];
}

std::pair<size_t, size_t> commonEnds(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  // The suffix may only use what the prefix left over, so the two never overlap: for "aa" and
  // "aaa" the result is {2, 0}, not {2, 2}.
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  return {prefix, suffix};
}

// Gives the exact distance up to the limit and limit + 1 for anything larger, so the caller should
// compare with the limit and not use the larger value as a distance. A negative limit counts as 0.
int editDistanceWithin(const std::vector<char32_t>& a, const std::vector<char32_t>& b, int limit) {
  limit = std::max(limit, 0);
  // Common ends never take part in a cheapest edit.
  const auto [prefix, suffix] = commonEnds(a, b);
  const int m = static_cast<int>(a.size() - prefix - suffix);
  const int n = static_cast<int>(b.size() - prefix - suffix);
  // Each edit changes the length by at most one, so the difference is a lower bound: lengths 7 and
  // 4 with limit 2 give 3 at once. This also keeps the last cell inside the band.
  if (std::abs(m - n) > limit) return limit + 1;
  if (m == 0 || n == 0) return std::max(m, n);
  const char32_t* x = a.data() + prefix;
  const char32_t* y = b.data() + prefix;
  // Cells off the band cost more than the limit whatever follows.
  const int outside = limit + 1;
  std::vector<int> previous(static_cast<size_t>(n) + 1, outside);
  std::vector<int> current(static_cast<size_t>(n) + 1, outside);
  for (int j = 0; j <= std::min(n, limit); ++j) previous[static_cast<size_t>(j)] = j;
  for (int i = 1; i <= m; ++i) {
    // A cell further than limit from the diagonal needs more than limit insertions or removals.
    // With limit 2, row 5 covers columns 3 to 7, cut to the length of b.
    const int from = std::max(1, i - limit);
    const int to = std::min(n, i + limit);
    // Only the band is touched: the cell left of it may still hold a value of
    // two rows before, and nothing right of it was ever written.
    current[0] = i <= limit ? i : outside;
    // The first cell of the band reads this one as its left neighbour, so a stale value here could
    // make the distance too small.
    current[static_cast<size_t>(from - 1)] = from == 1 ? current[0] : outside;
    int best = current[0];
    for (int j = from; j <= to; ++j) {
      const int substitute = previous[static_cast<size_t>(j - 1)] + (x[i - 1] == y[j - 1] ? 0 : 1);
      const int remove = previous[static_cast<size_t>(j)] + 1;
      const int insert = current[static_cast<size_t>(j - 1)] + 1;
      const int cell = std::min({substitute, remove, insert, outside});
      current[static_cast<size_t>(j)] = cell;
      best = std::min(best, cell);
    }
    // Every edit path passes through each row and costs never fall, so once a whole row is above
    // the limit the result is too.
    if (best > limit) return limit + 1;
    std::swap(previous, current);
  }
  // After the last swap the finished row is in previous.
  return std::min(previous[static_cast<size_t>(n)], limit + 1);
}

}  // namespace vorlane
