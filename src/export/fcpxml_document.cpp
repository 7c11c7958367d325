// The FCPXML document around the titles: resources, library, project,
// sequence and the spine with its gaps, the media clip and the paste anchor.

#include "core/fcpxml_style.h"

#include "core/subtitle_item.h"
#include "export/fcpxml_cue_timeline.h"
#include "export/fcpxml_title.h"
#include "export/rounded_time_units.h"
#include "export/saturating_int.h"

#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <cmath>

namespace vorlane {

namespace {

namespace sat = saturating;

// Stands in a title's XML until its container is known, since the offset is written in the
// container's own time. pasteAnchorTitle spells out the same text, so the two must be changed
// together.
const QString kOffsetPlaceholder = QStringLiteral("__VORL_TITLE_OFFSET__");

// A rendered title waiting for its container: start is in frames of the whole sequence, and
// element is the XML with the offset still open.
struct TitleRecord {
  std::int64_t start = 0;
  QString element;
};

// Halves round away from zero here but to even in FCPXMLGenerator::frames, so 2.5 frames become 3
// for the media clip and 2 for a cue. A value that does not fit becomes 0.
std::int64_t roundedFrames(double seconds, double fps) {
  return roundedToInt64(seconds * fps, TimeRoundingRule::toNearestOrAwayFromZero).value_or(0);
}

// Keeps only a reference to the generator, so it must not outlive it; render uses it as a local.
class DocumentWriter {
 public:
  explicit DocumentWriter(const FCPXMLGenerator& g) : g_(g) {}

  // The titles of one container, each with its offset in that container.
  // Each element is appended around its offset placeholders, not copied and
  // then replaced: a long file holds thousands of titles.
  QString titlesIn(const std::vector<TitleRecord>& titles, std::int64_t offsetBias) const {
    // The 24 extra characters per title are an allowance for the offset and line break. It only
    // sizes the buffer, so a longer offset costs at most a reallocation.
    qsizetype size = 0;
    for (const TitleRecord& title : titles) size += title.element.size() + 24;
    QString out;
    out.reserve(size);
    for (const TitleRecord& title : titles) {
      // offsetBias turns a sequence position into the container's local time, so the caller has to
      // pass local start minus sequence start.
      const QString offset = g_.fcpxmlRationalTime(sat::add(title.start, offsetBias));
      const QStringView element(title.element);
      // Copies the text up to each placeholder, then the offset, and resumes behind it. Several
      // placeholders in one element get the same offset, and an element without one is copied
      // unchanged.
      qsizetype from = 0;
      for (qsizetype at = element.indexOf(kOffsetPlaceholder); at >= 0;
           at = element.indexOf(kOffsetPlaceholder, from)) {
        out += element.mid(from, at - from);
        out += offset;
        from = at + kOffsetPlaceholder.size();
      }
      out += element.mid(from);
      out += u'\n';
    }
    return out;
  }

  // A gap's local time starts at 0, hence the bias of minus its offset: a title at frame 130 in a
  // gap at 100 is written at 30.
  QString gap(std::int64_t offset, std::int64_t duration, const std::vector<TitleRecord>& titles) const {
    const QString offsetText = offset == 0 ? QStringLiteral("0s") : g_.fcpxmlRationalTime(offset);
    return QStringLiteral("            <gap name=\"Gap\" offset=\"") + offsetText +
           QStringLiteral("\" start=\"0s\" duration=\"") + g_.fcpxmlRationalTime(duration) + QStringLiteral("\">\n") +
           titlesIn(titles, sat::sub(0, offset)) + QStringLiteral("            </gap>\n");
  }

