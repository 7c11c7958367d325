#pragma once

#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The backing of the update sheet's release notes: a radius-12 rectangle with
// continuous corners, the skin's glass fill at 0.88 and its hairline at 0.58 inside.
class ReleaseNotesBoxSurface : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT

 public:
  explicit ReleaseNotesBoxSurface(QQuickItem* parent = nullptr);
  void paint(QPainter* painter) override;
};

}  // namespace vorlane
