/*
 * Breaks a subtitle's one or two texts into lines, then derives the block's width and its clamped
 * horizontal centre from the broken lines. layOut fixes maxWidth first, because both wrapping
 * passes and the width cap depend on it, and posX comes last because its limit needs blockWidth.
 * Within one layout a caching measurer spares repeated shaping; across layouts a per-thread table
 * returns finished results, but only for the system measurer and while a RememberingScope is alive
 * on that thread.
 */
#include "export/subtitle_horizontal_layout.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

// Fonts are looked up at 8 pixels at least.
int lookupSize(int size) { return std::max(8, size); }

bool isNewline(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// Remembers the widths measured while one layout is built: the wrap and the
// block width measure the same lines, and shaping text is the costly part.
class RememberingMeasurer : public TextMeasurer {
 public:
  explicit RememberingMeasurer(const TextMeasurer& inner) : inner_(inner) {}

  // The cache is filled from a const method, hence the mutable table, and it has no lock, so an
  // instance must not be shared between threads.
  double width(const QString& line, const QString& fontName, int pixelSize, double letterSpacing) const override {
    const Key key{line, fontName, pixelSize, letterSpacing};
    const auto it = widths_.constFind(key);
    if (it != widths_.cend()) return *it;
    const double w = inner_.width(line, fontName, pixelSize, letterSpacing);
    widths_.insert(key, w);
    return w;
  }
  FontLineMetrics lineMetrics(const QString& fontName, int pixelSize) const override {
    return inner_.lineMetrics(fontName, pixelSize);
  }

 private:
  // Compared field by field: building a joined text key cost more than the lookup saved.
  struct Key {
    QString line;
    QString fontName;
    int pixelSize;
    double letterSpacing;
    bool operator==(const Key&) const = default;
    friend size_t qHash(const Key& k, size_t seed = 0) {
      return qHashMulti(seed, k.line, k.fontName, k.pixelSize, k.letterSpacing);
    }
  };
  const TextMeasurer& inner_;
  mutable QHash<Key, double> widths_;
};

QString measuredWrapOfLine(const QString& line, const QString& fontName, int size, double fontSpacing,
                           double maxWidth, bool preferWordBoundaries, const TextMeasurer& measurer) {
  const int px = lookupSize(size);
  if (measurer.width(line, fontName, px, fontSpacing) <= maxWidth) return line;
  // Cuts fall between grapheme clusters, so an accent or a joined emoji is not separated from its
  // base.
  const QStringList characters = graphemeClusters(line);
  const int n = static_cast<int>(characters.size());
  const auto tooWide = [&](int from, int to) {  // characters from..to inclusive
    return measurer.width(characters.mid(from, to - from + 1).join(QString()), fontName, px, fontSpacing) > maxWidth;
  };
  // With no negative spacing a longer run is never narrower, so the first
  // position that overflows can be found by bisection instead of measuring
  // every prefix.
  const bool monotonic = fontSpacing >= 0;
  QStringList segments;
  int start = 0;
  while (start < n) {
    int overflow = -1;
    if (monotonic) {
      // A lone last character is not measured: it has to be placed even if it is wider than
      // maxWidth. When the whole rest fits, overflow stays -1 and the rest becomes the final
      // segment.
      if (start + 1 < n && tooWide(start, n - 1)) {
        int fits = start;  // the run start..fits is known to fit (one character always does)
        int over = n - 1;  // the run start..over is known to overflow
        // With ten characters of which the first four fit, over goes from 9 to 4, fits goes to 2
        // and then 3, and the search stops with overflow at 4.
        while (over - fits > 1) {
          const int mid = fits + (over - fits) / 2;
          (tooWide(start, mid) ? over : fits) = mid;
        }
        overflow = over;
      }
    } else {
      // Negative spacing can make a longer run narrower, so fitting and overflowing lengths may
      // alternate and bisection could miss the first overflow; the prefixes are measured in turn.
      for (int e = start + 1; e < n && overflow < 0; ++e)
        if (tooWide(start, e)) overflow = e;
    }
    if (overflow < 0) {
      segments.append(characters.mid(start).join(QString()));
      break;
    }
    bool sawWhitespace = false;
    int lastBreak = start;
    for (int e = start; e < overflow; ++e) {
      if (TextUtil::isWhitespaceCharacter(characters[e])) {
        lastBreak = e + 1;
        sawWhitespace = true;
      }
    }
    int cut = overflow;
    if (preferWordBoundaries && sawWhitespace) {
      // A break near the start would leave a short line. With the overflow 10 characters in, a
      // space at offset 6 gives lastBreak 7 and the cut goes there, leaving the space at the end
      // of its segment; a space at offset 1 gives 2, below 5, and the cut stays at 10.
      if (overflow - start <= 1 || lastBreak - start >= (overflow - start) / 2) cut = lastBreak;
    }
    cut = std::max(cut, start + 1);
    segments.append(characters.mid(start, cut - start).join(QString()));
    start = cut;
  }
  return segments.join(u'\n');
}

// What a layout reads of its inputs.
struct LayoutKey {
  // Every input that layOut reads must be here: a style field it used but the key lacked would
  // bring back a layout made for another style.
  QString chinese;
  std::optional<QString> second;
  QString zhFont;
  QString enFont;
  int zhSize;
  int enSize;
  int fontSpacing;
  std::optional<int> posX;
  std::optional<int> maxW;
  double canvasWidth;
  bool operator==(const LayoutKey&) const = default;
  friend size_t qHash(const LayoutKey& k, size_t seed = 0) {
    // An absent posX hashes like 0, which is only a collision; equality still tells them apart.
    return qHashMulti(seed, k.chinese, k.second.value_or(QString()), k.second.has_value(), k.zhFont, k.enFont,
                      k.zhSize, k.enSize, k.fontSpacing, k.posX.value_or(0), k.maxW.value_or(0), k.canvasWidth);
  }
};

// Layouts over the installed fonts made on this thread while a remembering
// scope lives on it. Other measurers are not remembered.
struct RememberedLayouts {
  static constexpr qsizetype kLimit = 20'000;  // then the memory is given back and filling starts over
  int scopes = 0;
  QHash<LayoutKey, SubtitleHorizontalLayout> layouts;
};

RememberedLayouts& rememberedLayouts() {
  thread_local RememberedLayouts remembered;
  return remembered;
}

}  // namespace

