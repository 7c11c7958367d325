#pragma once

// Repair of the boundaries between adjacent reviewed lines: a phrase left on
// the wrong side of a boundary that the speech does not confirm moves across
// it, and the shared time boundary moves in proportion.

#include "core/subtitle_item.h"
#include "core/timed_word.h"

#include <QString>

#include <optional>
#include <set>
#include <utility>
#include <vector>

namespace vorlane::ReviewedSubtitleResegmenter {

// The lines with misplaced phrases moved across the boundaries of pairs at
// most 0.5 s apart: a trailing duration phrase (日复一日) or connective
// (但是) to the next line, the next member of an enumeration and a leading
// 的/地/得 phrase to the previous line, a preposition or pronoun dangling
// after a comma to the next line. The boundary after a protected index, after
// a sentence mark or confirmed by the speech stays. Same count and order;
// only text, start and end change, and untouched lines keep their text as it
// came. preserveSourceBoundaries: the lines unchanged.
std::vector<SubtitleItem> repairAdjacentBoundaries(const std::vector<SubtitleItem>& items,
                                                   const std::vector<TimedWord>& words, bool preserveSourceBoundaries,
                                                   const std::set<int>& protectedIndices);

// (head, phrase) when the text ends with a duration phrase (日复一日, 一直以来,
// ...) after at least 6 characters.
std::optional<std::pair<QString, QString>> splitTrailingTimePhrase(const QString& text);
// (member, rest) when the previous line is an open enumeration (two 、 or
// more) and the next one begins with its next member up to a 、, followed by
// a predicate; the extended previous line must stay below 23 columns.
std::optional<std::pair<QString, QString>> enumerationContinuation(const QString& previous, const QString& next);
// The leading piece of a line that begins with the particle 的, 地 or 得 (not
// 的确, 地方, 得到, ...): up to and including its first clause mark, else up to
// its first function word (也, 都, 是, ...) from the third character on.
std::optional<QString> leadingParticlePhrase(const QString& text);
// (head, preposition) when the text ends with a clause mark and one of 在, 从,
// 把, ... after a head of at least 4 characters; the mark is dropped.
std::optional<std::pair<QString, QString>> splitDanglingPreposition(const QString& text);
// (head, pronoun) when the text ends with a comma or semicolon and a personal
// pronoun after a head of at least 2 characters; the mark is dropped.
std::optional<std::pair<QString, QString>> splitDanglingPronoun(const QString& text);

}  // namespace vorlane::ReviewedSubtitleResegmenter
