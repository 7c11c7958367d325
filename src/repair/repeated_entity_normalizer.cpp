#include "repair/repeated_entity_normalizer.h"

#include "core/text_util.h"
#include "platform/language/latin_transliterator.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <QHash>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <utility>

namespace vorlane::RepeatedEntityNormalizer {
namespace {

using Change = ContextualASRCorrector::Change;

bool isAllCJK(const QString& text) {
  if (text.isEmpty()) return false;
  bool all = true;
  forEachScalar(text, [&](char32_t s) { all = all && TextUtil::isCJK(s); });
  return all;
}

// Non-overlapping occurrences, scanning from the start.
int occurrences(const QString& text, const QString& needle) {
  int count = 0;
  for (qsizetype at = text.indexOf(needle); at >= 0; at = text.indexOf(needle, at + needle.size())) ++count;
  return count;
}

// Two lines are one utterance only when the pause between them is shorter
// than the post-recognition stage's own gap limit, and the merged line may
// last no longer than the timing pass allows a line: nothing retimes it
// afterwards.
constexpr double kMaximumMergeGap = 1.0;
constexpr double kMaximumMergedDuration = 7.0;

const QString& protectedSet() {
  static const QString set = QString::fromUtf8("0123456789零一二三四五六七八九十百千万亿两㈠㈡㈢不没無无未非别別莫勿甭");
  return set;
}

// The candidate terms of one call: how often each was seen, and the terms
// under each pinyin key.
struct Vocabulary {
  QHash<QString, int> counts;
  QHash<QString, QStringList> byKey;

