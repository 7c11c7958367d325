/*
 * Joins subtitle lines that are too short or badly parted onto a neighbour, in two passes that
 * edit the lines and their source indices in step so that entry i of one list belongs to entry i
 * of the other. The first pass works by rule on seams between different source lines, where a few
 * Latin letters or digits meet Chinese text. The second takes very short lines and lets a break
 * probability choose the side to join. That probability is read from the boundary model on the
 * left text, a punctuation token recovered from the timed words, and the right text put together.
 * Both passes work on copies and leave their arguments untouched.
 */
#include "segmentation/resegmenter/fragment_joining.h"

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/boundary_model/transformer_boundary_model.h"
#include "segmentation/resegmenter/resegmenter_text.h"
#include "segmentation/resegmenter/speech_confirmation.h"

#include <QStringView>

#include <cmath>

namespace vorlane::ReviewedSubtitleResegmenter {

namespace {

// Inclusive limit: a gap of exactly 0.5 s can still be joined, whereas kAbsorptionMaxGap is
// compared strictly and 0.8 s is already too far.
constexpr double kFragmentJoinMaxGap = 0.5;
constexpr double kAbsorptionMaxGap = 0.8;
constexpr double kPunctuationSlack = 0.5;
constexpr double kDefaultThreshold = 0.715;
constexpr int kShortFragmentMax = 4;

constexpr QStringView kBracketsAndQuotes = u"《》「」『』“”‘’（）()【】[]";

// Covers only U+4E00 to U+9FFF, so an ideograph from an extension block does not make a seam a
// fragment break.
bool isCJKIdeograph(char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; }
bool isAsciiAlnum(char32_t c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9'); }

SubtitleItem plainLine(const QString& text, double start, double end) { return SubtitleItem(text, start, end); }

bool fitsWidth(const QString& text, int hardMax) {
  return std::ceil(TextUtil::subtitleDisplayWidth(text)) <= static_cast<double>(hardMax);
}

std::optional<char32_t> lastLetterOrDigit(const QString& text) {
  const auto scalars = text.toUcs4();
  for (auto it = scalars.rbegin(); it != scalars.rend(); ++it)
    if (QChar::isLetterOrNumber(*it)) return *it;
  return std::nullopt;
}

std::optional<char32_t> firstLetterOrDigit(const QString& text) {
  for (const char32_t c : text.toUcs4())
    if (QChar::isLetterOrNumber(c)) return c;
  return std::nullopt;
}

// Each scalar has to be punctuation, and one bracket or quote rejects the whole token: "，" passes,
// "。」" does not. The 0xFFFF test comes before the cast so that a larger scalar is not cut down to
// an unrelated character.
bool isPunctuationToken(const QString& token) {
  if (token.isEmpty()) return false;
  for (const char32_t c : token.toUcs4()) {
    if (!QChar::isPunct(c)) return false;
    if (c <= 0xFFFF && kBracketsAndQuotes.contains(QChar(static_cast<char16_t>(c)))) return false;
  }
  return true;
}

// Surrounding whitespace is ignored. The mark set includes the semicolons, so a line ending in ；
// counts as closed here too.
bool endsWithSentenceMark(const QString& text) {
  const QString trimmed = TextUtil::strip(text);
  return !trimmed.isEmpty() && detail::kSentenceMarks.contains(trimmed.back());
}

// b must not be empty, because its first element is read unchecked. 用AB | 中文 is a break (run of
// 2), but 用ABCD | 中文 is not (run of 4). In the other direction the whole of b counts, not just its
// Latin run: 中文 | 1a has size 2 and qualifies, 中文 | 1a中文 has size 4 and does not.
bool isFragmentBreak(const std::vector<char32_t>& a, const std::vector<char32_t>& b) {
  std::size_t run = 0;
  while (run < a.size() && isAsciiAlnum(a[a.size() - 1 - run])) ++run;
  if (run >= 1 && run <= 3 && isCJKIdeograph(b.front())) return true;
  return !a.empty() && isCJKIdeograph(a.back()) && isAsciiAlnum(b.front()) && b.size() < 4;
}


}  // namespace

int alphanumericCount(const QString& text) {
  int count = 0;
  for (const char32_t c : text.toUcs4())
    if (QChar::isLetterOrNumber(c)) ++count;
  return count;
}

// Finds the token by its neighbours as well as by its time: with the words 你好, ， and 世界, the comma
// is returned only if the left text ends in 好 and the right one begins with 世. The first word that
// passes wins.
QString recognizedPunctuationToken(const SubtitleItem& left, const SubtitleItem& right,
                                   const std::vector<TimedWord>& words) {
  const auto x = lastLetterOrDigit(TextUtil::removingTrailingSubtitlePunctuation(left.text));
  const auto y = firstLetterOrDigit(right.text);
  if (!x || !y || words.size() < 3) return {};
  // Every word that qualifies starts at or after left.end - slack and ends by
  // right.start + slack, so it lies in this range.
  const auto range = detail::candidateWords(words, left.end - kPunctuationSlack, right.start + kPunctuationSlack);
  // Clamping to 1 and size - 1 keeps words[j - 1] and words[j + 1] valid; this is also why fewer
  // than three words give an empty result.
  const std::size_t first = std::max<std::size_t>(range.first, 1);
  const std::size_t last = std::min(range.last, words.size() - 1);
  for (std::size_t j = first; j < last; ++j) {
    const QString token = TextUtil::strip(words[j].text);
    if (!isPunctuationToken(token)) continue;
    if (words[j].start < left.end - kPunctuationSlack || words[j].end > right.start + kPunctuationSlack) continue;
    // x and y hold values at this point, so a neighbouring word without letters or digits yields
    // nullopt and can never match.
    if (lastLetterOrDigit(words[j - 1].text) != x || firstLetterOrDigit(words[j + 1].text) != y) continue;
    return token;
  }
  return {};
}

std::optional<double> boundaryProbabilityAtJunction(const SubtitleItem& left, const SubtitleItem& right,
                                                    const std::vector<TimedWord>& words) {
  const QString head =
      TextUtil::removingTrailingSubtitlePunctuation(left.text) + recognizedPunctuationToken(left, right, words);
  const auto probabilities = TransformerBoundaryModel::probabilitiesForDiagnostics(head + right.text);
  if (!probabilities) return std::nullopt;
  // k is the length of the head, so the entry read belongs to the seam itself. The head must
  // therefore be measured after the token has been appended, and a seam past the last entry gives
  // no probability.
  const auto k = static_cast<std::size_t>(characterCount(head));
  if (k >= probabilities->size()) return std::nullopt;
  return (*probabilities)[k];
}

LinesWithSources joinCrossSourceFragments(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                          const std::vector<SubtitleItem>& reviewedItems,
                                          const std::vector<TimedWord>& words, int hardMax,
                                          bool preserveSourceBoundaries, const std::set<int>& protectedIndices) {
  if (preserveSourceBoundaries || lines.size() < 2 || lines.size() != sourceIndices.size())
    return {lines, sourceIndices};
  LinesWithSources out;
  out.first.reserve(lines.size());
  out.second.reserve(lines.size());
  out.first.push_back(lines.front());
  out.second.push_back(sourceIndices.front());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    const SubtitleItem& cur = lines[i];
    const int c = sourceIndices[i];
    // Taken from the input rather than from the joined output. After lines of sources 0 and 1 have
    // been joined, the result keeps index 0, yet the next line is still compared with source 1,
    // its real neighbour.
    const int prev = sourceIndices[i - 1];
    SubtitleItem& last = out.first.back();
    const auto keepApart = [&] {
      out.first.push_back(cur);
      out.second.push_back(c);
    };
    if (prev == c) {
      keepApart();
      continue;
    }
    // lower_bound finds the first protected index from prev on, so a protected index in [prev, c)
    // keeps the lines apart: with prev 3 and c 5, index 4 blocks and index 5 does not. The range
    // checks on prev must stay ahead of the reviewedItems access, which relies on them.
    const auto protectedIt = protectedIndices.lower_bound(prev);
    if ((protectedIt != protectedIndices.end() && *protectedIt < c) || prev < 0 ||
        prev >= static_cast<int>(reviewedItems.size()) || cur.start - last.end > kFragmentJoinMaxGap ||
        endsWithSentenceMark(reviewedItems[static_cast<std::size_t>(prev)].text) ||
        boundaryHoldsInSpeech(last.text, cur.text, words, last.end, cur.start)) {
      keepApart();
      continue;
    }
    const QString a = TextUtil::strip(last.text);
    const QString b = TextUtil::strip(cur.text);
    // isFragmentBreak reads the first scalar of b, so a blank line has to leave here.
    if (b.isEmpty()) {
      keepApart();
      continue;
    }
    const QString joined = a + b;
    if (isFragmentBreak(unicodeScalars(a), unicodeScalars(b)) && fitsWidth(joined, hardMax)) {
      // The later end is kept because the current line may end before the one it joins. Its source
      // index is simply not added.
      last = plainLine(joined, last.start, std::max(last.end, cur.end));
    } else {
      keepApart();
    }
  }
  return out;
}

namespace detail {

// Each round either advances i or removes one line, so the loop ends. A merged line is examined
// again at its new place and, if it still has at most four letters or digits, may be absorbed
// further.
LinesWithSources absorbShortFragments(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                      int hardMax, double threshold, const JunctionProbability& junction) {
  if (lines.size() < 2 || lines.size() != sourceIndices.size()) return {lines, sourceIndices};
  std::vector<SubtitleItem> out = lines;
  std::vector<int> sources = sourceIndices;
  std::size_t i = 0;
  while (i < out.size()) {
    const SubtitleItem& cur = out[i];
    const int letters = alphanumericCount(cur.text);
    // Lines without a letter or digit, such as bare punctuation, are left alone rather than
    // treated as the shortest fragments.
    if (letters == 0 || letters > kShortFragmentMax) {
      ++i;
      continue;
    }
    std::optional<double> previous;
    std::optional<double> next;
    if (i > 0 && cur.start - out[i - 1].end < kAbsorptionMaxGap && fitsWidth(out[i - 1].text + cur.text, hardMax))
      previous = junction(out[i - 1], cur);
    if (i + 1 < out.size() && out[i + 1].start - cur.end < kAbsorptionMaxGap &&
        fitsWidth(cur.text + out[i + 1].text, hardMax))
      next = junction(cur, out[i + 1]);
    if (!previous && !next) {
      ++i;
      continue;
    }
    // A tie goes to the previous line. p is then the lower of the available values, so once it
    // reaches the threshold the other side could not qualify either. With threshold 0.715,
    // previous 0.6 and next 0.2, the line joins the next one.
    const bool intoPrevious = previous && (!next || *previous <= *next);
    const double p = intoPrevious ? *previous : *next;
    if (threshold <= p) {
      ++i;
      continue;
    }
    if (intoPrevious) {
      SubtitleItem& left = out[i - 1];
      // cur and left refer into out, so the new text and times have to be built before the erase,
      // which invalidates cur.
      left = plainLine(TextUtil::removingTrailingSubtitlePunctuation(left.text) + cur.text, left.start,
                       std::max(left.end, cur.end));
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
      sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i));
      // The merged line now sits at i - 1. This cannot underflow, since a previous probability
      // exists only when i > 0.
      --i;
    } else {
      const SubtitleItem& right = out[i + 1];
      out[i] = plainLine(TextUtil::removingTrailingSubtitlePunctuation(cur.text) + right.text, cur.start,
                         std::max(cur.end, right.end));
      out.erase(out.begin() + static_cast<std::ptrdiff_t>(i + 1));
      // Here the short line's own source index survives and that of the longer right neighbour is
      // dropped.
      sources.erase(sources.begin() + static_cast<std::ptrdiff_t>(i + 1));
    }
  }
  return {std::move(out), std::move(sources)};
}

}  // namespace detail

LinesWithSources absorbShortFragments(const std::vector<SubtitleItem>& lines, const std::vector<int>& sourceIndices,
                                      const std::vector<TimedWord>& words, int hardMax) {
  if (!TransformerBoundaryModel::isEnabled() || lines.size() < 2) return {lines, sourceIndices};
  const TransformerBoundaryModel::Engine* engine = TransformerBoundaryModel::shared();
  // shared() may give no engine even though the model is enabled; the fixed threshold then takes
  // its place.
  const double threshold = engine ? engine->threshold() : kDefaultThreshold;
  return detail::absorbShortFragments(
      lines, sourceIndices, hardMax, threshold,
      [&](const SubtitleItem& left, const SubtitleItem& right) { return boundaryProbabilityAtJunction(left, right, words); });
}

}  // namespace vorlane::ReviewedSubtitleResegmenter
