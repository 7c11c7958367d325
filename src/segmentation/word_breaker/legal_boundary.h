#pragma once

// The hard filter on line breaks: whether a text may be cut at a character
// offset (offset k cuts between character k - 1 and character k).

#include <QString>
#include <QStringView>

#include <array>

namespace vorlane {
namespace WordBreaker {

// False when the cut would tear apart a number and its measure word, a
// bracketed title, a Latin or digit run, a time expression, a demonstrative
// and its noun, or one of the four constructions below. Offsets at or
// outside the ends of the text are legal.
bool isLegalBoundary(const QString& text, int offset);
// isLegalBoundary(left + right, characterCount(left)).
bool isLegalBoundaryBetween(const QString& left, const QString& right);

// A noun or name before a number with 号 (站台 | 3号).
bool separatesNounFromNumberDesignation(const QString& left, const QString& right);
// A noun or pronoun before a one-character locative word (桌子 | 上).
bool separatesNominalFromLocativePostposition(const QString& left, const QString& right);
// The subject of a clause opened by a location frame and its predicate (在会议中我们 | 发现).
bool separatesFramedSubjectFromPredicate(const QString& left, const QString& right);
// 那些 and a list of descriptors joined by 、 (那些红 | 的、绿的).
bool separatesCoordinatedDescriptors(const QString& left, const QString& right);

namespace detail {

// What isLegalBoundary reads of the two sides of a cut. A caller that holds a
// long text may pass pieces of the sides instead of the whole ones, with the
// facts about the whole sides: left from a point that no word of the text
// crosses, with at least 8 characters (or the whole left side); right up to
// such a point, with at least 8 characters (or the whole right side). The
// tokens next to the cut are then the whole text's.
struct CutSurroundings {
  QString left;
  QString right;
  bool leftBeginsWithZai = false;  // the whole left side, edge marks removed, begins with 在
  bool leftHasLocative = false;    // ... contains 中, 里, 内, 上, 下 or 间
  bool leftHasNaXie = false;       // the whole left side contains 那些
  int rightEnumerationCommas = 0;  // 、 in the whole right side
  // Per bracket pair of bracketPairCharacters(): openings and closings in
  // the whole left side, and whether the whole right side has a closing.
  std::array<int, 9> leftOpening{};
  std::array<int, 9> leftClosing{};
  std::array<bool, 9> rightHasClosing{};

  // The surroundings of a cut from the whole sides.
  static CutSurroundings of(const QString& left, const QString& right);
};

// 《》「」『』“”‘’（）()【】[]: the opening and closing mark of each pair.
QStringView bracketPairCharacters();

// isLegalBoundary on a cut with both sides non-empty.
bool isLegalBoundary(const CutSurroundings& surroundings);

}  // namespace detail

}  // namespace WordBreaker
}  // namespace vorlane
