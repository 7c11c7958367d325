/*
 * Scores how well a script is covered by recognised words. The words are flattened into one stream
 * of scalars, so a sentence can match across word boundaries; the window search then gives a ratio
 * per match, and one pass over the ratios yields both the suspect ranges and the anchored share.
 */
#include "core/pipeline.h"

#include "core/script_window_search.h"
#include "core/text_util.h"

#include <algorithm>

namespace vorlane {

namespace {

constexpr double kAnchorScore = 0.6;
constexpr int kMinimumSuspectRun = 2;  // a single weak sentence is not worth a warning

}  // namespace

Pipeline::QualityReport Pipeline::scriptCoverageReport(const QStringList& sentences,
                                                       const std::vector<TimedWord>& words) {
  std::vector<char32_t> stream;
  for (const TimedWord& word : words) {
    const std::vector<char32_t> scalars = TextUtil::alignmentScalars(word.text);
    stream.insert(stream.end(), scalars.begin(), scalars.end());
  }
  if (stream.empty()) {
    // An empty script still gives the range 1 to 1.
    const int last = std::max(static_cast<int>(sentences.size()), 1);
    return QualityReport({{1, last}}, 0.0);
  }

  std::vector<std::vector<char32_t>> sentenceScalars;
  sentenceScalars.reserve(static_cast<std::size_t>(sentences.size()));
  for (const QString& sentence : sentences) sentenceScalars.push_back(TextUtil::alignmentScalars(sentence));

  std::vector<double> scores;
  for (const ScriptWindowSearch::Match& match : ScriptWindowSearch::run(sentenceScalars, stream))
    scores.push_back(match.ratio());

  // Positions number the scored sentences from 1, so a range names sentences
  // that have letters or digits.
  std::vector<std::pair<int, int>> suspectRanges;
  int anchored = 0;
  int runStart = -1;
  // The extra step past the last score counts as not weak, which closes a run reaching the end.
  // Scores 0.9, 0.4, 0.5 start a run at 1 and close it at i = 3 as range 2 to 3, with ratio 1/3.
  for (int i = 0; i <= static_cast<int>(scores.size()); ++i) {
    const bool weak = i < static_cast<int>(scores.size()) && scores[static_cast<std::size_t>(i)] < kAnchorScore;
    if (weak) {
      if (runStart < 0) runStart = i;
      continue;
    }
    if (i < static_cast<int>(scores.size())) ++anchored;
    if (runStart >= 0 && i - runStart >= kMinimumSuspectRun) suspectRanges.emplace_back(runStart + 1, i);
    runStart = -1;
  }
  // With no scores the divisor is 1, so the ratio is 0.
  const double anchorRatio =
      static_cast<double>(anchored) / static_cast<double>(std::max(static_cast<int>(scores.size()), 1));
  return QualityReport(std::move(suspectRanges), anchorRatio);
}

}  // namespace vorlane
