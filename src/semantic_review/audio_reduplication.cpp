/*
 * Puts back a doubled character, or a doubled kinship pair, that the current wording lacks, and
 * only when the audio scalars hold it. audioReduplication walks the fully alphanumeric characters
 * from left to right and tries the single doubling, then the pair, at each; verifiedReduplication
 * tests one doubling named by its caller. Both go through verified and build one CurrentWording,
 * so the split characters, their positions and the scalars are worked out once per wording.
 */
#include "semantic_review/audio_reduplication.h"

#include "platform/transform/characters.h"
#include "repair/asr_phonetic_candidate_generator.h"
#include "semantic_review/review_comparison.h"
#include "semantic_review/strict_window_consensus.h"

#include <algorithm>

namespace vorlane {

namespace {

bool allScalars(const QString& character, bool (*test)(char32_t)) {
  // An empty character fails instead of passing for want of a scalar to test.
  bool all = !character.isEmpty();
  forEachScalar(character, [&](char32_t s) { all = all && test(s); });
  return all;
}

bool isHan(char32_t s) { return TextUtil::isCJK(s); }

// Positions of the characters all of whose scalars are letters, marks or numbers.
std::vector<int> fullyAlphanumericPositions(const QStringList& characters) {
  std::vector<int> positions;
  for (qsizetype i = 0; i < characters.size(); ++i) {
    if (allScalars(characters[i], TextUtil::isAlphanumericScalar)) positions.push_back(static_cast<int>(i));
  }
  return positions;
}

}  // namespace

const Scalars& kinshipCharacters() {
  static const Scalars kinship{U'爸', U'妈', U'父', U'母', U'爷', U'奶', U'哥', U'姐', U'弟', U'妹'};
  return kinship;
}

namespace {

// What every doubling of one current wording reads.
struct CurrentWording {
  QString text;
  QStringList characters;
  std::vector<int> positions;  // of the fully alphanumeric characters
  Scalars scalars;             // comparison scalars

  // Members are initialised in declaration order, so characters must stay declared before
  // positions, which is made from it.
  explicit CurrentWording(const QString& current)
      : text(current),
        characters(graphemeClusters(current)),
        positions(fullyAlphanumericPositions(characters)),
        scalars(comparisonScalars(current)) {}
};

std::optional<QString> verified(const CurrentWording& current, const std::vector<int>& doubling,
                                const Scalars& audioScalars) {
  if (doubling.empty()) return std::nullopt;
  const std::vector<int>& positions = current.positions;
  for (int k : doubling) {
    // verifiedReduplication passes its caller's ordinals straight on, so the range is checked
    // before anything is indexed.
    if (k < 0 || k >= static_cast<int>(positions.size())) return std::nullopt;
  }
  const Scalars& g = current.scalars;
  Scalars doubled = g;
  // Inserting from the last ordinal back keeps the earlier ones valid: XABY with {1, 2} becomes
  // XABBY, then XAABBY.
  for (auto it = doubling.rbegin(); it != doubling.rend(); ++it) {
    const int k = *it;
    if (!allScalars(current.characters[positions[k]], isHan)) return std::nullopt;
    if (k >= static_cast<int>(g.size())) return std::nullopt;
    // A character already beside its equal is not doubled again, so 看看 cannot grow to 看看看.
    if (k > 0 && g[k - 1] == g[k]) return std::nullopt;
    if (k + 1 < static_cast<int>(g.size()) && g[k + 1] == g[k]) return std::nullopt;
    doubled.insert(doubled.begin() + k + 1, g[k]);
  }
  const int lowest = doubling.front();
  const int highest = doubling.back();
  const int count = static_cast<int>(doubling.size());
  // The window is the doubled part with up to two scalars on each side, which ties the doubling to
  // its place in the line. For XAABBY above it is clamped to 0 and 6, the whole text.
  const int windowStart = std::max(lowest - 2, 0);
  const int windowEnd = std::min(highest + count + 3, static_cast<int>(doubled.size()));
  const Scalars window(doubled.begin() + windowStart, doubled.begin() + windowEnd);
  const bool heard = containsContiguousRun(audioScalars, window) ||
                     (count == 1 && reduplicationMatches(audioScalars, window, lowest - windowStart));
  if (!heard) return std::nullopt;

  QStringList characters = current.characters;
  for (auto it = doubling.rbegin(); it != doubling.rend(); ++it) {
    const int at = positions[*it];
    characters.insert(at + 1, characters[at]);
  }
  const QString result = characters.join(QString());
  if (decimalDigitScalars(result) != decimalDigitScalars(current.text)) return std::nullopt;
  if (negationCharacters(result) != negationCharacters(current.text)) return std::nullopt;
  if (count == 1) {
    if (!ASRPhoneticCandidateGenerator::reduplicationCandidates(current.text, 8).contains(result)) return std::nullopt;
  } else {
    const Scalars& kinship = kinshipCharacters();
    // A pair is not looked up among the known patterns; both of its characters must be kinship
    // characters instead.
    for (int k : doubling) {
      if (std::find(kinship.begin(), kinship.end(), g[k]) == kinship.end()) return std::nullopt;
    }
  }
  return result;
}

}  // namespace

std::optional<QString> verifiedReduplication(const QString& current, const std::vector<int>& doubling,
                                             const Scalars& audioScalars) {
  return verified(CurrentWording(current), doubling, audioScalars);
}

std::optional<QString> audioReduplication(const QString& current, const QString& audio) {
  const CurrentWording wording(current);
  const std::vector<int>& positions = wording.positions;
  if (positions.size() < 3) return std::nullopt;
  const Scalars heard = comparisonScalars(audio);
  for (int k = 0; k < static_cast<int>(positions.size()); ++k) {
    if (!allScalars(wording.characters[positions[k]], isHan)) continue;
    if (std::optional<QString> single = verified(wording, {k}, heard)) return single;
    // The two characters must touch, so 爸、妈 is no pair. For 爸妈在家 heard as 爸爸妈妈在家, the single
    // doubling's window 爸爸妈在 is no contiguous run of the audio, while the pair's window, 爸爸妈妈在家,
    // is.
    if (k + 1 < static_cast<int>(positions.size()) && positions[k + 1] == positions[k] + 1) {
      if (std::optional<QString> pair = verified(wording, {k, k + 1}, heard)) return pair;
    }
  }
  return std::nullopt;
}

}  // namespace vorlane
