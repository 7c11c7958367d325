/*
 * Backs the subtitle style panel: it reads the style of the session's current scope and writes
 * edits back. Every control follows one path: copy the scoped style, change a field, and hand the
 * whole copy to applyStyleForCurrentScope; the session's signals then make the panel and its
 * bindings read again. Color and flag bindings are created on demand for the current session and
 * deleted when it changes. The marked template, the chosen personal style and the feedback text
 * are the panel's own state, not the session's.
 */
#include "ui/preview/style_panel_model.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "session/project_session.h"

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

using Style = FCPXMLGenerator::Style;
using FontColor = FCPXMLGenerator::FontColor;

// Maps the name a control passes in to a member pointer, so one binding class serves all the
// colors. The names must match exactly. The table is built once, on first use.
const QHash<QString, StyleColorBinding::Field>& colorFields() {
  static const QHash<QString, StyleColorBinding::Field> fields = {
      {QStringLiteral("zhColor"), &Style::zhColor},
      {QStringLiteral("enColor"), &Style::enColor},
      {QStringLiteral("zhStrokeColor"), &Style::zhStrokeColor},
      {QStringLiteral("enStrokeColor"), &Style::enStrokeColor},
      {QStringLiteral("backgroundColor"), &Style::backgroundColor},
      {QStringLiteral("glowColor"), &Style::glowColor},
  };
  return fields;
}

const QHash<QString, StyleFlagBinding::Field>& flagFields() {
  static const QHash<QString, StyleFlagBinding::Field> fields = {
      {QStringLiteral("zhFillEnabled"), &Style::zhFillEnabled},
      {QStringLiteral("enFillEnabled"), &Style::enFillEnabled},
      {QStringLiteral("zhStrokeEnabled"), &Style::zhStrokeEnabled},
      {QStringLiteral("enStrokeEnabled"), &Style::enStrokeEnabled},
      {QStringLiteral("backgroundEnabled"), &Style::backgroundEnabled},
      {QStringLiteral("glowEnabled"), &Style::glowEnabled},
  };
  return fields;
}

QColor qColor(const FontColor& c) {
  return QColor::fromRgbF(float(c.red), float(c.green), float(c.blue), float(c.alpha));
}

QStringList labelsOf(const std::vector<ProjectSession::SubtitleFontChoice>& choices) {
  QStringList labels;
  for (const auto& choice : choices) labels.append(choice.label);
  return labels;
}

// QML can read a QVariantMap as an object with string keys, which a plain QHash of strings does
// not offer.
QVariantMap asMap(const QHash<QString, QString>& names) {
  QVariantMap map;
  for (auto it = names.begin(); it != names.end(); ++it) map.insert(it.key(), it.value());
  return map;
}

// Every signal after which the scoped style may read differently.
template <class F>
QList<QMetaObject::Connection> watchScopedStyle(ProjectSession& session, QObject* context, F f) {
  // The connections end when either the session or the context object is destroyed. Only a context
  // that outlives its session's use has to keep the returned list and disconnect it.
  return {QObject::connect(&session, &ProjectSession::styleChanged, context, f),
          QObject::connect(&session, &ProjectSession::styleScopeChanged, context, f),
          QObject::connect(&session, &ProjectSession::styleSelectionChanged, context, f),
          QObject::connect(&session, &ProjectSession::selectedOverlayStyleChanged, context, f),
          QObject::connect(&session, &ProjectSession::reviewDraftItemsChanged, context, f),
          QObject::connect(&session, &ProjectSession::subtitleModeChanged, context, f),
          QObject::connect(&session, &ProjectSession::targetLanguageChanged, context, f)};
}

}  // namespace

// --- bindings ---

StyleColorBinding::StyleColorBinding(ProjectSession& session, Field field, QObject* parent)
    : QObject(parent), session_(session), field_(field) {
  // The returned connections are not kept: they end with this object, which is deleted on a
  // session change.
  watchScopedStyle(session_, this, [this] { Q_EMIT changed(); });
}

QColor StyleColorBinding::value() const { return qColor(session_.styleForCurrentScope().*field_); }

