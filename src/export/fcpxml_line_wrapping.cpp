// The font-independent width estimate and the wrapping rules every writer and
// the preview share, so all of them break lines alike.

#include "core/fcpxml_style.h"
#include "export/title_text_split.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace vorlane {

namespace {

// At size 60 a space counts 18, a scalar from U+2E81 up (Han, kana, full-width marks, emoji)
// counts 60, and anything lower, such as a Latin letter or a tab, counts 33. Changing a ratio
// moves the line breaks of every function below that measures text.
double scalarWidth(char32_t scalar, int size) {
  if (scalar == U' ') return 0.3 * size;
  if (scalar >= 0x2E81) return 1.0 * size;
  return 0.55 * size;
}

// The scalars of a piece of text, as forEachScalar reads a QString.
template <class F>
void forEachScalarOf(QStringView text, F&& f) {
  const qsizetype n = text.size();
  for (qsizetype i = 0; i < n; ++i) {
    const char16_t u = text[i].unicode();
    // A valid pair is passed on as one scalar and its low half is skipped. A lone surrogate
    // becomes U+FFFD, which scalarWidth then counts as a full em.
    if (QChar::isHighSurrogate(u) && i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
      f(static_cast<char32_t>(QChar::surrogateToUcs4(u, text[i + 1].unicode())));
      ++i;
    } else if (QChar::isSurrogate(u)) {
      f(U'\uFFFD');
    } else {
      f(static_cast<char32_t>(u));
    }
  }
}

double characterWidth(QStringView character, int size) {
  double width = 0;
  forEachScalarOf(character, [&](char32_t s) { width += scalarWidth(s, size); });
  return width;
}

char32_t firstScalarOf(QStringView character) {
  char32_t first = 0;
  bool seen = false;
  forEachScalarOf(character, [&](char32_t s) {
    if (!seen) first = s;
    seen = true;
  });
  return first;
}

// TextUtil::isWhitespaceCharacter of one character.
bool isWhitespace(QStringView character) {
  return !character.isEmpty() && TextUtil::isWhitespaceScalar(firstScalarOf(character));
}

// The characters of a line as boundaries into it: the wrappers look at every
// character, and a string of each would cost far more than the look.
class Characters {
 public:
  explicit Characters(const QString& text) : text_(text), bounds_(graphemeBoundaries(text)) {}
  // There is one boundary more than there are characters, since at(i) reads bounds_[i + 1].
  // joined() may take count() as its end, at() may not.
  int count() const { return static_cast<int>(bounds_.size()) - 1; }
  QStringView at(int i) const { return QStringView(text_).mid(bounds_[i], bounds_[i + 1] - bounds_[i]); }
  // Characters [from, to).
  QString joined(int from, int to) const { return text_.mid(bounds_[from], bounds_[to] - bounds_[from]); }

 private:
  // Held by reference, and at() returns views into it, so the string must outlive this object and
  // stay unchanged meanwhile.
  const QString& text_;
  std::vector<int> bounds_;
};

// Only spaces and tabs, as the wrapper trims.
QString trimmedSpacesAndTabs(const QString& text) {
  qsizetype begin = 0;
  qsizetype end = text.size();
  const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
  while (begin < end && blank(text.at(begin))) ++begin;
  while (end > begin && blank(text.at(end - 1))) --end;
  return text.mid(begin, end - begin);
}

QString joined(const QStringList& characters, int from, int to) {
  QString out;
  for (int i = from; i < to; ++i) out += characters[i];
  return out;
}

bool isSingle(QStringView character, const char16_t* members) {
  // A character of several UTF-16 units, such as a mark followed by a variation selector, never
  // matches.
  if (character.size() != 1) return false;
  for (const char16_t* m = members; *m != 0; ++m) {
    if (character.front() == QChar(*m)) return true;
  }
  return false;
}

bool isBreak(QStringView character) { return isSingle(character, u"，。：；、！？ "); }
// Takes ASCII , ; : but not 。 or 、 or a space. An ASCII comma can therefore balance a line in
// balancedPunctuationSplit, yet is no break opportunity in greedyLines.
bool isClause(QStringView character) { return isSingle(character, u"，；：,;:"); }

// The greedy wrap of one line (steps 2 to 7 of the wrapper).
QStringList greedyLines(const QString& line, int size, double maxWidth, double fontSpacing,
                        bool preferWordBoundaries) {
  const Characters characters(line);
  const int n = characters.count();
  if (n == 0) return {QString()};
  QStringList out;
  int start = 0;
  while (start < n) {
    double width = 0;
    bool hasBreak = false;
    int lastBreak = start;
    int overflow = -1;
    for (int i = start; i < n; ++i) {
      const double gap = i > start ? fontSpacing : 0;
      const double w = characterWidth(characters.at(i), size);
      // The first character of a line is accepted however wide it is, so each pass consumes
      // something. The test runs before the break check below, so a mark that does not fit itself
      // is not a break for this line.
      if (i > start && width + gap + w > maxWidth) {
        overflow = i;
        break;
      }
      width += gap + w;
      if (isWhitespace(characters.at(i)) || isBreak(characters.at(i))) {
        // The break lies after the character, which keeps punctuation at the end of its line.
        lastBreak = i + 1;
        hasBreak = true;
      }
    }
    if (overflow < 0) {
      out.append(trimmedSpacesAndTabs(characters.joined(start, n)));
      break;
    }
    int cut = overflow;
    // Without preferWordBoundaries the last break wins, however short the line gets. With it, the
    // break must keep at least half of what fitted: if 10 characters fit, a break after 4 is
    // passed over and the line is cut at 10, while a break after 5 is used.
    if (hasBreak) {
      if (!preferWordBoundaries) {
        cut = lastBreak;
      } else if (lastBreak - start >= (overflow - start) / 2) {
        cut = lastBreak;
      }
    }
    cut = std::max(cut, start + 1);
    const QString piece = trimmedSpacesAndTabs(characters.joined(start, cut));
    if (!piece.isEmpty()) out.append(piece);
    // Whitespace at the cut is dropped, so the next line neither starts with it nor spends width
    // on it.
    start = cut;
    while (start < n && isWhitespace(characters.at(start))) ++start;
  }
  // Reached with nothing collected when a line of pure whitespace overflows; callers still get one
  // empty line.
  if (out.isEmpty()) out.append(QString());
  return out;
}

}  // namespace

