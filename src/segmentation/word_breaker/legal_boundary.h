#pragma once

// The hard filter on line breaks: whether a text may be cut at a character
// offset (offset k cuts between character k - 1 and character k).

#include <QString>

namespace vorlane {
namespace WordBreaker {

// False when the cut would tear apart a number and its measure word, a
// bracketed title, a Latin or digit run, a time expression, a demonstrative
// and its noun, or one of the four constructions below. Offsets at or
// outside the ends of the text are legal.
bool isLegalBoundary(const QString& text, int offset);

// A noun or name before a number with 号 (站台 | 3号).
bool separatesNounFromNumberDesignation(const QString& left, const QString& right);
// A noun or pronoun before a one-character locative word (桌子 | 上).
bool separatesNominalFromLocativePostposition(const QString& left, const QString& right);
// The subject of a clause opened by a location frame and its predicate (在会议中我们 | 发现).
bool separatesFramedSubjectFromPredicate(const QString& left, const QString& right);
// 那些 and a list of descriptors joined by 、 (那些红 | 的、绿的).
bool separatesCoordinatedDescriptors(const QString& left, const QString& right);

}  // namespace WordBreaker
}  // namespace vorlane