void StyleColorBinding::set(const QColor& color) {
  if (!color.isValid()) return;
  // Colors given in another model, such as HSV, are converted first so that the stored components
  // are red, green and blue.
  const QColor rgb = color.toRgb();
  if (!rgb.isValid()) return;
  Style style = session_.styleForCurrentScope();
  const FontColor next(rgb.redF(), rgb.greenF(), rgb.blueF(), rgb.alphaF());
  // Refers into the local copy, so the comparison has to come before the assignment below.
  const FontColor& stored = style.*field_;
  // Absorbs rounding when a color merely travels to a control and back, which would otherwise
  // count as an edit. One step of an 8-bit channel is 1 / 255, about 0.0039, and still gets
  // through.
  constexpr double kStill = 0.0005;
  if (std::abs(next.red - stored.red) <= kStill && std::abs(next.green - stored.green) <= kStill &&
      std::abs(next.blue - stored.blue) <= kStill && std::abs(next.alpha - stored.alpha) <= kStill)
    return;
  style.*field_ = next;
  session_.applyStyleForCurrentScope(style);
}

StyleFlagBinding::StyleFlagBinding(ProjectSession& session, Field field, QObject* parent)
    : QObject(parent), session_(session), field_(field) {
  watchScopedStyle(session_, this, [this] { Q_EMIT changed(); });
}

bool StyleFlagBinding::value() const { return session_.styleForCurrentScope().*field_; }

void StyleFlagBinding::set(bool on) {
  // The session takes whole styles, so the flag is changed in a fresh copy that carries the other
  // fields along unchanged.
  Style style = session_.styleForCurrentScope();
  style.*field_ = on;
  session_.applyStyleForCurrentScope(style);
}

// --- the panel ---

StylePanelModel::StylePanelModel(QObject* parent) : QObject(parent) {
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &StylePanelModel::skinChanged);
  // The template list is announced as changed along with the skin, so the cards are read again.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &StylePanelModel::templatesChanged);
}

QObject* StylePanelModel::sessionObject() const { return session_.data(); }

void StylePanelModel::setSessionObject(QObject* session) { setSession(qobject_cast<ProjectSession*>(session)); }

// Swaps the session in a fixed order: drop the old connections and bindings, store the pointer,
// connect, work out which template to mark, and only then send the general signals, so that
// listeners read the new session throughout.
void StylePanelModel::setSession(ProjectSession* session) {
  if (session_ == session) return;
  for (const auto& connection : std::as_const(connections_)) disconnect(connection);
  connections_.clear();
  // A binding is tied to the session it was made with and cannot be moved to another. Pointers
  // handed out earlier are invalid after this; callers must ask for new ones.
  qDeleteAll(colorBindings_);
  qDeleteAll(flagBindings_);
  colorBindings_.clear();
  flagBindings_.clear();
  session_ = session;
  if (session_) {
    connections_ = watchScopedStyle(*session_, this, [this] { Q_EMIT styleChanged(); });
    // The mode signal already leads to styleChanged; this second connection is needed because
    // panelHeight depends on the mode too.
    connections_.append(connect(session_, &ProjectSession::subtitleModeChanged, this, &StylePanelModel::layoutChanged));
  }
  // A panel made anew (a relaunch, another task) marks the template the
  // task's style was made by, not the first one whatever the style is.
  const SubtitleStylePreset* made =
      session_ ? presetOfStyle(scoped(), [this](const SubtitleStylePreset& preset) { return templateChineseFont(preset); })
               : nullptr;
  // A style that matches no template gives an empty id, which marks no card.
  const QString marked = made ? made->id : QString();
  // Clearing the session leaves the previous mark in place.
  if (session_ && marked != selectedPresetID_) {
    selectedPresetID_ = marked;
    Q_EMIT templatesChanged();
  }
  Q_EMIT sessionChanged();
  Q_EMIT styleChanged();
  Q_EMIT layoutChanged();
  Q_EMIT personalChanged();
}

void StylePanelModel::setWorkbench(QObject* workbench) {
  if (workbench_ == workbench) return;
  workbench_ = workbench;
  // No separate signal is sent for the workbench; sessionChanged covers it.
  Q_EMIT sessionChanged();
}

void StylePanelModel::setPortraitCanvas(bool portrait) {
  if (portraitCanvas_ == portrait) return;
  portraitCanvas_ = portrait;
  Q_EMIT layoutChanged();
}

void StylePanelModel::setLandscapeCanvasHeight(double height) {
  if (landscapeCanvasHeight_ == height) return;
  landscapeCanvasHeight_ = height;
  Q_EMIT layoutChanged();
}

