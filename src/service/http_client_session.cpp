#include "service/http_client_session.h"

#include "platform/threads/thread_hand_off.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QSslConfiguration>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <vector>

namespace vorlane {
namespace {

constexpr qint64 kReadBlockBytes = 1 << 20;
// An error reply is read no further than its message and a log excerpt
// need: its status already says what failed.
constexpr qint64 kErrorBodyBytes = 64 << 10;

struct Pending {
  std::mutex lock;
  std::condition_variable_any done;
  bool finished = false;
  bool closed = false;  // ended by close(), not by its reply
  HTTPClientSession::Response response;
  std::optional<TransportError> error;
  std::optional<qint64> overLimit;  // the limit the body went beyond
  bool errorBodyCut = false;        // an error reply stopped after its first bytes
  // Touched on the session's thread only.
  QPointer<QNetworkReply> reply;
  QByteArray body;
};

// Errors with which Qt still hands over a complete HTTP reply (4xx and 5xx;
// Qt files 400 under the protocol errors).
bool isHTTPStatusError(QNetworkReply::NetworkError error) {
  return (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError) ||
         error == QNetworkReply::ProtocolInvalidOperationError ||
         (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError);
}

}  // namespace

class HTTPClientSession::Worker {
 public:
  explicit Worker(Options options) : options_(std::move(options)) {
    thread_.setObjectName(QStringLiteral("vorlane-http"));
    context_.moveToThread(&thread_);
    QObject::connect(&thread_, &QThread::finished, &context_, [this] {
      delete manager_;
      manager_ = nullptr;
      handOff::release(&thread_);  // the thread's last work, for the one that waits for it
    });
    thread_.start();
  }

  ~Worker() {
    thread_.quit();
    thread_.wait();
    handOff::acquire(&thread_);
  }

  void setObserver(std::function<void(const Request&)> observer) {
    std::lock_guard lock(observerLock_);
    observer_ = std::move(observer);
  }

  Response send(const Request& request, const std::shared_ptr<CancellationToken>& cancellation) {
    CancellationToken::throwIfCancelled(cancellation);
    {
      std::lock_guard lock(observerLock_);
      if (observer_) observer_(request);
    }
    auto pending = std::make_shared<Pending>();
    {
      std::lock_guard held(pendingLock_);
      if (closed_) throw CancellationError();
      pending_.push_back(pending);
    }
    const struct Unlisted {
      Worker& worker;
      const std::shared_ptr<Pending>& pending;
      ~Unlisted() {
        std::lock_guard held(worker.pendingLock_);
        std::erase(worker.pending_, pending);
      }
    } unlisted{*this, pending};
    QMetaObject::invokeMethod(&context_, handOff::marked([this, request, pending] { start(request, pending); }),
                              Qt::QueuedConnection);

    std::unique_lock lock(pending->lock);
    pending->done.wait(lock, CancellationToken::stopToken(cancellation), [&] { return pending->finished; });
    if (!pending->finished || pending->closed) {
      lock.unlock();
      abort(pending);
      throw CancellationError();
    }
    if (pending->overLimit) throw ReplyTooLargeError(*pending->overLimit, pending->response.status);
    if (pending->error) throw *pending->error;
    return pending->response;
  }

  void close() {
    std::lock_guard held(pendingLock_);
    closed_ = true;
    for (const std::shared_ptr<Pending>& pending : pending_) {
      std::lock_guard ending(pending->lock);
      if (pending->finished) continue;
      pending->finished = true;
      pending->closed = true;
      pending->done.notify_all();
    }
  }

 private:
  void abort(const std::shared_ptr<Pending>& pending) {
    QMetaObject::invokeMethod(
        &context_, handOff::marked([pending] { if (pending->reply) pending->reply->abort(); }), Qt::QueuedConnection);
  }

  QNetworkAccessManager& manager() {
    if (manager_ == nullptr) {
      manager_ = new QNetworkAccessManager();
      manager_->setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    }
    return *manager_;
  }

