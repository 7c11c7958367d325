#include "core/text_util_duplicates.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QStringList>

#include <unicode/uchar.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <array>
#include <vector>

namespace vorlane::TextUtil {

namespace {

constexpr int kMinimumTextCharacters = 6;
constexpr int kMinimumPhrase = 3;
constexpr int kMaximumPhrase = 24;
constexpr int kMaximumGap = 2;
constexpr int kMaximumPasses = 4;
// A removal must take away more than this many alignment scalars, so that
// short reduplications (看看, 谢谢谢谢) are left alone.
constexpr int kMinimumRemovedScalars = 2;

const std::array<QString, 6>& discourseWords() {
  static const std::array<QString, 6> words = {
      QStringLiteral("最终"), QStringLiteral("首先"), QStringLiteral("然后"),
      QStringLiteral("所以"), QStringLiteral("但是"), QStringLiteral("其实"),
  };
  return words;
}

// What the gap test needs to know of one character (its first scalar decides).
struct CharacterClass {
  uint32_t id = 0;  // equal characters have equal ids
  bool letter = false;
  bool numeric = false;
  bool asciiLetter = false;
};

std::vector<CharacterClass> classify(const QStringList& characters) {
  std::vector<CharacterClass> out;
  out.reserve(characters.size());
  CharacterNumbering numbering;
  for (const QString& ch : characters) {
    CharacterClass c;
    c.id = numbering.number(ch);
    if (!ch.isEmpty()) {
      const char32_t first = firstScalar(ch);
      c.letter = u_hasBinaryProperty(static_cast<UChar32>(first), UCHAR_ALPHABETIC);
      c.numeric = u_getIntPropertyValue(static_cast<UChar32>(first), UCHAR_NUMERIC_TYPE) != U_NT_NONE;
      c.asciiLetter = ch.size() == 1 && ((first >= U'a' && first <= U'z') || (first >= U'A' && first <= U'Z'));
    }
    out.push_back(c);
  }
  return out;
}

bool gapAccepted(const std::vector<CharacterClass>& cls, int from, int length, int phrase, bool allowLetterGap) {
  bool onlyMarks = true;
  bool anyNumeric = false;
  bool allAscii = true;
  for (int k = from; k < from + length; ++k) {
    if (cls[k].letter || cls[k].numeric) onlyMarks = false;
    if (cls[k].numeric) anyNumeric = true;
    if (!cls[k].asciiLetter) allAscii = false;
  }
  if (onlyMarks) return true;
  return allowLetterGap && phrase >= 4 && !anyNumeric && (length == 1 || allAscii);
}

// Replaces every doubled occurrence of the word by the word, left to right,
// without overlaps: three copies in a row become two.
QString collapsingDoubled(const QString& text, const QString& word) {
  const QString doubled = word + word;
  QString out;
  qsizetype from = 0;
  while (true) {
    const qsizetype at = text.indexOf(doubled, from);
    if (at < 0) break;
    out += QStringView(text).mid(from, at - from);
    out += word;
    from = at + doubled.size();
  }
  if (from == 0) return text;
  out += QStringView(text).mid(from);
  return out;
}

// Where the copies of a repeated phrase are: for each distance between the
// copies' starts (the phrase and its gap), the starts whose deletion gives a
// new text. Matching runs per distance make every test O(1), so the scan is
// linear in the text.
std::vector<DuplicateCandidates::Removal> findRemovals(const std::vector<CharacterClass>& cls, bool allowLetterGap) {
  std::vector<DuplicateCandidates::Removal> removals;
  const int n = static_cast<int>(cls.size());
  if (n < kMinimumTextCharacters) return removals;
  const int longest = std::min(n / 2, kMaximumPhrase);
  std::vector<int> run(static_cast<size_t>(n) + 1, 0);
  std::vector<char> accepted(static_cast<size_t>(n), 0);
  for (int distance = kMinimumPhrase; distance <= longest + kMaximumGap; ++distance) {
    if (distance >= n) break;
    // run[j]: how many characters from j on equal the ones `distance` further on.
    std::fill(run.begin() + (n - distance), run.end(), 0);
    for (int j = n - distance - 1; j >= 0; --j) run[j] = cls[j].id == cls[j + distance].id ? run[j + 1] + 1 : 0;
    int last = -1;  // the highest start marked for this distance
    for (int gap = 0; gap <= kMaximumGap; ++gap) {
      const int phrase = distance - gap;
      if (phrase < kMinimumPhrase || phrase > longest) continue;
      for (int i = 0; i + 2 * phrase + gap <= n; ++i) {
        if (run[i] < phrase || (gap > 0 && !gapAccepted(cls, i + phrase, gap, phrase, allowLetterGap))) continue;
        accepted[i] = 1;
        last = std::max(last, i);
      }
    }
    // Deleting `distance` characters at a and at b > a gives the same text
    // exactly when the characters from a to b equal those `distance` further
    // on; such starts lie next to each other, so one of each stretch is kept.
    int kept = -1;
    for (int i = 0; i <= last; ++i) {
      if (!accepted[i]) continue;
      accepted[i] = 0;
      if (kept >= 0 && run[kept] >= i - kept) continue;
      removals.push_back({i, distance});
      kept = i;
    }
  }
  return removals;
}

// Polynomial fingerprints of a text's prefixes (UTF-16 units, modulo the
// Mersenne prime 2^61 − 1), to compare candidate texts without building them.
class Fingerprints {
 public:
  explicit Fingerprints(const QString& text) : prefix_(size_t(text.size()) + 1, 0), power_(size_t(text.size()) + 1, 1) {
    for (qsizetype i = 0; i < text.size(); ++i) {
      prefix_[size_t(i) + 1] = add(multiply(prefix_[size_t(i)], kBase), uint64_t(text.at(i).unicode()) + 1);
      power_[size_t(i) + 1] = multiply(power_[size_t(i)], kBase);
    }
  }
  uint64_t range(int from, int to) const {
    return add(prefix_[size_t(to)], kModulus - multiply(prefix_[size_t(from)], power_[size_t(to - from)]));
  }
  uint64_t joined(uint64_t left, uint64_t right, int rightLength) const {
    return add(multiply(left, power_[size_t(rightLength)]), right);
  }