double StylePanelModel::panelHeight() const {
  // The given height counts only for a landscape canvas. A portrait one has fixed heights, taller
  // when bilingual.
  if (!portraitCanvas_) return landscapeCanvasHeight_;
  return bilingual() ? 450 : 360;
}

void StylePanelModel::setMode(const QString& mode) {
  // Any name other than these two is ignored and the current mode stays.
  if (mode_ == mode || (mode != QLatin1String("templates") && mode != QLatin1String("custom"))) return;
  mode_ = mode;
  Q_EMIT modeChanged();
}

bool StylePanelModel::bilingual() const {
  return session_ && session_->subtitleMode() == ProjectSession::SubtitleMode::bilingual;
}

// Without a session the getters built on this show the values of a default style.
Style StylePanelModel::scoped() const { return session_ ? session_->styleForCurrentScope() : Style(); }

void StylePanelModel::store(const Style& style) {
  if (session_) session_->applyStyleForCurrentScope(style);
}

// --- scope ---

bool StylePanelModel::scopeAll() const {
  // No session reads as the "all" scope, so one of the two choices is still marked.
  return !session_ || session_->styleScope() == ProjectSession::StyleScope::all;
}

int StylePanelModel::selectionCount() const {
  return session_ ? static_cast<int>(session_->styleSelection().size()) : 0;
}

QString StylePanelModel::selectionChipLabel() const {
  const int n = selectionCount();
  return n == 0 ? QStringLiteral("仅选中") : QStringLiteral("仅选中 ") + QString::number(n) + QStringLiteral(" 条");
}

QString StylePanelModel::selectionChipTooltip() const {
  return selectionCount() != 0 ? QStringLiteral("只修改选中的字幕") : QStringLiteral("先在识别框或时间轴里选中字幕");
}

QString StylePanelModel::note() const {
  const int n = selectionCount();
  return n != 0 ? QStringLiteral("下面的修改只作用于选中的 ") + QString::number(n) + QStringLiteral(" 条")
                : QStringLiteral("未选中字幕，当前修改作用于全部字幕");
}

bool StylePanelModel::showsResetButton() const {
  return showsNote() && session_ && session_->selectionHasStyleOverride();
}

void StylePanelModel::chooseScopeAll() {
  if (session_) session_->setStyleScope(ProjectSession::StyleScope::all);
}

void StylePanelModel::chooseScopeSelected() {
  // With the chip disabled the call does nothing, and the scope stays as it was.
  if (session_ && selectionChipEnabled()) session_->setStyleScope(ProjectSession::StyleScope::selected);
}

void StylePanelModel::resetToGlobalStyle() {
  // applyItemStyle is a replaceable callback and may be empty, so it is tested before the call.
  // Passing nullopt hands over no style instead of a new one.
  if (session_ && session_->applyItemStyle) session_->applyItemStyle(session_->styleSelection(), std::nullopt);
}

// --- templates ---

QString StylePanelModel::templateChineseFont(const SubtitleStylePreset& preset) const {
  // The qualification is required: inside the class the plain name finds this member, not the free
  // function. The callback reports whether a font can be loaded; without a session it says no for
  // every name.
  return vorlane::templateChineseFont(preset, [this](const QString& name) {
    return session_ ? canLoadFont(session_->services(), name) : false;
  });
}

QVariantList StylePanelModel::templates() const {
  QVariantList list;
  for (const SubtitleStylePreset& preset : SubtitleStylePreset::all()) {
    // The font, stroke and glow come from this preview sample, while the background entries below
    // are taken from the preset itself.
    const SubtitleFontPreview sample = templateCardPreview(preset, templateChineseFont(preset));
    list.append(QVariantMap{
        {QStringLiteral("id"), preset.id},
        {QStringLiteral("name"), preset.name},
        {QStringLiteral("selected"), preset.id == selectedPresetID_},
        {QStringLiteral("fontName"), sample.fontName},
        {QStringLiteral("fontSpacing"), sample.fontSpacing},
        {QStringLiteral("fontColor"), qColor(sample.fontColor)},
        {QStringLiteral("strokeEnabled"), sample.strokeEnabled},
        {QStringLiteral("strokeColor"), qColor(sample.strokeColor)},
        {QStringLiteral("strokeWidth"), sample.strokeWidth},
        {QStringLiteral("glowEnabled"), sample.glowEnabled},
        {QStringLiteral("glowColor"), qColor(sample.glowColor)},
        {QStringLiteral("glowRadius"), sample.glowRadius},
        {QStringLiteral("backgroundEnabled"), preset.backgroundEnabled},
        {QStringLiteral("backgroundColor"),
         preset.backgroundEnabled ? qColor(preset.backgroundColor) : QColor(Qt::transparent)},
    });
  }
  return list;
}

