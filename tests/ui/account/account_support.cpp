/*
 * Implements the shared fixture: start builds the environment, TearDown takes it down, and settle
 * turns the event loop for the tests in between. Service, environment variables, session and
 * defaults are set up in that order, and makeMessageControllers needs start to have run because
 * the controllers are given a pointer to the defaults. The remaining helpers find items in a scene
 * and make sessions and reply bodies, with session expiry counted from the fixed clock.
 */
#include "account_support.h"

#include "appearance/skin_controller.h"
#include "service/account_session.h"
#include "service/announcement_controller.h"
#include "service/user_notification_controller.h"
#include "support/gui_application.h"
#include "support/view/view_test.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QStyleHints>
#include <QImage>
#include <QPainter>
#include <QQuickItem>

#include <chrono>

namespace vorlane::test {

namespace {
std::string pngBase64(const QImage& image) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  image.save(&buffer, "PNG");
  return bytes.toBase64().toStdString();
}
}  // namespace

void AccountScreenTest::start(bool views) {
  if (views) ensureViewApplication();
  else ensureGuiApplication();
  // A steady text cursor: a blinking one would differ between grabs.
  QGuiApplication::styleHints()->setCursorFlashTime(0);
  service_.emplace();
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  api_.emplace("VORL_API", service_->baseURL().toUtf8());
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting([] { return kNow; });
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.json")));
}

// isVisible takes hidden parents into account, so with visibleOnly an item inside a hidden panel
// is passed over even if its own flag is set.
QQuickItem* findNamed(QQuickItem* root, const QString& name, bool visibleOnly) {
  if (root->objectName() == name && (!visibleOnly || root->isVisible())) return root;
  for (QQuickItem* child : root->childItems())
    if (QQuickItem* found = findNamed(child, name, visibleOnly)) return found;
  return nullptr;
}

void AccountScreenTest::makeMessageControllers() {
  AnnouncementController::Dependencies a;
  a.fetch = [](const std::shared_ptr<CancellationToken>& token) {
    return AnnouncementClient::fetch(HTTPClientSession::shared(), token);
  };
  a.openURL = [this](const QUrl& url) { opened_.append(url); };
  a.isLocalE2ETestEnvironment = [] { return false; };
  a.defaults = defaults_.get();
  announcements_ = std::make_unique<AnnouncementController>(std::move(a));
  // What is not replaced below keeps its standard behaviour, so a dependency added later takes
  // effect in the tests too.
  UserNotificationController::Dependencies n = UserNotificationController::Dependencies::standard();
  n.defaults = defaults_.get();
  n.isForeground = [] { return true; };
  notifications_ = std::make_unique<UserNotificationController>(std::move(n));
}

void AccountScreenTest::TearDown() {
  // The controllers go before the queue is drained, so that late replies find no controller left
  // to change.
  notifications_.reset();
  announcements_.reset();
  // Requests still in flight finish before the service goes.
  if (service_) service_->releaseHeld();
  drain();
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting(nullptr);
  SkinController::shared().setSkin(AppSkin::business);
}

bool AccountScreenTest::settle(const std::function<bool()>& until) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  // Counted from the start of the call, not from the moment the condition holds. A condition met
  // after 40 ms is followed by about 60 ms of quiet; one met after 300 ms gets just the five
  // closing steps.
  const auto quiet = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
  // The test body runs outside any event loop, so an object whose deleteLater
  // came straight from it (a reply that finished before its continuation was
  // attached runs that continuation at once) is deleted only when asked for.
  const auto step = [](int ms) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, ms);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  };
  bool reached = until();
  while (!reached && std::chrono::steady_clock::now() < deadline) {
    step(10);
    reached = until();
  }
  // A short quiet period lets replies queued meanwhile arrive.
  while (std::chrono::steady_clock::now() < quiet) step(5);
  for (int i = 0; i < 5; ++i) step(0);
  // Tells whether the condition held at some point; it is not tested again after the quiet period,
  // so a later change goes unnoticed.
  return reached;
}

void AccountScreenTest::drain() { settle([] { return true; }); }

nlohmann::json AccountScreenTest::captchaReply(const QString& id, const QStringList& domains, int pieceY) {
  QImage background(320, 160, QImage::Format_ARGB32);
  {
    background.fill(QColor(90, 140, 200));
    // The painter must end before the image is encoded below, hence the inner scope.
    QPainter painter(&background);
    // The darkened square has the piece's size and sits at x 180; its top is pieceY, the height
    // sent in the reply. With the default 40 it covers rows 40 to 91, and a value above 108 would
    // run off the 160-pixel picture.
    painter.fillRect(QRect(180, pieceY, 52, 52), QColor(30, 30, 30, 160));
  }
  QImage piece(52, 52, QImage::Format_ARGB32);
  piece.fill(QColor(240, 200, 80));
  nlohmann::json reply = {{"captchaId", id.toStdString()},
                          {"backgroundImageBase64", pngBase64(background)},
                          {"pieceImageBase64", pngBase64(piece)},
                          {"imageWidth", 320},
                          {"imageHeight", 160},
                          {"pieceWidth", 52},
                          {"pieceHeight", 52},
                          {"pieceY", pieceY},
                          {"expiresIn", 120}};
  // An empty list leaves the field out of the reply instead of sending an empty array.
  if (!domains.isEmpty()) {
    nlohmann::json list = nlohmann::json::array();
    for (const QString& d : domains) list.push_back(d.toStdString());
    reply["emailDomains"] = list;
  }
  return reply;
}

nlohmann::json AccountScreenTest::sessionReply(const QString& token) {
  return {{"accessToken", token.toStdString()}, {"expiresAt", kNow + 3600}, {"user", {{"id", "user-1"}}}};
}

void AccountScreenTest::signIn(const QString& email, const QString& token) {
  AccountSession::save({email, token, kNow + 3600, QStringLiteral("user-1")});
}

}  // namespace vorlane::test
