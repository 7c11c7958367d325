#pragma once

// Re-cutting of settled lines (reviewed, script-aligned or segmented) to the
// line budget at natural places, timed from the recognised words, keeping
// their wording. Each new line is paired with the input line it starts from.

#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QString>
#include <QStringList>

#include <set>
#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

struct Result {
  std::vector<SubtitleItem> items;  // the new lines in time order
  std::vector<int> sourceIndices;   // per line: the input line it starts from
};

// The lines (in time order) re-cut near target and within hardMax. Script
// sentence ends are kept unless preserveSourceBoundaries; with it, no output
// line holds text of two input lines except a 1–4 letter fragment absorbed
// by the boundary model. Output lines hold only text, start and end.
// protectedSourceIndices is accepted for the callers' sake and not read: the
// protection comes from the script. Words in time order, possibly empty.
Result split(const std::vector<SubtitleItem>& items, const std::vector<TimedWord>& words, int target, int hardMax,
             const std::set<int>& protectedSourceIndices, bool preserveSourceBoundaries, const QString& scriptText);

// The letters and digits (lower-cased) of all texts of a, in order, equal
// those of b: punctuation, spaces, case and line division do not count.
bool preservesContent(const std::vector<SubtitleItem>& a, const std::vector<SubtitleItem>& b);

namespace detail {

// The pieces of a span [start, end] timed from the words aligned to them,
// or in proportion to their Chinese characters when the words do not fit.
std::vector<SubtitleItem> timePieces(const QStringList& pieces, const std::vector<TimedWord>& words, double start,
                                     double end);

// The boundary model's feature rows of a span's text, read from the words
// inside it (0.2 s slack) and the word after them.
std::vector<std::vector<float>> spanFeatureRows(const QString& text, const std::vector<TimedWord>& words, double start,
                                                double end);

}  // namespace detail

}  // namespace vorlane::ReviewedSubtitleResegmenter
