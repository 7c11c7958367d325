/*
 * Judges lines made from speech that no sentence covered, and supplies the bigram measure used to
 * give them a skipped sentence's text. One test uses recogniser confidence and applies to a single
 * line. The other looks at whole runs of inserted lines and compares the flatness of their audio
 * with the script lines' median. It needs the audio callback from the options and removes nothing
 * without it.
 */
#include "repair/post/hybrid_aligner.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <numeric>

namespace vorlane {

namespace {

constexpr double kWordTolerance = 0.05;     // seconds around a line when collecting its words
constexpr double kLowConfidence = 0.5;
constexpr double kMinScriptLineForMedian = 0.5;
constexpr std::size_t kMinFlatnessValues = 3;
constexpr double kMinPauseBeforeClip = 0.3;

}  // namespace

// Both conditions must hold: a low mean and a sufficient share of words under 0.5. With the
// default options, 0.9, 0.4 and 0.5 average 0.6 with one low word in three, so the line is
// rejected.
bool HybridAligner::isLowConfidenceInsertion(const SubtitleItem& line, const std::vector<TimedWord>& words,
                                             const Options& options) {
  double sum = 0;
  int count = 0;
  int low = 0;
  for (const TimedWord& w : words) {
    if (w.start < line.start - kWordTolerance || w.end > line.end + kWordTolerance) continue;
    // Words without a confidence or without alignment scalars say nothing here. If no word
    // remains, the line is kept.
    if (!w.confidence || TextUtil::alignmentLen(w.text) == 0) continue;
    sum += *w.confidence;
    ++count;
    if (*w.confidence < kLowConfidence) ++low;
  }
  if (count == 0) return false;
  return sum / count < options.minInsertedConfidence &&
         static_cast<double>(low) / count >= options.lowConfidenceShare;
}

std::set<QString> HybridAligner::characterBigrams(const QString& text) {
  const QStringList chars = graphemeClusters(text);
  std::set<QString> out;
  // A single character stands for itself, otherwise such a text could never overlap anything.
  if (chars.size() == 1) out.insert(chars.front());
  for (qsizetype i = 0; i + 1 < chars.size(); ++i) out.insert(chars.at(i) + chars.at(i + 1));
  return out;
}

double HybridAligner::bigramOverlap(const QString& a, const QString& b) {
  const std::set<QString> x = characterBigrams(a);
  const std::set<QString> y = characterBigrams(b);
  if (x.empty() || y.empty()) return 0;
  std::size_t shared = 0;
  for (const QString& s : x) shared += y.count(s);
  // Dividing by the smaller set gives 1 to a short text whose bigrams all occur in a longer one.
  return static_cast<double>(shared) / static_cast<double>(std::min(x.size(), y.size()));
}

std::vector<HybridAligner::HybridItem> HybridAligner::dropNoiseClips(const std::vector<HybridItem>& lines,
                                                                     const Options& options) {
  const std::size_t count = lines.size();
  std::vector<std::size_t> order(count);
  std::iota(order.begin(), order.end(), 0);
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return lines[a].item.start < lines[b].item.start; });
  const auto line = [&](std::size_t d) -> const HybridItem& { return lines[order[d]]; };

  // The median is measured only once a run has passed the cheaper tests, so
  // the audio is not analysed when nothing could be removed.
  bool measured = false;
  std::optional<double> median;
  const auto scriptMedian = [&]() {
    if (measured) return median;
    measured = true;
    std::vector<double> values;
    for (const HybridItem& l : lines) {
      if (l.source != Source::script || l.item.end - l.item.start < kMinScriptLineForMedian) continue;
      if (const auto v = options.audioFlatness(l.item.start, l.item.end)) values.push_back(*v);
    }
    if (values.size() < kMinFlatnessValues) return median;
    std::sort(values.begin(), values.end());
    // For an even count this is the upper of the two middle values.
    median = values[values.size() / 2];
    return median;
  };

  std::vector<bool> removed(count, false);
  std::size_t d = 0;
  while (d < count) {
    if (line(d).source != Source::inserted) {
      ++d;
      continue;
    }
    // A line that follows the previous one this closely does not open a run. The next line is then
    // tested on its own, against the end of this one.
    if (d > 0 && line(d).item.start - line(d - 1).item.end < kMinPauseBeforeClip) {
      ++d;
      continue;
    }
    std::size_t e = d;
    while (e < count && line(e).source != Source::script) ++e;
    double first = line(d).item.start;
    double last = line(d).item.end;
    int scalars = 0;
    for (std::size_t r = d; r < e; ++r) {
      first = std::min(first, line(r).item.start);
      last = std::max(last, line(r).item.end);
      scalars += TextUtil::alignmentLen(line(r).item.text);
    }
    // The run needs some line before it and a script line after it. Testing the callback here also
    // protects the calls below, since calling an empty std::function throws.
    bool remove = d > 0 && e < count && last - first >= options.clipMinSeconds && scalars >= options.clipMinChars &&
                  options.audioFlatness;
    if (remove) {
      const std::optional<double> m = scriptMedian();
      const std::optional<double> flatness = m ? options.audioFlatness(first, last) : std::nullopt;
      // A missing median or an unmeasured run keeps the lines. With a median of 0.1, the default
      // ratio removes a run from 0.25 up.
      remove = flatness && *flatness >= options.clipMinFlatnessRatio * *m;
    }
    if (remove) {
      // Marked by input position and not by sorted position, so the output keeps the input order.
      for (std::size_t r = d; r < e; ++r) removed[order[r]] = true;
    }
    d = e;
  }

  std::vector<HybridItem> out;
  out.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    if (!removed[i]) out.push_back(lines[i]);
  }
  return out;
}

}  // namespace vorlane
