/*
 * Marks subtitle lines that look misheard and separately runs the items through a chain of
 * rewriting passes. The marking helpers share one set of item indices and read the input texts, so
 * a line stays marked even if a later pass rewrites it. Each pass takes the items the previous one
 * returned, and its changes are appended to one list in pass order. Entity normalisation comes
 * last and adds its own suspects to the set.
 */
#include "core/contextual_asr_corrector.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "repair/asr_phonetic_candidate_generator.h"
#include "repair/contextual_correction_rules.h"
#include "repair/repeated_entity_normalizer.h"

#include <QString>
#include <QStringList>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>
#include <utility>

namespace vorlane {
namespace {

bool isClauseSeparator(QChar c) {
  static const QString separators = QString::fromUtf8("，,。.！!？?；;");
  return separators.contains(c);
}

// A clause or line with its separators and whitespace removed.
QString repetitionKey(const QString& text) {
  QString key;
  key.reserve(text.size());
  forEachScalar(text, [&](char32_t s) {
    if (TextUtil::isWhitespaceScalar(s)) return;
    // A QChar holds one UTF-16 unit, so the range test has to come before the cast: a larger
    // scalar would be cut to its low 16 bits and could pass for a separator, as U+1FF0C would for
    // the full-width comma U+FF0C.
    if (s <= 0xFFFF && isClauseSeparator(QChar(static_cast<char16_t>(s)))) return;
    appendScalar(key, s);
  });
  return key;
}

// Empty pieces are dropped, so doubled or leading separators yield nothing: "好的，，走。" gives "好的"
// and "走". An ASCII full stop splits too, so "3.5" becomes "3" and "5".
QStringList clauses(const QString& text) {
  QStringList pieces;
  QString piece;
  for (const QChar c : text) {
    if (isClauseSeparator(c)) {
      if (!piece.isEmpty()) pieces << piece;
      piece.clear();
    } else {
      piece += c;
    }
  }
  // Text after the last separator is still a clause; without this, a line with no punctuation
  // would give none.
  if (!piece.isEmpty()) pieces << piece;
  return pieces;
}

// A clause said twice in one line, or a line said twice in a row.
void markRepetitions(const std::vector<SubtitleItem>& items, std::set<int>& suspects) {
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    QStringList keys;
    for (const QString& clause : clauses(items[i].text)) {
      const QString key = repetitionKey(clause);
      // Short clauses are left out before neighbours are compared, so a filler between two equal
      // clauses does not hide the repeat: "你在哪里，嗯，你在哪里" keeps two equal keys and is marked.
      if (characterCount(key) >= 3) keys << key;
    }
    for (int k = 1; k < keys.size(); ++k) {
      if (keys[k] == keys[k - 1]) {
        suspects.insert(i);
        break;
      }
    }
    if (i >= 1) {
      const QString key = repetitionKey(items[i].text);
      // Both lines are marked. The minimum of four characters spares short replies said twice, and
      // also stops two lines of bare punctuation, whose keys are empty, from matching.
      if (characterCount(key) >= 4 && key == repetitionKey(items[i - 1].text)) {
        suspects.insert(i - 1);
        suspects.insert(i);
      }
    }
  }
}

bool isAsciiLetter(QChar c) { return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'); }

// Anything but an ASCII letter ends a word, digits included: "gpt4o" gives "gpt" and "o".
QStringList asciiWords(const QString& text) {
  QStringList words;
  QString word;
  for (const QChar c : text) {
    if (isAsciiLetter(c)) {
      word += c;
    } else if (!word.isEmpty()) {
      words << word;
      word.clear();
    }
  }
  if (!word.isEmpty()) words << word;
  return words;
}

// Odd lower-case Latin words inside Chinese lines, very short lines and a
// known garble; fills the index of Latin words for the near-duplicate test.
void markOddLines(const std::vector<SubtitleItem>& items, std::set<int>& suspects,
                  std::map<QString, std::set<int>>& latinWordIndex) {
  static const QString garbles[] = {QString::fromUtf8("爸爸妈"), QString::fromUtf8("妈妈爸")};
  for (int i = 0; i < static_cast<int>(items.size()); ++i) {
    const QString& text = items[i].text;
    const bool chinese = TextUtil::containsCJK(text);
    for (const QString& word : asciiWords(text)) {
      if (word.size() < 2) continue;
      const QString lower = word.toLower();
      latinWordIndex[lower].insert(i);
      // The index above takes words of two letters or more from every line, while this mark needs
      // a Chinese line and at most six lower-case letters. "deepseek", with eight, is indexed but
      // not marked here.
      if (chinese && word == lower && word.size() <= 6) suspects.insert(i);
    }
    const double duration = items[i].end - items[i].start;
    // A zero or negative duration means unusable times, not a short line, so it is excluded.
    if (duration > 0 && duration < 0.75 && TextUtil::cnLen(text) <= 3 && TextUtil::containsSubtitleContent(text))
      suspects.insert(i);
    if (text.contains(garbles[0]) || text.contains(garbles[1])) suspects.insert(i);
  }
}

// Two Latin words one edit apart (deepseek, deepsek): one of them is likely misheard.
void markNearDuplicateWords(const std::map<QString, std::set<int>>& latinWordIndex, std::set<int>& suspects) {
  // These pointers refer to the map's own keys and sets, so the map must outlive the list and stay
  // unchanged.
  std::vector<std::pair<const QString*, const std::set<int>*>> words;
  for (const auto& [word, indices] : latinWordIndex)
    if (word.size() >= 3) words.emplace_back(&word, &indices);
  for (size_t a = 0; a < words.size(); ++a) {
    for (size_t b = a + 1; b < words.size(); ++b) {
      const QString& x = *words[a].first;
      const QString& y = *words[b].first;
      // A length gap above one already needs two edits, so the costlier distance is skipped.
      if (std::abs(x.size() - y.size()) > 1) continue;
      if (editDistanceWithin(unicodeScalars(x), unicodeScalars(y), 1) != 1) continue;
      // Nothing here tells which spelling is right, so the lines of both words are marked.
      suspects.insert(words[a].second->begin(), words[a].second->end());
      suspects.insert(words[b].second->begin(), words[b].second->end());
    }
  }
}

void markLikelyLostReduplications(const std::vector<SubtitleItem>& items, std::set<int>& suspects) {
  for (int i = 0; i < static_cast<int>(items.size()); ++i)
    if (!ASRPhoneticCandidateGenerator::reduplicationCandidates(items[i].text, 8).isEmpty()) suspects.insert(i);
}

void append(std::vector<ContextualASRCorrector::Change>& to, std::vector<ContextualASRCorrector::Change> from) {
  to.insert(to.end(), std::make_move_iterator(from.begin()), std::make_move_iterator(from.end()));
}

}  // namespace

ContextualASRCorrector::Result ContextualASRCorrector::correct(const std::vector<SubtitleItem>& items) {
  Result result;
  if (items.empty()) return result;

  // Suspects, read from the input texts.
  std::set<int> suspects;
  std::map<QString, std::set<int>> latinWordIndex;
  markRepetitions(items, suspects);
  // Must run before the near-duplicate test, which would otherwise find an empty word index.
  markOddLines(items, suspects, latinWordIndex);
  markNearDuplicateWords(latinWordIndex, suspects);
  markLikelyLostReduplications(items, suspects);

  // Rewrites, each pass on the texts the one before left.
  auto pass = ContextualCorrectionRules::applyPhraseTable(items);
  append(result.changes, std::move(pass.changes));
  pass = ContextualCorrectionRules::applyDocumentRules(std::move(pass.items));
  append(result.changes, std::move(pass.changes));
  pass = ContextualCorrectionRules::applyNeighbourRules(std::move(pass.items));
  append(result.changes, std::move(pass.changes));
  pass = ContextualCorrectionRules::applyRegularExpressionRewrite(std::move(pass.items));
  append(result.changes, std::move(pass.changes));
  pass = ContextualCorrectionRules::propagateTitleMarks(std::move(pass.items));
  append(result.changes, std::move(pass.changes));

  Result entities = RepeatedEntityNormalizer::normalizeRepeatedEntities(std::move(pass.items));
  append(result.changes, std::move(entities.changes));
  suspects.insert(entities.suspectIndices.begin(), entities.suspectIndices.end());

  result.items = std::move(entities.items);
  // The set hands the indices over in ascending order without duplicates, however many tests
  // marked a line.
  result.suspectIndices.assign(suspects.begin(), suspects.end());
  return result;
}

}  // namespace vorlane
