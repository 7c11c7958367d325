// The per-character style setters behind the style popover and a row's
// clear action: each computes one attribute, rebuilds the line's spans and
// records, writes and stages only what really changed.

#include "ui/workbench/chinese_subtitle_review_view.h"

#include "platform/transform/characters.h"
#include "session/project_session.h"

#include <cmath>

namespace vorlane {
namespace {

using FontColor = FCPXMLGenerator::FontColor;
// Two optionals deep: an empty outer one leaves the attribute alone, an outer one holding an empty
// inner one removes it, and a value sets it. The {} arguments in the setters below therefore mean
// "untouched".
template <class T>
using Change = CharStyleSpan::Change<T>;

// A picked colour as stored: its sRGB components, none when it is invalid.
std::optional<FontColor> fontColor(const QColor& color) {
  if (!color.isValid()) return std::nullopt;
  const QColor rgb = color.toRgb();
  if (!rgb.isValid()) return std::nullopt;
  return FontColor(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
}

}  // namespace

// Main lines are searched before overlays. The location is a plain index, so it holds only until
// either list is reordered or replaced; look it up again after an edit.
std::optional<ChineseSubtitleReviewView::DraftLocation> ChineseSubtitleReviewView::draftLocation(
    const QUuid& id) const {
  for (qsizetype i = 0; i < drafts_.size(); ++i)
    if (drafts_[i].id() == id) return DraftLocation{false, static_cast<int>(i)};
  for (qsizetype i = 0; i < overlayDrafts_.size(); ++i)
    if (overlayDrafts_[i].id() == id) return DraftLocation{true, static_cast<int>(i)};
  return std::nullopt;
}

// Points into the member list itself, so the pointer must not be kept across setDrafts or
// setOverlayDrafts. An index outside the list gives null.
const SubtitleReviewDraft* ChineseSubtitleReviewView::draft(const DraftLocation& location) const {
  const SubtitleReviewDrafts& list = location.overlay ? overlayDrafts_ : drafts_;
  if (location.index < 0 || location.index >= list.size()) return nullptr;
  return &list[location.index];
}

// An unknown id and a line without an override both fall back to the session's style.
FCPXMLGenerator::Style ChineseSubtitleReviewView::effectiveLineStyle(const QUuid& draftID) const {
  if (const auto location = draftLocation(draftID))
    if (const SubtitleReviewDraft* line = draft(*location); line && line->styleOverride())
      return *line->styleOverride();
  return session_.style();
}

// The common path of the setters. Offset and length count in the units of characterCount, the
// measure clearCharStyles uses for a whole line. An unknown id changes nothing.
void ChineseSubtitleReviewView::changeCharStyles(const QUuid& draftID, int offset, int length, Change<double> scale,
                                                 Change<FontColor> color, Change<QString> font,
                                                 Change<FontColor> stroke, Change<FontColor> glow) {
  const auto location = draftLocation(draftID);
  if (!location) return;
  const SubtitleReviewDraft& line = *draft(*location);
  std::vector<CharStyleSpan> spans = CharStyleSpan::applying(line.charStyles(), offset, length, scale, color, font,
                                                             stroke, glow, characterCount(line.text()));
  commitCharStyleEdit(*location, std::move(spans), draftID, offset, length);
}

void ChineseSubtitleReviewView::commitCharStyleEdit(const DraftLocation& location, std::vector<CharStyleSpan> spans,
                                                    const QUuid& draftID, int offset, int length) {
  const SubtitleReviewDraft* line = draft(location);
  // Equal spans stop here, so an edit without effect adds no undo step, marks nothing unsaved and
  // does not restart the stage delay.
  if (!line || line->charStyles() == spans) return;
  // Changes of one range with pauses of at most a second are one step.
  const QString key =
      draftID.toString(QUuid::WithoutBraces) + u'-' + QString::number(offset) + u'-' + QString::number(length);
  // Taken before the list is replaced, so that undo has the old spans. Offset 3 and length 2 give
  // a key ending in "-3-2"; another range on the same line has another key and starts its own
  // step.
  pushUndoSnapshot(false, false, key);

  // Edited on a copy and handed over whole through the setter of the list the location names.
  SubtitleReviewDrafts list = location.overlay ? overlayDrafts_ : drafts_;
  list[location.index].setCharStyles(std::move(spans));
  if (location.overlay)
    setOverlayDrafts(std::move(list));
  else
    setDrafts(std::move(list));
  setHasUnsavedChanges(true);

  // The session (preview, timeline, saved workspace) follows once the user pauses.
  pendingCharStyleStage_.cancel();
  // Each edit cancels the wait of the one before, so a quick run of edits is staged once,
  // kCharStyleStageDelay after the last.
  pendingCharStyleStage_ = services_.scheduler->after(kCharStyleStageDelay, [this] { stageDraftsToSession(); }, this);
}

// Does nothing when no stage is waiting. Otherwise the timer is cancelled first, so the same edits
// are not staged a second time when it would have run out.
void ChineseSubtitleReviewView::flushPendingCharStyleStage() {
  if (!pendingCharStyleStage_.pending()) return;
  pendingCharStyleStage_.cancel();
  stageDraftsToSession();
}

// Drops only the delayed staging; the edited spans stay in the view's lists.
void ChineseSubtitleReviewView::cancelPendingCharStyleStage() { pendingCharStyleStage_.cancel(); }

// The size is stored as a factor of the base size, not in points: 60 points on a base of 40 store
// 1.5, while 400 points would be 10 and are held at 6.
void ChineseSubtitleReviewView::applyCharSize(double points, const QUuid& draftID, int offset, int length,
                                              double baseSize) {
  // A base of zero or less counts as 1, which keeps the division defined.
  const double base = std::max(baseSize, 1.0);
  const double scale = std::max(std::min(points / base, 6.0), 0.2);
  // A factor of practically 1 removes the attribute instead of storing it, because the empty
  // optional arrives as an engaged Change. 40 points on a base of 40 thus clear the size.
  const std::optional<double> stored = std::abs(scale - 1) < 0.001 ? std::nullopt : std::optional(scale);
  changeCharStyles(draftID, offset, length, stored, {}, {}, {}, {});
}

// An invalid colour is ignored; it does not clear the colour already set.
void ChineseSubtitleReviewView::applyCharColor(const QColor& color, const QUuid& draftID, int offset, int length) {
  const std::optional<FontColor> value = fontColor(color);
  if (!value) return;
  changeCharStyles(draftID, offset, length, {}, value, {}, {}, {});
}

void ChineseSubtitleReviewView::setCharStroke(bool on, const QUuid& draftID, int offset, int length,
                                              const FCPXMLGenerator::Style& style) {
  std::optional<FontColor> value;
  // Switching on starts from the line's own stroke colour when its style has a stroke, else from
  // black. Switching off leaves the value empty, which the explicit Change below turns into a
  // removal.
  if (on) value = style.zhStrokeEnabled ? style.zhStrokeColor : FontColor::black;
  changeCharStyles(draftID, offset, length, {}, {}, {}, Change<FontColor>(value), {});
}

void ChineseSubtitleReviewView::applyCharStrokeColor(const QColor& color, const QUuid& draftID, int offset,
                                                     int length) {
  const std::optional<FontColor> value = fontColor(color);
  if (!value) return;
  changeCharStyles(draftID, offset, length, {}, {}, {}, value, {});
}

void ChineseSubtitleReviewView::setCharGlow(bool on, const QUuid& draftID, int offset, int length,
                                            const FCPXMLGenerator::Style& style) {
  // The glow colour is taken from the style as it is, with no check whether the style's glow is
  // on, unlike the stroke above.
  const std::optional<FontColor> value = on ? std::optional(style.glowColor) : std::nullopt;
  changeCharStyles(draftID, offset, length, {}, {}, {}, {}, Change<FontColor>(value));
}

void ChineseSubtitleReviewView::applyCharGlowColor(const QColor& color, const QUuid& draftID, int offset,
                                                   int length) {
  const std::optional<FontColor> value = fontColor(color);
  if (!value) return;
  changeCharStyles(draftID, offset, length, {}, {}, {}, {}, value);
}

void ChineseSubtitleReviewView::applyCharFont(const QString& label, const QUuid& draftID, int offset, int length) {
  std::optional<QString> fontName;
  // The first choice with this label wins. A label that matches none leaves fontName empty, and
  // the characters' font is then removed.
  for (const ProjectSession::SubtitleFontChoice& choice : session_.chineseFonts) {
    if (choice.label != label) continue;
    fontName = choice.fontName;
    break;
  }
  changeCharStyles(draftID, offset, length, {}, {}, Change<QString>(fontName), {}, {});
}

void ChineseSubtitleReviewView::restoreCharStyles(const QUuid& draftID, int offset, int length) {
  // Engaged but empty: each attribute is removed, not left as it is.
  const Change<double> noScale(std::in_place, std::nullopt);
  // std::in_place matters: built from a bare std::nullopt, the outer optional itself would be
  // empty and the attribute would stay.
  const Change<FontColor> noColor(std::in_place, std::nullopt);
  changeCharStyles(draftID, offset, length, noScale, noColor, Change<QString>(std::in_place, std::nullopt), noColor,
                   noColor);
}

// Covers the line from 0 to its character count and takes the same path as the setters, so it too
// is undoable and staged after the delay.
void ChineseSubtitleReviewView::clearCharStyles(const QUuid& draftID) {
  const auto location = draftLocation(draftID);
  if (!location) return;
  const int length = characterCount(draft(*location)->text());
  restoreCharStyles(draftID, 0, length);
}

}  // namespace vorlane
