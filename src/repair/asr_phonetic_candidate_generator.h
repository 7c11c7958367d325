#pragma once

// Alternative wordings of one recognised Chinese sentence, for an audio
// review that decodes the sentence again and keeps the wording the audio
// supports. Two kinds of Mandarin recognition errors are targeted:
//
// - a doubled one-character adverb or adjective heard only once (慢地走 for
//   慢慢地走, 渐变少 for 渐渐变少): reduplication candidates, one character
//   longer than the sentence;
// - one character replaced by another of the same or nearly the same
//   sound, kept only when the replacement forms a dictionary word with its
//   neighbours: homophone candidates, as long as the sentence.
//
// Every operation is pure. The shared data (the pinyin index, the set of
// reduplicable morphemes and the word-test cache) are created once per
// process on first use, thread-safely; all operations may run concurrently.
// Positions and lengths count characters (grapheme clusters).

#include "platform/language/count_limited_cache.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace vorlane::ASRPhoneticCandidateGenerator {

// One homophone candidate before ranking.
struct RankedCandidate {
  QString text;        // the whole candidate sentence
  double score = 0;    // 1.0 same syllable, 0.82 near syllable, + 0.04 per character of the word formed
  int position = 0;    // character offset of the replaced character
  bool exactSyllable = false;  // the replacement has the replaced character's toneless pinyin

  bool operator==(const RankedCandidate&) const = default;
};

// The dictionary word (2 to 4 CJK characters) that covers a position:
// characters [start, end), length = end - start.
struct WordSpan {
  int length = 0;
  int start = 0;
  int end = 0;

  bool operator==(const WordSpan&) const = default;
};

// At most `limit` alternative wordings of the sentence, without duplicates:
// first the reduplication candidates, then homophone candidates interleaved
// over the replaced positions (each position's best first). With guides
// (other wordings of the same sentence) only the positions where they differ
// from the sentence are searched; guides equal to the sentence leave only
// the reduplication candidates. Empty for fewer than two characters or a
// limit below 1.
QStringList generate(const QString& sentence, const QStringList& guides, int limit);

// At most `limit` sentences, each the input with one reduplicable morpheme
// doubled where the context asks for it (before 地, before a licensing word
// such as 变少, 整 before a number of episodes, a one-character word before a
// longer word), in ascending order of the doubled position.
QStringList reduplicationCandidates(const QString& sentence, int limit);

// One of the 31 one-character morphemes that are doubled in speech (渐, 慢, 轻, ...).
bool isReduplicableMorpheme(const QString& character);

// The toneless pinyin key: letters only, lower case (中 → zhong); empty when
// the transliteration is unavailable or the text has no letters.
QString tonelessPinyin(const QString& text);

// The text is one word of the tokenizer's dictionary. Cached in wordCache().
bool isDictionaryWord(const QString& text);

// The generator's own cache of word-test answers: at most 16384 entries,
// safe for concurrent use.
CountLimitedCache<QString, bool>& wordCache();

// The longest dictionary word of 2, 3 or 4 CJK characters among
// `characters` that covers `position`; among words of one length the one
// starting first. None when no such word exists.
std::optional<WordSpan> dictionaryWordSpan(const QStringList& characters, int position);

// Every ideograph of U+4E00…U+9FFF with a non-empty toneless pinyin key,
// listed under its key in ascending code-point order. Built once, on first use.
const QHash<QString, QStringList>& pinyinIndex();

// The homophone candidates of the sentence before ranking and grouping, in
// ascending position (guides as for generate()).
std::vector<RankedCandidate> rankedCandidates(const QString& sentence, const QStringList& guides);

}  // namespace vorlane::ASRPhoneticCandidateGenerator
