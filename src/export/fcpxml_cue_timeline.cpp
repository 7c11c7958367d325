/*
 * Repairs raw cues into a title timeline measured in frames. The order of the passes matters:
 * division comes first because the new pieces need their starts repaired too, and starts are
 * settled before ends because each end is limited by the next start. Overlay cues are appended
 * only after the main cues are final, and combined and lanes grow together so that one index
 * serves both. Frame sums use saturating arithmetic, so extreme times stick at the integer limits
 * instead of wrapping.
 */
#include "export/fcpxml_cue_timeline.h"

#include "core/subtitle_item.h"
#include "core/text_util.h"
#include "export/rounded_time_units.h"
#include "export/saturating_int.h"
#include "platform/transform/characters.h"

#include <algorithm>
#include <cmath>
#include <map>

namespace vorlane {

namespace {

using Cue = FCPXMLGenerator::Cue;
using OverlayCue = FCPXMLGenerator::OverlayCue;
namespace sat = saturating;

const FCPXMLGenerator::Style& effectiveStyle(const FCPXMLGenerator& g, const Cue& cue) {
  return cue.style ? *cue.style : g.style;
}

// The first position at or after `from` where `piece` stands in `text`
// (both as characters), else `from`.
int locate(const QStringList& text, const QStringList& piece, int from) {
  // Falling back to `from` lets the caller go on slicing styles at the expected place when a piece
  // does not occur literally in the text.
  const int n = static_cast<int>(text.size());
  const int m = static_cast<int>(piece.size());
  for (int p = from; p + m <= n; ++p) {
    bool equal = true;
    for (int k = 0; k < m && equal; ++k) equal = text[p + k] == piece[k];
    if (equal) return p;
  }
  return from;
}

// A Chinese-only line too wide for one screen line becomes one title per
// piece of its title lines.
void divide(const FCPXMLGenerator& g, const Cue& cue, std::vector<Cue>& out) {
  // titleLines takes its width and spacing from the generator's style, so a copy carrying the
  // cue's own style is needed to measure an overridden line correctly.
  FCPXMLGenerator local = g;
  local.style = effectiveStyle(g, cue);
  const QStringList pieces = local.titleLines(cue.zh, local.style.zhSize);
  if (pieces.size() < 2) {
    Cue kept = cue;
    kept.en.clear();
    out.push_back(std::move(kept));
    return;
  }
  for (Cue& piece : dividedCue(cue, pieces)) out.push_back(std::move(piece));
}

}  // namespace

std::vector<Cue> dividedCue(const Cue& cue, const QStringList& pieces) {
  // Counts the characters of the pieces, not of the cue's text, so characters left out at a break
  // take no share of the time.
  std::int64_t total = 0;
  std::vector<QStringList> pieceCharacters;
  for (const QString& piece : pieces) {
    pieceCharacters.push_back(graphemeClusters(piece));
    total += static_cast<std::int64_t>(pieceCharacters.back().size());
  }
  const QStringList text = graphemeClusters(cue.zh);
  const std::int64_t duration = sat::sub(cue.ef, cue.sf);
  std::vector<Cue> out;
  int search = 0;
  std::int64_t start = cue.sf;
  for (std::size_t k = 0; k < pieceCharacters.size(); ++k) {
    const int m = static_cast<int>(pieceCharacters[k].size());
    std::int64_t end = cue.ef;
    // The last piece takes the cue's end and with it the rounding remainder: 100 frames over
    // pieces of 3, 3 and 1 characters give 42, 42 and 16.
    if (k + 1 < pieceCharacters.size()) {
      // (count × D) ÷ N computed exactly, truncating toward zero.
      const __int128 share = static_cast<__int128>(m) * duration / std::max<std::int64_t>(total, 1);
      end = sat::add(start, static_cast<std::int64_t>(share));
    }
    // Searching from the end of the previous piece makes repeated wording match in order and steps
    // over characters that the pieces leave out.
    const int p = locate(text, pieceCharacters[k], search);
    Cue piece;
    piece.sf = start;
    piece.ef = end;
    piece.zh = pieces[static_cast<qsizetype>(k)];
    piece.style = cue.style;
    piece.chars = CharStyleSpan::slice(cue.chars, p, p + m);
    out.push_back(std::move(piece));
    search = p + m;
    start = end;
  }
  return out;
}

FCPXMLCueTimeline prepareCueTimeline(const FCPXMLGenerator& g, std::vector<Cue> cues) {
  FCPXMLCueTimeline timeline;
  const bool bilingual = g.mode == FCPXMLGenerator::Mode::bilingual;

  // Pass 1: division of long Chinese lines.
  std::vector<Cue>& main = timeline.mainCues;
  if (bilingual) {
    main = std::move(cues);
  } else {
    for (const Cue& cue : cues) divide(g, cue, main);
  }

  // Pass 2: non-negative, strictly increasing starts; at least one frame each.
  for (std::size_t i = 0; i < main.size(); ++i) {
    // Cues are not sorted, so list order wins: starts 5, 5, 5 become 5, 6, 7, and a start of 4
    // after one of 10 becomes 11.
    Cue& cue = main[i];
    cue.sf = std::max<std::int64_t>(cue.sf, 0);
    if (i > 0 && main[i - 1].sf >= cue.sf) cue.sf = sat::add(main[i - 1].sf, 1);
    cue.ef = std::max(cue.ef, sat::add(cue.sf, 1));
  }

  // Pass 3: no title reaches into the next; with the anchor a gap is kept.
  if (main.size() >= 2) {
    const std::int64_t gap = g.anchorGapFrames();
    for (std::size_t i = 0; i + 1 < main.size(); ++i) {
      Cue& cue = main[i];
      const std::int64_t nextStart = main[i + 1].sf;
      // With a gap of 3, a cue from 0 to 50 whose successor starts at 50 ends at 47. Where the gap
      // does not fit, one frame is kept and the gap shrinks.
      if (sat::sub(nextStart, gap) < cue.ef) cue.ef = std::max(sat::add(cue.sf, 1), sat::sub(nextStart, gap));
      if (nextStart < cue.ef) cue.ef = nextStart;
    }
  }

  // Pass 4: lines without a second language.
  if (bilingual) {
    for (std::size_t i = 0; i < main.size(); ++i)
      if (main[i].en.isEmpty()) timeline.missingEN.push_back(static_cast<int>(i + 1));
  }

  timeline.combined = main;
  timeline.lanes.assign(main.size(), 1);

  // Pass 5: overlay lanes, tracks in ascending order, lanes reused once free.
  std::map<int, std::vector<const OverlayCue*>> byTrack;
  // The map holds pointers into g.overlayCues, which must stay unchanged until the lanes are
  // assigned. Blank overlays are skipped and take no lane.
  for (const OverlayCue& overlay : g.overlayCues) {
    if (TextUtil::strip(overlay.zh).isEmpty()) continue;
    byTrack[overlay.track].push_back(&overlay);
  }
  int laneBase = 2;
  for (auto& [track, overlays] : byTrack) {
    std::stable_sort(overlays.begin(), overlays.end(),
                     [](const OverlayCue* a, const OverlayCue* b) { return a->sf < b->sf; });
    std::vector<std::int64_t> laneEnds;
    for (const OverlayCue* overlay : overlays) {
      const std::int64_t start = std::max<std::int64_t>(overlay->sf, 0);
      const std::int64_t end = std::max(overlay->ef, sat::add(start, 1));
      // Takes the first lane free at the start; an end equal to the start counts as free. Overlays
      // 0–50, 20–40 and 50–60 on the first track get lanes 2, 3 and 2, and the next track begins
      // at lane 4.
      std::size_t k = 0;
      while (k < laneEnds.size() && laneEnds[k] > start) ++k;
      if (k == laneEnds.size()) laneEnds.push_back(end);
      laneEnds[k] = end;
      timeline.combined.push_back(Cue{start, end, overlay->zh, QString(), overlay->style, overlay->chars});
      timeline.lanes.push_back(laneBase + static_cast<int>(k));
    }
    laneBase += std::max<int>(1, static_cast<int>(laneEnds.size()));
  }

  // Total length: the last end plus two seconds of frames.
  std::int64_t lastEnd = 0;
  // Looks at combined rather than main because an overlay may outlast the last main cue.
  for (const Cue& cue : timeline.combined) lastEnd = std::max(lastEnd, cue.ef);
  // The rate is rounded to whole frames, so 29.97 fps adds 60 frames.
  const std::int64_t rate = roundedToInt64(g.frameRate.fps, TimeRoundingRule::toNearestOrAwayFromZero).value_or(0);
  timeline.totalFrames = sat::add(lastEnd, sat::mul(2, rate));
  return timeline;
}

}  // namespace vorlane
