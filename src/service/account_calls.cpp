// The account operations of AccountClient: each builds its request object,
// sends it through postJSON/postAuthorized and reads what it needs of the
// reply.

#include "core/info_dictionary.h"
#include "service/account_client.h"
#include "service/account_session.h"
#include "service/reply_reading.h"

#include <QSysInfo>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using nlohmann::json;

// nlohmann::json holds text as UTF-8, so the UTF-16 QString is converted here.
json str(const QString& text) { return text.toStdString(); }

// Passes no access token; registration, login, captcha and password reset go through here.
json unsignedPost(const QString& path, const json& body) { return AccountClient::postJSON(path, body); }

// Null means the key is absent; a key holding JSON null still gives a pointer. The pointer leads
// into `reply`, so it must not be kept longer than that object, nor taken from a temporary.
const json* member(const json& reply, const char* key) {
  const auto it = reply.find(key);
  return it == reply.end() ? nullptr : &*it;
}

// A JSON integer, or a number with no fractional part, within int's range.
int requireIntegral(const json& reply, const char* key) {
  const json* value = member(reply, key);
  if (value == nullptr || !value->is_number()) throw AccountClient::ClientError::badResponse();
  if (value->is_number_integer()) {
    // Unsigned values are tested in their own type, because one above the signed 64-bit range
    // would turn negative if read as int64. 3000000000 is over int's 2147483647 and throws.
    if (value->is_number_unsigned()) {
      const auto n = value->get<std::uint64_t>();
      if (n > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) throw AccountClient::ClientError::badResponse();
      return static_cast<int>(n);
    }
    const auto n = value->get<std::int64_t>();
    if (n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max()) {
      throw AccountClient::ClientError::badResponse();
    }
    return static_cast<int>(n);
  }
  const double d = value->get<double>();
  // Tested before the cast, since converting a double outside int's range is undefined. 320.0
  // gives 320; 320.5 throws.
  if (!std::isfinite(d) || std::trunc(d) != d || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max()) {
    throw AccountClient::ClientError::badResponse();
  }
  return static_cast<int>(d);
}

// Standard Base64 only: whitespace, line breaks or a data-URL prefix fail.
QByteArray requireBase64(const json& reply, const char* key) {
  const QByteArray text = reply_reading::requiredString(reply, key).toLatin1();
  // By default Qt skips characters that are not Base64 and decodes the rest, which would hand on
  // damaged image bytes; the flag makes it fail instead.
  const auto decoded = QByteArray::fromBase64Encoding(text, QByteArray::AbortOnBase64DecodingErrors);
  if (!decoded) throw AccountClient::ClientError::badResponse();
  return *decoded;
}

// Unlike the required fields, a missing or non-string value is no error: the request succeeded and
// there is simply nothing to return.
std::optional<QString> devCode(const json& reply) {
  const json* value = member(reply, "devCode");
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return QString::fromStdString(value->get<std::string>());
}

}  // namespace

QString AccountClient::runtimeArchitecture() {
  // The service knows x86-64 machines by this name; other processors report
  // what Qt calls them ("arm64", …).
  const QString cpu = QSysInfo::buildCpuArchitecture();
  return cpu == QLatin1String("x86_64") ? QStringLiteral("x86_64") : cpu;
}

// First step of the captcha flow: the id goes to verifyCaptcha, whose ticket the two code requests
// then send. A missing or malformed required field throws, so no half-filled captcha is returned.
AccountCaptcha AccountClient::requestCaptcha(const QString& purpose) {
  const json reply = unsignedPost(QStringLiteral("/v1/auth/captcha"), {{"purpose", str(purpose)}});
  AccountCaptcha captcha;
  captcha.id = reply_reading::requiredString(reply, "captchaId");
  captcha.backgroundData = requireBase64(reply, "backgroundImageBase64");
  captcha.pieceData = requireBase64(reply, "pieceImageBase64");
  captcha.imageWidth = requireIntegral(reply, "imageWidth");
  captcha.imageHeight = requireIntegral(reply, "imageHeight");
  captcha.pieceWidth = requireIntegral(reply, "pieceWidth");
  captcha.pieceHeight = requireIntegral(reply, "pieceHeight");
  captcha.pieceY = requireIntegral(reply, "pieceY");
  captcha.expiresIn = requireIntegral(reply, "expiresIn");
  // Optional, unlike the fields above: without a usable list the member keeps its initial value,
  // and one non-string entry discards the whole list. An empty array does count, and sets an empty
  // list.
  if (const json* domains = member(reply, "emailDomains"); domains != nullptr && domains->is_array()) {
    QStringList names;
    bool allStrings = true;
    for (const json& domain : *domains) {
      if (!domain.is_string()) {
        allStrings = false;
        break;
      }
      names.append(QString::fromStdString(domain.get<std::string>()));
    }
    // A list that is not all strings is not a list of domains.
    if (allStrings) captcha.emailDomains = names;
  }
  return captcha;
}

