#pragma once

// What the account screens' tests share: the fake service behind VORL_API,
// volatile session storage on a fixed clock, defaults in a private folder,
// and captcha replies with real pictures.

#include "core/user_defaults.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

namespace vorlane::test {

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

  QTemporaryDir folder_;
  std::optional<FakeService> service_;
  std::optional<ScopedEnvironment> storage_;
  std::optional<ScopedEnvironment> api_;
  std::unique_ptr<UserDefaults> defaults_;
};

}  // namespace vorlane::test
