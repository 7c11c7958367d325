#include "segmentation/resegmenter/speech_confirmation.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/resegmenter/resegmenter_text.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

// The last letter or number of the text; empty when it has none.
QString lastLetterOrDigit(const QString& text) {
  const QStringList characters = graphemeClusters(text);
  for (auto it = characters.crbegin(); it != characters.crend(); ++it)
    if (detail::isLetterOrDigit(*it)) return *it;
  return {};
}

bool hasLetterOrDigit(const QString& text) {
  for (const QString& character : graphemeClusters(text))
    if (detail::isLetterOrDigit(character)) return true;
  return false;
}

}  // namespace

std::optional<std::size_t> lastLetteredWordIndex(const std::vector<TimedWord>& words, double time) {
  // Every word is looked at: in start order a long word ends after shorter
  // ones that follow it.
  for (std::size_t i = words.size(); i-- > 0;) {
    if (words[i].end <= time && hasLetterOrDigit(words[i].text)) return i;
  }
  return std::nullopt;
}

bool separatesVerbFromBareObject(const QString& left, const QString& right) {
  using WordBreaker::detail::lastTag;
  using WordBreaker::detail::tagList;
  if (lastTag(left) != LexicalClass::verb) return false;
  const std::vector<LexicalClass> tags = tagList(right);
  if (tags.empty()) return false;
  const LexicalClass first = tags.front();
  if (first == LexicalClass::noun || first == LexicalClass::pronoun || first == LexicalClass::determiner) {
    return std::none_of(tags.begin() + 1, tags.end(),
                        [](LexicalClass t) { return t == LexicalClass::verb || t == LexicalClass::adjective; });
  }
  return first == LexicalClass::classifier || first == LexicalClass::number;
}

bool boundaryHoldsInSpeech(const QString& left, const QString& right, const std::vector<TimedWord>& words,
                           double leftEnd, double rightStart) {
  // Left word: the last one (in index order) ending inside
  // [leftEnd - 1.2, leftEnd + 0.18]; right word: the first one with content
  // starting inside [rightStart - 0.18, rightStart + 1.2]. Neither list is
  // sorted by the time looked at, so both scans go all the way.
  const double leftTo = leftEnd + 0.18;
  const double leftFrom = leftEnd - 1.2;
  const TimedWord* leftWord = nullptr;
  for (auto it = words.rbegin(); it != words.rend() && !leftWord; ++it) {
    if (it->end >= leftFrom && it->end <= leftTo) leftWord = &*it;
  }
  if (!leftWord) return false;

  const double rightFrom = rightStart - 0.18;
  const double rightTo = rightStart + 1.2;
  const TimedWord* rightWord = nullptr;
  for (auto it = words.begin(); it != words.end() && !rightWord; ++it) {
    if (it->start >= rightFrom && it->start <= rightTo && TextUtil::containsSubtitleContent(it->text)) rightWord = &*it;
  }

  const bool heardSentenceEnd = std::any_of(leftWord->text.begin(), leftWord->text.end(), [](QChar c) {
    return detail::kSentenceMarks.contains(c);
  });
  if (!heardSentenceEnd) return rightWord && rightWord->start - leftWord->end > 0.8;

  const auto reference = lastLetteredWordIndex(words, leftWord->end + 0.18);
  const QString heard = reference ? lastLetterOrDigit(words[*reference].text) : QString();
  const QString written = lastLetterOrDigit(left);
  if (heard.isEmpty() || written.isEmpty() || heard == written) return true;

  if (separatesVerbFromBareObject(left, right) || WordBreaker::separatesPredicateFromObject(left, right) ||
      WordBreaker::separatesOpenPredicateFromVerbComplement(left, right))
    return false;
  return !WordBreaker::separatesModifierFromHead(left, right);
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
