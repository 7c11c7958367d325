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

bool resumptiveObjectDropped(const QString& original, const QString& revised) {
  const QString target = alignmentText(revised);
  for (const QString& phrase : resumptivePhrases()) {
    for (qsizetype at = original.indexOf(phrase); at >= 0; at = original.indexOf(phrase, at + phrase.size())) {
      const QStringView before = QStringView(original).left(at);
      const bool introduced = std::any_of(resumptiveMarkers().begin(), resumptiveMarkers().end(),
                                          [&](const QString& marker) { return before.contains(marker); });
      if (!introduced) continue;
      QString dropped = original;
      dropped.remove(at, phrase.size());
      if (alignmentText(dropped) == target) return true;
    }
  }
  return false;
}

// Both places of an X·X· pattern changed to another repeated character
// (一X一Y becoming 亿X亿Y), with no negation changed outside it.
bool patternSwapped(const QStringList& o, const QStringList& r) {
  const int n = static_cast<int>(o.size());
  if (n != r.size() || n < 4) return false;
  for (int i = 0; i + 4 <= n; ++i) {
    if (!(o[i] == o[i + 2] && r[i] == r[i + 2] && o[i] != r[i] && o[i + 1] == r[i + 1] && o[i + 3] == r[i + 3]))
      continue;
    bool negationChanged = false;
    for (int k = 0; k < n && !negationChanged; ++k) {
      if (k >= i && k < i + 4) continue;
      if (o[k] != r[k] && (isNegationCharacter(o[k]) || isNegationCharacter(r[k]))) negationChanged = true;
    }
    if (!negationChanged) return true;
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
  size_t prefix = 0;
  while (prefix < a.size() && prefix < b.size() && a[prefix] == b[prefix]) ++prefix;
  size_t suffix = 0;
  while (suffix < a.size() - prefix && suffix < b.size() - prefix &&
         a[a.size() - 1 - suffix] == b[b.size() - 1 - suffix])
    ++suffix;
  const Scalars ka = latinKeyScalars(fromScalars(a.begin() + prefix, a.end() - suffix));
  const Scalars kb = latinKeyScalars(fromScalars(b.begin() + prefix, b.end() - suffix));
  if (ka.empty() || kb.empty()) return false;
  const int longer = static_cast<int>(std::max(ka.size(), kb.size()));
  const int tolerance = std::max(ceilPercent(35, longer), 1);
  if (std::abs(static_cast<int>(ka.size()) - static_cast<int>(kb.size())) > tolerance) return false;
  return editDistance(ka, kb) <= tolerance;
}

// One judgement against a fixed revised text. The recursion over duplicate
// candidates revisits the same shorter texts many times (a long run of one
// character reaches each shorter run along many paths), so answers are
// remembered per candidate text. A line with many separate repetitions still
// reaches every combination of removals (2^k texts for k repetitions), so the
// search is capped: once it has judged this many texts without finding a way
// to the revision, the revision is refused and the recognised text stays.
constexpr int kMaximumJudgedTexts = 4096;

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
    if (exhausted_ || memo_.size() >= kMaximumJudgedTexts) {
      exhausted_ = true;
      return false;
    }
    const bool answer = evaluate(original);
    memo_.insert(original, answer);
    return answer;
  }

 private:
  bool evaluate(const QString& original) {
    const Scalars oa = contentScalars(original);
    const Scalars& ra = revisedContent_;
    if (oa.empty() || ra.empty()) return false;
    if (decimalDigits(oa) != revisedDigits_) return false;
    if (chineseNumerals(oa) != revisedNumerals_) return false;
    if (oa == ra) return true;
    if (resumptiveObjectDropped(original, revised_)) return true;

    const QStringList characters = graphemeClusters(original);
    const QSet<QString> candidates = adjacentDuplicateCandidates(original, true);
    if (protectedProfile(original) != revisedProfile_) {
      const bool explained =
          std::any_of(candidates.begin(), candidates.end(),
                      [&](const QString& c) { return protectedProfile(c) == revisedProfile_; }) ||
          patternSwapped(characters, revisedCharacters_);
      if (!explained) return false;
    }
    // A fixed order, so that a capped search gives the same answer in every process.
    QStringList ordered(candidates.begin(), candidates.end());
    std::sort(ordered.begin(), ordered.end());
    for (const QString& candidate : ordered) {
      if (candidate != original && judge(candidate)) return true;
      if (exhausted_) return false;
    }
    if (patternFreePlacesChanged(characters, revisedCharacters_)) return false;

    const int m = static_cast<int>(oa.size());
    if (std::abs(m - static_cast<int>(ra.size())) <= std::max(m / 5, 2) &&
        editDistance(oa, ra) <= std::max(ceilPercent(25, m), 2) && soundsAlike(oa, ra))
      return true;

    if (revisedHasTitle_) {
      const Scalars a = latinKeyScalars(fromScalars(oa.begin(), oa.end()));
      const Scalars b = latinKeyScalars(fromScalars(ra.begin(), ra.end()));
      const int al = static_cast<int>(a.size());
      if (!a.empty() && !b.empty() && std::abs(al - static_cast<int>(b.size())) <= std::max(al / 3, 4))
        return editDistance(a, b) <= std::max(ceilPercent(35, al), 4);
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
  const QSet<QString> candidates = adjacentDuplicateCandidates(original, false);
  return std::any_of(candidates.begin(), candidates.end(),
                     [&](const QString& c) { return alignmentScalars(c) == ra; });
}

bool isPunctuationOnlyRevision(const QString& original, const QString& revised) {
  const Scalars bare = bareScalars(original);
  return !bare.empty() && bare == bareScalars(revised);
}

}  // namespace vorlane::TextUtil