QString AccountClient::verifyCaptcha(const QString& id, const QString& purpose, int offset, int elapsedMS,
                                     const std::vector<TrackPoint>& track) {
  // Starting from an array keeps an empty track as []; a default-constructed json would be sent as
  // null.
  json points = json::array();
  for (const TrackPoint& point : track) points.push_back({{"x", point.x}, {"t", point.t}});
  const json reply = unsignedPost(QStringLiteral("/v1/auth/captcha/verify"), {{"captchaId", str(id)},
                                                                              {"purpose", str(purpose)},
                                                                              {"offset", offset},
                                                                              {"elapsedMS", elapsedMS},
                                                                              {"track", points}});
  return reply_reading::requiredString(reply, "captchaTicket");
}

// Needs the ticket from verifyCaptcha. A refusal by the service arrives as a ClientError, so an
// empty result still means the request was accepted.
std::optional<QString> AccountClient::requestRegistrationCode(const QString& email, const QString& captchaTicket) {
  return devCode(unsignedPost(QStringLiteral("/v1/auth/register/request-code"),
                              {{"email", str(email)}, {"captchaTicket", str(captchaTicket)}}));
}

// Registering also signs in: the reply is stored as a session just as login does. termsAccepted is
// sent as given, with no check here, next to the versions of the terms and privacy texts this
// client carries.
void AccountClient::registerAccount(const QString& email, const QString& code, const QString& password,
                                    bool termsAccepted) {
  const json reply = unsignedPost(QStringLiteral("/v1/auth/register"), {{"email", str(email)},
                                                                       {"code", str(code)},
                                                                       {"password", str(password)},
                                                                       {"termsAccepted", termsAccepted},
                                                                       {"termsVersion", termsVersion},
                                                                       {"privacyVersion", privacyVersion}});
  storeSession(reply, email);
}

json AccountClient::loginBody(const QString& email, const QString& password) {
  return {{"email", str(email)}, {"password", str(password)}};
}

// A refused login throws out of the request, so storeSession is reached only with a successful
// reply.
void AccountClient::login(const QString& email, const QString& password) {
  storeSession(unsignedPost(QStringLiteral("/v1/auth/login"), loginBody(email, password)), email);
}

std::optional<QString> AccountClient::requestPasswordResetCode(const QString& email, const QString& captchaTicket) {
  return devCode(unsignedPost(QStringLiteral("/v1/auth/password/request-code"),
                              {{"email", str(email)}, {"captchaTicket", str(captchaTicket)}}));
}

// Stores no session, so the user still has to log in with the new password. The reply's content is
// ignored; failure shows only as an exception.
void AccountClient::resetPassword(const QString& email, const QString& code, const QString& newPassword) {
  unsignedPost(QStringLiteral("/v1/auth/password/reset"),
               {{"email", str(email)}, {"code", str(code)}, {"newPassword", str(newPassword)}});
}

// Works on the session the caller hands in, not on whichever is stored by the time it runs.
// Without one it does nothing.
void AccountClient::logout(const std::optional<AccountSession::Stored>& session,
                           const std::shared_ptr<CancellationToken>& cancellation) {
  if (!session) return;
  try {
    // The body has to be an empty object: serialise rejects a json null, and the catch below would
    // hide that no request was sent.
    postJSON(QStringLiteral("/v1/auth/logout"), json::object(), session->accessToken, std::nullopt,
             HTTPClientSession::shared(), cancellation);
  } catch (...) {
    // Signing out locally must not depend on the service.
  }
  // Reached after any failure above, a cancelled request included. The token names the session
  // that is to be cleared.
  AccountSession::clear(std::optional<QString>(session->accessToken));
}

