// Desktop notifications over a session bus of the test's own with a
// notification server of the test's own on it.

#include "platform/notifications/system_notifier.h"

#include "support/gui_application.h"
#include "support/private_session_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusVirtualObject>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <mutex>

namespace vorlane {
namespace {

// The Notify arguments the test looks at; the icon, argument 2, and the actions, argument 5, are
// left out.
struct Notification {
  QString appName;
  uint replacesId = 0;
  QString summary;
  QString body;
  QVariantMap hints;
  int expireTimeout = 0;
};

// Answers Notify with ids 100, 101, ...; the calls come in on the bus thread.
class NotificationServer : public QDBusVirtualObject {
 public:
  // Returning false tells Qt D-Bus that the call was not handled, and the caller gets an error
  // reply.
  bool handleMessage(const QDBusMessage& message, const QDBusConnection& connection) override {
    if (message.interface() != QLatin1String("org.freedesktop.Notifications") ||
        message.member() != QLatin1String("Notify"))
      return false;
    const QList<QVariant> a = message.arguments();
    if (a.size() != 8) return false;
    std::lock_guard lock(mutex_);
    // The hints arrive still marshalled as a D-Bus argument, so they need qdbus_cast to become a
    // map.
    received_.push_back({a[0].toString(), a[1].toUInt(), a[3].toString(), a[4].toString(),
                         qdbus_cast<QVariantMap>(a[6]), a[7].toInt()});
    // The id is taken after the push, so the first call gets 100 + 1 - 1 = 100. The cast fixes the
    // reply's type to the unsigned 32-bit id that Notify returns.
    connection.send(message.createReply(QVariant::fromValue(uint(100 + received_.size() - 1))));
    return true;
  }
  QString introspect(const QString&) const override { return {}; }

  // Copies under the lock, because the bus thread may append while the test reads.
  std::vector<Notification> received() const {
    std::lock_guard lock(mutex_);
    return received_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Notification> received_;
};

class SystemNotifierBus : public ::testing::Test {
 protected:
  void SetUp() override {
    test::ensureGuiApplication();
    // Skipping in SetUp leaves out the test body, so a machine without a working bus daemon
    // reports no failure.
    if (test::PrivateSessionBus::address().isEmpty()) GTEST_SKIP() << "dbus-daemon did not start";
  }
  void TearDown() override { test::PrivateSessionBus::release(QStringLiteral("notification-server")); }

  static bool startServer(NotificationServer& server) {
    return test::PrivateSessionBus::own(QStringLiteral("notification-server"),
                                        QStringLiteral("org.freedesktop.Notifications"),
                                        QStringLiteral("/org/freedesktop/Notifications"), &server);
  }

  // Posts from a worker, as the application does, keeping this thread's loop turning.
  static void post(SystemNotifier& notifier, const QString& identifier, const QString& title, const QString& body) {
    // Capturing by reference is sound because the loop below does not let this function return
    // before the worker is done.
    auto done = std::async(std::launch::async, [&] { notifier.post(identifier, title, body); });
    // Waits in steps of 5 ms, so that events for this thread are handled between them; one
    // blocking wait would hold them up until the post had ended.
    while (done.wait_for(std::chrono::milliseconds(5)) != std::future_status::ready)
      QCoreApplication::processEvents();
  }
};

TEST_F(SystemNotifierBus, NotifiesWithTheAppNameAndSoundAndARepeatReplacesItsOwn) {
  SystemNotifier notifier;
  // Nobody owns the name yet: nothing shown, nothing remembered.
  post(notifier, QStringLiteral("task-A"), QStringLiteral("Vorlane"), QStringLiteral("lost"));
  NotificationServer server;
  ASSERT_TRUE(startServer(server));
  // The identifiers decide the ids: task-A is given 100, task-B 101, and the second task-A has to
  // send 100 back.
  post(notifier, QStringLiteral("task-A"), QStringLiteral("Vorlane"), QString::fromUtf8("字幕已生成"));
  post(notifier, QStringLiteral("task-B"), QStringLiteral("Vorlane"), QStringLiteral("second"));
  post(notifier, QStringLiteral("task-A"), QStringLiteral("Vorlane"), QStringLiteral("again"));

  const std::vector<Notification> got = server.received();
  // Three calls, not four: the post made before the server existed must not arrive late. The check
  // also guards the indexing below.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[0].appName, QStringLiteral("Vorlane"));
  EXPECT_EQ(got[0].summary, QStringLiteral("Vorlane"));
  EXPECT_EQ(got[0].body, QString::fromUtf8("字幕已生成"));
  EXPECT_EQ(got[0].hints.value(QStringLiteral("sound-name")).toString(), QStringLiteral("message-new-instant"));
  // In the notification protocol -1 leaves the display time to the server.
  EXPECT_EQ(got[0].expireTimeout, -1);
  // Zero asks for a new notification. The lost post used the same identifier, so a nonzero value
  // here would mean that an id was remembered without any reply.
  EXPECT_EQ(got[0].replacesId, 0u);
  EXPECT_EQ(got[1].replacesId, 0u) << "another identifier is a notification of its own";
  EXPECT_EQ(got[2].replacesId, 100u) << "the repeat replaces the server's first notification";
  EXPECT_EQ(got[2].body, QStringLiteral("again"));
}

}  // namespace
}  // namespace vorlane
