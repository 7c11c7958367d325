#pragma once

// What the account screens' tests share: the fake service behind VORL_API,
// volatile session storage on a fixed clock, defaults in a private folder,
// and captcha replies with real pictures.

#include "core/user_defaults.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"

#include <QStringList>

class QQuickItem;
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <QList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane::test {

// The first item under root with that object name (only a visible one with
// visibleOnly), or null.
QQuickItem* findNamed(QQuickItem* root, const QString& name, bool visibleOnly = false);

class AccountScreenTest : public ::testing::Test {
 protected:
  static constexpr double kNow = 1'800'000'000;

  // Headless: an offscreen application; view tests call start(true).
  void SetUp() override { start(false); }
  void start(bool views);
  void TearDown() override;

  // Turns the event loop until `until` holds (10 s at most), then a few more turns.
  static bool settle(const std::function<bool()>& until);
  // Lets what is queued now arrive (a tenth of a second of event loop).
  static void drain();
  // A captcha reply: a 320 × 160 background and a 52 × 52 piece drawn here.
  static nlohmann::json captchaReply(const QString& id, const QStringList& domains = {}, int pieceY = 40);
  // A login or registration reply for the address.
  static nlohmann::json sessionReply(const QString& token = QStringLiteral("token-1"));
  void signIn(const QString& email, const QString& token = QStringLiteral("token-1"));
  // The two message controllers on the fake service and these defaults;
  // opened links are collected in opened_.
  void makeMessageControllers();

  std::unique_ptr<AnnouncementController> announcements_;
  std::unique_ptr<UserNotificationController> notifications_;
  QList<QUrl> opened_;

  QTemporaryDir folder_;
  std::optional<FakeService> service_;
  std::optional<ScopedEnvironment> storage_;
  std::optional<ScopedEnvironment> api_;
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace vorlane::test
