/*
 * Holds what one colour row shows and turns clicks into edit requests. The model's setters store
 * values pushed in from outside and emit changed() only on a real difference, so a two-way binding
 * settles. User actions never write isOn_ or selection_ themselves: they emit isOnEdited or
 * selectionEdited, and the row looks different only once the receiver passes the new value back
 * through the setters.
 */
#include "ui/editor/char_style_color_row.h"

#include <QPointer>
#include <QVariantMap>

#include <cmath>

namespace vorlane {

bool CharStyleColorRow::matches(const QColor& swatch, const QColor& selection) {
  if (!swatch.isValid() || !selection.isValid()) return false;
  const QColor a = toSRGB(swatch);
  const QColor b = toSRGB(selection);
  // The tolerance is about five 8-bit steps: 100 against 105 differs by 0.0196 and matches, 100
  // against 106 differs by 0.0235 and does not.
  return std::abs(a.redF() - b.redF()) < 0.02 && std::abs(a.greenF() - b.greenF()) < 0.02 &&
         std::abs(a.blueF() - b.blueF()) < 0.02;
}

QString CharStyleColorRow::switchHelp(const QString& title, bool on) {
  return on ? QStringLiteral("点一下：这几个字的") + title + QStringLiteral("改回跟随整条字幕")
            : QStringLiteral("点一下：给这几个字单独设") + title + QStringLiteral("（直接点颜色也会打开）");
}

QString CharStyleColorRow::switchCaption(bool on) {
  return on ? QStringLiteral("已单独设置") : QStringLiteral("同整条字幕");
}

CharStyleColorRowModel::CharStyleColorRowModel(QObject* parent) : QObject(parent) {}

void CharStyleColorRowModel::setTitle(const QString& title) {
  if (title_ == title) return;
  title_ = title;
  Q_EMIT changed();
}

void CharStyleColorRowModel::setSelection(const QColor& color) {
  if (selection_ == color) return;
  selection_ = color;
  Q_EMIT changed();
}

void CharStyleColorRowModel::setHasSwitch(bool has) {
  if (hasSwitch_ == has) return;
  hasSwitch_ = has;
  Q_EMIT changed();
}

void CharStyleColorRowModel::setIsOn(bool on) {
  if (isOn_ == on) return;
  isOn_ = on;
  Q_EMIT changed();
}

QVariantList CharStyleColorRowModel::swatches() const {
  QVariantList list;
  int index = 0;
  for (const SubtitleColorPreset& swatch : CharStyleColorRow::swatches())
    list.append(QVariantMap{{QStringLiteral("name"), swatch.name},
                            {QStringLiteral("color"), swatch.color},
                            {QStringLiteral("ringed"), ringed(index++)}});
  return list;
}

bool CharStyleColorRowModel::ringed(int index) const {
  const auto& swatches = CharStyleColorRow::swatches();
  if (index < 0 || std::size_t(index) >= swatches.size()) return false;
  return effectivelyOn() && CharStyleColorRow::matches(swatches[std::size_t(index)].color, selection_);
}

void CharStyleColorRowModel::toggle() {
  if (hasSwitch_) Q_EMIT isOnEdited(!isOn_);
}

void CharStyleColorRowModel::turnOnIfOff() {
  if (hasSwitch_ && !isOn_) Q_EMIT isOnEdited(true);
}

void CharStyleColorRowModel::chooseSwatch(int index) {
  const auto& swatches = CharStyleColorRow::swatches();
  if (index < 0 || std::size_t(index) >= swatches.size()) return;
  // The switch request goes out before the colour, so a receiver handling the signals in order has
  // the row on when the colour arrives.
  turnOnIfOff();
  Q_EMIT selectionEdited(swatches[std::size_t(index)].color);
}

void CharStyleColorRowModel::openColorPanel() {
  turnOnIfOff();
  // The colour panel keeps the callback beyond this call; the guarded pointer turns null with the
  // model, so a late report is dropped.
  QPointer<CharStyleColorRowModel> self(this);
  SubtitleColorPanelTarget::shared().present(selection_, [self](const QColor& color) {
    if (self && color.isValid()) Q_EMIT self->selectionEdited(color);
  });
}

}  // namespace vorlane
