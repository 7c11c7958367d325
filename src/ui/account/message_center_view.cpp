/*
 * Presents two controllers, announcements and account notifications, as one message centre with
 * two sections. The announcement controller also owns whether the centre is open and which section
 * is selected; user actions go to the controllers, and their signals come back to be passed on as
 * changes. The only display state kept here is the set of expanded rows and whether the centre was
 * open last time. Either controller may be missing or destroyed, in which case its half reads as
 * empty.
 */
#include "ui/account/message_center_view.h"

#include "core/iso8601.h"
#include "service/account_session.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"

#include <QTimeZone>
#include <QVariantMap>

namespace vorlane {

MessageCenterView::MessageCenterView(AnnouncementController* announcements, UserNotificationController* notifications,
                                     QObject* parent)
    : QObject(parent), announcements_(announcements), notifications_(notifications) {
  if (announcements_) {
    // The braced list needs one common type, so signals in it must share a signature; one with
    // different arguments needs a connect of its own.
    for (auto signal : {&AnnouncementController::announcementsChanged, &AnnouncementController::unreadCountChanged,
                        &AnnouncementController::bannerChanged})
      connect(announcements_, signal, this, &MessageCenterView::changed);
    connect(announcements_, &AnnouncementController::showMessageCenterChanged, this, &MessageCenterView::shownChanged);
    // Choosing a section while the centre is closed fetches nothing; the opening does that in
    // shownChanged.
    connect(announcements_, &AnnouncementController::selectedSectionChanged, this, [this] {
      Q_EMIT changed();
      if (shown()) refreshSelected();
    });
  }
  if (notifications_) {
    for (auto signal : {&UserNotificationController::itemsChanged, &UserNotificationController::unreadCountChanged,
                        &UserNotificationController::isLoadingChanged, &UserNotificationController::errorMessageChanged,
                        &UserNotificationController::hasMoreChanged})
      connect(notifications_, signal, this, &MessageCenterView::changed);
  }
  // Records the state at construction, so a centre that is already open is not mistaken for one
  // just opened.
  wasShown_ = shown();
}

MessageCenterView::~MessageCenterView() = default;

void MessageCenterView::shownChanged() {
  const bool now = shown();
  // Acts only on the step from closed to open. A repeated signal while open keeps the expanded
  // rows and fetches nothing.
  if (now && !wasShown_) {
    // A new sheet: every row collapsed, the section read afresh.
    expandedIDs_.clear();
    refreshSelected();
  }
  wasShown_ = now;
  Q_EMIT changed();
}

QString MessageCenterView::badgeText(int count) {
  // Zero gives an empty text, meaning no badge; 99 shows as "99" and 100 as "99+".
  if (count < 1) return {};
  return count >= 100 ? QStringLiteral("99+") : QString::number(count);
}

QString MessageCenterView::announcementDateText(const QString& text) {
  // Only the whole-second form counts here.
  if (text.contains(u'.')) return text;
  const std::optional<QDateTime> date = iso8601::parse(text);
  // Text that cannot be parsed is shown as it came, rather than leaving the row without a date.
  if (!date) return text;
  // Month and day carry no leading zero: the first of May reads 5月1日.
  return date->toLocalTime().toString(QStringLiteral("yyyy年M月d日 HH:mm"));
}

QString MessageCenterView::notificationDateText(const QString& text) {
  const std::optional<QDateTime> date = iso8601::parse(text);
  if (!date) return text;
  const QDateTime local = date->toLocalTime();
  // The zone is appended after formatting, because its letters inside the pattern could be taken
  // for format codes.
  return local.toString(QStringLiteral("yyyy-MM-dd HH:mm ")) + local.timeZoneAbbreviation();
}

bool MessageCenterView::shown() const { return announcements_ && announcements_->showMessageCenter(); }

QString MessageCenterView::selectedSection() const {
  // Without a controller the account section counts as selected, so there is still a valid name.
  return announcements_ ? announcements_->selectedSectionName() : toString(MessageCenterSection::account);
}

QStringList MessageCenterView::sections() const {
  QStringList names;
  for (MessageCenterSection section : allMessageCenterSections()) names.append(toString(section));
  return names;
}

QString MessageCenterView::accountBadge() const { return badgeText(notifications_ ? notifications_->unreadCount() : 0); }

QString MessageCenterView::announcementsBadge() const {
  return badgeText(announcements_ ? announcements_->unreadCount() : 0);
}

QVariantList MessageCenterView::announcements() const {
  QVariantList rows;
  if (!announcements_) return rows;
  for (const AppAnnouncement& a : announcements_->announcements()) {
    // The rows are copies for QML, rebuilt on each read. The cast is needed because this getter is
    // const while the variant takes a plain QObject pointer; the rows do not own the centre.
    rows.append(QVariantMap{{QStringLiteral("id"), a.id},
                            {QStringLiteral("title"), a.title},
                            {QStringLiteral("content"), a.content},
                            {QStringLiteral("date"), announcementDateText(a.startsAt)},
                            {QStringLiteral("actionLabel"), a.actionLabel},
                            {QStringLiteral("hasAction"), a.actionURL.has_value()},
                            // Rows reach their actions through it.
                            {QStringLiteral("centre"), QVariant::fromValue<QObject*>(const_cast<MessageCenterView*>(this))}});
  }
  return rows;
}

QVariantList MessageCenterView::notifications() const {
  QVariantList rows;
  if (!notifications_) return rows;
  for (const AppUserNotification& n : notifications_->items()) {
    // A notification is unread as long as it has no read time. Expansion comes from this view's
    // own set, looked up by id, so it survives a reload of the items.
    rows.append(QVariantMap{{QStringLiteral("id"), n.id},
                            {QStringLiteral("title"), n.title},
                            {QStringLiteral("content"), n.content},
                            {QStringLiteral("date"), notificationDateText(n.createdAt)},
                            {QStringLiteral("unread"), !n.readAt.has_value()},
                            {QStringLiteral("expanded"), expandedIDs_.contains(n.id)},
                            {QStringLiteral("centre"), QVariant::fromValue<QObject*>(const_cast<MessageCenterView*>(this))}});
  }
  return rows;
}

QString MessageCenterView::errorMessage() const { return notifications_ ? notifications_->errorMessageText() : QString(); }

QString MessageCenterView::unreadLine() const {
  return QString::number(notifications_ ? notifications_->unreadCount() : 0) + QStringLiteral(" 条未读");
}

QString MessageCenterView::accountState() const {
  // The list is tested before loading, so rows already present stay on screen during a reload or
  // while older ones are fetched; "loading" appears only with nothing to show.
  if (notifications_ && !notifications_->items().empty()) return QStringLiteral("list");
  if (notifications_ && notifications_->isLoading()) return QStringLiteral("loading");
  return QStringLiteral("empty");
}

QString MessageCenterView::emptyText() const {
  // Both the controller and the stored session must say signed in; if either does not, the text
  // asks for a login.
  const bool signedIn = notifications_ && notifications_->loggedIn() && AccountSession::current().has_value();
  return signedIn ? QStringLiteral("暂无账户通知") : QStringLiteral("登录后查看账户通知");
}

bool MessageCenterView::hasMore() const { return notifications_ && notifications_->hasMore(); }
bool MessageCenterView::isLoading() const { return notifications_ && notifications_->isLoading(); }
QString MessageCenterView::loadMoreTitle() const {
  return isLoading() ? QStringLiteral("读取中…") : QStringLiteral("加载更早通知");
}

void MessageCenterView::selectSection(const QString& section) {
  // A name that matches no section is ignored and the selection stays as it is.
  const std::optional<MessageCenterSection> parsed = messageCenterSectionFromString(section);
  if (!parsed || !announcements_) return;
  // The controller's one way to choose a section; for announcements it also
  // marks them all read before anything is fetched.
  announcements_->openMessageCenter(*parsed);
}

void MessageCenterView::refreshSelected() {
  if (!announcements_) return;
  if (announcements_->selectedSection() == MessageCenterSection::announcements) {
    announcements_->refresh();
  } else if (notifications_) {
    notifications_->reloadHistory();
  }
}

void MessageCenterView::close() {
  // Only asks the controller; shownChanged then notes the closing when the controller signals it.
  if (announcements_) announcements_->setShowMessageCenter(false);
}

void MessageCenterView::toggleRow(const QString& id) {
  // remove() tells whether the id was in the set, so one lookup serves both as test and as
  // collapse. Collapsing returns early and leaves the read state alone.
  if (expandedIDs_.remove(id)) {
    Q_EMIT changed();
    return;
  }
  expandedIDs_.insert(id);
  Q_EMIT changed();
  // Expanding counts as reading. It comes after the signal, so the row is already shown open when
  // the controller is told.
  if (notifications_) notifications_->markRead({id});
}

void MessageCenterView::markPageRead() {
  if (!notifications_) return;
  QStringList unread;
  // Covers just the items loaded so far; older ones not yet fetched by loadMore are not in the
  // list and stay unread.
  for (const AppUserNotification& n : notifications_->items())
    if (!n.readAt) unread.append(n.id);
  notifications_->markRead(unread);
}

void MessageCenterView::loadMore() {
  if (notifications_) notifications_->loadMoreHistory();
}

void MessageCenterView::retry() {
  // Reads the history again through the same call as opening the section, while loadMore asks for
  // further, older entries.
  if (notifications_) notifications_->reloadHistory();
}

// Looks the announcement up by id because the rows carry only whether there is an action, not its
// address. An id no longer in the list does nothing.
void MessageCenterView::openAnnouncement(const QString& id) {
  if (!announcements_) return;
  for (const AppAnnouncement& a : announcements_->announcements()) {
    if (a.id != id) continue;
    // Only an https address ever opens; the controller checks its feed too.
    if (a.actionURL && a.actionURL->scheme() == QLatin1String("https")) announcements_->open(a);
    // Leaves at the first match, opened or not, so the loop does not step on through the
    // controller's list after open() has run.
    return;
  }
}

}  // namespace vorlane
