// The session's style, font and preview operations: which style the style
// panel edits and where the block may sit, the line and translation the
// preview shows, the font menus, the bilingual order, personal styles, and
// stepping through the lines with a frame fetched for each.

#include "session/project_session.h"

#include "core/text_util.h"
#include "core/user_defaults.h"
#include "core/when_finished.h"
#include "export/subtitle_vertical_position.h"


#include <algorithm>

namespace vorlane {
namespace {

using FontChoice = ProjectSession::SubtitleFontChoice;

// Built on the first call and shared by reference afterwards, so callers must copy the list before
// moving entries out of it, as secondLanguageFontChoices does.
const std::vector<FontChoice>& baseSecondLanguageFonts() {
  static const std::vector<FontChoice> fonts = {
      {QStringLiteral("Helvetica Neue Light"), QStringLiteral("HelveticaNeue-Light")},
      {QStringLiteral("Helvetica Neue"), QStringLiteral("HelveticaNeue-Medium")},
      {QStringLiteral("Helvetica Neue Bold"), QStringLiteral("HelveticaNeue-Bold")},
      {QStringLiteral("Avenir Next"), QStringLiteral("AvenirNext-Regular")},
      {QStringLiteral("Avenir Next Medium"), QStringLiteral("AvenirNext-Medium")},
      {QStringLiteral("Avenir Next Demi"), QStringLiteral("AvenirNext-DemiBold")},
      {QStringLiteral("Avenir Next Bold"), QStringLiteral("AvenirNext-Bold")},
      {QStringLiteral("Arial"), QStringLiteral("ArialMT")},
      {QStringLiteral("Arial Bold"), QStringLiteral("Arial-BoldMT")},
      {QStringLiteral("Arial Rounded"), QStringLiteral("ArialRoundedMTBold")},
      {QStringLiteral("Futura"), QStringLiteral("Futura-Medium")},
      {QStringLiteral("Futura Bold"), QStringLiteral("Futura-Bold")},
      {QStringLiteral("Gill Sans"), QStringLiteral("GillSans")},
      {QStringLiteral("Gill Sans SemiBold"), QStringLiteral("GillSans-SemiBold")},
      {QStringLiteral("Menlo"), QStringLiteral("Menlo-Regular")},
      {QStringLiteral("Menlo Bold"), QStringLiteral("Menlo-Bold")},
      {QStringLiteral("Times New Roman"), QStringLiteral("TimesNewRomanPSMT")},
      {QStringLiteral("Times New Roman Bold"), QStringLiteral("TimesNewRomanPS-BoldMT")},
      {QStringLiteral("Georgia"), QStringLiteral("Georgia")},
      {QStringLiteral("Georgia Bold"), QStringLiteral("Georgia-Bold")},
  };
  return fonts;
}

// Extra fonts for languages that need their own glyphs, returned by value so the caller may move
// them. Other languages add nothing to the base list.
std::vector<FontChoice> languageFonts(Translator::TargetLanguage language) {
  switch (language) {
    case Translator::TargetLanguage::japanese:
      return {{QStringLiteral("Hiragino Sans"), QStringLiteral("HiraginoSans-W3")},
              {QStringLiteral("Hiragino Mincho"), QStringLiteral("HiraMinProN-W3")}};
    case Translator::TargetLanguage::korean:
      return {{QStringLiteral("Apple SD Gothic Neo"), QStringLiteral("AppleSDGothicNeo-Medium")}};
    default:
      return {};
  }
}

// A font that is not in the choices is shown under its own font name, so the menu still has a text
// for it.
QString labelOf(const std::vector<FontChoice>& choices, const QString& fontName) {
  for (const FontChoice& choice : choices)
    if (choice.fontName == fontName) return choice.label;
  return fontName;
}

// The result points into the given vector and is valid only as long as that vector lives and is
// not changed.
const FontChoice* choiceLabelled(const std::vector<FontChoice>& choices, const QString& label) {
  for (const FontChoice& choice : choices)
    if (choice.label == label) return &choice;
  return nullptr;
}

// Both dimensions must be known and at least 1; a probe reporting 0 by 1080, or no width at all,
// counts as having no picture.
bool hasPicture(const std::optional<MediaProbe::Info>& info) {
  return info && info->width && info->height && *info->width >= 1 && *info->height >= 1;
}

}  // namespace

UserDefaults& ProjectSession::userDefaults() const {
  return services_.defaults ? *services_.defaults : UserDefaults::standard();
}

// --- style scope and placement ---

FCPXMLGenerator::Style ProjectSession::styleForCurrentScope() const {
  // Looks from the narrowest scope outwards: the selected overlay's style, then the first selected
  // draft line's own style, then the session style.
  if (isStylingSelection() && selectedOverlayStyle_) return *selectedOverlayStyle_;
  if (isStylingSelection() && reviewDraftItems_) {
    // Calling front() relies on isStylingSelection() being true only while styleSelection_ is not
    // empty. With several lines selected, the first one decides what the panel shows.
    const int first = styleSelection_.front();
    // An index outside the draft falls through to the session style.
    if (first >= 0 && first < static_cast<int>(reviewDraftItems_->size())) {
      const auto& own = (*reviewDraftItems_)[first].styleOverride;
      return own ? *own : style_;
    }
  }
  return style_;
}

// With a selection the style goes to the applyItemStyle handler and style_ is left alone; if no
// handler is set, nothing changes. Without a selection it replaces the session style.
void ProjectSession::applyStyleForCurrentScope(const FCPXMLGenerator::Style& style) {
  if (isStylingSelection()) {
    if (applyItemStyle) applyItemStyle(styleSelection_, style);
    return;
  }
  setStyle(style);
}

FCPXMLGenerator::Style ProjectSession::effectiveStyle(const std::optional<SubtitleItem>& item) const {
  return item && item->styleOverride ? *item->styleOverride : style_;
}

// The first choice with a given label wins; later duplicates are ignored, which matches the order
// choiceLabelled searches in.
QHash<QString, QString> ProjectSession::fontNamesByLabel(const std::vector<SubtitleFontChoice>& choices) {
  QHash<QString, QString> names;
  for (const FontChoice& choice : choices)
    if (!names.contains(choice.label)) names.insert(choice.label, choice.fontName);
  return names;
}

QHash<QString, QString> ProjectSession::fontNameByLabel() const { return fontNamesByLabel(chineseFonts); }

// A mode not yet chosen compares unequal to bilingual, so it gets the single-language default.
int ProjectSession::defaultSubtitlePosY() const {
  return SubtitleVerticalPosition::defaultPosY(subtitleMode_ == SubtitleMode::bilingual);
}

int ProjectSession::clampedSubtitlePosY(int posY, const std::optional<FCPXMLGenerator::Style>& style) const {
  // The probed height of the media takes precedence; the chosen resolution stands in until one is
  // known.
  const int frameHeight = mediaInfo && mediaInfo->height ? *mediaInfo->height : resolution_.height();
  return SubtitleVerticalPosition::clampedPosY(posY, style ? *style : style_, subtitleMode_ == SubtitleMode::bilingual,
                                               frameHeight);
}

// --- preview line ---

int ProjectSession::previewSourceIndex() const {
  // Turns previewIndex_, which counts in items_, into a position in the review draft. With source
  // indices {0, 2, 5} a previewIndex_ of 2 gives position 1, while 3 is not listed and comes back
  // as 3. The mapping is used only while draft and indices have equal length, since they pair up
  // by position.
  if (reviewDraftItems_ && reviewDraftSourceIndices_ && reviewDraftItems_->size() == reviewDraftSourceIndices_->size()) {
    const auto& indices = *reviewDraftSourceIndices_;
    const auto found = std::find(indices.begin(), indices.end(), previewIndex_);
    if (found != indices.end()) return static_cast<int>(found - indices.begin());
  }
  return previewIndex_;
}

std::optional<SubtitleItem> ProjectSession::previewItem() const {
  if (reviewDraftItems_ && reviewDraftSourceIndices_) {
    const auto& indices = *reviewDraftSourceIndices_;
    const auto found = std::find(indices.begin(), indices.end(), previewIndex_);
    // When nothing was found this equals the size of indices, so both checks below are needed: one
    // that the index was found, one that the draft reaches that far. Otherwise the line comes from
    // items_.
    const auto position = static_cast<size_t>(found - indices.begin());
    if (found != indices.end() && position < reviewDraftItems_->size()) return (*reviewDraftItems_)[position];
  }
  if (previewIndex_ >= 0 && previewIndex_ < static_cast<int>(items_.size())) return items_[previewIndex_];
  return std::nullopt;
}

QString ProjectSession::pendingTranslationText() const {
  return QStringLiteral("等待生成") + Translator::displayName(targetLanguage_);
}

// Blanks at either end do not count as a change, so " 你好 " still matches "你好". With no recorded
// source the answer is false.
bool ProjectSession::translationMadeFor(const std::optional<QString>& sourceText, const QString& lineText) {
  return sourceText && TextUtil::strip(*sourceText) == TextUtil::strip(lineText);
}

bool ProjectSession::translationIsCurrent(int position) const {
  if (!english_ || position < 0 || position >= english_->size()) return false;
  // Without a draft or recorded sources there is nothing to compare against, so an existing
  // translation counts as current. The same holds below for a position that either list does not
  // reach.
  if (!reviewDraftItems_ || !reviewDraftTranslationSources_) return true;
  const auto at = static_cast<std::size_t>(position);
  if (at >= reviewDraftItems_->size() || at >= reviewDraftTranslationSources_->size()) return true;
  return translationMadeFor((*reviewDraftTranslationSources_)[at], (*reviewDraftItems_)[at].text);
}

bool ProjectSession::previewTranslationIsMissing() const {
  if (subtitleMode_ != SubtitleMode::bilingual) return false;
  const int index = previewSourceIndex();
  // The order of these tests matters: the list must exist and contain the index before it is read.
  // A translation counts as missing when it is blank, and also when it was made for a different
  // wording of the line.
  return !english_ || index < 0 || index >= english_->size() || (*english_)[index].trimmed().isEmpty() ||
         !translationIsCurrent(index);
}

std::optional<QString> ProjectSession::previewTranslationText() const {
  if (subtitleMode_ != SubtitleMode::bilingual) return std::nullopt;
  if (previewTranslationIsMissing()) return pendingTranslationText();
  // Dereferencing and indexing here depend on the check above, which has already ruled out an
  // absent list and an index out of range.
  return (*english_)[previewSourceIndex()];
}

// --- fonts ---

std::vector<ProjectSession::SubtitleFontChoice> ProjectSession::secondLanguageFontChoices() const {
  // A copy, because the entries are moved out below and the base list is shared. Language fonts go
  // after the base ones, so Japanese starts from 20 + 2 = 22 candidates, and those that cannot be
  // loaded are then dropped while the order is kept.
  std::vector<FontChoice> all = baseSecondLanguageFonts();
  for (FontChoice& extra : languageFonts(targetLanguage_)) all.push_back(std::move(extra));
  std::vector<FontChoice> offered;
  for (FontChoice& choice : all)
    if (canLoadFont(services_, choice.fontName)) offered.push_back(std::move(choice));
  return offered;
}

QHash<QString, QString> ProjectSession::secondLanguageFontNameByLabel() const {
  return fontNamesByLabel(secondLanguageFontChoices());
}

QString ProjectSession::chineseFontLabel() const { return labelOf(chineseFonts, styleForCurrentScope().zhFont); }

// The choices hold loadable fonts only, so a style naming a font this machine lacks is labelled
// with its raw font name.
QString ProjectSession::secondLanguageFontLabel() const {
  return labelOf(secondLanguageFontChoices(), styleForCurrentScope().enFont);
}

void ProjectSession::selectChineseFont(const QString& label) {
  const FontChoice* choice = choiceLabelled(chineseFonts, label);
  if (choice == nullptr) return;
  // The whole style of the current scope is read, one field changed, and the result sent back to
  // the same scope, so the other settings survive.
  FCPXMLGenerator::Style style = styleForCurrentScope();
  style.zhFont = choice->fontName;
  applyStyleForCurrentScope(style);
}

void ProjectSession::selectSecondLanguageFont(const QString& label) {
  // The list is held in a local because the pointer found next points into it.
  const std::vector<FontChoice> choices = secondLanguageFontChoices();
  const FontChoice* choice = choiceLabelled(choices, label);
  if (choice == nullptr) return;
  FCPXMLGenerator::Style style = styleForCurrentScope();
  style.enFont = choice->fontName;
  applyStyleForCurrentScope(style);
}

// --- bilingual order ---

void ProjectSession::setSecondLanguageOnTop(bool onTop) {
  // Without this return, setting the same order again would still reassign the sizes by rank and
  // override sizes the user had chosen.
  if (style_.secondLanguageOnTop == onTop) return;
  // The larger size goes to whichever language is on top. With Chinese at 60 and the second
  // language at 40, moving the second language up gives it 60 and Chinese 40; moving it back
  // restores both. This edits the session style, whatever lines are selected.
  const int big = std::max(style_.zhSize, style_.enSize);
  const int small = std::min(style_.zhSize, style_.enSize);
  FCPXMLGenerator::Style style = style_;
  style.secondLanguageOnTop = onTop;
  style.enSize = onTop ? big : small;
  style.zhSize = onTop ? small : big;
  setStyle(std::move(style));
}

// --- personal styles ---

std::vector<PersonalSubtitleStyle> ProjectSession::loadPersonalSubtitleStyles() const {
  return vorlane::loadPersonalSubtitleStyles(userDefaults());
}

std::optional<PersonalSubtitleStyle> ProjectSession::saveCurrentStyleAsPersonal() {
  std::vector<PersonalSubtitleStyle> list = loadPersonalSubtitleStyles();
  // The number in the name is the list's size plus one, so with two styles stored the new one is
  // number 3. Entries are looked up by their id, not by this name.
  PersonalSubtitleStyle entry{QUuid::createUuid(), QStringLiteral("我的样式 ") + QString::number(list.size() + 1),
                              QDateTime::currentDateTimeUtc(), ProjectStyleSnapshot(style_)};
  list.push_back(entry);
  // The success message is set only after the list has been stored; a failed store returns nullopt
  // and reports nothing here.
  if (!storePersonalSubtitleStyles(userDefaults(), list)) return std::nullopt;
  setExportSuccessMessage(QStringLiteral("已保存为") + entry.name);
  return entry;
}

void ProjectSession::applyPersonalStyle(const QUuid& id) {
  const std::vector<PersonalSubtitleStyle> list = loadPersonalSubtitleStyles();
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const PersonalSubtitleStyle& entry) { return entry.id == id; });
  if (found == list.end()) return;
  // The stored style may carry no vertical position, in which case this task's default is used.
  // The clamp is given the loaded style rather than style_, because that is the style about to be
  // shown.
  FCPXMLGenerator::Style style = found->snapshot.makeStyle();
  // The position is clamped for this task's frame and mode.
  style.posY = clampedSubtitlePosY(style.posY.value_or(defaultSubtitlePosY()), style);
  setStyle(std::move(style));
  clearExportResults();
}

