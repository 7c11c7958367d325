#pragma once

#include "ui/account/account_access_view.h"

#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

namespace vorlane {

// The sign-in screen's captcha picture (the background, or the piece with
// `piece`) stretched over the item; nothing drawn without one. Decorative:
// no input.
class CaptchaImage : public QQuickPaintedItem {
  Q_OBJECT
  QML_ELEMENT
  Q_PROPERTY(vorlane::AccountAccessView* view READ view WRITE setView NOTIFY viewChanged)
  Q_PROPERTY(bool piece READ piece WRITE setPiece NOTIFY viewChanged)

 public:
  explicit CaptchaImage(QQuickItem* parent = nullptr);
  AccountAccessView* view() const { return view_; }
  void setView(AccountAccessView* view);
  bool piece() const { return piece_; }
  void setPiece(bool piece);
  void paint(QPainter* painter) override;

 Q_SIGNALS:
  void viewChanged();

 private:
  QPointer<AccountAccessView> view_;
  QMetaObject::Connection changes_;
  bool piece_ = false;
};

}  // namespace vorlane