bool FCPXMLGenerator::isBreakPunctuation(const QString& character) { return isBreak(character); }

bool FCPXMLGenerator::isClausePunctuation(const QString& character) { return isClause(character); }

// Counts spacing between scalars rather than between grapheme clusters. "字 a" at size 100 with
// spacing 2 gives 100 + 30 + 55 + 2 * 2 = 189.
double FCPXMLGenerator::estimatedTextWidth(const QString& text, int size, double fontSpacing) {
  double width = 0;
  int scalars = 0;
  forEachScalar(text, [&](char32_t s) {
    width += scalarWidth(s, size);
    ++scalars;
  });
  if (scalars > 1) width += (scalars - 1) * fontSpacing;
  return width;
}

double FCPXMLGenerator::defaultMaxWidth(int videoWidth) { return videoWidth * 0.86; }

QString FCPXMLGenerator::safelyWrappedText(const QString& text, int size, double maxWidth, double fontSpacing,
                                           bool preferWordBoundaries) {
  // Written as a negation so that a NaN width also returns the text untouched.
  if (!(maxWidth > 0)) return text;
  QStringList lines;
  for (const QString& piece : text.split(u'\n')) {
    // Most lines fit: the estimate (which counts every scalar) bounds the
    // greedy wrap's sum, so a fitting line comes back trimmed, unless it is
    // long enough to be balanced at its punctuation.
    const double width = estimatedTextWidth(piece, size, fontSpacing);
    // The length is in UTF-16 units, which is never less than the character count, so this test
    // cannot rule out a line that balancedPunctuationSplit would accept. The 12 and the 0.52 must
    // stay in step with that method.
    const bool balanceable = !preferWordBoundaries && piece.size() >= 12 && width > 0.52 * maxWidth;
    // Negative spacing disables the shortcut: the estimate may count more gaps than the greedy sum
    // and so come out smaller, which would no longer prove that the line fits.
    if (fontSpacing >= 0 && width <= maxWidth && !balanceable) {
      lines.append(trimmedSpacesAndTabs(piece));
      continue;
    }
    lines += wrappedLines(piece, size, maxWidth, fontSpacing, preferWordBoundaries);
  }
  return lines.join(u'\n');
}

QStringList FCPXMLGenerator::wrappedLines(const QString& line, int size, double maxWidth, double fontSpacing,
                                          bool preferWordBoundaries) {
  if (!preferWordBoundaries) {
    // Each half is wrapped again with preferWordBoundaries set, which switches balancing off, so
    // the recursion ends after one level.
    if (const auto halves = balancedPunctuationSplit(line, size, maxWidth, fontSpacing)) {
      QStringList out;
      for (const QString& half : {halves->first, halves->second})
        out += safelyWrappedText(half, size, maxWidth, fontSpacing, true).split(u'\n');
      return out;
    }
  }
  return greedyLines(line, size, maxWidth, fontSpacing, preferWordBoundaries);
}

