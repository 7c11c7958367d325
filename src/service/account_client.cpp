/*
 * Sends JSON requests to the account service and turns each reply into a parsed object or a
 * ClientError. Everything meets in postJSON: postAuthorized adds the stored session's token, and
 * postJSONAsync runs the same call on a pool thread. The URL, the header values and the body are
 * checked before anything is sent. Some statuses also act on the rest of the program before the
 * error is thrown: 401 clears the session and may post accountChanged, 426 posts
 * vorlUpgradeRequired.
 */
#include "service/account_client.h"

#include "core/info_dictionary.h"
#include "core/json_coding.h"
#include "core/notification_center.h"
#include "core/updater_version.h"
#include "core/when_finished.h"
#include "service/account_session.h"
#include "service/reply_reading.h"
#include "service/service_logging.h"

#include <QHostAddress>

#include <cmath>

namespace vorlane {
namespace {

using nlohmann::json;

const char* caseText(AccountClient::ClientError::Case c) {
  switch (c) {
    case AccountClient::ClientError::Case::http:
      return "http";
    case AccountClient::ClientError::Case::notLoggedIn:
      return "notLoggedIn";
    case AccountClient::ClientError::Case::badResponse:
      return "badResponse";
  }
  return "";
}

bool isLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  QHostAddress address;
  return address.setAddress(host) && address.isLoopback();
}

// A non-finite number would silently be written as null.
void requireFiniteNumbers(const json& value, const std::string& path) {
  if (value.is_number_float() && !std::isfinite(value.get<double>())) {
    throw JSONCodingError(JSONCodingError::Problem::nonFiniteNumber, path);
  }
  if (value.is_object()) {
    // The path names the offending place in the error: a NaN in the first point of a track is
    // reported as "track[0].x".
    for (const auto& [key, item] : value.items()) requireFiniteNumbers(item, path.empty() ? key : path + "." + key);
  } else if (value.is_array()) {
    for (size_t i = 0; i < value.size(); ++i) requireFiniteNumbers(value[i], path + "[" + std::to_string(i) + "]");
  }
}

QByteArray serialise(const json& body) {
  // Callers with nothing to send must pass an empty object; a json null is refused.
  if (!body.is_object()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "body");
  requireFiniteNumbers(body, "");
  try {
    return QByteArray::fromStdString(body.dump());
  } catch (const json::type_error&) {
    // Text that is not UTF-8.
    throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "body");
  }
}

// A little of a reply body for the log: never a whole page, and nothing
// that could forge or garble log lines.
QString excerptForLog(const QByteArray& body) {
  constexpr qsizetype kBytes = 160;
  // The cut is made in bytes and may split a character; fromUtf8 replaces the broken piece instead
  // of failing.
  QString text = QString::fromUtf8(body.left(kBytes));
  for (QChar& c : text) {
    // Line breaks and control characters become spaces, which simplified() then merges. Surrogates
    // are not printable either, so an emoji is blanked as well.
    if (!c.isPrint()) c = u' ';
  }
  text = text.simplified();
  if (body.size() > kBytes) text += QStringLiteral("…");
  return text;
}

// The service words its refusals in a JSON object's "error" text. Anything
// else (a proxy's or a crashed server's page, plain text, no body) is not
// for the user to read: it gets the generic message with the status.
QString messageOf(const std::optional<json>& reply, const QByteArray& body, int status) {
  // `reply` is set only for a JSON object, so find is not run on an array or a bare value.
  if (reply) {
    const auto it = reply->find("error");
    if (it != reply->end() && it->is_string()) return QString::fromStdString(it->get<std::string>());
  }
  qCWarning(lcService).noquote() << QStringLiteral("service replied %1 without a message (%2 bytes): %3")
                                        .arg(status)
                                        .arg(body.size())
                                        .arg(excerptForLog(body));
  // Zero or less is no HTTP status, so the message leaves the number out. A 502 with an HTML page
  // reads 请求失败（HTTP 502）.
  if (status <= 0) return QStringLiteral("请求失败");
  return QStringLiteral("请求失败（HTTP %1）").arg(status);
}

}  // namespace

const QString AccountClient::accountChanged = QStringLiteral("accountChanged");
const QString AccountClient::vorlUpgradeRequired = QStringLiteral("vorlUpgradeRequired");

