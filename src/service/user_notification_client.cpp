/*
 * Fetches pages of account notifications and marks notifications as read, turning replies into
 * checked values. Both requests follow one course: confirm that the caller's session is still the
 * stored one, post with its token, confirm the session again, look for a cancellation, and only
 * then read the reply. That order keeps one account's data from being handed over after another
 * has signed in. Parsing is strict, and one malformed item rejects its whole page.
 */
#include "service/user_notification_client.h"

#include "service/account_client.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <limits>

namespace vorlane {
namespace {

using nlohmann::json;
using ClientError = AccountClient::ClientError;

// The value at key when it is a JSON string; anything else is a bad reply.
QString requiredString(const json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) throw ClientError::badResponse();
  return QString::fromStdString(it->get<std::string>());
}

void checkCancelled(const std::shared_ptr<CancellationToken>& cancellation) {
  CancellationToken::throwIfCancelled(cancellation);
}

}  // namespace

AppUserNotification AppUserNotification::fromJSON(const json& object) {
  if (!object.is_object() || object.empty()) throw ClientError::badResponse();
  AppUserNotification n;
  n.id = requiredString(object, "id");
  if (n.id.isEmpty()) throw ClientError::badResponse();
  n.kind = requiredString(object, "kind");
  n.title = requiredString(object, "title");
  n.content = requiredString(object, "content");
  n.createdAt = requiredString(object, "createdAt");
  // A JSON boolean only: 0 and 1 are not flags here.
  const auto silent = object.find("silent");
  if (silent == object.end() || !silent->is_boolean()) throw ClientError::badResponse();
  n.silent = silent->get<bool>();
  const auto readAt = object.find("readAt");
  // Unlike the fields above, a readAt that is missing, null or of another type is no error; the
  // notification just counts as unread.
  if (readAt != object.end() && readAt->is_string()) n.readAt = QString::fromStdString(readAt->get<std::string>());
  return n;
}

AppUserNotification AppUserNotification::markingRead(const QString& at) const {
  AppUserNotification copy = *this;
  if (!copy.readAt) copy.readAt = at;
  return copy;
}

UserNotificationPage UserNotificationPage::fromJSON(const json& object) {
  if (!object.is_object()) throw ClientError::badResponse();
  const auto items = object.find("items");
  if (items == object.end() || !items->is_array()) throw ClientError::badResponse();
  for (const json& item : *items) {
    if (!item.is_object()) throw ClientError::badResponse();
  }
  // A JSON integer only (3.0 is not a count), non-negative and within int.
  const auto count = object.find("unreadCount");
  if (count == object.end() || !count->is_number_integer()) throw ClientError::badResponse();
  // The parser stores non-negative integers as unsigned, and reading one above the int64 range as
  // signed would wrap to a negative. Each kind is therefore compared in its own type: 2147483647
  // passes, 2147483648 and -1 are refused.
  if (count->is_number_unsigned()) {
    if (count->get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) {
      throw ClientError::badResponse();
    }
  } else if (count->get<std::int64_t>() < 0 || count->get<std::int64_t>() > std::numeric_limits<int>::max()) {
    throw ClientError::badResponse();
  }
  UserNotificationPage page;
  // Lossless, because the checks above have limited the count to 0 up to the largest int.
  page.unreadCount = static_cast<int>(count->get<std::int64_t>());
  page.nextCursor = requiredString(object, "nextCursor");
  page.items.reserve(items->size());
  for (const json& item : *items) page.items.push_back(AppUserNotification::fromJSON(item));
  return page;
}

AccountSession::Stored UserNotificationClient::requireCurrentSession(
    const std::optional<AccountSession::Stored>& accountSession) {
  if (!accountSession) throw ClientError::notLoggedIn();
  const std::optional<AccountSession::Stored> stored = AccountSession::current();
  // A session that was given but has since ended is a cancellation, not notLoggedIn: the work
  // belongs to a login that is over.
  if (!stored) throw CancellationError();
  if (stored->accessToken != accountSession->accessToken) throw CancellationError();
  // Absent on one side only is a different account too.
  if (stored->userId != accountSession->userId) throw CancellationError();
  return *accountSession;
}

UserNotificationPage UserNotificationClient::fetch(int limit, const QString& cursor, bool unreadOnly,
                                                   const std::optional<AccountSession::Stored>& accountSession,
                                                   HTTPClientSession& urlSession,
                                                   const std::shared_ptr<CancellationToken>& cancellation) {
  const AccountSession::Stored session = requireCurrentSession(accountSession);
  // Out-of-range limits are adjusted, not refused: 0 becomes 1 and 250 becomes 100.
  const int clamped = std::clamp(limit, 1, maxPageSize);
  const json body = {{"limit", clamped}, {"cursor", cursor.toStdString()}, {"unreadOnly", unreadOnly}};
  const json reply = AccountClient::postJSON(QStringLiteral("/v1/notifications"), body, session.accessToken,
                                             std::nullopt, urlSession, cancellation);
  // Called for its exceptions alone; the returned session is not needed again.
  requireCurrentSession(accountSession);
  checkCancelled(cancellation);
  return UserNotificationPage::fromJSON(reply);
}

void UserNotificationClient::markRead(const QStringList& ids, const std::optional<AccountSession::Stored>& accountSession,
                                      HTTPClientSession& urlSession,
                                      const std::shared_ptr<CancellationToken>& cancellation) {
  if (ids.isEmpty()) return;
  const AccountSession::Stored session = requireCurrentSession(accountSession);
  // Tested after the session, so 101 ids without a login give notLoggedIn, not badResponse. The
  // list is refused whole, never split or shortened.
  if (ids.size() > maxReadBatch) throw ClientError::badResponse();
  json list = json::array();
  for (const QString& id : ids) list.push_back(id.toStdString());
  // The nested braces build the JSON object {"ids": [...]}, because a list of pairs that start
  // with a string becomes an object.
  const json reply = AccountClient::postJSON(QStringLiteral("/v1/notifications/read"), {{"ids", list}},
                                             session.accessToken, std::nullopt, urlSession, cancellation);
  requireCurrentSession(accountSession);
  checkCancelled(cancellation);
  const auto ok = reply.find("ok");
  // Only a JSON true confirms the change. A missing "ok", false, 1 or "true" all end in
  // badResponse, so a normal return means the service acknowledged it.
  if (ok == reply.end() || !ok->is_boolean() || !ok->get<bool>()) throw ClientError::badResponse();
}

}  // namespace vorlane