void StylePanelModel::applyTemplate(const QString& id) {
  // An unknown id is ignored, and the current mark stays.
  if (const SubtitleStylePreset* preset = SubtitleStylePreset::find(id)) applyTemplate(*preset);
}

void StylePanelModel::applyTemplate(const SubtitleStylePreset& preset) {
  // The card is marked even without a session; only the style change below needs one.
  if (selectedPresetID_ != preset.id) {
    selectedPresetID_ = preset.id;
    Q_EMIT templatesChanged();
  }
  if (!session_) return;
  // The current style is the base, so the vertical position is carried over, or the session's
  // default when none is set. It is then clamped against the new style, because other font sizes
  // change how far the block may go.
  const Style base = scoped();
  Style style = templateStyle(preset, base, templateChineseFont(preset));
  // The block of the template's sizes stays inside the frame.
  style.posY = session_->clampedSubtitlePosY(base.posY.value_or(session_->defaultSubtitlePosY()), style);
  store(style);
}

// --- bindings ---

StyleColorBinding* StylePanelModel::styleColorBinding(const QString& field) {
  // Checked before the lookup below, because operator[] would insert a null entry for an unknown
  // name.
  if (!session_ || !colorFields().contains(field)) return nullptr;
  // A reference to the slot in the table, so the assignment below stores the new binding. Later
  // calls for the same field return the same object until the session changes.
  StyleColorBinding*& binding = colorBindings_[field];
  if (!binding) binding = new StyleColorBinding(*session_, colorFields().value(field), this);
  return binding;
}

StyleFlagBinding* StylePanelModel::styleFlagBinding(const QString& field) {
  // Same scheme as for the colors: null for an unknown name, otherwise one shared binding per
  // field.
  if (!session_ || !flagFields().contains(field)) return nullptr;
  StyleFlagBinding*& binding = flagBindings_[field];
  if (!binding) binding = new StyleFlagBinding(*session_, flagFields().value(field), this);
  return binding;
}

// --- custom controls ---

int StylePanelModel::zhSize() const { return scoped().zhSize; }
int StylePanelModel::enSize() const { return scoped().enSize; }

void StylePanelModel::setSize(int Style::*field, double size, int maximum) {
  // NaN passes through std::clamp unchanged, and converting it to int is undefined, so non-finite
  // input is refused first.
  if (!session_ || !std::isfinite(size)) return;
  // The value is limited to ±1e6 before the conversion, since a double outside int's range cannot
  // be converted either. So 31.9 becomes 31, and 1e12 becomes 1000000 and then the maximum.
  Style style = scoped();
  // Truncated towards zero; below 8 a line would vanish from the exports.
  style.*field = std::clamp(static_cast<int>(std::trunc(std::clamp(size, -1e6, 1e6))), kMinimumSize, maximum);
  store(style);
}

void StylePanelModel::stepSize(int Style::*field, int direction, int maximum) {
  const int size = scoped().*field;
  // Steps by 2 and stops at the limit: with a minimum of 8, stepping down from 9 gives 8, not 7. A
  // direction of 0 counts as up.
  const int next = direction < 0 ? std::max(size - 2, kMinimumSize) : std::min(size + 2, maximum);
  // At the limit nothing is stored. This also covers a stored size already outside the range:
  // stepping up from above the maximum must not shrink it.
  if (direction < 0 ? next >= size : next <= size) return;
  setSize(field, next, maximum);
}

void StylePanelModel::setZhSize(double size) { setSize(&Style::zhSize, size, kMaximumChineseSize); }
void StylePanelModel::setEnSize(double size) { setSize(&Style::enSize, size, kMaximumSecondSize); }
void StylePanelModel::stepZhSize(int direction) { stepSize(&Style::zhSize, direction, kMaximumChineseSize); }
void StylePanelModel::stepEnSize(int direction) { stepSize(&Style::enSize, direction, kMaximumSecondSize); }

int StylePanelModel::strokeWidth() const { return scoped().strokeWidth; }