// The parsed reply travels with the error, so whoever catches it can read more of it than the
// message.
AccountClient::ClientError::ClientError(Case errorCase, const char* caseName, QString message, int status,
                                        std::optional<json> reply)
    : Error("AccountClient.ClientError", caseName, std::move(message)),
      case_(errorCase),
      status_(status),
      reply_(std::move(reply)) {}

AccountClient::ClientError AccountClient::ClientError::http(int status, QString message, std::optional<json> reply) {
  return ClientError(Case::http, caseText(Case::http), std::move(message), status, std::move(reply));
}

// Thrown before any request is made, hence status 0 and no reply.
AccountClient::ClientError AccountClient::ClientError::notLoggedIn() {
  return ClientError(Case::notLoggedIn, caseText(Case::notLoggedIn), QStringLiteral("请先登录Vorlane 账号"), 0, {});
}

// Used both for requests refused before sending and for replies that cannot be used. The status is
// 0 in either case, even if the service answered 200.
AccountClient::ClientError AccountClient::ClientError::badResponse() {
  return ClientError(Case::badResponse, caseText(Case::badResponse), QStringLiteral("服务响应格式异常"), 0, {});
}

// The environment variable wins over the value in the build, and an empty string counts as unset
// in both. With neither, the empty result makes requestURL fail for want of a host, so nothing is
// sent.
QString AccountClient::baseURL() {
  const QString fromEnvironment = qEnvironmentVariable("VORL_API");
  if (!fromEnvironment.isEmpty()) return fromEnvironment;
  const std::optional<QString> fromBuild = InfoDictionary::value(QStringLiteral("VorlaneAPIBaseURL"));
  if (fromBuild && !fromBuild->isEmpty()) return *fromBuild;
  // No production endpoint is compiled in: a release build names it with
  // VORLANE_API_BASE_URL.
  return QString();
}

bool AccountClient::isLocalPreviewEnvironment() {
  const auto isDevOrTest = [](const QString& value) {
    return value == QLatin1String("dev") || value == QLatin1String("test");
  };
  // If the build names an environment, that alone decides: any value other than dev or test gives
  // false, and the variables below are not consulted.
  if (const std::optional<QString> environment = InfoDictionary::value(QStringLiteral("VorlaneEnvironment"))) {
    return isDevOrTest(*environment);
  }
  if (qEnvironmentVariableIsSet("VORL_ENV")) return isDevOrTest(qEnvironmentVariable("VORL_ENV"));
  // Last resort, judged by host name alone.
  if (qEnvironmentVariableIsSet("VORL_API")) {
    const QUrl url(qEnvironmentVariable("VORL_API"));
    if (!url.isValid()) return false;
    const QString host = url.host().toLower();
    return host == QLatin1String("localhost") || host == QLatin1String("127.0.0.1");
  }
  return false;
}

// Paths are compared whole, so one with a query or a trailing slash gets the longer limit.
std::chrono::milliseconds AccountClient::timeoutFor(const QString& path) {
  if (path == QLatin1String("/v1/proofread") || path == QLatin1String("/v1/evaluation/proofread")) {
    return std::chrono::seconds(180);
  }
  return std::chrono::seconds(300);
}

std::optional<QUrl> AccountClient::requestURL(const QString& path) {
  // StrictMode rejects a malformed address, where Qt's default would try to repair it.
  const QUrl url(baseURL() + path, QUrl::StrictMode);
  if (!url.isValid() || url.host().isEmpty()) return std::nullopt;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("https")) return url;
  // Plain http is allowed only to this machine, because the token and passwords would otherwise
  // cross the network unencrypted.
  if (scheme == QLatin1String("http") && isLoopbackHost(url.host())) return url;
  if (scheme == QLatin1String("http")) qCWarning(lcService) << "refused to send over plain http to a non-loopback host";
  return std::nullopt;
}

