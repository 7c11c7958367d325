/*
 * Builds alternative wordings in two stages: one inserts a doubled morpheme, the other swaps
 * single characters for others that sound the same or nearly so. The swap goes from a character to
 * its toneless pinyin key, from there to near keys, and through the pinyin index back to
 * characters; a replacement survives only if a dictionary word then covers it. generate() runs the
 * second stage only when the first leaves room under the limit, then sorts, caps and interleaves
 * its results. The tokenizer, tagger, index and word cache are statics built on first use, so
 * callers need no setup order.
 */
#include "repair/asr_phonetic_candidate_generator.h"

#include "core/text_util.h"
#include "platform/language/latin_transliterator.h"
#include "platform/language/lexical_tagger.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <QSet>

#include <algorithm>
#include <array>
#include <cstdlib>

namespace vorlane::ASRPhoneticCandidateGenerator {

namespace {

constexpr int kWordCacheLimit = 16384;
constexpr double kExactSyllableScore = 1.0;
constexpr double kNearSyllableScore = 0.82;
// Too small to lift a near syllable over an exact one: a near match in a four-character word
// scores 0.82 + 0.16 = 0.98, an exact one in a two-character word 1.0 + 0.08 = 1.08.
constexpr double kScorePerWordCharacter = 0.04;
// Per replaced position at most this many candidates of each kind are offered.
constexpr int kExactSyllablesPerPosition = 2;
constexpr int kNearSyllablesPerPosition = 4;
// The most texts one group can hold (2 + 4 = 6), so the interleaving in generate() reaches every
// text kept.
constexpr int kPasses = kExactSyllablesPerPosition + kNearSyllablesPerPosition;

const QString& numeralCharacters() {
  static const QString characters = QStringLiteral("零〇一二三四五六七八九十百千万亿两");
  return characters;
}

// A morpheme directly before one of these is a complete word already (好的, 快了).
const QString& blockingParticles() {
  static const QString characters = QStringLiteral("的了着过吗呢吧啊呀嘛哦");
  return characters;
}

// Words before which speakers double the morpheme (渐渐变少, 慢慢摸索).
const QStringList& licensingWordStarts() {
  static const QStringList starts = {QStringLiteral("摸索"), QStringLiteral("变少"), QStringLiteral("整理"),
                                     QStringLiteral("生长"), QStringLiteral("推进"), QStringLiteral("积累")};
  return starts;
}

const QString kAdverbialMarker = QStringLiteral("地");
const QString kWholeMorpheme = QStringLiteral("整");
const QString kEpisode = QStringLiteral("集");

const WordTokenizer& tokenizer() {
  static const WordTokenizer& instance = *new WordTokenizer();  // for the whole process, as its dictionary
  return instance;
}

const LexicalTagger& tagger() {
  static const LexicalTagger& instance = *new LexicalTagger();  // for the whole process, as its dictionary
  return instance;
}

bool isNumeralCharacter(const QString& character) {
  // The size test comes first because character[0] is only one UTF-16 unit and would misrepresent
  // a longer cluster.
  return character.size() == 1 && numeralCharacters().contains(character[0]);
}

bool isNumberLike(const QString& character) {
  return TextUtil::isNumericCharacter(character) || isNumeralCharacter(character);
}

QString joined(const QStringList& characters, int from, int to) {
  QString out;
  for (int k = from; k < to; ++k) out += characters[k];
  return out;
}

// Character offsets inside particles, pronouns, determiners, prepositions,
// conjunctions, classifiers and numbers: such words are not misheard content
// words, and replacing them would change the sentence's grammar.
std::vector<bool> functionWordPositions(const QString& sentence, int n) {
  std::vector<bool> positions(static_cast<std::size_t>(n), false);
  for (const LexicalTagger::LexicalToken& t : tagger().lexicalClasses(sentence)) {
    switch (t.tag) {
      case LexicalClass::particle:
      case LexicalClass::pronoun:
      case LexicalClass::determiner:
      case LexicalClass::preposition:
      case LexicalClass::conjunction:
      case LexicalClass::classifier:
      case LexicalClass::number:
        // Clamped to [0, n), so a token range that goes beyond the character count cannot write
        // outside the vector.
        for (int k = std::max(t.token.start, 0); k < std::min(t.token.end(), n); ++k)
          positions[static_cast<std::size_t>(k)] = true;
        break;
      default:
        break;
    }
  }
  return positions;
}

// The positions where some guide differs from the sentence; every position
// when there are no guides.
std::vector<bool> focusPositions(const QStringList& c, const QStringList& guides) {
  const int n = static_cast<int>(c.size());
  std::vector<bool> focus(static_cast<std::size_t>(n), guides.isEmpty());
  for (const QString& guide : guides) {
    const QStringList d = graphemeClusters(guide);
    const int m = static_cast<int>(d.size());
    // With equal lengths the characters are compared one to one, so differences at 1 and 4 leave 2
    // and 3 unmarked.
    if (m == n) {
      for (int j = 0; j < n; ++j)
        if (c[j] != d[j]) focus[static_cast<std::size_t>(j)] = true;
      continue;
    }
    // With unequal lengths offsets no longer correspond, so the common start and end are trimmed
    // and the whole stretch between them is marked.
    int prefix = 0;
    while (prefix < std::min(m, n) && c[prefix] == d[prefix]) ++prefix;
    // The suffix may not reach back into the prefix, or one character would be matched twice. For
    // sentence ABB and guide AB the prefix takes 2, the suffix 0, and position 2 is marked.
    const int maxSuffix = std::min(m - prefix, n - prefix);
    int suffix = 0;
    while (suffix < maxSuffix && c[n - 1 - suffix] == d[m - 1 - suffix]) ++suffix;
    // A guide that only inserts characters leaves an empty stretch; prefix + 1 then marks the
    // character after the insertion. Sentence AB with guide AXB has prefix 1 and suffix 1, which
    // marks position 1. If the guide only adds characters at the end, prefix equals n and nothing
    // is marked.
    const int end = std::min(std::max(prefix + 1, n - suffix), n);
    for (int j = prefix; j < end; ++j) focus[static_cast<std::size_t>(j)] = true;
  }
  return focus;
}

// Keys of the index that sound close to `key`: the same first letter, at
// most one letter longer or shorter, and at most one edit away. The key
// itself is always among them.
QStringList nearKeys(const QString& key) {
  QStringList keys{key};
  const std::vector<char32_t> k = unicodeScalars(key);
  // QHash iterates in no defined order, so the near keys come out in arbitrary order; the sort in
  // generate() makes the final result independent of it.
  for (auto it = pinyinIndex().cbegin(); it != pinyinIndex().cend(); ++it) {
    const QString& other = it.key();
    // Requiring the same first letter lets zhong match zong, but keeps nan and lan apart although
    // they are one edit apart.
    if (other == key || other.isEmpty() || other[0] != key[0]) continue;
    if (std::abs(other.size() - key.size()) > 1) continue;
    if (editDistance(k, unicodeScalars(other)) > 1) continue;
    keys.append(other);
  }
  return keys;
}

// Position must come first, because generate() starts a new group whenever it changes. The
// code-point comparison settles equal scores, so the order does not depend on how the candidates
// were found.
bool precedes(const RankedCandidate& a, const std::vector<char32_t>& aScalars, const RankedCandidate& b,
              const std::vector<char32_t>& bScalars) {
  if (a.position != b.position) return a.position < b.position;
  if (a.exactSyllable != b.exactSyllable) return a.exactSyllable;
  if (a.score != b.score) return a.score > b.score;
  return std::lexicographical_compare(aScalars.begin(), aScalars.end(), bScalars.begin(), bScalars.end());
}

}  // namespace

bool isReduplicableMorpheme(const QString& character) {
  static const QSet<QString> morphemes = [] {
    QSet<QString> set;
    for (const QString& m : graphemeClusters(QStringLiteral("渐苦慢轻悄默紧牢稳频常往仅偏恰刚好早迟快远深细暗白静硬生活直整")))
      set.insert(m);
    return set;
  }();
  return morphemes.contains(character);
}

QString tonelessPinyin(const QString& text) {
  // ICU leaves a few rare ideographs untransliterated (龽); an ideograph is
  // no reading, so such a character gets no key instead of a key of its own.
  QString key = LatinTransliterator::tonelessPinyin(text);
  key.removeIf([](QChar ch) { return TextUtil::isCJK(ch.unicode()); });
  return key;
}

CountLimitedCache<QString, bool>& wordCache() {
  static CountLimitedCache<QString, bool> cache(kWordCacheLimit);
  return cache;
}

bool isDictionaryWord(const QString& text) {
  // Worth caching because a single replacement can test nine windows: two of length 2, three of
  // length 3 and four of length 4.
  return wordCache().valueOr(text, [](const QString& word) { return tokenizer().isSingleWord(word); });
}

std::optional<WordSpan> dictionaryWordSpan(const QStringList& characters, int position) {
  const int n = static_cast<int>(characters.size());
  if (position < 0 || position >= n) return std::nullopt;
  std::optional<WordSpan> best;
  for (int length = 2; length <= 4; ++length) {
    if (n < length) break;
    // The bounds keep the window inside the sentence and over the position. With n = 5, position 3
    // and length 3, start runs from 1 to 2, giving [1, 4) and [2, 5).
    for (int start = std::max(position + 1 - length, 0); start <= std::min(n - length, position); ++start) {
      bool allCJK = true;
      for (int k = start; k < start + length && allCJK; ++k) allCJK = TextUtil::isCJKCharacter(characters[k]);
      if (!allCJK) continue;
      if (!isDictionaryWord(joined(characters, start, start + length))) continue;
      // Lengths grow from 2 to 4, so the strict comparison lets a longer word replace a shorter
      // one while the earliest start wins among equals.
      if (!best || length > best->length) best = WordSpan{length, start, start + length};
    }
  }
  return best;
}

const QHash<QString, QStringList>& pinyinIndex() {
  // The first caller pays for transliterating 20,992 characters; concurrent callers wait until the
  // static is initialised.
  static const QHash<QString, QStringList> index = [] {
    QHash<QString, QStringList> built;
    for (char32_t cp = 0x4E00; cp <= 0x9FFF; ++cp) {
      QString character;
      appendScalar(character, cp);
      const QString key = tonelessPinyin(character);
      if (!key.isEmpty()) built[key].append(character);
    }
    return built;
  }();
  return index;
}

QStringList reduplicationCandidates(const QString& sentence, int limit) {
  QStringList out;
  const QStringList c = graphemeClusters(sentence);
  const int n = static_cast<int>(c.size());
  if (n < 2 || limit < 1) return out;

  const std::vector<WordTokenizer::Token> tokens = tokenizer().tokenize(sentence);
  auto tokenOfOwnAt = [&](int i) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const auto& t) { return t.start == i && t.length == 1; });
  };
  auto longTokenStartsAt = [&](int i) {
    return std::any_of(tokens.begin(), tokens.end(), [&](const auto& t) { return t.start == i && t.length >= 2; });
  };

  for (int i = 0; i + 1 < n; ++i) {
    const QString& m = c[i];
    if (!isReduplicableMorpheme(m)) continue;
    // A morpheme that already has its double on either side is skipped, or it would be tripled.
    if ((i > 0 && c[i - 1] == m) || c[i + 1] == m) continue;
    const QString& x = c[i + 1];
    // Digits are not CJK but must pass, for the test of 整 before a number of episodes.
    if (!TextUtil::isCJKCharacter(x) && !isNumberLike(x)) continue;
    // 地 is not among these particles, because it is itself a reason to double.
    if (x.size() == 1 && blockingParticles().contains(x[0])) continue;

    const QString rest = joined(c, i + 1, n);
    // Any one test is enough. 慢地走 passes by 地 and 渐变少 by the word start 变少; 整三集 passes because a
    // number follows 整 and 集 occurs somewhere later. The last test needs the tokenizer to have
    // left the morpheme alone in front of a longer token.
    const bool accepted =
        x == kAdverbialMarker ||
        (m == kWholeMorpheme && isNumberLike(x) && c.indexOf(kEpisode, i + 1) >= 0) ||
        std::any_of(licensingWordStarts().begin(), licensingWordStarts().end(),
                    [&](const QString& start) { return hasCharacterPrefix(rest, start); }) ||
        (tokenOfOwnAt(i) && longTokenStartsAt(i + 1));
    if (!accepted) continue;

    // Each candidate starts from a fresh copy, so it doubles one position even when several
    // qualify.
    QStringList doubled = c;
    doubled.insert(i + 1, m);
    out.append(doubled.join(QString()));
    if (out.size() >= limit) break;
  }
  return out;
}

