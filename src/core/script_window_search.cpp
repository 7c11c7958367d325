/*
 * Places script sentences on a recognised stream by brute-force comparison inside a moving window.
 * For each sentence, run() asks candidates() for a range of starts, scores them and records the
 * best. Two running values link the sentences: the cursor follows good matches, while the consumed
 * count advances regardless.
 */
#include "core/script_window_search.h"

#include <algorithm>

namespace vorlane {

namespace {

constexpr long long kMarginBefore = 20;
constexpr long long kMarginAfterBase = 60;
constexpr long long kMarginAfterPerScalar = 3;
constexpr double kEarlyStop = 0.85;
constexpr double kCursorRatio = 0.5;

}  // namespace

ScriptWindowSearch::Candidates ScriptWindowSearch::candidates(long long consumed, long long total, long long cursor,
                                                             long long size, long long streamSize) {
  const long long n = streamSize;
  const auto expected =
      static_cast<long long>(static_cast<double>(consumed) / static_cast<double>(total) * static_cast<double>(n));
  // With cursor 90, expected 100, size 10 and a stream of 400, lo is 70 and hi is 190 - 10 + 1 =
  // 181, so the last window ends at 190.
  const long long lo = std::max(std::min(cursor, expected) - kMarginBefore, 0LL);
  const long long hi =
      std::min(std::max(cursor, expected) + kMarginAfterPerScalar * size + kMarginAfterBase, n) - size + 1;
  // A sentence longer than the stream left makes hi fall to lo or below; one start is still tried.
  return {lo, std::max(lo + 1, hi)};
}

int ScriptWindowSearch::score(const std::vector<char32_t>& sentence, const std::vector<char32_t>& stream,
                              std::size_t position) {
  if (position >= stream.size()) return 0;
  // Positions hanging past the stream's end count as misses, because ratio() divides by the full
  // size.
  const std::size_t count = std::min(sentence.size(), stream.size() - position);
  const char32_t* s = sentence.data();
  const char32_t* w = stream.data() + position;
  int equal = 0;
  // A plain counting loop over contiguous arrays; the compiler vectorises it.
  for (std::size_t c = 0; c < count; ++c) equal += (w[c] == s[c]) ? 1 : 0;
  return equal;
}

std::vector<ScriptWindowSearch::Match> ScriptWindowSearch::run(const std::vector<std::vector<char32_t>>& sentences,
                                                               const std::vector<char32_t>& stream) {
  std::vector<Match> matches;
  const long long n = static_cast<long long>(stream.size());
  if (n == 0) return matches;

  long long total = 0;
  for (const auto& s : sentences) total += static_cast<long long>(s.size());
  total = std::max(total, 1LL);

  long long cursor = 0;
  long long consumed = 0;
  for (std::size_t k = 0; k < sentences.size(); ++k) {
    const auto& sentence = sentences[k];
    const long long size = static_cast<long long>(sentence.size());
    if (size == 0) continue;

    const Candidates window = candidates(consumed, total, cursor, size, n);
    const long long lo = window.first;
    const long long stop = window.stop;
    const double goodEnough = kEarlyStop * static_cast<double>(size);

    // Starting below zero lets the first candidate win even with no equal position, so matched is
    // never negative.
    int best = -1;
    long long bestStart = lo;
    for (long long p = lo; p < stop; ++p) {
      const int found = score(sentence, stream, static_cast<std::size_t>(p));
      if (found > best) {
        best = found;
        bestStart = p;
      }
      // Size 10 needs 8.5, so 9 equal positions stop the scan and a perfect later start goes
      // unseen.
      if (found >= goodEnough) break;
    }

    Match match;
    match.sentence = static_cast<int>(k);
    match.position = static_cast<int>(bestStart);
    match.size = static_cast<int>(size);
    match.matched = best;
    matches.push_back(match);

    // A weak match leaves the cursor alone, so one bad guess can't drag later windows away.
    if (match.ratio() >= kCursorRatio) cursor = bestStart + size;
    consumed += size;
  }
  return matches;
}

}  // namespace vorlane
