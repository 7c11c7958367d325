/*
 * Keeps a colour choice with its on/off state and connects it to a colour dialog shared by the
 * whole process. User actions on the model go through edit, which updates the stored values and
 * then reports what changed; the plain setters send just the property notifications. Opening the
 * dialog registers a callback with the shared target, which converts each dialog change and passes
 * it back to the model through applyPanelColor.
 */
#include "ui/controls/subtitle_color_picker.h"

#include "appearance/skin_controller.h"

#include <QColorDialog>

namespace vorlane {
namespace {

QColor rgb(double r, double g, double b) { return QColor::fromRgbF(float(r), float(g), float(b)); }

}  // namespace

const std::array<SubtitleColorPreset, 10>& subtitleColorPresets() {
  // Built once on the first call and kept, so references and pointers into the array, such as the
  // one choosePreset passes to edit, stay valid.
  static const std::array<SubtitleColorPreset, 10> presets{{
      {QStringLiteral("白"), QColor(Qt::white)},
      {QStringLiteral("黑"), QColor(Qt::black)},
      {QStringLiteral("浅粉"), rgb(1.0, 0.58, 0.74)},
      {QStringLiteral("粉紫"), rgb(0.78, 0.48, 0.86)},
      {QStringLiteral("珊瑚"), rgb(1.0, 0.42, 0.34)},
      {QStringLiteral("暖黄"), rgb(1.0, 0.78, 0.22)},
      {QStringLiteral("薄荷"), rgb(0.4, 0.92, 0.76)},
      {QStringLiteral("墨绿"), rgb(0.06, 0.26, 0.19)},
      {QStringLiteral("青蓝"), rgb(0.24, 0.78, 0.92)},
      {QStringLiteral("靛蓝"), rgb(0.28, 0.34, 0.86)},
  }};
  return presets;
}

QColor toSRGB(const QColor& color) {
  if (!color.isValid()) return color;
  const QColor converted = color.toRgb();
  if (converted.isValid()) return converted;  // toRgb clamps extended components
  return color;
}

SubtitleColorPanelTarget& SubtitleColorPanelTarget::shared() {
  static SubtitleColorPanelTarget* target = new SubtitleColorPanelTarget;  // lives as long as the process
  return *target;
}

QColorDialog& SubtitleColorPanelTarget::panel() {
  // The QPointer turns null if the dialog is destroyed elsewhere, and the next call then builds
  // and connects a new one.
  if (!panel_) {
    panel_ = new QColorDialog;
    panel_->setOption(QColorDialog::ShowAlphaChannel);
    panel_->setOption(QColorDialog::DontUseNativeDialog);
    panel_->setModal(false);
    connect(panel_, &QColorDialog::currentColorChanged, this, &SubtitleColorPanelTarget::colorChanged);
  }
  return *panel_;
}

void SubtitleColorPanelTarget::present(const QColor& color, OnChange onChange) {
  onChange_ = nullptr;  // the previous client hears nothing from here on, not even the colour set below
  QColorDialog& dialog = panel();
  dialog.setCurrentColor(color);
  // Installed after the starting colour is set, so the new client does not get its own colour back
  // as a change.
  onChange_ = std::move(onChange);
  dialog.show();
  dialog.raise();
  dialog.activateWindow();
}

void SubtitleColorPanelTarget::colorChanged(const QColor& color) {
  if (onChange_) onChange_(toSRGB(color));
}

SubtitleColorPickerModel::SubtitleColorPickerModel(QObject* parent) : QObject(parent) {
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &SubtitleColorPickerModel::skinChanged);
}

SubtitleColorPickerModel::~SubtitleColorPickerModel() = default;

void SubtitleColorPickerModel::setSelection(const QColor& color) {
  if (color == selection_) return;
  selection_ = color;
  Q_EMIT selectionChanged();
}

void SubtitleColorPickerModel::setEffectEnabled(bool enabled) {
  if (enabled == enabled_) return;
  enabled_ = enabled;
  Q_EMIT effectEnabledChanged();
}

void SubtitleColorPickerModel::setEffectLabel(const QString& label) {
  if (label == effectLabel_) return;
  effectLabel_ = label;
  Q_EMIT effectLabelChanged();
}

void SubtitleColorPickerModel::setShowsPalette(bool shows) {
  if (shows == showsPalette_) return;
  showsPalette_ = shows;
  Q_EMIT showsPaletteChanged();
}

QVariantList SubtitleColorPickerModel::palette() const {
  QVariantList list;
  for (const SubtitleColorPreset& preset : subtitleColorPresets())
    list.append(QVariantMap{{QStringLiteral("name"), preset.name}, {QStringLiteral("color"), preset.color}});
  return list;
}

// A null colour leaves the selection alone. Each value is stored before its edited signal goes
// out, so a binding that writes the same value back stops at the setter's equality check. Choosing
// the current colour while the effect is on reports nothing.
void SubtitleColorPickerModel::edit(const QColor* color, bool enable) {
  if (color && *color != selection_) {
    setSelection(*color);
    Q_EMIT selectionEdited(*color);
  }
  if (enable && !enabled_) {
    setEffectEnabled(true);
    Q_EMIT enabledEdited(true);
  }
}

void SubtitleColorPickerModel::clickSwatch() {
  // A click can turn the effect on but never off; repeated clicks just open and close the presets.
  edit(nullptr, true);
  setShowsPalette(!showsPalette_);
}

void SubtitleColorPickerModel::choosePreset(int index) {
  const auto& presets = subtitleColorPresets();
  // The sign is tested before the cast, which would turn a negative index into a huge one.
  if (index < 0 || std::size_t(index) >= presets.size()) return;
  edit(&presets[std::size_t(index)].color, true);
  setShowsPalette(false);
}

void SubtitleColorPickerModel::openColorPanel() {
  edit(nullptr, true);
  setShowsPalette(false);
  // The shared target keeps this callback after the model is gone, so it holds a guarded pointer
  // and later reports do nothing.
  QPointer<SubtitleColorPickerModel> self(this);
  SubtitleColorPanelTarget::shared().present(selection_, [self](const QColor& color) {
    if (self) self->applyPanelColor(color);
  });
}

void SubtitleColorPickerModel::applyPanelColor(const QColor& color) {
  if (!color.isValid()) return;
  // Colour changes from the dialog also switch the effect back on if it was turned off while the
  // dialog stayed open.
  edit(&color, true);
}

}  // namespace vorlane
