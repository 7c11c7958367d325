/*
 * Measures text with Qt font metrics and remembers the results. width() looks a line up among the
 * stored widths first; on a miss it takes the metrics object for that name, size and spacing,
 * built through font() on first use, and lets it shape the line. lineMetrics() draws on the same
 * metrics objects with spacing 0. Both check for a QGuiApplication, answering zeros without one,
 * and then hold the cache's mutex until they return.
 */
#include "platform/text/font_text_measurer.h"

#include "platform/text/ass_font_metrics.h"
#include "platform/text/font_catalogue.h"

#include <QFontMetricsF>
#include <QGuiApplication>
#include <QHash>
#include <QLoggingCategory>

#include <algorithm>
#include <mutex>
#include <optional>

namespace vorlane {

namespace {

Q_LOGGING_CATEGORY(lcText, "vorlane.platform.text")

bool haveGuiApplication() {
  // qobject_cast passes null through, so a missing application object and a plain QCoreApplication
  // both end up at the warning. The test runs again on each call, so real measuring begins as soon
  // as a QGuiApplication exists.
  if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()) != nullptr) return true;
  static std::once_flag warned;
  std::call_once(warned, [] { qCWarning(lcText) << "no QGuiApplication: text is measured by estimate only"; });
  return false;
}

struct MetricsKey {
  QString fontName;
  int pixelSize;
  double letterSpacing;

  bool operator==(const MetricsKey&) const = default;
};

size_t qHash(const MetricsKey& k, size_t seed = 0) {
  return qHashMulti(seed, k.fontName, k.pixelSize, k.letterSpacing);
}

struct WidthKey {
  MetricsKey metrics;
  QString line;

  bool operator==(const WidthKey&) const = default;
};

size_t qHash(const WidthKey& k, size_t seed = 0) { return qHashMulti(seed, k.metrics, k.line); }

// Past this many remembered widths the memory is given back and filling starts over.
constexpr qsizetype kWidthLimit = 50'000;

}  // namespace

struct FontTextMeasurer::Cache {
  std::mutex mutex;
  // Qt's metrics objects are reentrant, not thread-safe: every use is under the mutex.
  QHash<MetricsKey, QFontMetricsF> metrics;
  // Widths of lines already shaped: an export measures each line for every
  // file it writes, and shaping is the costly part.
  QHash<WidthKey, double> widths;

  // The caller must hold the mutex and finish with the reference before releasing it: it points
  // into the hash, and a later insertion may move the entry.
  const QFontMetricsF& of(const QString& fontName, int pixelSize, double letterSpacing) {
    const MetricsKey k{fontName, pixelSize, letterSpacing};
    auto it = metrics.find(k);
    if (it == metrics.end()) it = metrics.insert(k, QFontMetricsF(font(fontName, pixelSize, letterSpacing)));
    return *it;
  }
};

FontTextMeasurer::FontTextMeasurer() : cache_(std::make_unique<Cache>()) {}
// Defined here because unique_ptr needs the complete Cache type to delete it, and the header only
// declares it.
FontTextMeasurer::~FontTextMeasurer() = default;

QFont FontTextMeasurer::font(const QString& fontName, int pixelSize, double letterSpacing) {
  const ResolvedFont resolved = FontCatalogue::shared().resolve(fontName);
  QFont f(resolved.face.family);
  if (!resolved.face.style.isEmpty()) f.setStyleName(resolved.face.style);
  // Weights outside the range are pulled to its ends: 0 becomes 100 and 950 becomes 900.
  f.setWeight(static_cast<QFont::Weight>(std::clamp(resolved.face.weight, 100, 900)));
  // Qt ignores a pixel size of zero or less and warns, so such sizes are set as 1.
  f.setPixelSize(std::max(1, pixelSize));
  f.setKerning(true);
  if (letterSpacing != 0) f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
  return f;
}

double FontTextMeasurer::width(const QString& line, const QString& fontName, int pixelSize,
                               double letterSpacing) const {
  if (line.isEmpty() || !haveGuiApplication()) return 0;
  std::lock_guard lock(cache_->mutex);
  WidthKey key{MetricsKey{fontName, pixelSize, letterSpacing}, line};
  if (const auto known = cache_->widths.constFind(key); known != cache_->widths.cend()) return *known;
  const double width = cache_->of(fontName, pixelSize, letterSpacing).horizontalAdvance(line);
  // With 50,000 widths stored, the next miss empties the table and then adds its own, leaving one
  // entry. The metrics objects stay, so refilling costs shaping but no font lookups.
  if (cache_->widths.size() >= kWidthLimit) cache_->widths.clear();
  cache_->widths.insert(std::move(key), width);
  return width;
}

FontLineMetrics FontTextMeasurer::lineMetrics(const QString& fontName, int pixelSize) const {
  if (!haveGuiApplication()) return {};
  std::lock_guard lock(cache_->mutex);
  const QFontMetricsF& m = cache_->of(fontName, pixelSize, 0);
  // Fonts can report a negative leading; clamping keeps FontLineMetrics non-negative, so
  // lineHeight() is never less than ascent plus descent.
  return {std::max(0.0, m.ascent()), std::max(0.0, m.descent()), std::max(0.0, m.leading())};
}

// Touches nothing in the cache, so it takes no lock and makes no application check here. The size
// scales linearly: at a factor of 1.25, 40 em pixels give size 50.
double FontTextMeasurer::assFontSize(const QString& fontName, double emPixels) const {
  return emPixels * assLineHeightPerEm(fontName);
}

const TextMeasurer& TextMeasurer::system() {
  // Never destroyed: its Qt fonts must not outlive the application object,
  // which goes before static destructors run.
  static const FontTextMeasurer* measurer = new FontTextMeasurer;
  return *measurer;
}

}  // namespace vorlane