std::vector<RankedCandidate> rankedCandidates(const QString& sentence, const QStringList& guides) {
  std::vector<RankedCandidate> candidates;
  const QStringList c = graphemeClusters(sentence);
  const int n = static_cast<int>(c.size());
  if (n < 2) return candidates;

  const std::vector<bool> focus = focusPositions(c, guides);
  // Guides that differ nowhere end the search here, before the tagger runs.
  if (std::none_of(focus.begin(), focus.end(), [](bool f) { return f; })) return candidates;
  const std::vector<bool> functionWord = functionWordPositions(sentence, n);

  for (int i = 0; i < n; ++i) {
    const auto ui = static_cast<std::size_t>(i);
    if (!focus[ui] || functionWord[ui] || !TextUtil::isCJKCharacter(c[i])) continue;
    // A character that already belongs to a word is taken as heard right.
    if (dictionaryWordSpan(c, i)) continue;
    // The character is transliterated alone, as in pinyinIndex(), so its key agrees with the one
    // it is filed under there.
    const QString key = tonelessPinyin(c[i]);
    if (key.isEmpty()) continue;

    QStringList replaced = c;
    for (const QString& nearKey : nearKeys(key)) {
      const bool exact = nearKey == key;
      // value() gives an empty list when the index lacks the key, which can happen for an
      // ideograph outside its range.
      for (const QString& r : pinyinIndex().value(nearKey)) {
        if (r == c[i]) continue;
        // One list is reused: each round overwrites position i alone, and the other characters
        // stay as in the sentence.
        replaced[i] = r;
        const std::optional<WordSpan> w = dictionaryWordSpan(replaced, i);
        // No word covered this position before, so a word found now owes its existence to the
        // replacement.
        if (!w) continue;
        bool touchesFunctionWord = false;
        for (int k = w->start; k < w->end; ++k) touchesFunctionWord = touchesFunctionWord || functionWord[static_cast<std::size_t>(k)];
        // A word that takes in a neighbouring function word would swallow part of the grammar, so
        // it is dropped even though the replaced position itself is a content character.
        if (touchesFunctionWord) continue;
        candidates.push_back(RankedCandidate{replaced.join(QString()),
                                             (exact ? kExactSyllableScore : kNearSyllableScore) +
                                                 kScorePerWordCharacter * w->length,
                                             i, exact});
      }
    }
  }
  return candidates;
}

