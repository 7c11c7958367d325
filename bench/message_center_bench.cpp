// The message centre's account list with 1,000 loaded notifications (ten
// pages of 100): one frame of scrolling by 120 points, rows made lazily as
// they come into view, rendered and read back (aim < 16 ms a frame).

#include "core/user_defaults.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "support/gui_application.h"
#include "ui/account/message_center_view.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimeZone>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

using namespace vorlane;

constexpr int kPages = 10;

// Builds one page of the made-up history, newest first and a minute apart across page borders:
// with 100 items a page, page 3 starts at n = 300, id "n0300", 300 minutes before the newest. The
// number in the id is padded to four digits.
UserNotificationPage historyPage(int index) {
  UserNotificationPage page;
  const QDateTime newest(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
  for (int i = 0; i < UserNotificationController::pageSize; ++i) {
    const int n = index * UserNotificationController::pageSize + i;
    page.items.push_back(AppUserNotification{
        QStringLiteral("n%1").arg(n, 4, 10, QLatin1Char('0')), QStringLiteral("system"),
        QStringLiteral("账户通知 %1").arg(n), QStringLiteral("这是一条账户通知的正文，展开后显示全部内容。"),
        newest.addSecs(-60 * n).toString(Qt::ISODate),
        n % 3 == 0 ? std::optional<QString>() : std::optional<QString>(QStringLiteral("2026-03-02T00:00:00Z")),
        false});
  }
  // Matches the items without the second date, those with n % 3 == 0: 0, 3, … 999 are 334 of the
  // 1,000. The figure covers the whole history, so it is the same on every page; changing kPages
  // or the modulus means changing it too.
  page.unreadCount = 334;
  // Page 0 hands out "c1", page 8 "c9", and page 9 an empty cursor, which ends the history.
  page.nextCursor = index + 1 < kPages ? QStringLiteral("c%1").arg(index + 1) : QString();
  return page;
}

// Runs many rounds because handling one event can post the next; processEvents returns once
// nothing is pending, so idle rounds cost little.
void pump() {
  for (int i = 0; i < 50; ++i) QCoreApplication::processEvents();
}

void BM_ScrollAThousandNotifications(benchmark::State& state) {
  test::ensureGuiApplication();
  QTemporaryDir folder;
  UserDefaults defaults(folder.filePath(QStringLiteral("defaults.json")));
  const AccountSession::Stored session{QStringLiteral("user@example.com"), QStringLiteral("token"), 4e9,
                                       QStringLiteral("u1")};

  // Each asynchronous dependency answers with a future that is already finished, so loading needs
  // no network or real waiting, only the event rounds of pump().
  UserNotificationController::Dependencies n;
  n.fetchPage = [](const AccountSession::Stored&, bool unreadOnly, const QString& cursor) {
    if (unreadOnly) return QtFuture::makeReadyFuture(UserNotificationPage{});
    // Undoes the cursor format of historyPage: no cursor is page 0, and "c3" loses its letter and
    // gives page 3.
    return QtFuture::makeReadyFuture(historyPage(cursor.isEmpty() ? 0 : cursor.mid(1).toInt()));
  };
  n.confirmRead = [](const AccountSession::Stored&, const QStringList&) { return QtFuture::makeReadyFuture(); };
  n.currentSession = [session] { return std::optional<AccountSession::Stored>(session); };
  n.resolveIdentity = [](const AccountSession::Stored&) { return QtFuture::makeReadyFuture(); };
  n.defaults = &defaults;
  n.cacheNamespace = QStringLiteral("bench");
  n.isForeground = [] { return true; };
  n.sleep = [](double, const std::shared_ptr<CancellationToken>&) { return QtFuture::makeReadyFuture(); };
  n.jitter = [] { return 0.0; };
  UserNotificationController notifications(std::move(n));

  AnnouncementController::Dependencies a;
  a.fetch = [](const std::shared_ptr<CancellationToken>&) { return AnnouncementFeed{}; };
  a.openURL = [](const QUrl&) {};
  a.isLocalE2ETestEnvironment = [] { return false; };
  a.defaults = &defaults;
  AnnouncementController announcements(std::move(a));
  MessageCenterView centre(&announcements, &notifications);

  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  QQmlComponent component(&engine);
  component.setData(R"(
import QtQuick
import Vorlane.Account
MessageCenterSheet {}
)", QUrl(QStringLiteral("qrc:/bench/MessageCenter.qml")));
  std::unique_ptr<QObject> root(
      component.createWithInitialProperties({{QStringLiteral("centre"), QVariant::fromValue(&centre)}}));
  auto* item = qobject_cast<QQuickItem*>(root.get());
  if (!item) {
    state.SkipWithError(component.errorString().toUtf8().constData());
    return;
  }
  QQuickWindow window;
  window.resize(760, 600);
  // Sets only the visual parent; root still owns the item.
  item->setParentItem(window.contentItem());
  item->setSize(window.size());
  window.show();
  announcements.openMessageCenter(MessageCenterSection::account);
  pump();
  // Also stops when no further page is offered, so a short history reaches the check below instead
  // of looping forever.
  while (notifications.items().size() < size_t(kPages * UserNotificationController::pageSize) &&
         notifications.hasMore()) {
    notifications.loadMoreHistory();
    pump();
  }
  QQuickItem* list = nullptr;
  for (QQuickItem* candidate : root->findChildren<QQuickItem*>()) {
    if (candidate->objectName() == QStringLiteral("vorl.messages.notifications")) list = candidate;
  }
  if (list == nullptr || centre.notifications().size() < 1000) {
    const std::string why = "the list did not load: " + std::to_string(notifications.items().size()) + " items, " +
                            std::to_string(centre.notifications().size()) + " rows, list " +
                            (list != nullptr ? "found" : "missing");
    state.SkipWithError(why.c_str());
    return;
  }
  // The largest scroll offset, where the last row touches the bottom edge; read once, before
  // timing starts.
  const double end = list->property("contentHeight").toDouble() - list->height();
  double y = 0;
  for (auto _ : state) {
    // Moves before drawing, so the first frame is at 120. With an end of 1,000 the offsets run
    // 120, 240, … 960, then 1,080 is too far and y returns to 0.
    y = y + 120 > end ? 0 : y + 120;
    list->setProperty("contentY", y);
    // Grabbing renders the scene and reads the image back inside the timed loop, so a frame's cost
    // can't slip past the measurement.
    benchmark::DoNotOptimize(window.grabWindow());
  }
  state.counters["rows"] = double(centre.notifications().size());
  // Destroys the QML tree while the window, engine and centre still exist; left to scope exit, the
  // window would go first, being declared later.
  root.reset();
}
BENCHMARK(BM_ScrollAThousandNotifications)->Unit(benchmark::kMillisecond);

}  // namespace