  void start(const Request& request, const std::shared_ptr<Pending>& pending) {
    QNetworkRequest networkRequest(request.url);
    for (const Header& header : request.headers) networkRequest.setRawHeader(header.first, header.second);
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    std::chrono::milliseconds timeout = request.timeout;
    if (options_.timeoutLimit && *options_.timeoutLimit < timeout) timeout = *options_.timeoutLimit;
    networkRequest.setTransferTimeout(static_cast<int>(timeout.count()));
    if (!options_.trustedCertificates.isEmpty()) {
      QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
      ssl.addCaCertificates(options_.trustedCertificates);
      networkRequest.setSslConfiguration(ssl);
    }
    QNetworkReply* reply = manager().sendCustomRequest(networkRequest, request.method, request.body);
    pending->reply = reply;
    if (const std::optional<qint64> limit = request.maxBodyBytes) {
      // The body is taken out of the reply as it arrives and measured, so a
      // reply beyond the limit is stopped there, announced or not (an endless
      // chunked body included). Aborting closes the connection.
      // size: what was announced, or what has been read (received).
      const auto stopIfOver = [reply, pending, limit = *limit](qint64 size, bool received) {
        if (pending->overLimit || pending->errorBodyCut) return;
        const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
        if (status.isValid() && status.toInt() >= 400) {
          // Its start is kept for the log, whatever the page's size.
          if (received && size > std::min(limit, kErrorBodyBytes)) {
            pending->errorBodyCut = true;
            pending->body.truncate(std::min(limit, kErrorBodyBytes));
            reply->abort();
          }
          return;
        }
        if (size <= limit) return;
        pending->overLimit = limit;
        pending->body.clear();
        reply->abort();
      };
      // A small read buffer holds the network thread back until the body has
      // been taken, so little arrives beyond the limit. Qt's network thread
      // drops the setting until its side of the request exists, which the
      // reply's own queued start makes; this call is queued behind it.
      QMetaObject::invokeMethod(
          reply, [reply] { reply->setReadBufferSize(kReadBlockBytes); }, Qt::QueuedConnection);
      QObject::connect(reply, &QNetworkReply::metaDataChanged, &context_, handOff::marked([reply, stopIfOver] {
                         const QVariant announced = reply->header(QNetworkRequest::ContentLengthHeader);
                         if (announced.isValid()) stopIfOver(announced.toLongLong(), false);
                       }));
      QObject::connect(reply, &QIODevice::readyRead, &context_, handOff::marked([reply, pending, stopIfOver] {
                         if (pending->overLimit || pending->errorBodyCut) return;
                         pending->body += reply->readAll();
                         stopIfOver(pending->body.size(), true);
                       }));
    }
    // Qt's network thread may free these calls' copies: each is marked.
    QObject::connect(reply, &QNetworkReply::finished, &context_, handOff::marked([reply, pending] {
      Response response;
      std::optional<TransportError> error;
      const QNetworkReply::NetworkError code = reply->error();
      const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
      if (pending->overLimit) {
        // Reported as such by send, with the status; what arrived is dropped.
        if (status.isValid()) response.status = status.toInt();
      } else if (pending->errorBodyCut) {
        // The error's status with the start of its page.
        response.status = status.toInt();
        response.body = std::move(pending->body);
      } else if (code == QNetworkReply::NoError || (isHTTPStatusError(code) && status.isValid())) {
        response.status = status.isValid() ? status.toInt() : 0;
        response.body = std::move(pending->body);
        response.body += reply->readAll();
      } else {
        error.emplace(static_cast<int>(code), reply->errorString());
      }
      reply->deleteLater();
      std::lock_guard lock(pending->lock);
      pending->response = std::move(response);
      pending->error = std::move(error);
      pending->finished = true;
      pending->done.notify_all();
    }));
  }

  Options options_;
  QThread thread_;
  QObject context_;
  QNetworkAccessManager* manager_ = nullptr;  // made and destroyed on thread_
  std::mutex observerLock_;
  std::function<void(const Request&)> observer_;
  // Requests being waited for, so close() can end them.
  std::mutex pendingLock_;
  std::vector<std::shared_ptr<Pending>> pending_;
  bool closed_ = false;
};

HTTPClientSession& HTTPClientSession::shared() {
  // Never destroyed: calls may still be under way while statics are torn down.
  static HTTPClientSession* session = new HTTPClientSession();
  return *session;
}

HTTPClientSession::HTTPClientSession(Options options) : worker_(std::make_unique<Worker>(std::move(options))) {}

void HTTPClientSession::close() { worker_->close(); }

HTTPClientSession::~HTTPClientSession() = default;

HTTPClientSession::Response HTTPClientSession::send(const Request& request,
                                                    const std::shared_ptr<CancellationToken>& cancellation) {
  return worker_->send(request, cancellation);
}

void HTTPClientSession::setRequestObserver(std::function<void(const Request&)> observer) {
  worker_->setObserver(std::move(observer));
}

}  // namespace vorlane