 private:
  const FCPXMLGenerator& g_;
};

// A one-frame title holding a full stop at size 1 in a fully transparent colour, so it marks frame
// 0 without being seen. It carries its own text style and goes through titlesIn like other titles.
QString pasteAnchorTitle(const FCPXMLGenerator& g) {
  return QStringLiteral("              <title ref=\"r2\" lane=\"1\" offset=\"__VORL_TITLE_OFFSET__\" name=\"") +
         FCPXMLGenerator::attributeEscaped(FCPXMLGenerator::pasteAnchorName()) +
         QStringLiteral("\" start=\"0s\" duration=\"") + g.fcpxmlRationalTime(1) +
         QStringLiteral("\">\n                <text><text-style ref=\"tsAnchor\">.</text-style></text>\n"
                        "                <text-style-def id=\"tsAnchor\"><text-style font=\"Helvetica\" fontSize=\"1\" "
                        "fontColor=\"0 0 0 0\" alignment=\"center\" /></text-style-def>\n              </title>");
}

}  // namespace

// The overlays travel in overlayCues, where prepareCueTimeline reads them. Working on a copy keeps
// this generator unchanged; overlay cues it already held are replaced for this call, not added to.
FCPXMLGenerator::Result FCPXMLGenerator::generate(const std::vector<SubtitleItem>& items,
                                                  const std::optional<QStringList>& english, const QString& effectUID,
                                                  const std::vector<SubtitleItem>& overlays) const {
  FCPXMLGenerator copy = *this;
  copy.overlayCues.clear();
  for (const SubtitleItem& item : overlays) copy.overlayCues.push_back(overlayCue(item));
  return copy.generate(items, english, effectUID);
}

FCPXMLGenerator::Result FCPXMLGenerator::generate(const std::vector<SubtitleItem>& items,
                                                  const std::optional<QStringList>& english,
                                                  const QString& effectUID) const {
  std::vector<Cue> cues;
  cues.reserve(items.size());
  for (std::size_t k = 0; k < items.size(); ++k) {
    const SubtitleItem& item = items[k];
    QString en;
    // An item beyond the end of the list, like every item when there is no list, keeps an empty
    // second line, which bilingual mode reports in missingEN.
    if (english && k < static_cast<std::size_t>(english->size())) en = english->at(static_cast<qsizetype>(k));
    cues.push_back(Cue{frames(item.start), frames(item.end), item.text, en, item.styleOverride, item.charStyles});
  }
  return render(cues, effectUID);
}

// Prepares the timeline, renders each cue to XML with an open offset, sorts the titles by start
// and hands them to the spine's containers. Without source media that is one gap; with it, up to
// three containers in a row: a gap before the clip, the clip, and a gap after it. The resources
// and the project are then written around the finished spine.
FCPXMLGenerator::Result FCPXMLGenerator::render(const std::vector<Cue>& cues, const QString& effectUID) const {
  const FCPXMLCueTimeline timeline = prepareCueTimeline(*this, cues);
  Result result;
  result.missingEN = timeline.missingEN;

  std::vector<TitleRecord> titles;
  for (std::size_t i = 0; i < timeline.combined.size(); ++i) {
    const Cue& cue = timeline.combined[i];
    // A skipped cue still uses up its index, so i keeps matching timeline.lanes and the numbers
    // given to later titles do not shift.
    if (sat::sub(cue.ef, cue.sf) < 1) continue;
    const FCPXMLTitle title = renderFCPXMLTitle(*this, cue, static_cast<int>(i), timeline.lanes[i]);
    if (title.wrappedZH) ++result.wrappedZH;
    if (title.wrappedEN) ++result.wrappedEN;
    titles.push_back(TitleRecord{cue.sf, title.element});
  }
  // Counted before the paste anchor is inserted, so the anchor is not included.
  result.titleCount = static_cast<int>(titles.size());
  // The combined list has overlays behind the main cues, so it must be sorted before front() can
  // stand for the earliest title. Stability keeps a main title ahead of an overlay with the same
  // start.
  std::stable_sort(titles.begin(), titles.end(),
                   [](const TitleRecord& a, const TitleRecord& b) { return a.start < b.start; });

  const DocumentWriter writer(*this);
  const std::int64_t total = timeline.totalFrames;
  QString assetResource;
  QString spine;
  std::int64_t duration = total;
  if (!sourceMedia) {
    // The anchor occupies frame 0 and needs the full gap behind it. At 30 fps the gap is 3, so it
    // is added only if the first title starts at frame 4 or later.
    if (includesPasteAnchor && !titles.empty() && titles.front().start >= sat::add(anchorGapFrames(), 1))
      titles.insert(titles.begin(), TitleRecord{0, pasteAnchorTitle(*this)});
    spine = writer.gap(0, total, titles);
  } else {
    const SourceMedia& media = *sourceMedia;
    const double fps = frameRate.fps;
    // The unclamped offset is kept for the test that decides on a leading gap; a negative one puts
    // the clip at frame 0.
    const std::int64_t offsetRaw = roundedFrames(media.timelineOffset, fps);
    const std::int64_t clipOffset = std::max<std::int64_t>(offsetRaw, 0);
    const std::int64_t tcStart = std::max<std::int64_t>(roundedFrames(media.timecodeStart, fps), 0);
    // Rounded down so that the clip does not claim a frame the media only partly fills: 10.03 s at
    // 25 fps is 250.75, giving 250. The result is at least one frame.
    const double clipFrames = std::floor(media.duration * fps);
    const std::int64_t clipDuration =
        std::max<std::int64_t>(roundedToInt64(clipFrames, TimeRoundingRule::toNearestOrEven).value_or(1), 1);
    const std::int64_t clipEnd = sat::add(clipOffset, clipDuration);
    // The sequence lasts until the titles' total or the clip's end, whichever is later.
    duration = std::max(total, clipEnd);

    // A title belongs to the container in which it starts, even if it runs past that container's
    // end. Each list keeps the sorted order.
    std::vector<TitleRecord> before, inside, after;
    for (TitleRecord& title : titles) {
      if (title.start < clipOffset) before.push_back(std::move(title));
      else if (title.start < clipEnd) inside.push_back(std::move(title));
      else after.push_back(std::move(title));
    }

    const QString name = attributeEscaped(QFileInfo(media.url).completeBaseName());
    // Percent-encoding comes first and XML escaping second, because an ampersand can remain in an
    // encoded path and would break the attribute.
    const QString url = attributeEscaped(QUrl::fromLocalFile(media.url).toString(QUrl::FullyEncoded));
    assetResource = QStringLiteral("    <asset id=\"r3\" name=\"") + name + QStringLiteral("\" start=\"") +
                    fcpxmlRationalTime(tcStart) + QStringLiteral("\" duration=\"") + fcpxmlRationalTime(clipDuration) +
                    u'"';
    // The stream attributes are written only for streams the media has. Channel count and rate are
    // raised to at least 1.
    if (media.hasVideo) assetResource += QStringLiteral(" hasVideo=\"1\" format=\"r1\" videoSources=\"1\"");
    if (media.hasAudio)
      assetResource += QStringLiteral(" hasAudio=\"1\" audioSources=\"1\" audioChannels=\"") +
                       QString::number(std::max(media.audioChannels, 1)) + QStringLiteral("\" audioRate=\"") +
                       QString::number(std::max(media.audioRate, 1)) + u'"';
    assetResource += QStringLiteral(">\n      <media-rep kind=\"original-media\" src=\"") + url +
                     QStringLiteral("\"/>\n    </asset>\n");

    // No titles are lost when this gap is left out: the clip then starts at 0, and since cue
    // starts are never negative, before is empty.
    if (offsetRaw >= 1) spine += writer.gap(0, clipOffset, before);
    // The clip's local time starts at its timecode, not at 0, so its titles are shifted by tcStart
    // - clipOffset. With the clip at frame 50 and a timecode start of 90000, a title at 80 is
    // written at 90030.
    spine += QStringLiteral("            <asset-clip ref=\"r3\" offset=\"") + fcpxmlRationalTime(clipOffset) +
             QStringLiteral("\" name=\"") + name + QStringLiteral("\" start=\"") + fcpxmlRationalTime(tcStart) +
             QStringLiteral("\" duration=\"") + fcpxmlRationalTime(clipDuration) + u'"' +
             (media.hasVideo ? QStringLiteral(" format=\"r1\"") : QString()) + QStringLiteral(" tcFormat=\"NDF\"") +
             (media.hasAudio ? QStringLiteral(" audioRole=\"dialogue\"") : QString()) + QStringLiteral(">\n") +
             writer.titlesIn(inside, sat::sub(tcStart, clipOffset)) + QStringLiteral("            </asset-clip>\n");
    // If the clip reaches the total, every title starts before its end and after is empty.
    // Otherwise duration equals total and the gap fills the rest.
    if (clipEnd < total) spine += writer.gap(clipEnd, sat::sub(duration, clipEnd), after);
  }

  QString& xml = result.xml;
  // The ids tie the document together: r1 is the format of the sequence and the video, r2 the
  // effect the paste anchor refers to, and r3 the media asset, present only with source media.
  xml = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<!DOCTYPE fcpxml>\n<fcpxml version=\"1.11\">\n"
                       "  <resources>\n    <format id=\"r1\" name=\"FFVideoFormat") +
        QString::number(height) + u'p' + attributeEscaped(frameRate.label) + QStringLiteral("\" frameDuration=\"") +
        QString::number(frameRate.numerator) + u'/' + QString::number(frameRate.denominator) +
        QStringLiteral("s\" width=\"") + QString::number(width) + QStringLiteral("\" height=\"") +
        QString::number(height) + QStringLiteral("\" colorSpace=\"1-1-1 (Rec. 709)\" />\n") +
        QStringLiteral("    <effect id=\"r2\" name=\"Basic Title\" uid=\"") + attributeEscaped(effectUID) +
        QStringLiteral("\" />\n") + assetResource +
        QStringLiteral("  </resources>\n  <library>\n    <event name=\"字幕\">\n      <project name=\"") +
        attributeEscaped(projectName) +
        QStringLiteral("\">\n        <sequence format=\"r1\" tcStart=\"0s\" tcFormat=\"NDF\" duration=\"") +
        fcpxmlRationalTime(duration) + QStringLiteral("\">\n          <spine>\n") + spine +
        QStringLiteral("          </spine>\n        </sequence>\n      </project>\n    </event>\n  </library>\n"
                       "</fcpxml>\n");
  return result;
}

}  // namespace vorlane
