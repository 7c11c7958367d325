#pragma once

// The colours of the workbench inspector by skin: one tab label (ink, the
// selected tab's gradient, the forest underline) and the card's two shadows.

#include "appearance/app_skin.h"

#include "appearance/cached_shadow.h"

#include <QColor>
#include <QObject>
#include <QQuickPaintedItem>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct WorkbenchTabLabelLook {
  QColor ink;
  QColor gradientTop;  // clear when not selected
  QColor gradientBottom;
  bool underline = false;  // forest only, selected only

  static WorkbenchTabLabelLook of(AppSkin skin, bool selected);
};

class WorkbenchInspectorLookQml : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(WorkbenchInspectorLook)
  QML_SINGLETON

 public:
  using QObject::QObject;
  // {ink, gradientTop, gradientBottom, underline} for the skin's raw value.
  Q_INVOKABLE QVariantMap tabLabel(const QString& skin, bool selected) const;
};

// The inspector card's two shadows under a radius-18 rounded rectangle the
// size of the item, in the skin's colours; the item draws beyond its bounds
// by `shadowMargin`.
class InspectorCardShadowItem : public QQuickPaintedItem {
  Q_OBJECT
  QML_NAMED_ELEMENT(InspectorCardShadow)
  Q_PROPERTY(QString skin READ skin WRITE setSkin NOTIFY skinChanged)
  Q_PROPERTY(double shadowMargin READ shadowMargin CONSTANT)

 public:
  explicit InspectorCardShadowItem(QQuickItem* parent = nullptr);
  QString skin() const { return skin_; }
  void setSkin(const QString& skin);
  static double shadowMargin() { return 48; }
  // The two shadows: radius 24 at (−10, 7) and radius 26 at (12, 9).
  static std::pair<ButtonShadow, ButtonShadow> shadows(AppSkin skin);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void skinChanged();

 private:
  QString skin_;
  CachedShadow first_;
  CachedShadow second_;
};

}  // namespace vorlane
