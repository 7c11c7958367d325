#pragma once

// The account centre: whether it is open and on which page, who is signed
// in, and sign-out; the card's skin-dependent colours. The main window owns
// one; the top bar's button and the "accountCenterRequested" notification
// open it. Main thread only.

#include "appearance/button_styles.h"

#include <QColor>
#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace vorlane {

class AccountController;

class UserCenterPage {
 public:
  enum Value { overview };
  constexpr UserCenterPage(Value value) : value_(value) {}  // NOLINT
  constexpr operator Value() const { return value_; }       // NOLINT
  // The page's title on its tab.
  QString rawValue() const;
  static std::optional<UserCenterPage> fromString(const QString& raw);
  // Every page in declaration order (the tabs).
  static QList<UserCenterPage> allCases() { return {overview}; }

 private:
  Value value_;
};

class AccountCentre : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("owned by the main window")
  Q_PROPERTY(bool presented READ presented NOTIFY presentedChanged)
  Q_PROPERTY(QString page READ pageRawValue NOTIFY pageChanged)
  Q_PROPERTY(QStringList pages READ pageTitles CONSTANT)
  Q_PROPERTY(QString displayName READ displayName NOTIFY displayNameChanged)
  Q_PROPERTY(double dimOpacity READ dimOpacity NOTIFY skinChanged)
  Q_PROPERTY(QColor cardBorder READ cardBorder NOTIFY skinChanged)
  Q_PROPERTY(QColor cardShadow READ cardShadow NOTIFY skinChanged)
  Q_PROPERTY(QColor dividerInk READ dividerInk NOTIFY skinChanged)
  Q_PROPERTY(QColor tabBarFill READ tabBarFill NOTIFY skinChanged)
  Q_PROPERTY(QColor tabBarBorder READ tabBarBorder NOTIFY skinChanged)
  Q_PROPERTY(QColor selectedTabFill READ selectedTabFill NOTIFY skinChanged)
  Q_PROPERTY(QColor selectedTabInk READ selectedTabInk NOTIFY skinChanged)
  Q_PROPERTY(QColor nameInk READ nameInk NOTIFY skinChanged)

 public:
  explicit AccountCentre(AccountController* account, QObject* parent = nullptr);
  ~AccountCentre() override;

  bool presented() const { return presented_; }
  UserCenterPage page() const { return page_; }
  QString pageRawValue() const { return page_.rawValue(); }
  QStringList pageTitles() const;
  // The stored session's e-mail, read afresh; "Vorlane 用户" without one.
  QString displayName() const;

  double dimOpacity() const;
  QColor cardBorder() const;
  QColor cardShadow() const;
  QColor dividerInk() const;
  QColor tabBarFill() const;
  QColor tabBarBorder() const;
  QColor selectedTabFill() const;
  QColor selectedTabInk() const;
  QColor nameInk() const;

  // Sets the page, then opens (staying open when it already is).
  void open(UserCenterPage page);
  // The top bar's button: always the overview.
  Q_INVOKABLE void openFromButton() { open(UserCenterPage::overview); }
  // "accountCenterRequested": the page carried as the object, else the overview.
  void handleRequest(const QVariant& object);
  // The close button, Escape, or a click on the dim layer.
  Q_INVOKABLE void close();
  Q_INVOKABLE void selectPage(const QString& rawValue);
  // "退出登录": at once, without asking; the controller publishes the result.
  Q_INVOKABLE void logout();
  // The name follows the stored session at each redraw.
  Q_INVOKABLE void refreshDisplayName() { Q_EMIT displayNameChanged(); }

 Q_SIGNALS:
  void presentedChanged();
  void pageChanged();
  void displayNameChanged();
  void skinChanged();

 private:
  QPointer<AccountController> account_;
  bool presented_ = false;
  UserCenterPage page_ = UserCenterPage::overview;
  QMetaObject::Connection requests_;
};

}  // namespace vorlane
