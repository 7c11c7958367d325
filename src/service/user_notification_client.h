#pragma once

#include "core/cancellation_token.h"
#include "service/account_session.h"
#include "service/http_client_session.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

// One message of the signed-in account's message centre.
struct AppUserNotification {
  QString id;  // never empty
  QString kind;
  QString title;
  QString content;
  QString createdAt;  // ISO 8601 as the service wrote it
  std::optional<QString> readAt;  // absent while unread
  bool silent = false;

  // Reads one object of a page's "items"; throws ClientError::badResponse.
  static AppUserNotification fromJSON(const nlohmann::json& object);

  // A copy read at the given time, unless it already was read: a read time
  // never moves.
  AppUserNotification markingRead(const QString& at) const;

  bool operator==(const AppUserNotification&) const = default;
};

// One page of notifications as the service returns it.
struct UserNotificationPage {
  std::vector<AppUserNotification> items;  // in the reply's order
  int unreadCount = 0;                     // the account's unread total
  QString nextCursor;                      // may be empty

  // Throws ClientError::badResponse; no partial page.
  static UserNotificationPage fromJSON(const nlohmann::json& object);

  bool operator==(const UserNotificationPage&) const = default;
};

// The account-notification requests. Both are bound to the login session the
// caller gives: nothing is sent unless it is still the stored one, and a
// reply that arrives after it was replaced, cleared or changed its user id is
// dropped with CancellationError. Blocking calls for worker threads; no state.
class UserNotificationClient {
 public:
  static constexpr int maxPageSize = 100;
  static constexpr int maxReadBatch = 100;

  // limit is clamped to 1…100.
  static UserNotificationPage fetch(int limit, const QString& cursor, bool unreadOnly,
                                    const std::optional<AccountSession::Stored>& accountSession,
                                    HTTPClientSession& urlSession = HTTPClientSession::shared(),
                                    const std::shared_ptr<CancellationToken>& cancellation = nullptr);

  // No ids: returns at once, nothing checked or sent. More than 100:
  // badResponse, nothing sent.
  static void markRead(const QStringList& ids, const std::optional<AccountSession::Stored>& accountSession,
                       HTTPClientSession& urlSession = HTTPClientSession::shared(),
                       const std::shared_ptr<CancellationToken>& cancellation = nullptr);

  // notLoggedIn without a session; CancellationError when the stored session
  // is gone or differs in token or user id; else the given session.
  static AccountSession::Stored requireCurrentSession(const std::optional<AccountSession::Stored>& accountSession);
};

}  // namespace vorlane
