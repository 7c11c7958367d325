#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "service/account_session.h"
#include "service/http_client_session.h"

#include <QByteArray>
#include <QFuture>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace vorlane {

// A slider captcha: the background picture with the piece cut out, the piece,
// and where on the background the piece sits vertically.
struct AccountCaptcha {
  QString id;
  QByteArray backgroundData;
  QByteArray pieceData;
  int imageWidth = 0;
  int imageHeight = 0;
  int pieceWidth = 0;
  int pieceHeight = 0;
  int pieceY = 0;
  int expiresIn = 0;
  QStringList emailDomains;

  bool operator==(const AccountCaptcha&) const = default;
};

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

  // The largest reply body a call accepts, far above any real reply (the
  // largest, a long recording's proofreading or a whole glossary, are a few
  // MB). Beyond it the call stops, closes the connection and fails with
  // badResponse. Downloads do not come through here and keep their own caps.
  static constexpr qint64 maxReplyBytes = 16LL * 1024 * 1024;

  // Time-outs: the two proofreading paths get three minutes, everything else five.
  static std::chrono::milliseconds timeoutFor(const QString& path);

  // Sends body to baseURL() + path and returns the reply's JSON object.
  // Throws ClientError, TransportError, CancellationError, or JSONCodingError
  // when the body cannot be written (nothing is sent then). A base URL that is
  // not https is used only for a loopback host; otherwise badResponse, nothing
  // sent, so tokens and passwords never travel in clear. A token, request
  // identifier or version that is not visible ASCII is never put in a header:
  // badResponse, nothing sent. A reply body beyond maxReplyBytes:
  // badResponse. An error status whose body is not the service's JSON with
  // an "error" text gets "请求失败（HTTP <status>）".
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

  // The account calls. Each blocks its (worker) thread, sends its values as
  // given, and throws the sender's errors unchanged besides its own.
  static constexpr const char* termsVersion = "2026-08-13";
  static constexpr const char* privacyVersion = "2026-10-25";
  // The processor the build runs on, as feedback reports it.
  static QString runtimeArchitecture();

  // A slider captcha; badResponse when a required key is missing or malformed.
  static AccountCaptcha requestCaptcha(const QString& purpose);
  // One point of the slider's path: position and time since the drag began.
  struct TrackPoint {
    int x = 0;
    int t = 0;
  };
  // The ticket that proves the captcha was solved (may be empty).
  static QString verifyCaptcha(const QString& id, const QString& purpose, int offset, int elapsedMS,
                               const std::vector<TrackPoint>& track);
  // The code itself when a development service returns it.
  static std::optional<QString> requestRegistrationCode(const QString& email, const QString& captchaTicket);
  // Registration and login store the new session; neither announces it.
  static void registerAccount(const QString& email, const QString& code, const QString& password, bool termsAccepted);
  static void login(const QString& email, const QString& password);
  static nlohmann::json loginBody(const QString& email, const QString& password);
  static std::optional<QString> requestPasswordResetCode(const QString& email, const QString& captchaTicket);
  static void resetPassword(const QString& email, const QString& code, const QString& newPassword);
  // Tells the service the session ends, ignores how that goes (a cancel
  // included), then clears the stored session if it still is this one.
  // Never throws.
  static void logout(const std::optional<AccountSession::Stored>& session,
                     const std::shared_ptr<CancellationToken>& cancellation = nullptr);
  // The glossary exchange, signed, reply returned unchanged.
  static nlohmann::json syncGlossary(const nlohmann::json& request);
  // The same with a given session's token, so an exchange begun for one
  // account never goes out with another's.
  static nlohmann::json syncGlossary(const nlohmann::json& request, const QString& accessToken,
                                     const std::shared_ptr<CancellationToken>& cancellation = nullptr);
  // Signed; returns the ticket number.
  static QString submitFeedback(const QString& category, const QString& description, const QString& contact,
                                const QString& stage, const QString& requestID, const QString& diagnostics);
  // Stores the session of a login or registration reply under the lower-cased
  // address; badResponse (nothing stored) without a string "accessToken" and a
  // numeric "expiresAt".
  static void storeSession(const nlohmann::json& authResponse, const QString& email);

 private:
  static std::optional<QUrl> requestURL(const QString& path);
};

}  // namespace vorlane
