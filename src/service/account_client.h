#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "service/http_client_session.h"

#include <QFuture>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace vorlane {

// The one way to reach the application's web service: every call is a JSON
// object sent as an HTTP POST to the service base URL with a fixed set of
// headers, and the reply becomes a JSON object or a ClientError. Holds no
// state; safe from any thread (but the main thread never waits on it: use
// postJSONAsync there).
class AccountClient {
 public:
  // The error of every service call.
  class ClientError : public Error {
   public:
    enum class Case { http, notLoggedIn, badResponse };

    static ClientError http(int status, QString message, std::optional<nlohmann::json> reply);
    static ClientError notLoggedIn();
    static ClientError badResponse();

    Case errorCase() const noexcept { return case_; }
    // For http: the status, and the reply's JSON object when it had one.
    int status() const noexcept { return status_; }
    const std::optional<nlohmann::json>& reply() const noexcept { return reply_; }
    // What the user sees: the http message unchanged, else the case's text.
    const QString& errorDescription() const noexcept { return message(); }

   private:
    ClientError(Case errorCase, const char* caseName, QString message, int status, std::optional<nlohmann::json> reply);
    Case case_;
    int status_;
    std::optional<nlohmann::json> reply_;
  };

  // Notification names (core/notification_center.h). accountChanged has no
  // object; vorlUpgradeRequired carries the 426 reply's JSON object, or none.
  static const QString accountChanged;
  static const QString vorlUpgradeRequired;

  // VORL_API when set and not empty, else the build's "VorlaneAPIBaseURL",
  // else the built-in production base (empty unless the build sets one);
  // verbatim, read afresh every time.
  static QString baseURL();
  // The build's "VorlaneEnvironment" when set ("dev" or "test"), else
  // VORL_ENV ("dev" or "test"), else whether VORL_API's host is localhost or
  // 127.0.0.1.
  static bool isLocalPreviewEnvironment();

  // Time-outs: the two proofreading paths get three minutes, everything else five.
  static std::chrono::milliseconds timeoutFor(const QString& path);

  // Sends body to baseURL() + path and returns the reply's JSON object.
  // Throws ClientError, TransportError, CancellationError, or JSONCodingError
  // when the body cannot be written (nothing is sent then). A base URL that is
  // not https is used only for a loopback host; otherwise badResponse, nothing
  // sent, so tokens and passwords never travel in clear.
  static nlohmann::json postJSON(const QString& path, const nlohmann::json& body,
                                 const std::optional<QString>& accessToken = std::nullopt,
                                 const std::optional<QString>& requestID = std::nullopt,
                                 HTTPClientSession& session = HTTPClientSession::shared(),
                                 const std::shared_ptr<CancellationToken>& cancellation = nullptr);

  // The same on a worker thread of the global pool.
  static QFuture<nlohmann::json> postJSONAsync(const QString& path, const nlohmann::json& body,
                                               const std::optional<QString>& accessToken = std::nullopt,
                                               const std::optional<QString>& requestID = std::nullopt,
                                               HTTPClientSession& session = HTTPClientSession::shared(),
                                               const std::shared_ptr<CancellationToken>& cancellation = nullptr);

  // With the current session's token on the shared client session, or
  // notLoggedIn without sending.
  static nlohmann::json postAuthorized(const QString& path, const nlohmann::json& body,
                                       const std::optional<QString>& requestID = std::nullopt,
                                       const std::shared_ptr<CancellationToken>& cancellation = nullptr);

 private:
  static std::optional<QUrl> requestURL(const QString& path);
};

}  // namespace vorlane
