// The last stage of the speech segmenter: lines that should not stand alone
// are joined to a neighbour, an open title absorbs what follows it, and lines
// without letters or digits are dropped.

#include "core/text_util.h"
#include "platform/transform/characters.h"
#include "segmentation/segmenter/speech_segmenter_run.h"
#include "segmentation/word_breaker/line_edges.h"
#include "segmentation/word_breaker/phrase_cut_predicates.h"
#include "segmentation/word_breaker/semantic_cut_predicates.h"
#include "segmentation/word_breaker/word_breaker_text.h"

#include <cstdlib>

namespace vorlane {
namespace SpeechSegmenter {
namespace detail {

namespace {

int width(const QString& text) { return TextUtil::subtitleDisplayLength(text); }

bool endsWithClauseMark(const QString& text) {
  return WordBreaker::detail::isOneOf(WordBreaker::detail::lastCharacter(TextUtil::strip(text)), u"，,：:");
}

// A line while the lines are merged: only what merging reads, so that the
// lines of a long recording take little room; items are made at the end.
struct Line {
  QString text;
  double start = 0;
  double end = 0;
  bool latinSpaceBefore = false;
};

// Appends the later line; a line that began after a space between two Latin
// words gets that space back.
void mergeInto(Line& earlier, const Line& later) {
  if (later.latinSpaceBefore && !earlier.text.isEmpty()) earlier.text += u' ';
  earlier.text += later.text;
  earlier.end = later.end;
}

const QStringList& sentenceMarks() {
  static const QStringList list = WordBreaker::detail::wordList(u"。 ！ ？ ! ? ；");
  return list;
}

bool leavesLiOpen(const QString& last, const QString& next) {
  return hasCharacterPrefix(next, QStringLiteral("连")) && hasCharacterSuffix(last, QStringLiteral("离开"));
}

}  // namespace

std::vector<SubtitleItem> mergeLines(const std::vector<Part>& parts, const Options& options) {
  const double joinPause = options.pauseBreak + 0.05;
  std::vector<Line> out;
  out.reserve(parts.size());
  for (std::size_t k = 0; k < parts.size(); ++k) {
    const Part& q = parts[k];
    const Line line{q.item.text, q.item.start, q.item.end, q.latinSpaceBefore};
    if (out.empty()) {
      out.push_back(line);
      continue;
    }
    Line& last = out.back();
    const QString& lt = last.text;
    const QString& qt = q.item.text;
    const int wc = width(lt + qt);
    const bool lastEndsWithClauseMark = endsWithClauseMark(lt);

    if (WordBreaker::splitsProtectedModifier(lt, qt) && !lastEndsWithClauseMark && !leavesLiOpen(lt, qt) &&
        wc <= options.mergeLimit()) {
      mergeInto(last, line);
      continue;
    }

    // A line of one or two characters joins its neighbour inside their
    // sentence, across a clause mark too, where the joined line fits
    // (她说： | “我不是不想帮你，, 他回头喊道： | “快走！”).
    if ((WordBreaker::isOrphanLine(lt) || WordBreaker::isOrphanLine(qt)) && !q.hardProtectedStart &&
        !WordBreaker::detail::containsAny(lt, sentenceMarks()) && wc <= options.mergeLimit()) {
      mergeInto(last, line);
      continue;
    }

    if (characterCount(qt) <= 4 && !lastEndsWithClauseMark && q.item.start - last.end < 0.28 &&
        !WordBreaker::startsWithDependentClauseStarter(qt) && !leavesLiOpen(lt, qt) &&
        !hasCharacterPrefix(qt, QStringLiteral("好了")) && !hasCharacterPrefix(qt, QStringLiteral("当然")) &&
        !hasCharacterSuffix(TextUtil::strip(lt), QStringLiteral("吧")) &&
        !WordBreaker::detail::containsAny(lt, sentenceMarks()) &&
        TextUtil::cnLen(lt + qt) <= 18 && wc <= options.mergeLimit()) {
      mergeInto(last, line);
      continue;
    }

    bool belongsWithNext = false;
    if (k + 1 < parts.size()) {
      const Part& r = parts[k + 1];
      const int wq = width(qt);
      const int wr = width(r.item.text);
      const int wl = width(lt);
      belongsWithNext = !r.hardProtectedStart && !r.clauseProtectedStart && wq + wr <= options.mergeLimit() &&
                        r.item.start - q.item.end < joinPause && wr <= options.target &&
                        std::abs(wl - (wq + wr)) + 2 < std::abs(wl + wq - wr);
    }
    if (q.hardProtectedStart || q.clauseProtectedStart || belongsWithNext || lastEndsWithClauseMark ||
        wc > options.mergeLimit() || q.item.start - last.end >= joinPause) {
      out.push_back(line);
    } else {
      mergeInto(last, line);
    }
  }

  // An open title absorbs the lines after it while the merged line still fits.
  std::vector<Line> titled;
  titled.reserve(out.size());
  for (Line& line : out) {
    if (!titled.empty()) {
      Line& last = titled.back();
      if (last.text.count(u'》') < last.text.count(u'《') && width(last.text + line.text) <= options.mergeLimit()) {
        mergeInto(last, line);
        continue;
      }
    }
    titled.push_back(std::move(line));
  }

  std::vector<SubtitleItem> items;
  items.reserve(titled.size());
  for (Line& line : titled) {
    if (TextUtil::containsSubtitleContent(line.text)) items.emplace_back(std::move(line.text), line.start, line.end);
  }
  return items;
}

}  // namespace detail
}  // namespace SpeechSegmenter
}  // namespace vorlane
