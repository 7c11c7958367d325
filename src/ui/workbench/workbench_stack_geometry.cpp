/*
 * Turns a region's size, the picture's aspect and the bar band into the column widths of either
 * layout, and the stack's height into the region's height and the footer's top. It is stateless
 * arithmetic whose sizes are held at zero from below, so a small window collapses columns instead
 * of giving negative widths. The QML wrappers repack the structs as maps keyed by field name.
 */
#include "ui/workbench/workbench_stack_geometry.h"

#include <algorithm>

namespace vorlane {
namespace {

// Card padding (14 + 14) and the spacing between the columns.
constexpr double kCardPadding = 28;
constexpr double kColumnSpacing = 18;
// What the column layout keeps for its right column, and the split layout for its inspector.
constexpr double kRightColumnKeep = 760;
constexpr double kSplitInspectorKeep = 440;
constexpr double kSplitChrome = 42;

}  // namespace

double WorkbenchStackGeometry::aspect(QSize frame) {
  return std::max(double(frame.width()) / double(std::max(frame.height(), 1)), 0.1);
}

WorkbenchStackGeometry::Column WorkbenchStackGeometry::column(double width, double height, double aspect,
                                                              double barBand) {
  Column c;
  c.availableHeight = std::max(height - kCardPadding, 0.0);
  const double pictureHeight = std::max(c.availableHeight - barBand, 0.0);
  // The preview gets the smaller of what the right column leaves and what its height allows. At
  // 1400 × 600 with aspect 0.5625 and no bar band, 1400 − 806 = 594 stands against 0.5625 × 572 =
  // 321.75, so the preview is 321.75 wide and the right column 1032.25.
  c.previewWidth =
      std::max(std::min(width - (kCardPadding + kColumnSpacing + kRightColumnKeep), aspect * pictureHeight), 0.0);
  c.rightWidth = std::max(width - c.previewWidth - kCardPadding - kColumnSpacing, 0.0);
  c.inspectorIsWide = std::max(c.rightWidth - kCardPadding, 0.0) >= kWideInspector;
  return c;
}

WorkbenchStackGeometry::Split WorkbenchStackGeometry::split(double width, double height, double aspect,
                                                            double barBand) {
  Split s;
  s.contentWidth = std::max(width - kSplitChrome, 0.0);
  s.availableHeight = std::max(height - kCardPadding, 0.0);
  const double pictureHeight = std::max(s.availableHeight - barBand, 0.0);
  // At 1000 × 448 with aspect 16:9 and no bar band, the content is 958 wide: 958 − 440 = 518 is
  // less than the 746.7 the height allows, so the inspector keeps 440 and is not wide.
  s.previewWidth = std::max(std::min(s.contentWidth - kSplitInspectorKeep, aspect * pictureHeight), 0.0);
  s.inspectorWidth = std::max(s.contentWidth - s.previewWidth, 0.0);
  s.inspectorIsWide = s.inspectorWidth >= kWideInspector;
  return s;
}

double WorkbenchStackGeometry::splitBandHeight(double stackHeight, double footerHeight) {
  // The fixed rows take 14 + 18 + 258 + 6 = 296, so a stack of 900 with a footer of 60 leaves a
  // band of 544.
  const double rest = stackHeight - kStackTopPadding - kSplitTimelineAbove - kTimelineSectionHeight -
                      kSplitTimelineBelow - footerHeight;
  return std::clamp(rest, 0.0, kSplitBandMaximum);
}

double WorkbenchStackGeometry::columnRegionHeight(double stackHeight, double footerHeight) {
  const double rest = stackHeight - kStackTopPadding - kColumnRegionBelow - footerHeight;
  return std::clamp(rest, 0.0, kColumnRegionMaximum);
}

// Adds up the same rows that the two height functions subtract, so they must change together.
// While the region is not clamped, the result is stackHeight − footerHeight and the footer ends
// flush with the stack.
double WorkbenchStackGeometry::footerTop(bool split, double stackHeight, double footerHeight) {
  if (split)
    return kStackTopPadding + splitBandHeight(stackHeight, footerHeight) + kSplitTimelineAbove +
           kTimelineSectionHeight + kSplitTimelineBelow;
  return kStackTopPadding + columnRegionHeight(stackHeight, footerHeight) + kColumnRegionBelow;
}

QVariantMap WorkbenchStackGeometryQml::column(double width, double height, double aspect, double barBand) const {
  const auto c = WorkbenchStackGeometry::column(width, height, aspect, barBand);
  return {{QStringLiteral("availableHeight"), c.availableHeight},
          {QStringLiteral("previewWidth"), c.previewWidth},
          {QStringLiteral("rightWidth"), c.rightWidth},
          {QStringLiteral("inspectorIsWide"), c.inspectorIsWide}};
}

QVariantMap WorkbenchStackGeometryQml::split(double width, double height, double aspect, double barBand) const {
  const auto s = WorkbenchStackGeometry::split(width, height, aspect, barBand);
  return {{QStringLiteral("contentWidth"), s.contentWidth},
          {QStringLiteral("availableHeight"), s.availableHeight},
          {QStringLiteral("previewWidth"), s.previewWidth},
          {QStringLiteral("inspectorWidth"), s.inspectorWidth},
          {QStringLiteral("inspectorIsWide"), s.inspectorIsWide}};
}

}  // namespace vorlane
