#pragma once

#include "ui/main_window/workspace_titlebar_chrome.h"

#include <QObject>
#include <QPointer>

#include <optional>

namespace vorlane {

// The workspace's fixed design (content W0 × H0 under a top bar of height T)
// scaled uniformly into the window's W × H, top-aligned and centred across,
// with the top bar lifted into the titlebar band so that its centre lies on
// the window buttons' centre line. QML sets the offered size and lays the
// design out at `scale`.
class WorkspaceLayout : public QObject {
  Q_OBJECT
  Q_PROPERTY(double designWidth READ designWidth CONSTANT)
  Q_PROPERTY(double designHeight READ designHeight CONSTANT)
  Q_PROPERTY(double topbarHeight READ topbarHeight CONSTANT)
  Q_PROPERTY(double offeredWidth READ offeredWidth WRITE setOfferedWidth NOTIFY layoutChanged)
  Q_PROPERTY(double offeredHeight READ offeredHeight WRITE setOfferedHeight NOTIFY layoutChanged)
  Q_PROPERTY(double scale READ scale NOTIFY layoutChanged)
  Q_PROPERTY(double topInset READ topInset NOTIFY layoutChanged)
  // The top bar's shift in design points (−topInset / scale; 0 at no scale).
  Q_PROPERTY(double topBarOffset READ topBarOffset NOTIFY layoutChanged)

 public:
  WorkspaceLayout(QSizeF designSize, double topbarHeight, WorkspaceTitlebarChrome* chrome, QObject* parent = nullptr);

  // s = min(W / W0, H / (H0 + T)).
  static double scale(QSizeF offered, QSizeF design, double topbarHeight);
  // A = min(h, max(0, round(h + T·s/2 − c))), rounding halves away from zero; no band: 0.
  static double topInset(const std::optional<WorkspaceTitlebarBand>& band, double topbarHeight, double scale);

  double designWidth() const { return design_.width(); }
  double designHeight() const { return design_.height(); }
  double topbarHeight() const { return topbarHeight_; }
  double offeredWidth() const { return offered_.width(); }
  double offeredHeight() const { return offered_.height(); }
  void setOfferedWidth(double width);
  void setOfferedHeight(double height);

  double scale() const { return scale(offered_, design_, topbarHeight_); }
  double topInset() const;
  double topBarOffset() const;

 Q_SIGNALS:
  void layoutChanged();

 private:
  QSizeF design_;
  double topbarHeight_;
  QPointer<WorkspaceTitlebarChrome> chrome_;
  QSizeF offered_;
};

}  // namespace vorlane