SubtitleHorizontalLayout::SubtitleHorizontalLayout(const QString& chineseText, const std::optional<QString>& secondText,
                                                   const FCPXMLGenerator::Style& style, double canvasWidth,
                                                   const TextMeasurer& system) {
  RememberedLayouts& remembered = rememberedLayouts();
  // The key does not name the measurer, so only the system one, recognised by its address, may use
  // the table.
  if (remembered.scopes == 0 || &system != &TextMeasurer::system()) {
    layOut(chineseText, secondText, style, canvasWidth, system);
    return;
  }
  LayoutKey key{chineseText, secondText, style.zhFont, style.enFont, style.zhSize, style.enSize, style.fontSpacing,
                style.posX, style.maxW, canvasWidth};
  if (const auto it = remembered.layouts.constFind(key); it != remembered.layouts.cend()) {
    *this = *it;
    return;
  }
  layOut(chineseText, secondText, style, canvasWidth, system);
  // Emptied before the insert, so the table never holds more than kLimit layouts.
  if (remembered.layouts.size() >= RememberedLayouts::kLimit) remembered.layouts.clear();
  remembered.layouts.insert(std::move(key), *this);
}

void SubtitleHorizontalLayout::layOut(const QString& chineseText, const std::optional<QString>& secondText,
                                      const FCPXMLGenerator::Style& style, double canvasWidth,
                                      const TextMeasurer& system) {
  const RememberingMeasurer measurer(system);
  // A canvas 1920 wide without maxW gives 1651. A larger maxW is cut to 96 % of the canvas, 1843.2
  // here, and the floor of 1 keeps the width positive.
  const double m = style.maxW ? double(*style.maxW) : std::trunc(0.86 * canvasWidth);
  maxWidth = std::max(1.0, std::min(0.96 * canvasWidth, m));

  chinese = measuredWrap(FCPXMLGenerator::safelyWrappedText(chineseText, style.zhSize, maxWidth, style.fontSpacing, false), style.zhFont,
                         style.zhSize, style.fontSpacing, maxWidth, false, measurer);
  if (secondText && !TextUtil::strip(*secondText).isEmpty()) {
    second = measuredWrap(FCPXMLGenerator::safelyWrappedText(*secondText, style.enSize, maxWidth, style.fontSpacing, true), style.enFont,
                          style.enSize, style.fontSpacing, maxWidth, true, measurer);
  }

  double widest = measuredBlockWidth(chinese, style.zhFont, style.zhSize, style.fontSpacing, measurer);
  if (second)
    widest = std::max(widest, measuredBlockWidth(*second, style.enFont, style.enSize, style.fontSpacing, measurer));
  // A widest line of 500 gives a block of 528, and a very narrow one gives 36. Near maxWidth the
  // padding shrinks: 1640 against 1651 gives 1651.
  blockWidth = std::min(maxWidth, std::max(36.0, widest + 28));
  posX = clampedPosition(style.posX.value_or(0), canvasWidth, blockWidth);
}