 private:
  static constexpr uint64_t kModulus = (uint64_t(1) << 61) - 1;
  static constexpr uint64_t kBase = 0x1f3d5b79a1c3e5ULL % kModulus;
  static uint64_t add(uint64_t a, uint64_t b) {
    const uint64_t sum = a + b;
    return sum >= kModulus ? sum - kModulus : sum;
  }
  static uint64_t multiply(uint64_t a, uint64_t b) {
    const unsigned __int128 product = static_cast<unsigned __int128>(a) * b;
    const uint64_t low = uint64_t(product & kModulus);
    const uint64_t high = uint64_t(product >> 61);
    return add(low, high);
  }
  std::vector<uint64_t> prefix_;
  std::vector<uint64_t> power_;
};

// Orders the texts left when units [first, second) are cut out of `text`,
// as QString's own comparison would order the built texts.
class CutTextOrder {
 public:
  explicit CutTextOrder(const QString& text) : text_(text), fingerprints_(text) {}

  bool less(std::pair<int, int> x, std::pair<int, int> y) const {
    const int n = static_cast<int>(text_.size());
    const int lengthX = n - (x.second - x.first);
    const int lengthY = n - (y.second - y.first);
    // The longest common prefix, by bisection on fingerprints.
    int low = 0;
    int high = std::min(lengthX, lengthY);
    while (low < high) {
      const int mid = low + (high - low + 1) / 2;
      if (prefixFingerprint(x, mid) == prefixFingerprint(y, mid))
        low = mid;
      else
        high = mid - 1;
    }
    if (low == std::min(lengthX, lengthY)) return lengthX < lengthY;
    return unitAt(x, low) < unitAt(y, low);
  }

