#include "core/text_util_revision.h"

#include "core/text_util.h"
#include "core/text_util_duplicates.h"
#include "core/word_breaker_quantity.h"
#include "platform/language/latin_transliterator.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>
#include <vector>

namespace vorlane::TextUtil {

namespace {

using Scalars = std::vector<char32_t>;

// Words whose count must not change: negations and the connectives that turn
// a sentence's logic around.
const std::array<QString, 20>& protectedWords() {
  static const std::array<QString, 20> words = {
      QStringLiteral("不"),   QStringLiteral("没"),   QStringLiteral("无"),   QStringLiteral("未"),
      QStringLiteral("非"),   QStringLiteral("别"),   QStringLiteral("甭"),   QStringLiteral("莫"),
      QStringLiteral("勿"),   QStringLiteral("虽然"), QStringLiteral("但是"), QStringLiteral("不过"),
      QStringLiteral("然而"), QStringLiteral("因为"), QStringLiteral("所以"), QStringLiteral("如果"),
      QStringLiteral("否则"), QStringLiteral("除非"), QStringLiteral("是否"), QStringLiteral("未必"),
  };
  return words;
}

bool isNegationCharacter(const QString& ch) {
  static const QStringList negations = {
      QStringLiteral("不"), QStringLiteral("没"), QStringLiteral("无"), QStringLiteral("未"), QStringLiteral("非"),
      QStringLiteral("别"), QStringLiteral("甭"), QStringLiteral("莫"), QStringLiteral("勿"),
  };
  return negations.contains(ch);
}

// A redundant object after one already introduced by 把 or 将.
const std::array<QString, 4>& resumptivePhrases() {
  static const std::array<QString, 4> phrases = {
      QStringLiteral("把它"), QStringLiteral("把这个"), QStringLiteral("将它"), QStringLiteral("将这个"),
  };
  return phrases;
}

const std::array<QString, 2>& resumptiveMarkers() {
  static const std::array<QString, 2> markers = {QStringLiteral("把"), QStringLiteral("将")};
  return markers;
}

using Profile = std::array<int, 20>;

// Occurrences counted left to right without overlap.
int occurrences(const QString& text, const QString& word) {
  int count = 0;
  for (qsizetype at = text.indexOf(word); at >= 0; at = text.indexOf(word, at + word.size())) ++count;
  return count;
}

Profile protectedProfile(const QString& text) {
  Profile profile{};
  const auto& words = protectedWords();
  for (size_t k = 0; k < words.size(); ++k) profile[k] = occurrences(text, words[k]);
  return profile;
}

// Alphanumeric scalars, case unchanged.
Scalars contentScalars(const QString& text) {
  Scalars out;
  forEachScalar(text, [&](char32_t s) {
    if (isAlphanumericScalar(s)) out.push_back(s);
  });
  return out;
}

Scalars decimalDigits(const Scalars& scalars) {
  Scalars out;
  for (char32_t s : scalars)
    if (isDecimalDigitScalar(s)) out.push_back(s);
  return out;
}

// Chinese numeral characters (一, 十, 万, 两, 第 ...), which are letters and
// so escape the digit comparison.
Scalars chineseNumerals(const Scalars& scalars) {
  static const QSet<char32_t> numerals = [] {
    QSet<char32_t> set;
    for (const QString& ch : WordBreaker::numeralCharacters()) forEachScalar(ch, [&](char32_t s) { set.insert(s); });
    return set;
  }();
  Scalars out;
  for (char32_t s : scalars)
    if (numerals.contains(s)) out.push_back(s);
  return out;
}

// Scalars that are neither punctuation nor whitespace; symbols stay.
Scalars bareScalars(const QString& text) {
  Scalars out;
  forEachScalar(text, [&](char32_t s) {
    if (!isPunctuationScalar(s) && !isWhitespaceScalar(s)) out.push_back(s);
  });
  return out;
}

QString fromScalars(Scalars::const_iterator begin, Scalars::const_iterator end) {
  QString out;
  for (auto it = begin; it != end; ++it) appendScalar(out, *it);
  return out;
}

// Toneless pinyin for Chinese, without separators (语音 gives yuyin): the
// text in Latin letters, lower-cased, alphanumeric scalars only. Without the
// transform the text itself is lower-cased and filtered.
Scalars latinKeyScalars(const QString& text) {
  const std::optional<QString> latin = LatinTransliterator::latin(text);
  Scalars out;
  forEachScalar(latin ? *latin : text.toLower(), [&](char32_t s) {
    if (isAlphanumericScalar(s)) out.push_back(s);
  });
  return out;
}

// ⌈percent · n / 100⌉ in integers, so that 0.35 · 20 is exactly 7.
int ceilPercent(int percent, int n) { return (percent * n + 99) / 100; }

// The first position of a resumptive marker, or the text's length.
qsizetype firstResumptiveMarker(const QString& text) {
  qsizetype first = text.size();
  for (const QString& marker : resumptiveMarkers()) {
    const qsizetype at = text.indexOf(marker);
    if (at >= 0) first = std::min(first, at);
  }
  return first;
}

bool resumptiveObjectDropped(const QString& original, const QString& revised) {
  const qsizetype marker = firstResumptiveMarker(original);
  if (marker >= original.size()) return false;
  if (!alignmentIsPerCharacter(original)) {
    // Lower case that depends on neighbours: build each shortened text.
    const QString target = alignmentText(revised);
    for (const QString& phrase : resumptivePhrases()) {
      for (qsizetype at = original.indexOf(phrase); at >= 0; at = original.indexOf(phrase, at + phrase.size())) {
        if (marker >= at) continue;
        QString dropped = original;
        dropped.remove(at, phrase.size());
        if (alignmentText(dropped) == target) return true;
      }
    }
    return false;
  }
  // Deleting a phrase deletes its alignment scalars and nothing else, so a
  // shortened text matches the revision when what stands before the phrase
  // is a common prefix and what follows it a common suffix: linear in the
  // line however many occurrences it holds.
  Scalars oa;
  std::vector<int> before(size_t(original.size()) + 1, 0);
  for (qsizetype u = 0; u < original.size();) {
    const int width = original.at(u).isHighSurrogate() && u + 1 < original.size() ? 2 : 1;
    for (char32_t s : alignmentScalars(original.mid(u, width))) oa.push_back(s);
    for (int k = 1; k <= width; ++k) before[size_t(u + k)] = static_cast<int>(oa.size());
    u += width;
  }
  const Scalars target = alignmentScalars(revised);
  if (target.size() >= oa.size()) return false;
  const size_t removed = oa.size() - target.size();
  size_t prefix = 0;
  while (prefix < target.size() && oa[prefix] == target[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < target.size() && oa[oa.size() - 1 - suffix] == target[target.size() - 1 - suffix]) ++suffix;
  for (const QString& phrase : resumptivePhrases()) {
    for (qsizetype at = original.indexOf(phrase); at >= 0; at = original.indexOf(phrase, at + phrase.size())) {
      if (marker >= at) continue;
      const size_t k1 = size_t(before[size_t(at)]);
      const size_t k2 = size_t(before[size_t(at + phrase.size())]);
      if (k2 - k1 == removed && k1 <= prefix && oa.size() - k2 <= suffix) return true;
    }
  }
  return false;
}

// Both places of an X·X· pattern changed to another repeated character
// (一X一Y becoming 亿X亿Y), with no negation changed outside it.
bool patternSwapped(const QStringList& o, const QStringList& r) {
  const int n = static_cast<int>(o.size());
  if (n != r.size() || n < 4) return false;
  // Changed negations before each position, so that a window asks in O(1)
  // whether one changed outside it.
  std::vector<int> negationsBefore(size_t(n) + 1, 0);
  for (int k = 0; k < n; ++k)
    negationsBefore[size_t(k) + 1] =
        negationsBefore[size_t(k)] + (o[k] != r[k] && (isNegationCharacter(o[k]) || isNegationCharacter(r[k])) ? 1 : 0);
  for (int i = 0; i + 4 <= n; ++i) {
    if (!(o[i] == o[i + 2] && r[i] == r[i + 2] && o[i] != r[i] && o[i + 1] == r[i + 1] && o[i + 3] == r[i + 3]))
      continue;
    const int inside = negationsBefore[size_t(i) + 4] - negationsBefore[size_t(i)];
    if (negationsBefore[size_t(n)] - inside == 0) return true;
  }
  return false;
}

// Both free places of an X·X· pattern changed while X stayed: a different
// phrase rather than a misheard one.
bool patternFreePlacesChanged(const QStringList& o, const QStringList& r) {
  const int n = static_cast<int>(o.size());
  if (n != r.size() || n < 4) return false;
  for (int i = 0; i + 4 <= n; ++i) {
    if (o[i] == o[i + 2] && r[i] == r[i + 2] && o[i] == r[i] && o[i + 1] != r[i + 1] && o[i + 3] != r[i + 3])
      return true;
  }
  return false;
}

// The parts that differ read alike: their Latin keys are close.
bool soundsAlike(const Scalars& a, const Scalars& b) {
  const auto [prefix, suffix] = commonEnds(a, b);
  const Scalars ka = latinKeyScalars(fromScalars(a.begin() + prefix, a.end() - suffix));
  const Scalars kb = latinKeyScalars(fromScalars(b.begin() + prefix, b.end() - suffix));
  if (ka.empty() || kb.empty()) return false;
  const int longer = static_cast<int>(std::max(ka.size(), kb.size()));
  const int tolerance = std::max(ceilPercent(35, longer), 1);
  if (std::abs(static_cast<int>(ka.size()) - static_cast<int>(kb.size())) > tolerance) return false;
  return editDistanceWithin(ka, kb, tolerance) <= tolerance;
}

// The protected-word profile of every text that a removal makes of one
// text, each in O(1): the words have one or two characters, none of them
// overlaps itself, so their count is the number of places they start at,
// and cutting out a stretch loses the places that touch it and may make one
// where its two sides meet.
class ProfileAfterRemoval {
 public:
  explicit ProfileAfterRemoval(const QString& text) : text_(text) {
    const auto& words = protectedWords();
    const size_t n = size_t(text.size());
    for (size_t k = 0; k < words.size(); ++k) {
      std::vector<int>& starts = starts_[k];
      starts.assign(n + 1, 0);
      const QString& word = words[k];
      for (size_t u = 0; u < n; ++u)
        starts[u + 1] = starts[u] + (QStringView(text).mid(qsizetype(u)).startsWith(word) ? 1 : 0);
    }
  }

  // The profile of the text with units [first, second) cut out.
  Profile without(int first, int second) const {
    const auto& words = protectedWords();
    const int n = static_cast<int>(text_.size());
    Profile out{};
    for (size_t k = 0; k < words.size(); ++k) {
      const QString& word = words[k];
      const std::vector<int>& starts = starts_[k];
      const int touching = word.size() == 1 ? first : std::max(0, first - 1);
      int count = starts[size_t(n)] - (starts[size_t(second)] - starts[size_t(touching)]);
      if (word.size() == 2 && first > 0 && second < n && text_.at(first - 1) == word.at(0) &&
          text_.at(second) == word.at(1))
        ++count;
      out[k] = count;
    }
    return out;
  }

 private:
  const QString& text_;
  std::array<std::vector<int>, 20> starts_;
};

// One judgement against a fixed revised text. The recursion over duplicate
// candidates revisits the same shorter texts many times (a long run of one
// character reaches each shorter run along many paths), so answers are
// remembered per candidate text. A line with many separate repetitions still
// reaches every combination of removals (2^k texts for k repetitions), and a
// long line makes every judged text dear, so the search is capped both in
// texts and in their total length: once it has judged that much without
// finding a way to the revision, the revision is refused and the recognised
// text stays.
constexpr int kMaximumJudgedTexts = 4096;
constexpr qsizetype kMaximumJudgedCharacters = 64 * 1024;

class ConservativeJudge {
 public:
  explicit ConservativeJudge(const QString& revised)
      : revised_(revised),
        revisedContent_(contentScalars(revised)),
        revisedDigits_(decimalDigits(revisedContent_)),
        revisedNumerals_(chineseNumerals(revisedContent_)),
        revisedProfile_(protectedProfile(revised)),
        revisedCharacters_(graphemeClusters(revised)),
        revisedHasTitle_((revised.contains(QStringLiteral("《")) && revised.contains(QStringLiteral("》"))) ||
                         revised.contains(QStringLiteral("·"))) {}

  bool judge(const QString& original) {
    const auto known = memo_.constFind(original);
    if (known != memo_.cend()) return known.value();
    if (exhausted_ || memo_.size() >= kMaximumJudgedTexts || judgedCharacters_ > kMaximumJudgedCharacters) {
      exhausted_ = true;
      return false;
    }
    judgedCharacters_ += original.size();
    const bool answer = evaluate(original);
    memo_.insert(original, answer);
    return answer;
  }

 private:
  // Without a title in the revision only steps 3 to 8 can accept, and each
  // needs about as much content as the revision has; removals only shorten,
  // so a text with too little content, and everything it leads to, fails.
  bool tooShortForAnyAnswer(int content) const {
    return !revisedHasTitle_ && content + std::max(content / 5, 2) < static_cast<int>(revisedContent_.size());
  }

  bool evaluate(const QString& original) {
    const Scalars oa = contentScalars(original);
    const Scalars& ra = revisedContent_;
    if (oa.empty() || ra.empty()) return false;
    if (decimalDigits(oa) != revisedDigits_) return false;
    if (chineseNumerals(oa) != revisedNumerals_) return false;
    if (oa == ra) return true;
    if (resumptiveObjectDropped(original, revised_)) return true;

    const QStringList characters = graphemeClusters(original);
    const DuplicateCandidates candidates = adjacentDuplicateCandidates(original, true);
    if (protectedProfile(original) != revisedProfile_) {
      bool explained = false;
      if (!candidates.isEmpty()) {
        const ProfileAfterRemoval profiles(original);
        for (const DuplicateCandidates::Removal& removal : candidates.removals()) {
          const auto [first, second] = candidates.units(removal);
          if (profiles.without(first, second) == revisedProfile_) {
            explained = true;
            break;
          }
        }
      }
      if (!explained && !patternSwapped(characters, revisedCharacters_)) return false;
    }
    if (!candidates.isEmpty() && searchCandidates(candidates, characters)) return true;
    if (exhausted_) return false;
    if (patternFreePlacesChanged(characters, revisedCharacters_)) return false;

    const int m = static_cast<int>(oa.size());
    const int editTolerance = std::max(ceilPercent(25, m), 2);
    if (std::abs(m - static_cast<int>(ra.size())) <= std::max(m / 5, 2) &&
        editDistanceWithin(oa, ra, editTolerance) <= editTolerance && soundsAlike(oa, ra))
      return true;

    if (revisedHasTitle_) {
      const Scalars a = latinKeyScalars(fromScalars(oa.begin(), oa.end()));
      const Scalars b = latinKeyScalars(fromScalars(ra.begin(), ra.end()));
      const int al = static_cast<int>(a.size());
      const int keyTolerance = std::max(ceilPercent(35, al), 4);
      if (!a.empty() && !b.empty() && std::abs(al - static_cast<int>(b.size())) <= std::max(al / 3, 4))
        return editDistanceWithin(a, b, keyTolerance) <= keyTolerance;
    }
    return false;
  }

  // Step 6: some candidate is itself a conservative original of the
  // revision. Candidates whose content is nearest the revision's go first
  // (then by place), a fixed order, so a capped search gives the same answer
  // in every process and finds a single removed repetition at once.
  bool searchCandidates(const DuplicateCandidates& candidates, const QStringList& characters) {
    std::vector<int> contentBefore(size_t(characters.size()) + 1, 0);
    for (qsizetype k = 0; k < characters.size(); ++k) {
      int count = 0;
      forEachScalar(characters[k], [&](char32_t s) { count += isAlphanumericScalar(s) ? 1 : 0; });
      contentBefore[size_t(k) + 1] = contentBefore[size_t(k)] + count;
    }
    const int total = contentBefore.back();
    const int wanted = static_cast<int>(revisedContent_.size());
    struct Option {
      int distance;
      const DuplicateCandidates::Removal* removal;
    };
    std::vector<Option> options;
    options.reserve(candidates.removals().size());
    for (const DuplicateCandidates::Removal& removal : candidates.removals()) {
      const int content =
          total - (contentBefore[size_t(removal.from + removal.length)] - contentBefore[size_t(removal.from)]);
      if (tooShortForAnyAnswer(content)) continue;
      options.push_back({std::abs(content - wanted), &removal});
    }
    std::sort(options.begin(), options.end(), [](const Option& x, const Option& y) {
      if (x.distance != y.distance) return x.distance < y.distance;
      if (x.removal->from != y.removal->from) return x.removal->from < y.removal->from;
      return x.removal->length < y.removal->length;
    });
    for (const Option& option : options) {
      if (judge(candidates.text(*option.removal))) return true;
      if (exhausted_) return false;
    }
    return false;
  }

  const QString& revised_;
  const Scalars revisedContent_;
  const Scalars revisedDigits_;
  const Scalars revisedNumerals_;
  const Profile revisedProfile_;
  const QStringList revisedCharacters_;
  const bool revisedHasTitle_;
  QHash<QString, bool> memo_;
  qsizetype judgedCharacters_ = 0;
  bool exhausted_ = false;
};

}  // namespace

bool isConservativeRevision(const QString& original, const QString& revised) {
  ConservativeJudge judge(revised);
  return judge.judge(original);
}

bool isTextOnlyProofreadRevision(const QString& original, const QString& revised) {
  const Scalars oa = alignmentScalars(original);
  const Scalars ra = alignmentScalars(revised);
  if (oa.empty() || ra.empty()) return false;
  if (decimalDigits(oa) != decimalDigits(ra)) return false;
  if (isPunctuationOnlyRevision(original, revised)) return true;
  if (ra.size() >= oa.size()) return false;
  if (resumptiveObjectDropped(original, revised)) return true;
  const DuplicateCandidates candidates = adjacentDuplicateCandidates(original, false);
  if (candidates.isEmpty()) return false;
  if (!alignmentIsPerCharacter(original)) {
    // Lower case that depends on neighbours: judge each built text.
    return std::any_of(candidates.removals().begin(), candidates.removals().end(),
                       [&](const DuplicateCandidates::Removal& r) { return alignmentScalars(candidates.text(r)) == ra; });
  }
  // A removal deletes the alignment scalars of its characters: the revision
  // is the rest when what stands before the removal is a common prefix and
  // what follows it a common suffix.
  const QStringList characters = graphemeClusters(original);
  std::vector<size_t> before(size_t(characters.size()) + 1, 0);
  for (qsizetype k = 0; k < characters.size(); ++k) before[size_t(k) + 1] = before[size_t(k)] + size_t(alignmentLen(characters[k]));
  if (before.back() != oa.size()) return false;
  size_t prefix = 0;
  while (prefix < ra.size() && oa[prefix] == ra[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < ra.size() && oa[oa.size() - 1 - suffix] == ra[ra.size() - 1 - suffix]) ++suffix;
  const size_t removed = oa.size() - ra.size();
  return std::any_of(candidates.removals().begin(), candidates.removals().end(),
                     [&](const DuplicateCandidates::Removal& r) {
                       const size_t k1 = before[size_t(r.from)];
                       const size_t k2 = before[size_t(r.from + r.length)];
                       return k2 - k1 == removed && k1 <= prefix && oa.size() - k2 <= suffix;
                     });
}

bool isPunctuationOnlyRevision(const QString& original, const QString& revised) {
  const Scalars bare = bareScalars(original);
  return !bare.empty() && bare == bareScalars(revised);
}

}  // namespace vorlane::TextUtil
