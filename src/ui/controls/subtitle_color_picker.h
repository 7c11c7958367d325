#pragma once

// Colour picking for subtitle effects: the swatch with its ten presets, and
// the one colour panel of the process (a non-modal QColorDialog) behind
// SubtitleColorPanelTarget::shared(), which reports only to the control that
// opened it last. Every reported colour is converted to sRGB first.

#include "appearance/app_skin.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <array>
#include <functional>

class QColorDialog;

namespace vorlane {

struct SubtitleColorPreset {
  QString name;
  QColor color;
};

// 白, 黑, 浅粉, 粉紫, 珊瑚, 暖黄, 薄荷, 墨绿, 青蓝, 靛蓝 (sRGB, opaque).
const std::array<SubtitleColorPreset, 10>& subtitleColorPresets();

// The colour in sRGB components; values beyond the gamut are clamped.
QColor toSRGB(const QColor& color);

class SubtitleColorPanelTarget : public QObject {
  Q_OBJECT

 public:
  using OnChange = std::function<void(const QColor&)>;

  // Created on first use (needs a QApplication for its dialog), kept for the process.
  static SubtitleColorPanelTarget& shared();

  // Shows the panel with `color` and reports its changes to `onChange` from
  // now on; the previous client is cut off before anything else happens.
  void present(const QColor& color, OnChange onChange);
  // The panel's report: converted to sRGB and handed to the current client, if any.
  void colorChanged(const QColor& color);
  bool hasClient() const { return bool(onChange_); }
  // The panel itself, made on first use.
  QColorDialog& panel();

 private:
  SubtitleColorPanelTarget() = default;
  OnChange onChange_;
  QPointer<QColorDialog> panel_;
};

// The model of StableSubtitleColorPicker.qml: `selection` and `effectEnabled`
// are the two bound values, written back through `selectionEdited` and
// `enabledEdited`.
class SubtitleColorPickerModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QColor selection READ selection WRITE setSelection NOTIFY selectionChanged)
  Q_PROPERTY(bool effectEnabled READ effectEnabled WRITE setEffectEnabled NOTIFY effectEnabledChanged)
  Q_PROPERTY(QString effectLabel READ effectLabel WRITE setEffectLabel NOTIFY effectLabelChanged)
  Q_PROPERTY(bool showsPalette READ showsPalette WRITE setShowsPalette NOTIFY showsPaletteChanged)
  // Each a map: name, color.
  Q_PROPERTY(QVariantList palette READ palette CONSTANT)
  Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY effectLabelChanged)
  Q_PROPERTY(QString accessibleValue READ accessibleValue NOTIFY effectEnabledChanged)
  Q_PROPERTY(QString paletteTitle READ paletteTitle NOTIFY effectLabelChanged)
  // The swatch's coloured shadow: 0.3 in forest, 0.2 otherwise.
  Q_PROPERTY(double swatchShadowOpacity READ swatchShadowOpacity NOTIFY skinChanged)

 public:
  explicit SubtitleColorPickerModel(QObject* parent = nullptr);
  ~SubtitleColorPickerModel() override;

  QColor selection() const { return selection_; }
  void setSelection(const QColor& color);
  bool effectEnabled() const { return enabled_; }
  void setEffectEnabled(bool enabled);
  QString effectLabel() const { return effectLabel_; }
  void setEffectLabel(const QString& label);
  bool showsPalette() const { return showsPalette_; }
  void setShowsPalette(bool shows);
  QVariantList palette() const;
  QString accessibleName() const { return QStringLiteral("选择") + effectLabel_ + QStringLiteral("颜色"); }
  QString accessibleValue() const { return enabled_ ? QStringLiteral("已启用") : QStringLiteral("未启用"); }
  QString paletteTitle() const { return effectLabel_ + QStringLiteral("颜色"); }
  double swatchShadowOpacity() const { return AppSkin::current() == AppSkin::forest ? 0.3 : 0.2; }

  // The swatch: the effect on, the presets shown or hidden.
  Q_INVOKABLE void clickSwatch();
  // A preset: its colour, the effect on, the presets hidden. Out of range does nothing.
  Q_INVOKABLE void choosePreset(int index);
  // The colour-panel button: the effect on, the presets hidden, the panel
  // shown with the current colour, reporting here.
  Q_INVOKABLE void openColorPanel();
  // What the panel's reports do (also reachable without a panel).
  void applyPanelColor(const QColor& color);

 Q_SIGNALS:
  void selectionChanged();
  void effectEnabledChanged();
  void effectLabelChanged();
  void showsPaletteChanged();
  void skinChanged();
  // The control changed a bound value (QML writes it to its binding).
  void selectionEdited(const QColor& color);
  void enabledEdited(bool enabled);

 private:
  void edit(const QColor* color, bool enable);

  QColor selection_ = Qt::white;
  bool enabled_ = false;
  QString effectLabel_;
  bool showsPalette_ = false;
};

}  // namespace vorlane
