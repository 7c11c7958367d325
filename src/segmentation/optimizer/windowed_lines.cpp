#include "segmentation/optimizer/windowed_lines.h"

#include "segmentation/word_breaker/word_breaker_text.h"

namespace vorlane {
namespace SemanticBoundaryOptimizer {

using WordBreaker::detail::CharacterText;
using WordBreaker::detail::trimmed;

namespace {

bool isSkippable(QChar c) { return !c.isLetterOrNumber() && !c.isMark(); }

// Where the lines end in the window, in UTF-16 units: each line's characters
// are found in order, past whitespace and marks the cut left out (trimmed
// ends, lines of punctuation alone). Stops at the first line that cannot be
// found: the ends found so far.
std::vector<qsizetype> lineEnds(const QString& window, const QStringList& lines) {
  std::vector<qsizetype> ends;
  qsizetype at = 0;
  for (const QString& line : lines) {
    for (const QChar c : line) {
      while (at < window.size() && window.at(at) != c && isSkippable(window.at(at))) ++at;
      if (at == window.size() || window.at(at) != c) return ends;
      ++at;
    }
    ends.push_back(at);
  }
  return ends;
}

}  // namespace

QStringList cutInWindows(const QString& text, int window, int margin, const WindowCut& cut,
                         const std::shared_ptr<CancellationToken>& cancel) {
  const CharacterText chars(text);
  const int n = chars.count();
  const auto isSpace = [&](int k) { return trimmed(chars.at(k).toString()).isEmpty(); };
  const auto trimmedCut = [&](int from, int to) {
    while (from < to && isSpace(from)) ++from;
    while (to > from && isSpace(to - 1)) --to;
    return from < to ? cut(from, to) : QStringList();
  };
  QStringList out;
  int from = 0;
  while (true) {
    CancellationToken::throwIfCancelled(cancel);
    if (n - from <= window) {
      out += trimmedCut(from, n);
      return out;
    }
    const int to = from + window;
    const QStringList lines = trimmedCut(from, to);
    const QString span = chars.mid(from, to);
    const std::vector<qsizetype> ends = lineEnds(span, lines);
    if (ends.size() != static_cast<std::size_t>(lines.size())) {
      // Lines that are not the window's text in order: taken as they are.
      out += lines;
      from = to;
      continue;
    }
    const CharacterText spanChars(span);
    int kept = 0;
    int keptEnd = window;
    for (std::size_t i = 0; i < ends.size(); ++i) {
      const int end = spanChars.characterAt(static_cast<int>(ends[i]));
      if (i > 0 && end > window - margin) break;
      kept = static_cast<int>(i) + 1;
      keptEnd = std::max(end, 1);
    }
    out += lines.mid(0, kept);
    from += keptEnd;
  }
}

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