// --- stepping and frames ---

bool ProjectSession::canStepPreview(int offset) const {
  if (offset == 0 || items_.empty()) return false;
  // Widened before adding, so a large offset cannot overflow int. With five lines and index 4, a
  // step of +1 gives 5 and is refused, while -1 gives 3.
  const long long next = static_cast<long long>(previewIndex_) + offset;
  return next >= 0 && next < static_cast<long long>(items_.size());
}

void ProjectSession::stepPreview(int offset) {
  if (!canStepPreview(offset)) return;
  setPreviewIndex(previewIndex_ + offset);
  if (!hasPicture(mediaInfo)) return;
  // Read after the index was set, so this is the line stepped to; canStepPreview has already
  // checked the range.
  const SubtitleItem& item = items_[previewIndex_];
  // The middle of the line: one running from 10 to 12 seconds asks for the frame at 11.
  requestPreviewFrame((item.start + item.end) / 2);
}

void ProjectSession::requestPreviewFrame(double time) {
  if (!mediaURL_) return;
  // Zero stands for an unknown length, and the time then gets no upper limit.
  const double duration = mediaInfo ? std::max(mediaInfo->duration, 0.0) : 0.0;
  double fps = mediaInfo && mediaInfo->fps ? *mediaInfo->fps : frameRateChoice_.framesPerSecond();
  // The floor of 1 keeps the division below from dividing by zero and limits the step back from
  // the end to one second.
  fps = std::max(fps, 1.0);
  // The last frame starts one frame before the end. For 10 seconds at 25 frames per second that is
  // 9.96, so a request for 12 becomes 9.96. A clip shorter than one frame gives a negative value,
  // which the next line raises to 0.
  const double last = duration > 0 ? duration - 1.0 / fps : time;
  const double target = std::min(std::max(last, 0.0), std::max(time, 0.0));

  // The previous request must be cancelled before its token is replaced, or its late frame could
  // overwrite the newer one.
  if (previewFrameTask) previewFrameTask->cancel();
  const std::shared_ptr<CancellationToken> token = CancellationToken::create();
  previewFrameTask = token;
  setPreviewFrameLoading(true);
  // Copied so that the worker thread does not read the session's own member.
  const QString url = *mediaURL_;
  // The frame comes back on this object's thread, and not at all once the
  // session is gone.
  using Sample = std::optional<MediaProbe::FrameSample>;
  whenFinished(this, runOnPool([url, target, fps] { return MediaProbe::frameSample(url, target, fps, 0); }),
               [this, token](const QFuture<Sample>& done) {
                 if (done.resultCount() == 0) return;
                 const Sample sample = done.result();
                 // A cancelled request or a failed sample leaves the frame and its time as they
                 // were.
                 if (!token->isCancelled() && sample) {
                   setPreviewFrame(sample->image);
                   setPreviewFrameTime(sample->time);
                 }
                 setPreviewFrameLoading(false);
               });
}

}  // namespace vorlane
