/*
 * Scripts a fake service so that account requests get plausible answers without a server. Login
 * and registration share one handler, which reads the request body through helpers that turn bad
 * JSON or missing fields into empty values, then either refuses or issues a fresh token. The
 * captcha pictures are drawn and encoded once during setup, and the handler hands out those same
 * pictures under a new id each time. Nothing is remembered between requests, so the calls may come
 * in any order.
 */
#include "support/account_stand_in.h"

#include <QBuffer>
#include <QDateTime>
#include <QImage>
#include <QPainter>
#include <QUuid>

namespace vorlane::test {
namespace {

constexpr int kCaptchaWidth = 320;
constexpr int kCaptchaHeight = 160;
constexpr int kPieceSize = 44;
constexpr int kPieceY = 58;

QByteArray pngBase64(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toBase64();
}

// A body that does not parse, or parses to something other than an object, becomes an empty
// object, so signedIn answers it with its 400 reply instead of throwing.
nlohmann::json bodyOf(const FakeService::Recorded& request) {
  try {
    const nlohmann::json body = request.json();
    if (body.is_object()) return body;
  } catch (const std::exception&) {
  }
  return nlohmann::json::object();
}

// A missing key and a value that is not a string both give an empty string.
std::string textOf(const nlohmann::json& body, const char* key) {
  const auto it = body.find(key);
  return it != body.end() && it->is_string() ? it->get<std::string>() : std::string();
}

FakeService::Reply signedIn(const FakeService::Recorded& request) {
  const nlohmann::json body = bodyOf(request);
  const std::string email = textOf(body, "email");
  // An '@' anywhere and a non-empty password are enough; no account has to be registered before it
  // can log in.
  if (email.find('@') == std::string::npos || textOf(body, "password").empty())
    return FakeService::Reply::json(400, {{"error", "invalid_request"}, {"message", "邮箱或密码格式不正确"}});
  // Two 32-digit hexadecimal ids joined give a 64-character token, different on each sign-in. The
  // user id below comes from a hash of the e-mail instead, so it stays the same for one address
  // within a run.
  const std::string token = QUuid::createUuid().toString(QUuid::Id128).toStdString() +
                            QUuid::createUuid().toString(QUuid::Id128).toStdString();
  return FakeService::Reply::json(
      200, {{"accessToken", token},
            {"expiresAt", QDateTime::currentSecsSinceEpoch() + 24 * 3600},
            {"user", {{"id", "user-" + std::to_string(std::hash<std::string>{}(email) % 100000)}}}});
}

}  // namespace

void answerAccountCalls(FakeService& service) {
  service.scriptHandler(QStringLiteral("/v1/auth/login"), signedIn);
  service.scriptHandler(QStringLiteral("/v1/auth/register"), signedIn);
  service.script(QStringLiteral("/v1/auth/logout"), FakeService::Reply::json(200, nlohmann::json::object()));
  // A signed-in account has no notifications, and marking some read succeeds.
  service.script(QStringLiteral("/v1/notifications"),
                 FakeService::Reply::json(200, {{"items", nlohmann::json::array()}, {"unreadCount", 0}, {"nextCursor", ""}}));
  service.script(QStringLiteral("/v1/notifications/read"), FakeService::Reply::json(200, {{"ok", true}}));

  QImage background(kCaptchaWidth, kCaptchaHeight, QImage::Format_RGB32);
  background.fill(QColor(120, 170, 150));
  {
    QPainter painter(&background);
    // The darker square marks the gap, covering x 200 to 243 and y 58 to 101. The reply reports
    // its height as pieceY but not its x position.
    painter.fillRect(QRect(200, kPieceY, kPieceSize, kPieceSize), QColor(60, 80, 70));
  }
  QImage piece(kPieceSize, kPieceSize, QImage::Format_ARGB32);
  piece.fill(QColor(230, 240, 235));
  const QByteArray backgroundData = pngBase64(background);
  const QByteArray pieceData = pngBase64(piece);
  // The encoded pictures are captured by value because the handler runs after this function has
  // returned.
  service.scriptHandler(QStringLiteral("/v1/auth/captcha"), [backgroundData, pieceData](const FakeService::Recorded&) {
    return FakeService::Reply::json(200, {{"captchaId", QUuid::createUuid().toString(QUuid::Id128).toStdString()},
                                          {"backgroundImageBase64", backgroundData.toStdString()},
                                          {"pieceImageBase64", pieceData.toStdString()},
                                          {"imageWidth", kCaptchaWidth},
                                          {"imageHeight", kCaptchaHeight},
                                          {"pieceWidth", kPieceSize},
                                          {"pieceHeight", kPieceSize},
                                          {"pieceY", kPieceY},
                                          {"expiresIn", 300}});
  });
  service.scriptHandler(QStringLiteral("/v1/auth/captcha/verify"), [](const FakeService::Recorded&) {
    return FakeService::Reply::json(200, {{"captchaTicket", QUuid::createUuid().toString(QUuid::Id128).toStdString()}});
  });
  for (const char* path : {"/v1/auth/register/request-code", "/v1/auth/password/request-code"})
    service.script(QString::fromLatin1(path), FakeService::Reply::json(200, {{"devCode", standInDevCode}}));
  service.script(QStringLiteral("/v1/auth/password/reset"), FakeService::Reply::json(200, nlohmann::json::object()));
}

}  // namespace vorlane::test
