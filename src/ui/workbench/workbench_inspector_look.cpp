/*
 * Picks the colours of the inspector's tab labels and paints the two shadows behind its card.
 * Skins arrive as raw strings, pass through skinOf and are handled as AppSkin from there on.
 * Forest has colours of its own; the other skins share one set.
 */
#include "ui/workbench/workbench_inspector_look.h"

#include "appearance/continuous_corners.h"
#include "appearance/skin_palette.h"

#include <QPainter>
#include <QQuickWindow>

namespace vorlane {
namespace {

// A string that fromString does not recognise reads as business, so the callers need no error
// path.
AppSkin skinOf(const QString& raw) { return AppSkin::fromString(raw).value_or(AppSkin(AppSkin::business)); }

}  // namespace

WorkbenchTabLabelLook WorkbenchTabLabelLook::of(AppSkin skin, bool selected) {
  WorkbenchTabLabelLook look;
  // Set explicitly because a default QColor is invalid rather than transparent, and the branches
  // below replace these two for a selected tab only.
  look.gradientTop = Qt::transparent;
  look.gradientBottom = Qt::transparent;
  if (skin == AppSkin::forest) {
    look.ink = selected ? Color::forestMist() : at(Color::forestSage(), 0.72);
    if (selected) {
      look.gradientTop = at(Color::forestDeep5(), 0.9);
      look.gradientBottom = at(Color::forestDeep4(), 0.4);
      look.underline = true;
    }
    return look;
  }
  look.ink = at(Qt::black, selected ? 0.88 : 0.62);
  if (selected) {
    look.gradientTop = at(Qt::white, 0.34);
    look.gradientBottom = at(Qt::white, 0.1);
  }
  return look;
}

QVariantMap WorkbenchInspectorLookQml::tabLabel(const QString& skin, bool selected) const {
  const WorkbenchTabLabelLook look = WorkbenchTabLabelLook::of(skinOf(skin), selected);
  return {{QStringLiteral("ink"), look.ink},
          {QStringLiteral("gradientTop"), look.gradientTop},
          {QStringLiteral("gradientBottom"), look.gradientBottom},
          {QStringLiteral("underline"), look.underline}};
}

InspectorCardShadowItem::InspectorCardShadowItem(QQuickItem* parent) : QQuickPaintedItem(parent) {
  setAcceptedMouseButtons(Qt::NoButton);
}

void InspectorCardShadowItem::setSkin(const QString& skin) {
  if (skin == skin_) return;
  skin_ = skin;
  Q_EMIT skinChanged();
  // The colours are looked up in paint, so asking for a repaint is all that a new skin needs.
  update();
}

std::pair<ButtonShadow, ButtonShadow> InspectorCardShadowItem::shadows(AppSkin skin) {
  const bool forest = skin == AppSkin::forest;
  const QColor first = forest ? at(Qt::black, 0.28) : QColor::fromRgbF(0.24f, 0.27f, 0.32f, 0.18f);
  const QColor second = forest ? at(Color::forestGreen(), 0.5 * 0.24) : at(Qt::white, 0.20);
  return {ButtonShadow{first, 24, QPointF(-10, 7)}, ButtonShadow{second, 26, QPointF(12, 9)}};
}

void InspectorCardShadowItem::paint(QPainter* painter) {
  const double m = shadowMargin();
  // The card is inset by the margin of 48 on each side: an item of 396 × 296 holds a card of 300 ×
  // 200. An item of 96 or less in either direction has no card and paints nothing.
  const QRectF card = boundingRect().adjusted(m, m, -m, -m);
  if (card.isEmpty()) return;
  const QPainterPath shape = continuousRoundedRect(card, 18);
  const auto [first, second] = shadows(skinOf(skin_));
  const double ratio = window() ? window()->effectiveDevicePixelRatio() : 1.0;
  first_.draw(*painter, size(), shape, first, ratio);
  second_.draw(*painter, size(), shape, second, ratio);
}

}  // namespace vorlane