QStringList generate(const QString& sentence, const QStringList& guides, int limit) {
  if (characterCount(sentence) < 2 || limit < 1) return {};
  QStringList result = reduplicationCandidates(sentence, limit);
  // A full result skips the homophone search, which is by far the larger amount of work.
  if (result.size() >= limit) return result;

  std::vector<RankedCandidate> candidates = rankedCandidates(sentence, guides);
  {
    std::vector<std::vector<char32_t>> scalars;
    scalars.reserve(candidates.size());
    for (const RankedCandidate& candidate : candidates) scalars.push_back(unicodeScalars(candidate.text));
    // Indexes are sorted instead of candidates, so that scalars[k] keeps belonging to
    // candidates[k] during the sort; each candidate is then moved once.
    std::vector<std::size_t> order(candidates.size());
    for (std::size_t k = 0; k < order.size(); ++k) order[k] = k;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return precedes(candidates[a], scalars[a], candidates[b], scalars[b]);
    });
    std::vector<RankedCandidate> sorted;
    sorted.reserve(candidates.size());
    for (std::size_t k : order) sorted.push_back(std::move(candidates[k]));
    candidates = std::move(sorted);
  }

  // Groups in ascending position, each with its same-syllable candidates first.
  struct Group {
    QStringList texts;
    int exact = 0;
    int near = 0;
  };
  std::vector<Group> groups;
  // No real position is negative, so the first candidate always opens a group and groups.back() is
  // valid.
  int groupPosition = -1;
  // Reduplication candidates need no entry here: they are one character longer than the sentence,
  // so no homophone candidate can equal them.
  QSet<QString> seen;
  for (const RankedCandidate& candidate : candidates) {
    if (seen.contains(candidate.text)) continue;
    seen.insert(candidate.text);
    if (candidate.position != groupPosition) {
      groups.emplace_back();
      groupPosition = candidate.position;
    }
    Group& group = groups.back();
    // The two kinds are capped separately, so many exact matches cannot crowd out the near ones:
    // five exact and three near leave 2 + 3 texts.
    if (candidate.exactSyllable ? group.exact < kExactSyllablesPerPosition : group.near < kNearSyllablesPerPosition) {
      group.texts.append(candidate.text);
      ++(candidate.exactSyllable ? group.exact : group.near);
    }
  }

  // Each pass takes one text per group, so a small limit still spreads over several positions.
  // Groups a1 a2 and b1 b2 b3 give a1, b1, a2, b2, b3.
  for (int pass = 0; pass < kPasses; ++pass) {
    for (const Group& group : groups) {
      if (pass >= group.texts.size()) continue;
      result.append(group.texts[pass]);
      if (result.size() >= limit) return result;
    }
  }
  return result;
}

}  // namespace vorlane::ASRPhoneticCandidateGenerator
