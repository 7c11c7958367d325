/*
 * Adds punctuation to reviewed text from the timed words, either by copying the marks the words
 * carry or by placing commas at pauses between them. Both ways gather the letters and digits of
 * the words in a slightly widened time window, align them with those of the text, and carry
 * positions across through that map. Only marks are inserted; the characters of the text keep
 * their order and content. When the words offer nothing usable, the text comes back as it was.
 */
#include "segmentation/resegmenter/recognized_punctuation.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/resegmenter/resegmenter_text.h"
#include "segmentation/word_breaker/word_breaker.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <algorithm>
#include <optional>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

using detail::isLetterOrDigit;
using WordBreaker::detail::isOneOf;

constexpr QStringView kClosingMarks = u"》〉」』”’）)】]";
constexpr QStringView kCommaBlockingMarks = u"，。！？；,!?;";

// Character i belongs to the number beside it (1,200, 7:30, 3.95%).
bool isNumberMark(const QStringList& characters, qsizetype i) {
  return TextUtil::numberSymbolRole(i > 0 ? characters[i - 1] : QString(), characters[i],
                                    i + 1 < characters.size() ? characters[i + 1] : QString()) !=
         TextUtil::NumberSymbol::none;
}

// The full-width form of a transferable mark; none for any other character.
std::optional<QString> transferableMark(QStringView character) {
  // An ASCII full stop becomes 。 here whatever its role, so callers must first rule out marks
  // inside numbers; otherwise the point of 3.95 would turn into a sentence end.
  if (character.size() != 1) return std::nullopt;
  switch (character.front().unicode()) {
    case u'。': case u'，': case u'、': case u'；': case u'：': case u'！': case u'？':
      return character.toString();
    case u'.': return QStringLiteral("。");
    case u',': return QStringLiteral("，");
    case u';': return QStringLiteral("；");
    case u':': return QStringLiteral("：");
    case u'!': return QStringLiteral("！");
    case u'?': return QStringLiteral("？");
    default: return std::nullopt;
  }
}

struct RecordedMark {
  int letter;  // index into the words' letters
  QString mark;
};

void writeMarks(QString& out, QStringList& pending) {
  for (const QString& mark : pending) {
    out += mark;
    out += detail::kCopiedMarkSeparator;
  }
  pending.clear();
}