void StylePanelModel::setStrokeWidth(double width) {
  if (!session_ || !std::isfinite(width)) return;
  Style style = scoped();
  // Rounded, unlike the font sizes, which are truncated: 2.5 becomes 3, and 0.2 rounds to 0 and is
  // raised to 1. Clamping before the conversion keeps the value within int's range.
  style.strokeWidth = static_cast<int>(std::clamp(std::round(width), 1.0, 8.0));
  store(style);
}

// A negative stored spacing reads as 0, the lowest value the setter below can store.
int StylePanelModel::fontSpacing() const { return std::max(scoped().fontSpacing, 0); }

void StylePanelModel::setFontSpacing(double spacing) {
  if (!session_ || !std::isfinite(spacing)) return;
  Style style = scoped();
  // Has a lower bound only; the inner clamp is there for the conversion to int. 3.7 becomes 3 and
  // -2 becomes 0.
  style.fontSpacing = std::max(static_cast<int>(std::trunc(std::clamp(spacing, -1e6, 1e6))), 0);
  store(style);
}

double StylePanelModel::backgroundAlpha() const { return scoped().backgroundColor.alpha; }

QString StylePanelModel::backgroundAlphaLabel() const {
  // Cut, not rounded: an alpha of 0.756 shows as 75%.
  return QStringLiteral("透明度 ") + QString::number(static_cast<int>(std::trunc(backgroundAlpha() * 100))) +
         QStringLiteral("%");
}

void StylePanelModel::setBackgroundAlpha(double alpha) {
  if (!session_ || !std::isfinite(alpha)) return;
  Style style = scoped();
  // Only the alpha changes; the background's red, green and blue stay as they are.
  style.backgroundColor.alpha = std::clamp(alpha, 0.0, 1.0);
  store(style);
}

int StylePanelModel::glowRadius() const { return scoped().glowRadius; }

void StylePanelModel::setGlowRadius(double radius) {
  if (!session_ || !std::isfinite(radius)) return;
  Style style = scoped();
  // Rounded, then held within 2 to 20, so 1.2 becomes 2.
  style.glowRadius = static_cast<int>(std::clamp(std::round(radius), 2.0, 20.0));
  // Changing the radius also turns the glow on, so the edit shows at once.
  style.glowEnabled = true;
  store(style);
}

bool StylePanelModel::secondLanguageOnTop() const { return scoped().secondLanguageOnTop; }

QString StylePanelModel::languageName() const {
  return session_ ? Translator::displayName(session_->targetLanguage()) : QString();
}

void StylePanelModel::setSecondLanguageOnTop(bool onTop) {
  // Goes through the session's own setter instead of storing a changed copy of the style, as the
  // font choices below do too.
  if (session_) session_->setSecondLanguageOnTop(onTop);
}

QString StylePanelModel::chineseFontLabel() const { return session_ ? session_->chineseFontLabel() : QString(); }

QStringList StylePanelModel::chineseFontOptions() const {
  return session_ ? labelsOf(session_->chineseFonts) : QStringList();
}

QVariantMap StylePanelModel::chineseFontNames() const {
  return session_ ? asMap(session_->fontNameByLabel()) : QVariantMap();
}

void StylePanelModel::selectChineseFont(const QString& label) {
  if (session_) session_->selectChineseFont(label);
}

QString StylePanelModel::secondLanguageFontLabel() const {
  return session_ ? session_->secondLanguageFontLabel() : QString();
}

QStringList StylePanelModel::secondLanguageFontOptions() const {
  return session_ ? labelsOf(session_->secondLanguageFontChoices()) : QStringList();
}

QVariantMap StylePanelModel::secondLanguageFontNames() const {
  return session_ ? asMap(session_->secondLanguageFontNameByLabel()) : QVariantMap();
}

void StylePanelModel::selectSecondLanguageFont(const QString& label) {
  if (session_) session_->selectSecondLanguageFont(label);
}

void StylePanelModel::beginGesture() {
  // The workbench is called by method name, so this panel needs no knowledge of its type; the name
  // must match a slot or invokable method there. Each call should be followed by endGesture.
  if (workbench_) QMetaObject::invokeMethod(workbench_, "beginGesture");
}

void StylePanelModel::endGesture() {
  if (workbench_) QMetaObject::invokeMethod(workbench_, "endGesture");
}

