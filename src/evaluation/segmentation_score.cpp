/*
 * Scores how subtitle text is cut into items, from the items alone or against a reference's cuts.
 * `scoreSegmentation` measures each item in one pass over its characters, collecting lengths,
 * widths and speeds for percentiles and counting the items that break a limit or end cleanly.
 * `scoreBoundaries` turns both texts into running character positions with `boundaryPositions` and
 * pairs those lying close together. The JSON functions store and restore the two score records.
 */
#include "evaluation/segmentation_score.h"

#include "core/text_util.h"
#include "evaluation/record_json.h"
#include "evaluation/share.h"
#include "evaluation/timing_score.h"
#include "platform/language/word_tokenizer.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace vorlane::EvalMetrics {

namespace {

using namespace record_json;

// Goes by whole characters (grapheme clusters), so a combined character is kept or dropped as a
// unit.
QString withoutWhitespace(const QString& text) {
  QString out;
  out.reserve(text.size());
  for (const QString& c : graphemeClusters(text)) {
    if (!TextUtil::isWhitespaceCharacter(c)) out.append(c);
  }
  return out;
}

}  // namespace

// Replaces whatever `j` held. The keys come out in the order of these statements, so moving one
// changes the stored layout.
void to_json(nlohmann::ordered_json& j, const SegmentationScore& s) {
  j = ordered_json::object();
  j["itemCount"] = s.itemCount;
  putOptionalNumber(j, "charactersMedian", s.charactersMedian);
  putOptionalNumber(j, "charactersP90", s.charactersP90);
  putOptionalNumber(j, "overLimitRatio", s.overLimitRatio);
  putOptionalNumber(j, "overWidthRatio", s.overWidthRatio);
  putOptionalNumber(j, "widthMedian", s.widthMedian);
  putOptionalNumber(j, "widthP90", s.widthP90);
  j["hardMax"] = s.hardMax;
  putOptionalNumber(j, "boundaryOnBreakRatio", s.boundaryOnBreakRatio);
  j["emptyItemCount"] = s.emptyItemCount;
  putOptionalNumber(j, "cpsMedian", s.cpsMedian);
  putOptionalNumber(j, "cpsP90", s.cpsP90);
  putOptionalNumber(j, "tooFastRatio", s.tooFastRatio);
  putOptionalNumber(j, "tooShortDurationRatio", s.tooShortDurationRatio);
}

// Counts and `hardMax` are required; the medians, percentiles and ratios may be missing, as they
// are for a score without items.
void from_json(const nlohmann::json& j, SegmentationScore& s) {
  using namespace json_coding;
  requireObject(j);
  s.itemCount = requireInt(j, "itemCount");
  s.charactersMedian = optionalNumber(j, "charactersMedian");
  s.charactersP90 = optionalNumber(j, "charactersP90");
  s.overLimitRatio = optionalNumber(j, "overLimitRatio");
  s.overWidthRatio = optionalNumber(j, "overWidthRatio");
  s.widthMedian = optionalNumber(j, "widthMedian");
  s.widthP90 = optionalNumber(j, "widthP90");
  s.hardMax = requireInt(j, "hardMax");
  s.boundaryOnBreakRatio = optionalNumber(j, "boundaryOnBreakRatio");
  s.emptyItemCount = requireInt(j, "emptyItemCount");
  s.cpsMedian = optionalNumber(j, "cpsMedian");
  s.cpsP90 = optionalNumber(j, "cpsP90");
  s.tooFastRatio = optionalNumber(j, "tooFastRatio");
  s.tooShortDurationRatio = optionalNumber(j, "tooShortDurationRatio");
}

void to_json(nlohmann::ordered_json& j, const BoundaryScore& s) {
  j = ordered_json::object();
  j["referenceCount"] = s.referenceCount;
  j["hypothesisCount"] = s.hypothesisCount;
  j["matched"] = s.matched;
  putOptionalNumber(j, "precision", s.precision);
  putOptionalNumber(j, "recall", s.recall);
  putOptionalNumber(j, "f1", s.f1);
}

