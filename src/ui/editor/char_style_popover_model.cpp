/*
 * Works out what the character style popover shows and forwards its edits.
 * CharStylePopoverValues::of() layers three sources: the session style, the line's own style if it
 * has one, and the span at the first selected character. The model caches the result in values_
 * and rebuilds it in refresh() when the workbench, draft, offset, lines or session style change.
 * Setters pass the range to the workbench and leave values_ alone, so a control shows an edit only
 * after the workbench or session signals the change.
 */
#include "ui/editor/char_style_popover_model.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "session/project_session.h"
#include "ui/workbench/chinese_subtitle_review_view.h"

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

QColor qColor(const FCPXMLGenerator::FontColor& c) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

}  // namespace

CharStylePopoverValues CharStylePopoverValues::of(const ChineseSubtitleReviewView& workbench, const QUuid& draftID,
                                                  int offset) {
  const ProjectSession& session = workbench.session();
  CharStylePopoverValues v;
  v.lineStyle = session.style();
  // An unknown draft is not an error: lineExists stays false, there is no span, and the remaining
  // values come from the session style.
  if (const auto location = workbench.draftLocation(draftID)) {
    const SubtitleReviewDraft& line = *workbench.draft(*location);
    v.lineExists = true;
    if (line.styleOverride()) v.lineStyle = *line.styleOverride();
    // Only the character at the offset is looked up, so a range with mixed styles shows the style
    // of its first character.
    v.span = CharStyleSpan::styleAt(line.charStyles(), offset);
  }
  const FCPXMLGenerator::Style& style = v.lineStyle;
  // Keeps the base at 1 or more even when the style's size is zero or negative.
  v.baseSize = std::max(style.zhSize, 1);
  const double scale = v.span && v.span->sizeScale ? *v.span->sizeScale : 1.0;
  // A base of 45 with a scale of 1.5 gives 67.5, shown as 68.
  v.size = static_cast<int>(std::round(v.baseSize * scale));

  const QString fontName = v.span && v.span->fontName ? *v.span->fontName : style.zhFont;
  // Stays only if no listed font has the effective name. A character without its own font still
  // shows the label of the line's font when that font is listed.
  v.fontTitle = kFollowLine;
  for (const ProjectSession::SubtitleFontChoice& choice : session.chineseFonts) {
    if (choice.fontName != fontName) continue;
    v.fontTitle = choice.label;
    break;
  }

  v.color = v.span && v.span->color ? *v.span->color : style.zhColor;
  v.strokeOn = v.span && v.span->strokeColor;
  // With the character's own stroke off, the chip previews the line's stroke colour if the line
  // has a stroke, else black.
  v.strokeColor = v.strokeOn                ? *v.span->strokeColor
                  : style.zhStrokeEnabled ? style.zhStrokeColor
                                          : FCPXMLGenerator::FontColor::black;
  v.glowOn = v.span && v.span->glowColor;
  v.glowColor = v.glowOn ? *v.span->glowColor : style.glowColor;
  return v;
}

CharStylePopoverModel::CharStylePopoverModel(QObject* parent) : QObject(parent) {
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &CharStylePopoverModel::skinChanged);
}

QObject* CharStylePopoverModel::workbench() const { return workbench_.data(); }

void CharStylePopoverModel::setWorkbench(QObject* workbench) {
  // The cast gives null for an object of another type, which then clears the workbench.
  setWorkbench(qobject_cast<ChineseSubtitleReviewView*>(workbench));
}

void CharStylePopoverModel::setWorkbench(ChineseSubtitleReviewView* workbench) {
  if (workbench_ == workbench) return;
  if (workbench_) disconnect(workbench_, nullptr, this, nullptr);
  // This connection's sender is the session, not the workbench, so the disconnect above does not
  // cover it and the handle has to be kept.
  disconnect(sessionConnection_);
  workbench_ = workbench;
  watch();
  Q_EMIT workbenchChanged();
  refresh();
}

void CharStylePopoverModel::watch() {
  if (!workbench_) return;
  const auto update = [this] { refresh(); };
  connect(workbench_, &ChineseSubtitleReviewView::draftsChanged, this, update);
  connect(workbench_, &ChineseSubtitleReviewView::overlayDraftsChanged, this, update);
  sessionConnection_ = connect(&workbench_->session(), &ProjectSession::styleChanged, this, update);
}

// Text that is not a UUID becomes the null id.
void CharStylePopoverModel::setDraftId(const QString& id) { setDraftID(QUuid::fromString(id)); }

void CharStylePopoverModel::setDraftID(const QUuid& id) {
  if (draftID_ == id) return;
  draftID_ = id;
  Q_EMIT rangeChanged();
  refresh();
}