// Uses the session stored at the moment of the call and throws notLoggedIn when there is none.
json AccountClient::syncGlossary(const json& request) {
  return postAuthorized(QStringLiteral("/v1/glossary/sync"), request);
}

// The caller fixes the token, so a change of account between preparing the request and sending it
// cannot put another account's token on this data.
json AccountClient::syncGlossary(const json& request, const QString& accessToken,
                                 const std::shared_ptr<CancellationToken>& cancellation) {
  return postJSON(QStringLiteral("/v1/glossary/sync"), request, accessToken, std::nullopt, HTTPClientSession::shared(),
                  cancellation);
}

QString AccountClient::submitFeedback(const QString& category, const QString& description, const QString& contact,
                                      const QString& stage, const QString& requestID, const QString& diagnostics) {
  // Build values that cannot be found are sent as empty strings, so the same set of keys is
  // present in each request.
  const json body = {
      {"category", str(category)},
      {"description", str(description)},
      {"contact", str(contact)},
      {"appVersion", str(InfoDictionary::value(QStringLiteral("CFBundleShortVersionString")).value_or(QString()))},
      {"build", str(InfoDictionary::value(QStringLiteral("CFBundleVersion")).value_or(QString()))},
      {"osVersion", str(QSysInfo::prettyProductName())},
      {"architecture", str(runtimeArchitecture())},
      {"stage", str(stage)},
      {"requestId", str(requestID)},
      {"diagnostics", str(diagnostics)},
  };
  const json reply = postAuthorized(QStringLiteral("/v1/feedback"), body);
  const QString ticket = reply_reading::requiredString(reply, "ticketNo");
  // An empty ticket number is treated like a missing one.
  if (ticket.isEmpty()) throw ClientError::badResponse();
  return ticket;
}

// Shared by login and registration. The reply is checked in full before the save at the end, so a
// malformed one throws and saves nothing.
void AccountClient::storeSession(const json& authResponse, const QString& email) {
  const QString accessToken = reply_reading::requiredHeaderToken(authResponse, "accessToken");
  const json* expiresAt = member(authResponse, "expiresAt");
  // Whole and fractional numbers both pass. The value is stored as sent, without a check whether
  // it has already passed.
  if (expiresAt == nullptr || !expiresAt->is_number()) throw ClientError::badResponse();
  const double expiry = expiresAt->get<double>();
  if (!std::isfinite(expiry)) throw ClientError::badResponse();

  // The user id is optional: a missing user, an empty string or another type leaves it unset, and
  // signing in still succeeds.
  std::optional<QString> userId;
  if (const json* user = member(authResponse, "user"); user != nullptr && user->is_object()) {
    if (const json* id = member(*user, "id"); id != nullptr) {
      if (id->is_string() && !id->get<std::string>().empty()) {
        userId = QString::fromStdString(id->get<std::string>());
      } else if (id->is_number_integer()) {
        // Written straight from the integer, never through a double, so large ids keep all their
        // digits. The string "42" and the number 42 are stored alike.
        userId = QString::fromStdString(id->dump());
      } else if (id->is_number_float() && std::isfinite(id->get<double>())) {
        // 42.0 is the user 42; other numbers in their shortest exact form.
        const double d = id->get<double>();
        // Below 2^53 a whole double is exact and fits qint64, so the cast loses nothing. 42.5
        // fails the first test and is stored as "42.5".
        userId = std::trunc(d) == d && std::fabs(d) < 9.007199254740992e15
                     ? QString::number(static_cast<qint64>(d))
                     : QString::fromStdString(id->dump());
      }
    }
  }

  // Lower-cased only for storage; the requests send the address as it was given.
  const AccountSession::Stored session{email.toLower(), accessToken, expiry, userId};
  AccountSession::save(session);
}

}  // namespace vorlane
