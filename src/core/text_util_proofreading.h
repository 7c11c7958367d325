#pragma once

// Predicates that classify the revisions a proofreader proposes for
// recognised lines, beside the general tests of text_util_revision.h.

#include "core/subtitle_item.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace vorlane {

// Occurrences of Cantonese marker words (喺, 嘅, 佢, 咗, 呢度, 点解 ...),
// each counted left to right without overlap, summed over the markers.
int cantoneseMarkerCount(const QString& text);

namespace TextUtil {

// The revision only puts back one dropped 不, 没, 无 or 未 (我去 → 我不去);
// punctuation and case are ignored.
bool isSingleNegationRestoration(const QString& original, const QString& revised);

// The revision has fewer Cantonese markers than the original, which has some.
bool isCantoneseNormalizationAttempt(const QString& original, const QString& revised);

// A Cantonese line rewritten as Mandarin: fewer markers, the same Latin words
// and numbers, and about as much content.
bool isCantoneseToMandarinRevision(const QString& original, const QString& revised);

// Line `index` respells a long Latin-script name the way the proofreader
// respelled at least two similar but different written forms of it,
// anywhere in the text. Lines are compared at equal positions.
bool isRepeatedLatinEntityNormalization(const QStringList& originals, const QStringList& revised, int index);

// Line `index` replaces a name of 2 to 4 Chinese characters by one that
// sounds the same, and the same replacement is made in another line too, or
// the new form already occurs in another recognised line.
bool isRepeatedHomophoneEntityNormalization(const QStringList& originals, const QStringList& revised, int index);

// The two tests above for every line at once, in one pass over the lines
// (the same answers as asking line by line, which is quadratic).
std::vector<bool> repeatedLatinEntityNormalizations(const QStringList& originals, const QStringList& revised);
std::vector<bool> repeatedHomophoneEntityNormalizations(const QStringList& originals, const QStringList& revised);

// Replacing line `index` by `replacement` would add one character at its end
// (or start) equal to the first character of the next line (or the last one
// of the previous line): a word split across the boundary written twice.
// An index outside the lines counts as a duplicate, so nothing is applied.
bool introducesAdjacentBoundaryDuplicate(const std::vector<SubtitleItem>& items, int index,
                                         const QString& replacement);

}  // namespace TextUtil
}  // namespace vorlane