// With the words "你好，" and "世界" and the text 你好世界, the comma is recorded at letter 1 of A, maps to
// letter 1 of B, and is written before 世 together with its separator.
QString transferredText(const QString& T, double s, double e, const std::vector<TimedWord>& words) {
  const double from = s - 0.18;
  const double to = e + 0.18;
  const detail::WordRange range = detail::candidateWords(words, from, to);

  QStringList A;
  std::vector<RecordedMark> recorded;
  QStringList spoken;  // the window words' characters, so that a mark sees its neighbours
  for (std::size_t w = range.first; w < range.last; ++w) {
    const TimedWord& word = words[w];
    // All characters of the window go into one list before any is judged, because a number such as
    // 1,200 may be spread over several words.
    if (word.end >= from && word.start <= to) spoken += graphemeClusters(word.text);
  }
  for (qsizetype i = 0; i < spoken.size(); ++i) {
    const QString& character = spoken[i];
    if (isLetterOrDigit(character)) {
      // A mark hangs on the last letter before it, so marks ahead of the window's first letter
      // have nothing to hold on to and are dropped.
      A.append(character);
    } else if (!A.isEmpty() && !isNumberMark(spoken, i)) {
      if (auto mark = transferableMark(character)) recorded.push_back({static_cast<int>(A.size()) - 1, *mark});
    }
  }
  if (recorded.empty() || A.isEmpty()) return T;

  const QStringList C = graphemeClusters(T);
  QStringList B;
  for (const QString& character : C)
    if (isLetterOrDigit(character)) B.append(character);
  if (B.isEmpty()) return T;

  const std::vector<int> map = detail::alignLetters(A, B);
  std::vector<QStringList> marksAt(static_cast<std::size_t>(B.size()));
  bool any = false;
  for (const RecordedMark& r : recorded) {
    // A negative entry means that the heard letter has no partner in the text, and its mark is
    // lost with it.
    const int q = map[static_cast<std::size_t>(r.letter)];
    if (q < 0) continue;
    QStringList& list = marksAt[static_cast<std::size_t>(q)];
    // Only a directly repeated mark is dropped, as when one word ends in ， and the next is ，
    // alone.
    if (!list.isEmpty() && list.back() == r.mark) continue;
    list.append(r.mark);
    any = true;
  }
  if (!any) return T;

  // Marks wait past what holds on to the character before them: closing
  // quotes, the symbols of a number (3.95%) and any other mark that is
  // neither punctuation of its own nor an opening one (C#, 它们——).
  const auto staysBefore = [&](qsizetype i) {
    const QString& character = C[i];
    if (isOneOf(character, kClosingMarks) || isNumberMark(C, i)) return true;
    return !isLetterOrDigit(character) && !TextUtil::isWhitespaceCharacter(character) &&
           !transferableMark(character) && !TextUtil::isOpeningMark(character) && !TextUtil::isNameJoiner(character) &&
           character != detail::kCopiedMarkSeparator;
  };
  QString out;
  out.reserve(T.size() + 8);
  QStringList pending;
  int k = 0;
  for (qsizetype i = 0; i < C.size(); ++i) {
    const QString& character = C[i];
    // In 他说「好」走 with a comma after 好, the comma waits while 」 is copied and is written just before
    // 走, giving 他说「好」，走 with the separator after the comma.
    if (!pending.isEmpty() && !staysBefore(i)) writeMarks(out, pending);
    out += character;
    if (!isLetterOrDigit(character)) continue;
    // k counts the letters of C in the order in which B was built, with the same test. It has to
    // advance for each letter, with or without marks, or later marks would land on the wrong one.
    const QStringList& marks = marksAt[static_cast<std::size_t>(k++)];
    if (marks.isEmpty()) continue;
    // Looks past the same characters that the marks would wait for, so a 。 after a closing quote
    // also counts as punctuation already present.
    qsizetype j = i + 1;
    while (j < C.size() && staysBefore(j)) ++j;
    if (j < C.size() && transferableMark(C[j])) continue;  // the text has punctuation there already
    // The parts of a name joined by its middle dot take no mark between them.
    if (j < C.size() && TextUtil::isNameJoiner(C[j])) continue;
    pending = marks;
  }
  // Marks that belong to the last letter have no following character to trigger them and are
  // written here.
  writeMarks(out, pending);
  return out;
}

}  // namespace

SubtitleItem transferRecognizedPunctuation(const SubtitleItem& line, const std::vector<TimedWord>& words) {
  return SubtitleItem(transferredText(line.text, line.start, line.end, words), line.start, line.end);
}

