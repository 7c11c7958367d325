#pragma once

// The size arithmetic of the workbench's two arrangements: the column
// layout (portrait frames: the preview card left, the inspector over the
// timeline right) and the split layout (landscape and square frames: preview
// and inspector side by side over the timeline). Pure; the QML stacks bind
// to its results through the singleton.
//
// Down the stack: 14 at the top, the layout's region, the footer. The
// timeline card and the footer keep their whole height and the region
// (the split layout's top band, the column layout's geometry region) takes
// what is left, up to its largest height, so that everything fits the
// height the stack is given.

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
  // The timeline card: its header bar (42), 8 above the lanes (140) and 4
  // below them, then the transport strip (10 + the 44-point play button + 10).
  static constexpr double kTimelineSectionHeight = 42 + 8 + 140 + 4 + 64;
  static constexpr double kStackTopPadding = 14;
  // Split layout: 18 above the timeline card and 6 below it.
  static constexpr double kSplitTimelineAbove = 18;
  static constexpr double kSplitTimelineBelow = 6;
  // Column layout: 6 below the region.
  static constexpr double kColumnRegionBelow = 6;
  static constexpr double kSplitBandMaximum = 620;
  static constexpr double kColumnRegionMaximum = 870;

  // width ÷ max(height, 1), at least 0.1.
  static double aspect(QSize frame);
  static bool usesSplitLayout(QSize frame) { return !(frame.width() < frame.height()); }
  // `barBand`: the height the preview keeps free under its picture for the
  // player bar; the preview is as wide as the picture above it.
  static Column column(double width, double height, double aspect, double barBand = 0);
  static Split split(double width, double height, double aspect, double barBand = 0);

  // The split layout's top band and the column layout's region in a stack
  // `stackHeight` tall whose footer is `footerHeight` tall: what is left
  // after the fixed rows, at least 0 and at most the largest height.
  static double splitBandHeight(double stackHeight, double footerHeight);
  static double columnRegionHeight(double stackHeight, double footerHeight);
  // Where the footer begins: right below the layout.
  static double footerTop(bool split, double stackHeight, double footerHeight);
};

class WorkbenchStackGeometryQml : public QObject {
  Q_OBJECT
  QML_NAMED_ELEMENT(WorkbenchStackGeometry)
  QML_SINGLETON

 public:
  using QObject::QObject;
  Q_INVOKABLE QVariantMap column(double width, double height, double aspect, double barBand) const;
  Q_INVOKABLE QVariantMap split(double width, double height, double aspect, double barBand) const;
  Q_INVOKABLE double splitBandHeight(double stackHeight, double footerHeight) const {
    return WorkbenchStackGeometry::splitBandHeight(stackHeight, footerHeight);
  }
  Q_INVOKABLE double columnRegionHeight(double stackHeight, double footerHeight) const {
    return WorkbenchStackGeometry::columnRegionHeight(stackHeight, footerHeight);
  }
  Q_INVOKABLE double footerTop(bool split, double stackHeight, double footerHeight) const {
    return WorkbenchStackGeometry::footerTop(split, stackHeight, footerHeight);
  }
  Q_INVOKABLE double timelineSectionHeight() const { return WorkbenchStackGeometry::kTimelineSectionHeight; }
  Q_INVOKABLE double aspect(int width, int height) const { return WorkbenchStackGeometry::aspect(QSize(width, height)); }
  Q_INVOKABLE bool usesSplitLayout(int width, int height) const {
    return WorkbenchStackGeometry::usesSplitLayout(QSize(width, height));
  }
};

}  // namespace vorlane