SubtitleHorizontalLayout::RememberingScope::RememberingScope() { ++rememberedLayouts().scopes; }

SubtitleHorizontalLayout::RememberingScope::~RememberingScope() {
  RememberedLayouts& remembered = rememberedLayouts();
  // The count is per thread, so a scope has to end on the thread where it began.
  if (--remembered.scopes == 0) remembered.layouts = {};
}

int SubtitleHorizontalLayout::clampedPosition(int x, double canvasWidth, double blockWidth) {
  // A canvas of 1920 with a block of 528 gives 960 - 264 - 24 = 672, so x 800 becomes 672. A block
  // too wide for the margin gives 0 and is centred.
  const double limit = std::max(0.0, canvasWidth / 2 - blockWidth / 2 - 24);
  if (!(limit >= 0)) return 0;  // NaN sizes centre the block
  const double clamped = std::clamp(static_cast<double>(x), -limit, limit);
  // Within ±limit, which a canvas width keeps far inside int.
  return static_cast<int>(std::round(std::clamp(clamped, -2147483647.0, 2147483647.0)));
}

QString SubtitleHorizontalLayout::measuredWrap(const QString& text, const QString& fontName, int size,
                                               double fontSpacing, double maxWidth, bool preferWordBoundaries,
                                               const TextMeasurer& measurer) {
  QStringList lines;
  for (const QString& line : text.split(u'\n'))
    lines.append(measuredWrapOfLine(line, fontName, size, fontSpacing, maxWidth, preferWordBoundaries, measurer));
  return lines.join(u'\n');
}

double SubtitleHorizontalLayout::measuredBlockWidth(const QString& text, const QString& fontName, int size,
                                                    double fontSpacing, const TextMeasurer& measurer) {
  double widest = 0;
  qsizetype from = 0;
  // Runs one step past the end so that the last line, which has no terminator, is measured too.
  for (qsizetype i = 0; i <= text.size(); ++i) {
    if (i < text.size() && !isNewline(text.at(i))) continue;
    const QString line = text.mid(from, i - from);
    const double w = std::max(FCPXMLGenerator::estimatedTextWidth(line, size, fontSpacing),
                              measurer.width(line, fontName, lookupSize(size), fontSpacing));
    widest = std::max(widest, w);
    from = i + 1;
  }
  return widest;
}

}  // namespace vorlane