// Each pause between neighbouring words is traced to a position in the text and then has to pass
// tests of distance, confidence and grammar. Positions are collected first and inserted at the
// end, so the indices stay valid during the checks.
QString insertingPauseCommas(const QString& text, const std::vector<TimedWord>& words, double start, double end) {
  const double from = start - 0.2;
  const double to = end + 0.2;
  const detail::WordRange range = detail::candidateWords(words, from, to);

  // The window words with letters or digits, and A: their letters in order.
  std::vector<const TimedWord*> window;
  QStringList A;
  std::vector<int> endOf;  // |A| after each window word
  for (std::size_t w = range.first; w < range.last; ++w) {
    const TimedWord& word = words[w];
    if (!(word.end >= from && word.start <= to)) continue;
    const qsizetype before = A.size();
    for (const QString& character : graphemeClusters(word.text))
      if (isLetterOrDigit(character)) A.append(character);
    // Words without letters are skipped, so with 你好, ， and 世界 the pause is measured from the end
    // of 你好 to the start of 世界.
    if (A.size() == before) continue;
    window.push_back(&word);
    endOf.push_back(static_cast<int>(A.size()));
  }
  if (window.size() < 2) return text;

  QStringList C = graphemeClusters(text);
  QStringList B;
  std::vector<int> positionOf;  // position in C of each element of B
  for (qsizetype i = 0; i < C.size(); ++i) {
    if (!isLetterOrDigit(C[i])) continue;
    B.append(C[i]);
    positionOf.push_back(static_cast<int>(i));
  }
  if (A.size() < 2 || B.size() < 2) return text;

  const std::vector<int> map = detail::alignLetters(A, B);
  const auto matched = std::count_if(map.begin(), map.end(), [](int q) { return q >= 0; });
  // The share is taken of the longer sequence: 5 matches between 10 and 8 letters give 0.5 and
  // leave the text alone, while 6 give 0.6 and go on.
  if (static_cast<double>(matched) / static_cast<double>(std::max(A.size(), B.size())) < 0.55) return text;

  const int sizeA = static_cast<int>(A.size());
  const int sizeC = static_cast<int>(C.size());
  std::optional<WordBreaker::BoundarySet> semantic;  // computed on first need
  std::vector<int> commas;
  for (std::size_t k = 0; k + 1 < window.size(); ++k) {
    const TimedWord& left = *window[k];
    const TimedWord& right = *window[k + 1];
    const double g = right.start - left.end;
    // Written as a negated comparison, this also rejects a gap that is NaN.
    if (!(g >= 0.3)) continue;
    const int e = endOf[k];
    if (!(e > 0 && e < sizeA)) continue;
    // L and R are the nearest matched letters within four on either side of the pause, so a few
    // misheard letters at the seam do not lose it.
    int L = -1;
    for (int a = e - 1; a >= std::max(0, e - 4) && L < 0; --a)
      if (map[static_cast<std::size_t>(a)] >= 0) L = a;
    int R = -1;
    for (int a = e; a <= std::min(e + 3, sizeA - 1) && R < 0; ++a)
      if (map[static_cast<std::size_t>(a)] >= 0) R = a;
    if (L < 0 || R < 0) continue;
    const int l = map[static_cast<std::size_t>(L)];
    const int r = map[static_cast<std::size_t>(R)];
    // More than four text letters between the two matches would leave the place of the pause too
    // uncertain.
    if (!(l < r && r - l <= 5)) continue;
    const int p = positionOf[static_cast<std::size_t>(r)];
    // For 今天天气我们出门 with a pause after 气, p is 4 and 4 characters follow, which just passes; a
    // shorter text can take no comma. The test also keeps C[p - 1] and C[p] in range below.
    if (p < 4 || sizeC - p < 4) continue;
    if (!WordBreaker::isLegalBoundary(text, p)) continue;
    const QString leftText = QStringList(C.mid(0, p)).join(QString());
    const QString rightText = QStringList(C.mid(p)).join(QString());
    // The less certain word decides. A word without a confidence counts as 0.75 and so does not
    // block the comma.
    const double confidence = std::min(left.confidence.value_or(0.75), right.confidence.value_or(0.75));
    if (!(confidence >= 0.35)) continue;
    if (!(g >= 0.48)) {
      // Depends only on the text, so one computation serves all pauses.
      if (!semantic) semantic = WordBreaker::semanticBoundaries(text, 6, 6);
      if (!semantic->contains(p)) continue;
    }
    if (WordBreaker::splitsProtectedModifier(leftText, rightText) ||
        WordBreaker::separatesInstrumentFromFollowingPredicate(leftText, rightText) ||
        WordBreaker::separatesPredicateFromObject(leftText, rightText) ||
        WordBreaker::separatesOpenPredicateFromVerbComplement(leftText, rightText) ||
        WordBreaker::separatesModifierFromHead(leftText, rightText) ||
        WordBreaker::startsWithDependentNominalHead(rightText) || WordBreaker::hasDependentBeginning(rightText))
      continue;
    // A pause of 1.2 s or more outweighs an incomplete ending, but none of the grammar tests above
    // it.
    if (WordBreaker::hasIncompleteEnding(leftText) && !(g >= 1.2)) continue;
    if (isOneOf(C[p - 1], kCommaBlockingMarks) || isOneOf(C[p], kCommaBlockingMarks)) continue;
    commas.push_back(p);
  }
  if (commas.empty()) return text;

  // Inserting from the right keeps the remaining positions valid: with 4 and 9, a comma placed at
  // 4 first would shift the other place to 10. Sorting also brings equal positions together for
  // unique; two pauses around an unmatched word can lead to the same letter.
  std::sort(commas.begin(), commas.end(), std::greater<>());
  commas.erase(std::unique(commas.begin(), commas.end()), commas.end());
  for (int p : commas) C.insert(p, QStringLiteral("，"));
  return C.join(QString());
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