void CharStylePopoverModel::setOffset(int offset) {
  if (offset_ == offset) return;
  offset_ = offset;
  Q_EMIT rangeChanged();
  refresh();
}

// No refresh here, unlike setOffset(): the values depend on the first character alone, so the
// length affects just the count label and the range of later edits.
void CharStylePopoverModel::setLength(int length) {
  if (length_ == length) return;
  length_ = length;
  Q_EMIT rangeChanged();
}

void CharStylePopoverModel::refresh() {
  values_ = workbench_ ? CharStylePopoverValues::of(*workbench_, draftID_, offset_) : CharStylePopoverValues{};
  // Emitted without comparing old and new values, because the font lists, which are read live from
  // the session and not from values_, share this signal.
  Q_EMIT changed();
}

QStringList CharStylePopoverModel::fontOptions() const {
  QStringList options{CharStylePopoverValues::kFollowLine};
  if (workbench_)
    for (const ProjectSession::SubtitleFontChoice& choice : workbench_->session().chineseFonts)
      options.append(choice.label);
  return options;
}

QVariantMap CharStylePopoverModel::optionFontNames() const {
  QVariantMap names;
  if (!workbench_) return names;
  const QHash<QString, QString> byLabel = workbench_->session().fontNameByLabel();
  for (auto it = byLabel.begin(); it != byLabel.end(); ++it) names.insert(it.key(), it.value());
  return names;
}

QColor CharStylePopoverModel::color() const { return qColor(values_.color); }
QColor CharStylePopoverModel::strokeColor() const { return qColor(values_.strokeColor); }
QColor CharStylePopoverModel::glowColor() const { return qColor(values_.glowColor); }

QColor CharStylePopoverModel::titleInk() const {
  switch (AppSkin::current()) {
    case AppSkin::forest:
      return Color::forestMist();
    case AppSkin::business:
      return QColor::fromRgbF(0.18f, 0.21f, 0.27f);
    default:
      return QColor::fromRgbF(0.055f, 0.12f, 0.09f);
  }
}

QColor CharStylePopoverModel::bodyInk() const {
  return at(titleInk(), AppSkin::current() == AppSkin::forest ? 0.74 : 0.7);
}

QColor CharStylePopoverModel::background() const {
  return AppSkin::current() == AppSkin::forest ? Color::forestDeep4() : skinGlassFill(0.78, 0.96);
}

QColor CharStylePopoverModel::border() const {
  return AppSkin::current() == AppSkin::forest ? at(Color::forestMint(), 0.14) : at(titleInk(), 0.12);
}

void CharStylePopoverModel::setSize(double points) {
  // The base size goes along because a span stores its size as a scale of the line's size, not in
  // points.
  if (workbench_) workbench_->applyCharSize(points, draftID_, offset_, length_, values_.baseSize);
}

void CharStylePopoverModel::stepSize(int direction) {
  // The limits cut a step short: minus at 9 gives 8, plus at 199 gives 200. A direction of 0
  // counts as plus.
  const int next = direction < 0 ? std::max(values_.size - 2, CharStylePopoverValues::kMinimumSize)
                                 : std::min(values_.size + 2, CharStylePopoverValues::kMaximumSize);
  setSize(next);
}

void CharStylePopoverModel::chooseFont(const QString& label) {
  // Passes the label as listed in fontOptions(), which can be kFollowLine, and not a font name.
  if (workbench_) workbench_->applyCharFont(label, draftID_, offset_, length_);
}

void CharStylePopoverModel::applyColor(const QColor& color) {
  if (workbench_) workbench_->applyCharColor(color, draftID_, offset_, length_);
}

void CharStylePopoverModel::setStroke(bool on) {
  // The line's effective style goes along, taken from the last refresh, so the workbench gets the
  // same style the popover is showing.
  if (workbench_) workbench_->setCharStroke(on, draftID_, offset_, length_, values_.lineStyle);
}

void CharStylePopoverModel::applyStrokeColor(const QColor& color) {
  if (workbench_) workbench_->applyCharStrokeColor(color, draftID_, offset_, length_);
}

void CharStylePopoverModel::setGlow(bool on) {
  if (workbench_) workbench_->setCharGlow(on, draftID_, offset_, length_, values_.lineStyle);
}

void CharStylePopoverModel::applyGlowColor(const QColor& color) {
  if (workbench_) workbench_->applyCharGlowColor(color, draftID_, offset_, length_);
}

void CharStylePopoverModel::restore() {
  if (workbench_) workbench_->restoreCharStyles(draftID_, offset_, length_);
}

}  // namespace vorlane