QString StylePanelModel::colorTooltip(const QString& label, bool on) const {
  return on ? QStringLiteral("选择") + label + QStringLiteral("颜色") : QStringLiteral("当前无") + label;
}

QString StylePanelModel::checkBoxAccessibleName(const QString& label, bool on) const {
  // Names what a click will do, not the current state: a box that is on reads as "turn off".
  return (on ? QStringLiteral("关闭") : QStringLiteral("启用")) + label;
}

// --- personal styles ---

QStringList StylePanelModel::personalStyleNames() const {
  QStringList names;
  // The list is loaded again on each call, so the names follow what the session has stored.
  if (session_)
    for (const PersonalSubtitleStyle& style : session_->loadPersonalSubtitleStyles()) names.append(style.name);
  return names;
}

QString StylePanelModel::personalMenuTitle() const {
  // Only the id is remembered and the name is looked up each time. If the style is no longer in
  // the list, the general title below is shown.
  if (session_ && selectedPersonalStyleID_)
    for (const PersonalSubtitleStyle& style : session_->loadPersonalSubtitleStyles())
      if (style.id == *selectedPersonalStyleID_) return style.name;
  return QStringLiteral("我的样式");
}

void StylePanelModel::saveCurrentStyle() {
  if (!session_) return;
  const std::optional<PersonalSubtitleStyle> saved = session_->saveCurrentStyleAsPersonal();
  // When nothing was saved, the earlier choice and feedback stay as they are.
  if (!saved) return;
  selectedPersonalStyleID_ = saved->id;
  styleActionFeedback_ = QStringLiteral("已保存 ") + saved->name;
  Q_EMIT personalChanged();
}

void StylePanelModel::applyPersonalStyle(const QString& name) {
  if (!session_) return;
  // A local copy, so found stays valid while the session applies the style below.
  const std::vector<PersonalSubtitleStyle> list = session_->loadPersonalSubtitleStyles();
  const auto found =
      std::find_if(list.begin(), list.end(), [&](const PersonalSubtitleStyle& style) { return style.name == name; });
  // The menu passes a name, not an id. Among styles sharing a name the first is taken, and an
  // unknown name changes nothing.
  if (found == list.end()) return;
  session_->applyPersonalStyle(found->id);
  selectedPersonalStyleID_ = found->id;
  // No template card is marked after a personal style.
  selectedPresetID_ = QStringLiteral("personal-") + found->id.toString(QUuid::WithoutBraces).toUpper();
  styleActionFeedback_ = QStringLiteral("已应用 ") + found->name;
  // Both signals wait until the mark, the chosen style and the feedback are all set, so listeners
  // see them together.
  Q_EMIT templatesChanged();
  Q_EMIT personalChanged();
}

// --- chrome ---

QColor StylePanelModel::panelInk() const {
  // Only the forest skin has its own values here and in the colors below; the other skins share
  // the second one.
  return AppSkin::current() == AppSkin::forest ? Color::forestMist() : QColor::fromRgbF(0.18f, 0.21f, 0.27f);
}

QColor StylePanelModel::dimmedInk() const {
  // Built on panelInk, so a change to the ink carries over to this color.
  return at(panelInk(), AppSkin::current() == AppSkin::forest ? 0.74 : 0.7);
}

QColor StylePanelModel::sectionFill() const {
  return AppSkin::current() == AppSkin::forest ? at(Color::forestDeep4(), 0.6) : at(Qt::white, 0.2);
}

QColor StylePanelModel::sectionBorder() const {
  return AppSkin::current() == AppSkin::forest ? at(Color::forestMint(), 0.14) : at(panelInk(), 0.12);
}

QColor StylePanelModel::tileFill() const {
  return at(Qt::white, AppSkin::current() == AppSkin::forest ? 0.055 : 0.22);
}

QColor StylePanelModel::cardTop() const {
  // The two card colors form a pair, lighter at the top and darker at the bottom, so adjust them
  // together.
  return AppSkin::current() == AppSkin::forest ? QColor::fromRgbF(0.16f, 0.25f, 0.20f)
                                               : QColor::fromRgbF(0.20f, 0.22f, 0.26f);
}

QColor StylePanelModel::cardBottom() const {
  return AppSkin::current() == AppSkin::forest ? QColor::fromRgbF(0.025f, 0.055f, 0.04f)
                                               : QColor::fromRgbF(0.05f, 0.06f, 0.07f);
}

}  // namespace vorlane
