#pragma once

// The questions the arbitration of a suspect line asks about one candidate
// wording: does it sound like the audio decode and the raw recognition, are
// its brackets balanced, is each of its changes heard, does it invent a
// repetition, do its changed characters form words, and how its proven part
// goes into the current wording without disturbing punctuation. All pure.

#include "semantic_review/comparison_scalars.h"

#include <QString>
#include <QStringList>

#include <map>
#include <optional>

namespace vorlane {

// 1 - d / max(|x|, |y|) with d the unit-cost edit distance; 1 when both are empty.
double sequenceSimilarity(const Scalars& x, const Scalars& y);
// Similarity of the comparison scalars of the toneless Latin forms: homophones score 1.
double phoneticSimilarity(const QString& a, const QString& b);
// The same over the tone-marked forms: a tone change costs one edit.
double toneSimilarity(const QString& a, const QString& b);
// 零〇一二两三四五六七八九 replaced by their digits; the length is unchanged.
Scalars numeralFolded(const Scalars& scalars);
// As many openers as closers of each of 《》「」『』（）()【】[]{}, and an even
// number of ASCII double quotes.
bool hasBalancedBrackets(const QString& text);
// Some pair of adjacent scalars that the draft brings in (absent from the
// current wording) is also heard in the audio decode.
bool audioCorroboratesDraftEdit(const QString& current, const QString& audio, const QString& draft);
// The draft (comparison scalars) is the audio decode plus one or two scalars
// at its edges, and every change it makes to the current wording lies inside
// the heard run.
bool audioCoversDraftEdits(const Scalars& draft, const Scalars& current, const Scalars& audio);
// Some doubled character of the candidate, with the character after it, is
// heard in the audio (numerals folded).
bool audioHearsDoubledCharacter(const QString& candidate, const QString& audio);
// The candidate holds an immediately repeated run that neither the current
// wording nor the raw recognition has at or near the same place.
bool introducesAdjacentRepetition(const Scalars& current, const Scalars& raw, const Scalars& candidate);
// The share of the Han scalars around the candidate's change from raw that
// belong to words of two or more Han scalars; 0.75 without Han scalars.
double changedSpanWordCoverage(const QString& raw, const QString& candidate);
// The current wording with the candidate's 1 to 3 character substitutions
// (against raw, at equal alphanumeric length) put in at the aligned places;
// none otherwise.
std::optional<QString> transplantingSubstitutions(const QString& raw, const QString& candidate,
                                                  const QString& current);
// The substitutions of a minimal edit script from x to y: position in x →
// character of y. Insertions and deletions are not recorded.
std::map<int, QString> substitutionMap(const QStringList& x, const QStringList& y);
// The current wording with only the substitutions that the best candidate and
// the draft make alike (same letter-or-number position, same character); none
// when one of the three has no letters or numbers.
std::optional<QString> agreedSubstitutions(const QString& current, const QString& best, const QString& draft);

}  // namespace vorlane