std::optional<std::pair<QString, QString>> FCPXMLGenerator::balancedPunctuationSplit(const QString& line, int size,
                                                                                     double maxWidth,
                                                                                     double fontSpacing) {
  const Characters characters(line);
  const int n = characters.count();
  if (n < 12 || !(estimatedTextWidth(line, size, fontSpacing) > 0.52 * maxWidth)) return std::nullopt;
  std::vector<int> candidates;
  for (int i = 0; i < n; ++i) {
    // A candidate is the position after the mark, which leaves the mark on the first line.
    if (isClause(characters.at(i))) candidates.push_back(i + 1);
  }
  // Two clause marks are required anywhere in the line, even where one is too near an end to be
  // used. With 14 characters and marks at indexes 3 and 8 the candidates are 4 and 9; 4 is refused
  // below, and the line splits into 9 and 5 characters.
  if (candidates.size() < 2) return std::nullopt;
  int best = -1;
  for (const int c : candidates) {
    if (c < 5 || c > n - 5) continue;
    // Compares distances from the middle, doubled to stay in integers. On a tie the earlier
    // candidate stays: for n = 20, candidates 8 and 12 both score 4 and 8 is kept.
    if (best < 0 || std::abs(2 * c - n) < std::abs(2 * best - n)) best = c;
  }
  if (best < 0) return std::nullopt;
  QString first = trimmedSpacesAndTabs(characters.joined(0, best));
  QString second = trimmedSpacesAndTabs(characters.joined(best, n));
  // If either half is too wide the split is abandoned altogether, and wrappedLines falls back to
  // the greedy wrap.
  if (estimatedTextWidth(first, size, fontSpacing) > maxWidth || estimatedTextWidth(second, size, fontSpacing) > maxWidth)
    return std::nullopt;
  return std::make_pair(std::move(first), std::move(second));
}

QStringList FCPXMLGenerator::titleLines(const QString& text, int size, double effectiveMaxWidth, double fontSpacing,
                                        const std::set<int>& wordBoundaries) {
  return titleLinesWith(text, size, effectiveMaxWidth, fontSpacing, [&] { return wordBoundaries; });
}

// Tries three results in order. A text that wraps comes back as one entry holding line feeds, not
// as one entry per line; a text that fits comes back untrimmed; the rest goes to splitTitleText.
// The wordBoundaries callback is invoked on that last path alone. A limit below 1 skips the
// wrapper.
QStringList titleLinesWith(const QString& text, int size, double effectiveMaxWidth, double fontSpacing,
                           const std::function<std::set<int>()>& wordBoundaries) {
  using G = FCPXMLGenerator;
  const double e = effectiveMaxWidth;
  const QString wrapped = e >= 1 ? G::safelyWrappedText(text, size, e, fontSpacing, false) : text;
  if (wrapped.contains(u'\n')) return {wrapped};
  if (G::estimatedTextWidth(text, size, fontSpacing) <= e) return {text};
  return splitTitleText(text, size, e, fontSpacing, wordBoundaries());
}

QStringList splitTitleText(const QString& text, int size, double maxWidth, double fontSpacing,
                           const std::set<int>& wordBoundaries) {
  const double e = maxWidth;
  const QStringList characters = graphemeClusters(text);
  const int n = static_cast<int>(characters.size());
  // A title character counts the width of its first scalar only.
  const auto width = [&](int i) {
    const char32_t first = firstScalar(characters[i]);
    return characters[i].isEmpty() ? 0.0 : scalarWidth(first, size);
  };
  // Boundaries are grapheme indexes into the whole text, not into the current line. The two ends
  // are refused because a cut there would split nothing.
  const auto isBoundary = [&](int p) { return p > 0 && p < n && wordBoundaries.count(p) > 0; };

  QStringList lines;
  int start = 0;
  while (start < n) {
    double accumulated = 0;
    int overflow = -1;
    for (int i = start; i < n; ++i) {
      const double gap = i > start ? fontSpacing : 0;
      if (i > start && accumulated + gap + width(i) > e) {
        overflow = i;
        break;
      }
      accumulated += gap + width(i);
    }
    if (overflow < 0) {
      lines.append(joined(characters, start, n));
      break;
    }
    int cut = -1;
    // Looks for punctuation among the last six characters that fitted, nearest first. With
    // overflow at 10 it tries 9 down to 4, and a mark at 7 cuts at 8.
    for (int h = overflow - 1; h > start && overflow - h <= 6; --h) {
      if (FCPXMLGenerator::isBreakPunctuation(characters[h])) {
        cut = h + 1;
        break;
      }
    }
    // Without punctuation, takes the nearest word boundary within four characters, the earlier one
    // on a tie: 10, 9, 11, 8, 12 and so on. A boundary after the overflow lets the line run past
    // maxWidth.
    for (int i = 0; cut < 0 && i <= 4; ++i) {
      if (overflow - i > start && isBoundary(overflow - i)) {
        cut = overflow - i;
      } else if (overflow + i > start && isBoundary(overflow + i)) {
        cut = overflow + i;
      }
    }
    // The overflow index is always greater than start, so even this plain cut moves forward.
    if (cut < 0) cut = overflow;
    lines.append(joined(characters, start, cut));
    start = cut;
  }

  // Blank lines are dropped, so an empty or all-blank text yields an empty list.
  QStringList out;
  for (const QString& line : lines) {
    const QString trimmed = TextUtil::strip(line);
    if (!trimmed.isEmpty()) out.append(trimmed);
  }
  return out;
}

}  // namespace vorlane
