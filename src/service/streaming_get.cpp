/*
 * Runs one GET on a local event loop and hands its body to the caller's handlers as it arrives.
 * The reply's signals lead to head and then data, both through guarded, which keeps the first
 * exception and aborts the reply. After the loop, run() hands over what is still buffered and
 * settles the outcome in order: a handler's exception, cancellation, transport error, success.
 */
#include "service/streaming_get.h"

#include "platform/threads/thread_hand_off.h"
#include "service/http_client_session.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <exception>
#include <optional>

namespace vorlane {

namespace {

// True when an uncompressed body ended before its announced length.
bool cutShort(const QNetworkReply& reply, qint64 bytesReceived) {
  bool known = false;
  const qint64 announced = reply.header(QNetworkRequest::ContentLengthHeader).toLongLong(&known);
  if (!known || announced <= 0) return false;
  const QByteArray encoding = reply.rawHeader("Content-Encoding").trimmed().toLower();
  // The announced length counts encoded bytes, so a compressed body can't be compared with it.
  // Plain, 600 bytes received of 1000 announced is cut short.
  if (!encoding.isEmpty() && encoding != "identity") return false;
  return bytesReceived < announced;
}

}  // namespace

bool StreamingGet::run(const QNetworkRequest& request, const Handlers& handlers,
                       const std::shared_ptr<CancellationToken>& cancellation, qint64 readBufferSize) {
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(request);
  reply->setReadBufferSize(readBufferSize);
  QEventLoop loop;
  bool headSeen = false;
  std::exception_ptr failure;

  // Exceptions never cross Qt's event loop: the first one is kept and ends the request.
  const auto guarded = [&](const std::function<void(QNetworkReply&)>& handler) {
    if (failure || !handler) return;
    try {
      handler(*reply);
    } catch (...) {
      // Kept before abort(), which makes the reply emit finished: a handler reached from there
      // must find failure set and do nothing.
      failure = std::current_exception();
      reply->abort();
    }
  };
  const auto head = [&] {
    if (headSeen || failure || !reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid()) return;
    headSeen = true;
    guarded(handlers.head);
  };
  const auto data = [&] {
    head();
    if (headSeen) guarded(handlers.data);
  };
  QObject::connect(reply, &QNetworkReply::metaDataChanged, &loop, head);
  QObject::connect(reply, &QNetworkReply::readyRead, &loop, data);
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
  // Under load Qt can end a reply whose peer closed early without an error; the count
  // against the announced length still tells.
  qint64 bytesReceived = 0;
  QObject::connect(reply, &QNetworkReply::downloadProgress, &loop,
                   [&bytesReceived](qint64 received, qint64) { bytesReceived = received; });
  std::optional<CancellationToken::Callback> wake;
  if (cancellation) {
    wake.emplace(cancellation->stopToken(), std::function<void()>([reply] {
                   // The token may be cancelled from another thread, while a reply may only be
                   // touched on its own, so the abort is queued to the reply's event loop.
                   QMetaObject::invokeMethod(reply, handOff::marked([reply] { reply->abort(); }), Qt::QueuedConnection);
                 }));
  }
  // A quit() that comes before exec() is lost, so entering the loop for a finished reply would
  // wait for a signal already sent.
  if (!reply->isFinished()) loop.exec();
  // Withdrawn before the reply is given up for deletion, since the callback holds a bare pointer
  // to it.
  wake.reset();
  if (!failure && !reply->error()) data();  // bytes that came with the end

  QNetworkReply::NetworkError error = reply->error();
  QString errorText = reply->errorString();
  if (!failure && error == QNetworkReply::NoError && headSeen && cutShort(*reply, bytesReceived)) {
    error = QNetworkReply::RemoteHostClosedError;
    errorText = QStringLiteral("Connection closed");
  }
  reply->deleteLater();
  if (failure) std::rethrow_exception(failure);
  if (error != QNetworkReply::NoError) {
    if (error == QNetworkReply::OperationCanceledError && CancellationToken::isCancelled(cancellation)) {
      throw CancellationError();
    }
    head();
    if (failure) std::rethrow_exception(failure);
    throw TransportError(static_cast<int>(error), errorText);
  }
  head();
  if (failure) std::rethrow_exception(failure);
  return headSeen;
}

}  // namespace vorlane
