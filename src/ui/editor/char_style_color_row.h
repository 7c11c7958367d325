#pragma once

// One colour row of the per-character style popover: the attribute's chip,
// an optional switch (own value or the whole line's), ten swatches and the
// colour-panel button. Choosing any colour switches the row on first.

#include "ui/controls/subtitle_color_picker.h"

#include <QColor>
#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct CharStyleColorRow {
  // The ten presets, shared with the style panel's colour control.
  static const std::array<SubtitleColorPreset, 10>& swatches() { return subtitleColorPresets(); }
  // Both colours valid and their sRGB red, green and blue each within 0.02
  // (opacity not compared).
  static bool matches(const QColor& swatch, const QColor& selection);
  // The switch's tooltip, naming the row.
  static QString switchHelp(const QString& title, bool on);
  static QString switchCaption(bool on);  // "已单独设置" / "同整条字幕"
  static double chipOpacity(bool on) { return on ? 1.0 : 0.4; }
};

// The row's model for CharStyleColorRow.qml: `selection` and `isOn` are the
// two bound values (`hasSwitch` false: no switch, always on), written back
// through `selectionEdited` and `isOnEdited`.
class CharStyleColorRowModel : public QObject {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY changed)
  Q_PROPERTY(QColor selection READ selection WRITE setSelection NOTIFY changed)
  Q_PROPERTY(bool hasSwitch READ hasSwitch WRITE setHasSwitch NOTIFY changed)
  Q_PROPERTY(bool isOn READ isOn WRITE setIsOn NOTIFY changed)
  Q_PROPERTY(bool effectivelyOn READ effectivelyOn NOTIFY changed)
  Q_PROPERTY(double chipOpacity READ chipOpacity NOTIFY changed)
  Q_PROPERTY(QString switchHelp READ switchHelp NOTIFY changed)
  Q_PROPERTY(QString switchCaption READ switchCaption NOTIFY changed)
  // Each a map: name, color, ringed.
  Q_PROPERTY(QVariantList swatches READ swatches NOTIFY changed)

 public:
  explicit CharStyleColorRowModel(QObject* parent = nullptr);

  QString title() const { return title_; }
  void setTitle(const QString& title);
  QColor selection() const { return selection_; }
  void setSelection(const QColor& color);
  bool hasSwitch() const { return hasSwitch_; }
  void setHasSwitch(bool has);
  bool isOn() const { return isOn_; }
  void setIsOn(bool on);
  bool effectivelyOn() const { return !hasSwitch_ || isOn_; }
  double chipOpacity() const { return CharStyleColorRow::chipOpacity(effectivelyOn()); }
  QString switchHelp() const { return CharStyleColorRow::switchHelp(title_, isOn_); }
  QString switchCaption() const { return CharStyleColorRow::switchCaption(isOn_); }
  QVariantList swatches() const;
  // A swatch shows its ring only while the row is on and it matches.
  Q_INVOKABLE bool ringed(int index) const;

  Q_INVOKABLE void toggle();
  // Switches the row on when it is off, then selects the swatch.
  Q_INVOKABLE void chooseSwatch(int index);
  // Switches the row on when it is off, then shows the colour panel with the
  // current colour; its every report is a selection from then on.
  Q_INVOKABLE void openColorPanel();

 Q_SIGNALS:
  void changed();
  void selectionEdited(const QColor& color);
  void isOnEdited(bool on);

 private:
  void turnOnIfOff();

  QString title_;
  QColor selection_ = Qt::white;
  bool hasSwitch_ = false;
  bool isOn_ = false;
};

}  // namespace vorlane