// Blocks until the reply is in. It returns the object of a 200 reply; every other status throws.
json AccountClient::postJSON(const QString& path, const json& body, const std::optional<QString>& accessToken,
                             const std::optional<QString>& requestID, HTTPClientSession& session,
                             const std::shared_ptr<CancellationToken>& cancellation) {
  const std::optional<QUrl> url = requestURL(path);
  if (!url) throw ClientError::badResponse();

  const QByteArray version = Updater::currentVersion().toUtf8();
  const QByteArray token = accessToken ? accessToken->toUtf8() : QByteArray();
  const QByteArray requestTag = requestID ? requestID->toUtf8() : QByteArray();
  // A line break inside a value could start a header of its own. An absent token or tag is tested
  // as an empty value and gets no header below.
  if (!reply_reading::isVisibleASCII(version) || !reply_reading::isVisibleASCII(token) ||
      !reply_reading::isVisibleASCII(requestTag)) {
    qCWarning(lcService) << "refused to send a header value that is not visible ASCII";
    throw ClientError::badResponse();
  }

  HTTPClientSession::Request request;
  request.url = *url;
  request.headers = {
      {"Content-Type", "application/json"},
      {"Accept", "application/json"},
      {"Cache-Control", "no-store"},
      {"X-App-Build", QByteArray::number(Updater::currentBuild())},
      {"X-App-Version", version},
      {"X-App-Channel", "stable"},
      // The value the service knows desktop clients by.
      {"X-App-Platform", "macos"},
  };
  if (accessToken) request.headers.emplace_back("Authorization", "Bearer " + token);
  if (requestID) request.headers.emplace_back("X-Request-ID", requestTag);
  // Throws JSONCodingError, not ClientError, for a body that cannot be written as JSON.
  request.body = serialise(body);
  request.timeout = timeoutFor(path);
  request.maxBodyBytes = maxReplyBytes;

  HTTPClientSession::Response response;
  try {
    response = session.send(request, cancellation);
  } catch (const ReplyTooLargeError& e) {
    // A broken proxy or a captive portal, not the service.
    qCWarning(lcService).noquote() << QStringLiteral("reply to %1 (HTTP %2) exceeded %3 bytes; request stopped")
                                          .arg(path)
                                          .arg(e.status())
                                          .arg(maxReplyBytes);
    // An error status says what went wrong whatever its page holds; only a
    // success needs the body.
    if (e.status() == 200 || e.status() <= 0) throw ClientError::badResponse();
    // The body stays empty, so the switch below treats this as a reply without JSON: a 401 still
    // clears the session, and the message is the generic one with the status.
    response.status = e.status();
  }

  std::optional<json> reply;
  {
    // The last argument turns parse exceptions off, so bad input comes back as a discarded value.
    // Valid JSON that is not an object also leaves `reply` unset.
    json parsed = json::parse(response.body.constData(), response.body.constData() + response.body.size(), nullptr,
                              false);
    if (!parsed.is_discarded() && parsed.is_object()) reply = std::move(parsed);
  }

  switch (response.status) {
    case 426: {
      // Posted before the throw, so listeners learn of it even if the caller swallows the error.
      // The payload is an invalid QVariant when the reply was no object.
      NotificationCenter::shared().post(vorlUpgradeRequired,
                                        reply ? QVariant::fromValue(*reply) : QVariant());
      throw ClientError::http(426, messageOf(reply, response.body, 426), reply);
    }
    case 401:
      // Given the token this request was sent with, so that a late 401 is tied to its own session.
      // accountChanged is posted only if clear returns true.
      if (AccountSession::clear(accessToken)) NotificationCenter::shared().post(accountChanged);
      throw ClientError::http(401, messageOf(reply, response.body, 401), reply);
    case 200:
      if (!reply) throw ClientError::badResponse();
      return *std::move(reply);
    // Takes in the other 2xx codes too: a 204 is an error here.
    default:
      throw ClientError::http(response.status, messageOf(reply, response.body, response.status), reply);
  }
}

QFuture<json> AccountClient::postJSONAsync(const QString& path, const json& body,
                                           const std::optional<QString>& accessToken,
                                           const std::optional<QString>& requestID, HTTPClientSession& session,
                                           const std::shared_ptr<CancellationToken>& cancellation) {
  // The task holds only a pointer to the session, which must therefore live until the future
  // finishes; the other arguments are copied.
  HTTPClientSession* target = &session;
  // The error reaches the future's reader as thrown, not wrapped.
  return runOnPool([path, body, accessToken, requestID, target, cancellation] {
    return postJSON(path, body, accessToken, requestID, *target, cancellation);
  });
}

json AccountClient::postAuthorized(const QString& path, const json& body, const std::optional<QString>& requestID,
                                   const std::shared_ptr<CancellationToken>& cancellation) {
  // The session is read once, so the token sent and the one a 401 clears are the same, even if
  // another account signs in meanwhile.
  const std::optional<AccountSession::Stored> session = AccountSession::current();
  if (!session) throw ClientError::notLoggedIn();
  return postJSON(path, body, session->accessToken, requestID, HTTPClientSession::shared(), cancellation);
}

}  // namespace vorlane