void from_json(const nlohmann::json& j, BoundaryScore& s) {
  using namespace json_coding;
  requireObject(j);
  s.referenceCount = requireInt(j, "referenceCount");
  s.hypothesisCount = requireInt(j, "hypothesisCount");
  s.matched = requireInt(j, "matched");
  s.precision = optionalNumber(j, "precision");
  s.recall = optionalNumber(j, "recall");
  s.f1 = optionalNumber(j, "f1");
}

// Pauses such as commas and colons count as well as sentence ends, in full-width and ASCII forms.
// The ASCII full stop is not in the set, so text ending in one is left to the word-boundary rule.
const QSet<QString>& segmentBreakPunctuation() {
  static const QSet<QString> set = {
      QStringLiteral("。"), QStringLiteral("！"), QStringLiteral("？"), QStringLiteral("!"), QStringLiteral("?"),
      QStringLiteral("；"), QStringLiteral(";"),  QStringLiteral("…"),  QStringLiteral("，"), QStringLiteral(","),
      QStringLiteral("、"), QStringLiteral("："), QStringLiteral(":"),
  };
  return set;
}

namespace {

// The word-boundary rule on a text already without whitespace.
bool compactEndsAtWordBoundary(const QString& compact, int length) {
  // Nothing or a single character cannot be cut inside a word, so the tokenizer is not asked.
  if (length < 2) return true;
  // One tokenizer serves every call: it is immutable and thread-safe.
  static const WordTokenizer tokenizer;
  const std::vector<WordTokenizer::Token> tokens = tokenizer.tokenize(compact);
  // The last token must reach the very end: with a length of 5, a last token ending at 4 fails.
  // `length` must therefore be in the unit of the token's `end()`, that is characters and not
  // UTF-16 units.
  return !tokens.empty() && tokens.back().end() == length;
}

}  // namespace

bool endsAtWordBoundary(const QString& text) {
  const QString compact = withoutWhitespace(text);
  return compactEndsAtWordBoundary(compact, characterCount(compact));
}

// Running totals of the alignment lengths, one position per cut between lines. Lengths 4, 3 and 5
// give 4 and 7; the end of the last line is no cut. A line of length 0 repeats the position before
// it.
std::vector<int> boundaryPositions(const QStringList& lines) {
  std::vector<int> positions;
  if (lines.size() < 2) return positions;
  int total = 0;
  for (qsizetype k = 0; k + 1 < lines.size(); ++k) {
    total += TextUtil::alignmentLen(lines.at(k));
    positions.push_back(total);
  }
  return positions;
}