  void add(const QString& term) { ++counts[term]; }
  void index() {
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
      if (it.value() > 0) byKey[pinyinKey(it.key())].append(it.key());
  }
};

}  // namespace

QString pinyinKey(const QString& text) {
  QStringList words;
  if (const std::optional<QStringList> latin = LatinTransliterator::latinWords(text)) {
    words = *latin;
  } else {
    QString word;
    forEachScalar(text.toLower(), [&](char32_t s) {
      if (QChar::isLetter(s)) {
        appendScalar(word, s);
      } else if (!word.isEmpty()) {
        words << word;
        word.clear();
      }
    });
    if (!word.isEmpty()) words << word;
  }
  return words.join(QLatin1Char('|'));
}

QString protectedCharacters(const QString& text) {
  QString kept;
  for (const QString& c : graphemeClusters(text))
    if (protectedSet().contains(c)) kept += c;
  return kept;
}

bool isSingleWord(const QString& text) { return WordTokenizer().isSingleWord(text); }

ContextualASRCorrector::Result normalizeRepeatedEntities(std::vector<SubtitleItem> items) {
  ContextualASRCorrector::Result result;
  QSet<int> suspects;
  const int n = static_cast<int>(items.size());
  const WordTokenizer tokenizer;

  // A name heard both ways in one transcript: the recogniser's 台蛋 is 台大.
  {
    QString joined;
    for (const SubtitleItem& item : items) joined += item.text;
    const QString right = QString::fromUtf8("台大");
    const QString wrong = QString::fromUtf8("台蛋");
    if (joined.contains(right) && joined.contains(wrong)) {
      for (int i = 0; i < n; ++i) {
        if (!items[i].text.contains(wrong)) continue;
        const QString before = items[i].text;
        items[i].text.replace(wrong, right);
        result.changes.emplace_back(i, before, items[i].text);
      }
    }
  }

  Vocabulary vocabulary;
  for (const SubtitleItem& item : items) {
    const QString trimmed = TextUtil::strip(item.text);
    const int length = characterCount(trimmed);
    if (length >= 3 && length <= 14 && isAllCJK(trimmed)) vocabulary.add(trimmed);
    for (const WordTokenizer::Token& token : tokenizer.tokenize(item.text)) {
      if (token.length < 2 || token.length > 4 || !isAllCJK(token.text)) continue;
      if (isSingleWord(token.text)) vocabulary.add(token.text);
    }
  }
  vocabulary.index();

  // Two short lines that together sound like exactly one known term.
  std::vector<bool> emptiedByMerge(items.size(), false);
  for (int w = 1; w < n; ++w) {
    // A line emptied by a merge keeps its times; joining it again would move
    // the next line's text onto them.
    if (emptiedByMerge[size_t(w - 1)]) continue;
    const double mergedEnd = std::max(items[w - 1].end, items[w].end);
    if (!(items[w].start - items[w - 1].end < kMaximumMergeGap) ||
        !(mergedEnd - items[w - 1].start <= kMaximumMergedDuration))
      continue;
    const QString joined = items[w - 1].text + items[w].text;
    const int length = characterCount(joined);
    if (length < 3 || length > 14) continue;
    const QString key = pinyinKey(joined);
    QStringList candidates;
    for (const QString& term : vocabulary.byKey.value(key))
      if (term != joined && characterCount(term) == length) candidates << term;
    if (candidates.size() != 1 || protectedCharacters(joined) != protectedCharacters(candidates.front())) continue;
    items[w - 1].text = candidates.front();
    items[w - 1].end = mergedEnd;
    items[w].text.clear();
    emptiedByMerge[size_t(w)] = true;
    result.changes.emplace_back(w - 1, joined, candidates.front());
  }

  // Windows of 4, 3 and 2 characters that are no word but sound like a term.
  std::vector<QString> kept;
  kept.reserve(items.size());
  for (const SubtitleItem& item : items) kept.push_back(item.text);
  const auto occurrencesInTranscript = [&](const QString& needle) {
    int total = 0;
    for (const QString& text : kept) total += occurrences(text, needle);
    return total;
  };

  for (int i = 0; i < n; ++i) {
    QStringList chars = graphemeClusters(items[i].text);
    const int count = static_cast<int>(chars.size());
    std::vector<std::pair<int, int>> words;  // [start, end) of multi-character CJK tokens
    for (const WordTokenizer::Token& token : tokenizer.tokenize(items[i].text))
      if (token.length >= 2 && isAllCJK(token.text)) words.emplace_back(token.start, token.end());

    for (const int s : {4, 3, 2}) {
      int p = 0;
      while (p + s <= count) {
        const QString window = chars.mid(p, s).join(QString());
        const bool overlapsWord = std::any_of(words.begin(), words.end(), [&](const std::pair<int, int>& r) {
          return r.first < p + s && r.second > p;
        });
        if (!isAllCJK(window) || overlapsWord || isSingleWord(window)) {
          ++p;
          continue;
        }
        QStringList candidates;
        for (const QString& term : vocabulary.byKey.value(pinyinKey(window)))
          if (term != window && characterCount(term) == s) candidates << term;
        if (candidates.isEmpty()) {
          ++p;
          continue;
        }
        if (candidates.size() > 1) {
          suspects.insert(i);
          ++p;
          continue;
        }
        const QString& term = candidates.front();
        if (protectedCharacters(window) != protectedCharacters(term)) {
          ++p;
          continue;
        }
        if (vocabulary.counts.value(window) > 0) {
          // The stretch is a known term itself (a short line): two terms of
          // one sound, so neither may overwrite the other.
          suspects.insert(i);
          ++p;
          continue;
        }
        const QStringList termChars = graphemeClusters(term);
        int differing = 0;
        for (int k = 0; k < s; ++k)
          if (chars[p + k] != termChars[k]) ++differing;
        if (differing == 1 || (vocabulary.counts.value(term) >= 3 && occurrencesInTranscript(window) >= 2)) {
          for (int k = 0; k < s; ++k) chars[p + k] = termChars[k];
          result.changes.emplace_back(i, window, term);
          p += static_cast<int>(termChars.size());
        } else {
          suspects.insert(i);
          ++p;
        }
      }
    }
    items[i].text = chars.join(QString());
  }

  result.items = std::move(items);
  result.suspectIndices.assign(suspects.begin(), suspects.end());
  std::sort(result.suspectIndices.begin(), result.suspectIndices.end());
  return result;
}

}  // namespace vorlane::RepeatedEntityNormalizer
