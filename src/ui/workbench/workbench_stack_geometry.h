#pragma once

// The size arithmetic of the workbench's two arrangements: the column
// layout (portrait frames: the preview card left, the inspector over the
// timeline right) and the split layout (landscape and square frames: preview
// and inspector side by side over the timeline). Pure; the QML stacks bind
// to its results through the singleton.

#include <QObject>
#include <QSize>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

struct WorkbenchStackGeometry {
  // Column layout, in the geometry region W × H.
  struct Column {
    double availableHeight = 0;
    double previewWidth = 0;
    double rightWidth = 0;
    bool inspectorIsWide = false;
  };
  // Split layout, in the top band W × H.
  struct Split {
    double contentWidth = 0;
    double availableHeight = 0;
    double previewWidth = 0;
    double inspectorWidth = 0;
    bool inspectorIsWide = false;
  };

  static constexpr double kWideInspector = 720;

  // width ÷ max(height, 1), at least 0.1.
  static double aspect(QSize frame);
  static bool usesSplitLayout(QSize frame) { return !(frame.width() < frame.height()); }
  static Column column(double width, double height, double aspect);
  static Split split(double width, double height, double aspect);
};

class WorkbenchStackGeometryQml : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(WorkbenchStackGeometry)
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE QVariantMap column(double width, double height, double aspect) const;
  Q_INVOKABLE QVariantMap split(double width, double height, double aspect) const;
  Q_INVOKABLE double aspect(int width, int height) const { return WorkbenchStackGeometry::aspect(QSize(width, height)); }
  Q_INVOKABLE bool usesSplitLayout(int width, int height) const {
    return WorkbenchStackGeometry::usesSplitLayout(QSize(width, height));
  }
};

}  // namespace vorlane
