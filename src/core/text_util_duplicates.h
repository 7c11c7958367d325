#pragma once

// Removal of phrases that a recogniser emitted twice in a row
// (我们今天我们今天去公园), and the candidate texts behind it.

#include <QSet>
#include <QString>

#include <vector>

namespace vorlane::TextUtil {

// The texts obtainable by deleting one repeated phrase from a text, held as
// the stretches to delete rather than as copies of the text, so memory stays
// linear in the text however many candidates it has. Every removal gives a
// different text.
class DuplicateCandidates {
 public:
  struct Removal {
    int from = 0;    // first character deleted
    int length = 0;  // characters deleted: the first copy and the gap after it
  };

  DuplicateCandidates() = default;
  DuplicateCandidates(QString source, std::vector<int> boundaries, std::vector<Removal> removals);

  const QString& source() const { return source_; }
  const std::vector<Removal>& removals() const { return removals_; }
  int size() const { return static_cast<int>(removals_.size()); }
  bool isEmpty() const { return removals_.empty(); }

  // Where a removal lies in the source, in UTF-16 units: [first, second).
  std::pair<int, int> units(const Removal& removal) const;
  // The candidate text of one removal.
  QString text(const Removal& removal) const;
  // Every candidate text, for short texts and tests.
  QSet<QString> texts() const;

 private:
  QString source_;
  std::vector<int> boundaries_;  // character starts in UTF-16 units, and the end
  std::vector<Removal> removals_;
};

// Every text obtainable by deleting one repeated phrase (3 to 24 characters)
// together with what stands between its two copies (at most 2 characters):
// the first copy goes, the second stays. Punctuation and spaces may separate
// the copies; with allowLetterGap, so may one letter (or up to two ASCII
// letters) when the phrase has at least 4 characters. Digits never may.
// Texts shorter than 6 characters have no candidates. Linear in the text.
DuplicateCandidates adjacentDuplicateCandidates(const QString& text, bool allowLetterGap);

// Removes immediate repetitions of phrases longer than two alphanumeric
// scalars (at most four passes, each taking the shortest result), then
// reduces doubled discourse words (然后然后 becomes 然后) in one pass.
// Short reduplications such as 看看 or 谢谢谢谢 survive.
QString removingAdjacentRecognitionDuplicates(const QString& text);

}  // namespace vorlane::TextUtil