SegmentationScore scoreSegmentation(const std::vector<SubtitleItem>& items, int hardMax) {
  SegmentationScore score;
  score.hardMax = hardMax;
  const int n = static_cast<int>(items.size());
  score.itemCount = n;
  // Without items only `itemCount` and `hardMax` are set, and no ratio is ever taken over 0 items.
  if (n == 0) return score;

  std::vector<double> lengths;
  std::vector<double> widths;
  std::vector<double> speeds;
  int overLimit = 0;
  int cleanBreaks = 0;
  int tooFast = 0;
  int tooShort = 0;
  for (const SubtitleItem& item : items) {
    // One pass over the characters: lines end at line-feed characters (a
    // CR LF pair is one character and ends none); each line's visible
    // characters and width, and the text without whitespace.
    int length = 0;
    double width = 0;
    int lineLength = 0;
    double lineWidth = 0;
    QString compact;
    int compactLength = 0;
    // Last character that is not white space, so trailing spaces or line feeds do not hide closing
    // punctuation.
    QString last;
    for (const QString& c : graphemeClusters(item.text)) {
      if (c == u"\n") {
        length = std::max(length, lineLength);
        width = std::max(width, lineWidth);
        lineLength = 0;
        lineWidth = 0;
        continue;
      }
      // Added before the white space test: a space widens the line but is not counted as one of
      // its characters.
      lineWidth += TextUtil::subtitleDisplayWidth(c);
      if (TextUtil::isWhitespaceCharacter(c)) continue;
      ++lineLength;
      compact.append(c);
      ++compactLength;
      last = c;
    }
    // The last line has no line feed after it and is closed here; without this a one-line item
    // would measure 0. For "你好\n世界啊" the lines hold 2 and 3 characters, so the length is 3, while
    // `compact` runs on across both.
    length = std::max(length, lineLength);
    width = std::max(width, lineWidth);
    lengths.push_back(length);
    widths.push_back(width);
    // A width equal to `hardMax` is still within the limit.
    if (width > static_cast<double>(hardMax)) ++overLimit;

    // An end before the start counts as duration 0, which makes the speed infinite: the item is
    // both too fast and too short, but stays out of the speed percentiles. Otherwise the speed is
    // the widest line's width per second, so 18 in 1.2 s gives 15, above the limit of 12.
    const double duration = std::max(0.0, item.end - item.start);
    const double speed = duration > 0 ? width / duration : std::numeric_limits<double>::infinity();
    if (std::isfinite(speed)) speeds.push_back(speed);
    if (speed > 12) ++tooFast;
    if (duration < 0.72) ++tooShort;

    // An item with no visible characters is never a clean break, although the word-boundary rule
    // alone would accept it. Punctuation is tested first, which spares the tokenizer.
    if (compactLength > 0 &&
        (segmentBreakPunctuation().contains(last) || compactEndsAtWordBoundary(compact, compactLength))) {
      ++cleanBreaks;
    }
    if (TextUtil::strip(item.text).isEmpty()) ++score.emptyItemCount;
  }

  score.charactersMedian = percentile(lengths, 0.5);
  score.charactersP90 = percentile(lengths, 0.9);
  score.overLimitRatio = share(overLimit, n);
  score.overWidthRatio = score.overLimitRatio;
  score.widthMedian = percentile(widths, 0.5);
  score.widthP90 = percentile(widths, 0.9);
  score.boundaryOnBreakRatio = share(cleanBreaks, n);
  // `speeds` can hold fewer than `n` values, since infinite ones were left out; the ratios still
  // divide by all `n` items.
  score.cpsMedian = percentile(speeds, 0.5);
  score.cpsP90 = percentile(speeds, 0.9);
  score.tooFastRatio = share(tooFast, n);
  score.tooShortDurationRatio = share(tooShort, n);
  return score;
}

// Pairs cuts one to one, each reference cut taking the first free hypothesis cut within
// `tolerance`, not the nearest. With cuts 4 and 7 against 5 and 9 and a tolerance of 1, 4 pairs
// with 5 and 7 finds nothing: 1 match, so precision, recall and F1 are all 0.5.
BoundaryScore scoreBoundaries(const QStringList& reference, const QStringList& hypothesis, int tolerance) {
  const std::vector<int> R = boundaryPositions(reference);
  const std::vector<int> H = boundaryPositions(hypothesis);
  std::vector<bool> used(H.size(), false);
  BoundaryScore score;
  for (int r : R) {
    for (std::size_t k = 0; k < H.size(); ++k) {
      if (used[k] || std::abs(H[k] - r) > tolerance) continue;
      // A used cut cannot be matched again, so one hypothesis cut near two reference cuts counts
      // once.
      used[k] = true;
      ++score.matched;
      break;
    }
  }
  score.referenceCount = static_cast<int>(R.size());
  score.hypothesisCount = static_cast<int>(H.size());
  score.precision = share(score.matched, score.hypothesisCount);
  score.recall = share(score.matched, score.referenceCount);
  // If precision and recall are both 0 the formula would divide by zero, so `f1` stays absent.
  if (score.precision && score.recall && *score.precision + *score.recall > 0) {
    score.f1 = 2 * *score.precision * *score.recall / (*score.precision + *score.recall);
  }
  return score;
}

}  // namespace vorlane::EvalMetrics
