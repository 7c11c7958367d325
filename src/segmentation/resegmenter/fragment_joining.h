#pragma once

// The two passes after the cut that repair lines left too small or separated
// at a bad place. Both only ever join a line onto a neighbour; the joined
// line keeps the source index of the line that stays in place.

#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QString>

#include <functional>
#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

using LinesWithSources = std::pair<std::vector<SubtitleItem>, std::vector<int>>;

// Joins neighbouring lines of different source lines when the break parts a
// short run of Latin letters or digits from Chinese text (…AB | 中文, 中文 |
// 1a), the gap is at most 0.5 s, no script sentence end or sentence-final
// source line lies between them, the speech does not confirm the break and
// the joined line fits hardMax. preserveSourceBoundaries, fewer than two
// lines or lists of different lengths: the input unchanged.
LinesWithSources joinCrossSourceFragments(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                          const std::vector<SubtitleItem>& reviewedItems,
                                          const std::vector<TimedWord>& words, int hardMax,
                                          bool preserveSourceBoundaries, const std::set<int>& protectedIndices);

// Merges a line of one to four letters or digits into the previous or the
// next line (less than 0.8 s away, fitting hardMax) whose junction the
// boundary model finds the less likely break, when that probability is below
// the model's threshold. With the model off: the input unchanged.
LinesWithSources absorbShortFragments(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                      const std::vector<TimedWord>& words, int hardMax);

// Characters with the Unicode letter or number property.
int alphanumericCount(const QString& text);

// The model's probability of a break between the two lines, read after the
// left text (trailing marks removed) and the punctuation heard between them;
// none when the model does not answer.
std::optional<double> boundaryProbabilityAtJunction(const SubtitleItem& left, const SubtitleItem& right,
                                                    const std::vector<TimedWord>& words);

// The text of a recognised word made only of punctuation (no brackets or
// quotes), timed between the lines (0.5 s slack), whose neighbours end and
// begin with the letters that end the left text and begin the right one;
// empty when there is none.
QString recognizedPunctuationToken(const SubtitleItem& left, const SubtitleItem& right,
                                   const std::vector<TimedWord>& words);

namespace detail {

// The short-line absorption with the junction probabilities and the
// threshold given, so that the choice can be exercised without a model.
using JunctionProbability = std::function<std::optional<double>(const SubtitleItem& left, const SubtitleItem& right)>;
LinesWithSources absorbShortFragments(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                      int hardMax, double threshold, const JunctionProbability& junction);

}  // namespace detail

}  // namespace vorlane::ReviewedSubtitleResegmenter
