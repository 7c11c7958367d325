/*
 * Keeps the open state and current page of the account centre, and tells QML about changes through
 * signals. Notifications and direct calls both end in open(), while the name and colours are
 * worked out at each read, so their signals merely prompt QML to read again. Sign-out is passed on
 * to the controller.
 */
#include "ui/account/account_centre.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/notification_center.h"
#include "service/account_controller.h"
#include "service/account_session.h"
#include "snapshot/workspace_notifications.h"

namespace vorlane {

namespace {
bool forest() { return AppSkin::current() == AppSkin::forest; }
}  // namespace

QString UserCenterPage::rawValue() const { return QStringLiteral("账号概览"); }

std::optional<UserCenterPage> UserCenterPage::fromString(const QString& raw) {
  // Needs an exact match with a title. For unknown text handleRequest() falls back to the
  // overview, whereas selectPage() does nothing.
  for (UserCenterPage page : allCases())
    if (page.rawValue() == raw) return page;
  return std::nullopt;
}

AccountCentre::AccountCentre(AccountController* account, QObject* parent) : QObject(parent), account_(account) {
  // The signal carries the name of the notification, so others are filtered out here. The handle
  // is kept for the destructor, which cuts the connection before the members go away.
  requests_ = connect(&NotificationCenter::shared(), &NotificationCenter::posted, this,
                      [this](const QString& name, const QVariant& object) {
                        if (name == WorkspaceNotifications::accountCenterRequested) handleRequest(object);
                      });
  connect(&SkinController::shared(), &SkinController::skinChanged, this, &AccountCentre::skinChanged);
}

AccountCentre::~AccountCentre() { disconnect(requests_); }

QStringList AccountCentre::pageTitles() const {
  QStringList titles;
  for (UserCenterPage page : UserCenterPage::allCases()) titles.append(page.rawValue());
  return titles;
}

QString AccountCentre::displayName() const {
  const std::optional<AccountSession::Stored> session = AccountSession::current();
  return session ? session->email : QStringLiteral("Vorlane 用户");
}

void AccountCentre::open(UserCenterPage page) {
  // The page is settled before presentedChanged goes out, so a handler of that signal already sees
  // the right page. The name signal is sent even when the centre is already open, which refreshes
  // a name that changed meanwhile.
  if (page_ != page) {
    page_ = page;
    Q_EMIT pageChanged();
  }
  Q_EMIT displayNameChanged();
  if (presented_) return;
  presented_ = true;
  Q_EMIT presentedChanged();
}

void AccountCentre::handleRequest(const QVariant& object) {
  std::optional<UserCenterPage> page;
  // Only a QString can name a page; an empty variant or a number leads to the overview.
  if (object.metaType().id() == QMetaType::QString) page = UserCenterPage::fromString(object.toString());
  open(page.value_or(UserCenterPage::overview));
}

void AccountCentre::close() {
  if (!presented_) return;
  presented_ = false;
  Q_EMIT presentedChanged();
}

void AccountCentre::selectPage(const QString& rawValue) {
  const std::optional<UserCenterPage> page = UserCenterPage::fromString(rawValue);
  // Switches the page without opening the centre; choosing the current page again sends no signal.
  if (!page || *page == page_) return;
  page_ = *page;
  Q_EMIT pageChanged();
}

void AccountCentre::logout() {
  // The QPointer turns null once the controller is destroyed, and the call then does nothing. The
  // open state is left as it is.
  if (account_ != nullptr) account_->logout();
}

double AccountCentre::dimOpacity() const { return forest() ? 0.42 : 0.22; }
QColor AccountCentre::cardBorder() const { return at(Qt::white, forest() ? 0.18 : 1.0); }
QColor AccountCentre::cardShadow() const {
  return forest() ? at(Qt::black, 0.3) : QColor::fromRgbF(31 / 255.f, 104 / 255.f, 126 / 255.f, 0.05f);
}
QColor AccountCentre::dividerInk() const { return at(skinBodyInk(), forest() ? 0.18 : 0.12); }
QColor AccountCentre::tabBarFill() const { return forest() ? at(Color::forestDeep3(), 0.92) : at(Qt::black, 0.06); }
QColor AccountCentre::tabBarBorder() const { return at(Qt::white, forest() ? 0.1 : 0.55); }
QColor AccountCentre::selectedTabFill() const { return forest() ? Color::forestDeep6() : QColor(Qt::white); }
QColor AccountCentre::selectedTabInk() const { return forest() ? Color::forestMist() : skinTitleInk(); }
QColor AccountCentre::nameInk() const { return forest() ? at(Qt::white, 0.94) : skinTitleInk(); }

}  // namespace vorlane
