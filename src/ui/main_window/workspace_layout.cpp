/*
 * Turns the size QML offers into one uniform scale and the lift of the top bar. The derived values
 * are computed on each read from the stored sizes and the chrome's current band. Both setters and
 * the chrome's bandChanged therefore end in the one layoutChanged signal, which makes bindings
 * read them again.
 */
#include "ui/main_window/workspace_layout.h"

#include <algorithm>
#include <cmath>

namespace vorlane {

WorkspaceLayout::WorkspaceLayout(QSizeF designSize, double topbarHeight, WorkspaceTitlebarChrome* chrome,
                                 QObject* parent)
    : QObject(parent), design_(designSize), topbarHeight_(topbarHeight), chrome_(chrome), offered_(designSize) {
  // The starting size includes the bar, so the scale is 1 until another size is offered.
  offered_.rheight() += topbarHeight;
  if (chrome != nullptr) connect(chrome, &WorkspaceTitlebarChrome::bandChanged, this, &WorkspaceLayout::layoutChanged);
}

double WorkspaceLayout::scale(QSizeF offered, QSizeF design, double topbarHeight) {
  if (design.width() <= 0 || design.height() + topbarHeight <= 0) return 0;
  return std::min(offered.width() / design.width(), offered.height() / (design.height() + topbarHeight));
}

double WorkspaceLayout::topInset(const std::optional<WorkspaceTitlebarBand>& band, double topbarHeight, double scale) {
  if (!band) return 0;
  const double h = band->height;
  // With h 52, T 44, scale 1 and c 26 this gives 52 + 22 − 26 = 48.
  return std::min(h, std::max(0.0, std::round(h + topbarHeight * scale / 2 - band->buttonCenterFromTop)));
}

void WorkspaceLayout::setOfferedWidth(double width) {
  if (width == offered_.width()) return;
  offered_.setWidth(width);
  Q_EMIT layoutChanged();
}

void WorkspaceLayout::setOfferedHeight(double height) {
  if (height == offered_.height()) return;
  offered_.setHeight(height);
  Q_EMIT layoutChanged();
}

double WorkspaceLayout::topInset() const {
  return topInset(chrome_ != nullptr ? chrome_->band() : std::nullopt, topbarHeight_, scale());
}

double WorkspaceLayout::topBarOffset() const {
  const double s = scale();
  // Dividing undoes the design's scaling: at scale 0.5 an inset of 37 becomes −74.
  return s > 0 ? -topInset() / s : 0;
}

}  // namespace vorlane