 private:
  uint64_t prefixFingerprint(std::pair<int, int> cut, int length) const {
    if (length <= cut.first) return fingerprints_.range(0, length);
    const int rest = length - cut.first;
    return fingerprints_.joined(fingerprints_.range(0, cut.first),
                                fingerprints_.range(cut.second, cut.second + rest), rest);
  }
  char16_t unitAt(std::pair<int, int> cut, int k) const {
    return text_.at(k < cut.first ? k : k - cut.first + cut.second).unicode();
  }

  const QString& text_;
  Fingerprints fingerprints_;
};

}  // namespace

DuplicateCandidates::DuplicateCandidates(QString source, std::vector<int> boundaries, std::vector<Removal> removals)
    : source_(std::move(source)), boundaries_(std::move(boundaries)), removals_(std::move(removals)) {}

std::pair<int, int> DuplicateCandidates::units(const Removal& removal) const {
  return {boundaries_[size_t(removal.from)], boundaries_[size_t(removal.from + removal.length)]};
}

QString DuplicateCandidates::text(const Removal& removal) const {
  const auto [first, second] = units(removal);
  QString out;
  out.reserve(source_.size() - (second - first));
  out += QStringView(source_).left(first);
  out += QStringView(source_).mid(second);
  return out;
}

QSet<QString> DuplicateCandidates::texts() const {
  QSet<QString> out;
  for (const Removal& removal : removals_) out.insert(text(removal));
  return out;
}

DuplicateCandidates adjacentDuplicateCandidates(const QString& text, bool allowLetterGap) {
  const QStringList characters = graphemeClusters(text);
  if (characters.size() < kMinimumTextCharacters) return DuplicateCandidates(text, {}, {});
  std::vector<DuplicateCandidates::Removal> removals = findRemovals(classify(characters), allowLetterGap);
  return DuplicateCandidates(text, graphemeBoundaries(text), std::move(removals));
}

QString removingAdjacentRecognitionDuplicates(const QString& text) {
  QString current = text;
  for (int pass = 0; pass < kMaximumPasses; ++pass) {
    const QStringList characters = graphemeClusters(current);
    if (characters.size() < kMinimumTextCharacters) break;
    const std::vector<DuplicateCandidates::Removal> removals = findRemovals(classify(characters), false);
    if (removals.empty()) break;
    // Alignment scalars before each character, so that what a removal takes
    // away is a difference rather than a count over a built text.
    std::vector<int> before(size_t(characters.size()) + 1, 0);
    for (qsizetype k = 0; k < characters.size(); ++k) before[size_t(k) + 1] = before[size_t(k)] + alignmentLen(characters[k]);
    const DuplicateCandidates candidates(current, graphemeBoundaries(current), {});
    std::optional<CutTextOrder> order;

    const DuplicateCandidates::Removal* best = nullptr;
    int bestRemoved = 0;
    for (const DuplicateCandidates::Removal& removal : removals) {
      const int removed = before[size_t(removal.from + removal.length)] - before[size_t(removal.from)];
      if (removed <= kMinimumRemovedScalars) continue;
      // The fewest alignment scalars left, then the fewest characters; ties
      // go to the text that sorts first, so the set's order does not matter.
      bool better = !best || removed > bestRemoved || (removed == bestRemoved && removal.length > best->length);
      if (!better && removed == bestRemoved && removal.length == best->length) {
        if (!order) order.emplace(current);
        better = order->less(candidates.units(removal), candidates.units(*best));
      }
      if (better) {
        best = &removal;
        bestRemoved = removed;
      }
    }
    if (!best) break;
    current = candidates.text(*best);
  }
  for (const QString& word : discourseWords()) current = collapsingDoubled(current, word);
  return current;
}

}  // namespace vorlane::TextUtil
