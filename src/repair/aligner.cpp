#include "repair/aligner.h"

#include "core/script_window_search.h"
#include "core/text_util.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace vorlane {

namespace {

constexpr double kAnchorRatio = 0.6;
constexpr double kOverlapMinimumEnd = 0.5;    // an overlapping anchor still ends this far after its predecessor
constexpr double kSecondsPerScalar = 0.16;    // estimated speaking time of one unit
constexpr double kMinimumEstimate = 1.0;      // shortest estimated duration
constexpr double kSlotSpacing = 3.0;          // fallback layout without speech
constexpr double kSlotLength = 2.5;
constexpr double kMinimumDurationCap = 0.01;  // the timing pass keeps at least this much per item

struct Anchor {
  int sentence = 0;
  double start = 0;
  double end = 0;
};

double estimatedDuration(int size) { return std::max(size * kSecondsPerScalar, kMinimumEstimate); }

SubtitleItem slotItem(const QString& text, int k) {
  return SubtitleItem(text, k * kSlotSpacing, k * kSlotSpacing + kSlotLength);
}

// Clause marks typed in ASCII become their full-width forms; the full stop
// stays, because it also serves decimals and abbreviations.
// ASCII clause marks written full width; a mark inside a number (1,200, 7:30) stays.
QString fullWidthClauseMarks(QString text) {
  static constexpr std::pair<char16_t, char16_t> kMarks[] = {
      {u',', u'，'}, {u';', u'；'}, {u':', u'：'}, {u'!', u'！'}, {u'?', u'？'}};
  for (qsizetype i = 0; i < text.size(); ++i) {
    for (const auto& [ascii, wide] : kMarks) {
      if (text[i] != QChar(ascii)) continue;
      const QStringView before = i > 0 ? QStringView(text).mid(i - 1, 1) : QStringView();
      const QStringView after = i + 1 < text.size() ? QStringView(text).mid(i + 1, 1) : QStringView();
      if (TextUtil::numberSymbolRole(before, QStringView(text).mid(i, 1), after) == TextUtil::NumberSymbol::none) {
        text[i] = QChar(wide);
      }
    }
  }
  return text;
}

}  // namespace

std::vector<SubtitleItem> Aligner::align(const QStringList& sentences, const std::vector<TimedWord>& words) {
  // Spoken scalars: each word's alignment scalars share its duration evenly.
  std::vector<char32_t> stream;
  std::vector<double> starts;
  std::vector<double> ends;
  for (const TimedWord& word : words) {
    const std::vector<char32_t> scalars = TextUtil::alignmentScalars(word.text);
    if (scalars.empty()) continue;
    const double step = (word.end - word.start) / static_cast<double>(scalars.size());
    for (std::size_t j = 0; j < scalars.size(); ++j) {
      stream.push_back(scalars[j]);
      starts.push_back(word.start + static_cast<double>(j) * step);
      ends.push_back(word.start + static_cast<double>(j + 1) * step);
    }
  }

  std::vector<SubtitleItem> items;
  if (stream.empty()) {
    items.reserve(static_cast<std::size_t>(sentences.size()));
    for (int k = 0; k < sentences.size(); ++k) items.push_back(slotItem(sentences[k], k));
    return items;
  }

  std::vector<std::vector<char32_t>> sentenceScalars;
  sentenceScalars.reserve(static_cast<std::size_t>(sentences.size()));
  for (const QString& sentence : sentences) sentenceScalars.push_back(TextUtil::alignmentScalars(sentence));

  const int last = static_cast<int>(stream.size()) - 1;
  std::vector<Anchor> anchors;
  for (const ScriptWindowSearch::Match& match : ScriptWindowSearch::run(sentenceScalars, stream)) {
    if (match.ratio() < kAnchorRatio) continue;
    anchors.push_back({match.sentence, starts[static_cast<std::size_t>(match.position)],
                       ends[static_cast<std::size_t>(std::min(last, match.position + match.size - 1))]});
  }
  // An anchor that begins before its predecessor ends is moved behind it.
  for (std::size_t i = 1; i < anchors.size(); ++i) {
    const Anchor& previous = anchors[i - 1];
    Anchor& anchor = anchors[i];
    if (previous.end > anchor.start) {
      anchor.start = previous.end;
      anchor.end = std::max(anchor.end, previous.end + kOverlapMinimumEnd);
    }
  }

  std::size_t next = 0;  // first anchor whose sentence is not before k
  for (int k = 0; k < sentences.size(); ++k) {
    const int size = static_cast<int>(sentenceScalars[static_cast<std::size_t>(k)].size());
    if (size == 0) continue;
    while (next < anchors.size() && anchors[next].sentence < k) ++next;
    if (next < anchors.size() && anchors[next].sentence == k) {
      items.emplace_back(sentences[k], anchors[next].start, anchors[next].end);
      continue;
    }
    const Anchor* before = next > 0 ? &anchors[next - 1] : nullptr;
    const Anchor* after = next < anchors.size() ? &anchors[next] : nullptr;
    const double d = estimatedDuration(size);
    if (before != nullptr && after != nullptr) {
      const double start = before->end + (after->start - before->end) * static_cast<double>(k - before->sentence) /
                                             static_cast<double>(after->sentence - before->sentence);
      items.emplace_back(sentences[k], start, start + d);
    } else if (after != nullptr) {
      items.emplace_back(sentences[k], std::max(after->start - d, 0.0), after->start);
    } else if (before != nullptr) {
      items.emplace_back(sentences[k], before->end, before->end + d);
    } else {
      items.push_back(slotItem(sentences[k], k));
    }
  }
  return finalizeTimings(std::move(items), ends.back());
}

std::vector<SubtitleItem> Aligner::finalizeTimings(std::vector<SubtitleItem> items, double audioEnd) {
  if (items.empty() || !std::isfinite(audioEnd) || audioEnd <= 0) return items;

  // Forward: no item starts before its predecessor ends, and none is empty.
  double previousEnd = 0;
  for (SubtitleItem& item : items) {
    item.start = std::max(previousEnd, item.start);
    if (item.start >= item.end) item.end = item.start + estimatedDuration(TextUtil::alignmentLen(item.text));
    previousEnd = item.end;
  }

  // Backward: squeeze everything in front of the audio end, leaving each item
  // at least m seconds where the audio has room for it.
  const auto n = static_cast<double>(items.size());
  const double m = std::min(audioEnd / n, kMinimumDurationCap);
  double limit = audioEnd;
  for (std::size_t i = items.size(); i-- > 0;) {
    SubtitleItem& item = items[i];
    const double floor = static_cast<double>(i) * m;
    double e = std::max(std::min(limit, item.end), floor + m);
    e = std::min(e, limit);
    const double b = std::max(std::min(e - m, item.start), floor);
    item.start = b;
    item.end = e;
    limit = b;
  }
  return items;
}

std::vector<SubtitleItem> Aligner::postprocess(const std::vector<SubtitleItem>& items, double maxGap) {
  std::vector<SubtitleItem> out;
  out.reserve(items.size());
  for (const SubtitleItem& item : items) {
    const QString text =
        TextUtil::removingTrailingSubtitlePunctuation(fullWidthClauseMarks(TextUtil::strip(item.text)));
    out.emplace_back(text, item.start, item.end);
  }
  for (std::size_t i = 0; i + 1 < out.size(); ++i) {
    const double gap = out[i + 1].start - out[i].end;
    if (gap > 0 && gap < maxGap) out[i].end = out[i + 1].start;
  }
  return out;
}

}  // namespace vorlane
