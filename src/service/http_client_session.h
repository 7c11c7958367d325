#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"

#include <QByteArray>
#include <QList>
#include <QSslCertificate>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace vorlane {

// The request failed below HTTP: no connection, a broken or garbled reply, a
// time-out, a certificate that is not trusted. Carries Qt's error code and
// text (case "transport").
class TransportError : public Error {
 public:
  TransportError(int code, QString text)
      : Error("HTTPClientSession.TransportError", "transport", std::move(text)), code_(code) {}
  // A QNetworkReply::NetworkError value.
  int code() const noexcept { return code_; }

 private:
  int code_;
};

// The reply's body grew beyond the request's limit; the request was aborted
// and its connection closed (case "tooLarge"). The reply's status came before
// its body: status() is it (0 when none had come).
class ReplyTooLargeError : public Error {
 public:
  explicit ReplyTooLargeError(qint64 limit, int status = 0)
      : Error("HTTPClientSession.ReplyTooLargeError", "tooLarge",
              QStringLiteral("reply body larger than %1 bytes").arg(limit)),
        status_(status) {}
  int status() const noexcept { return status_; }

 private:
  int status_;
};

// An HTTP client with its own network access manager on its own thread, so a
// request can be sent from any thread. A request is sent as given: no
// redirect is followed (a 3xx comes back as the reply) and certificate errors
// are never ignored.
class HTTPClientSession {
 public:
  using Header = std::pair<QByteArray, QByteArray>;

  struct Request {
    QUrl url;
    QByteArray method = "POST";
    std::vector<Header> headers;  // sent in this order
    QByteArray body;
    std::chrono::milliseconds timeout{300'000};  // longest silence before the request fails
    // A body announced or grown beyond this many bytes aborts the request
    // (ReplyTooLargeError); none: no limit. With a limit, an error status's
    // body is read only as far as its first 64 KiB (the reply comes back
    // with that much of it).
    std::optional<qint64> maxBodyBytes;
  };

  struct Response {
    int status = 0;  // 0 when the reply is not an HTTP reply
    QByteArray body;
  };

  struct Options {
    // Caps every request's time-out (tests use short ones).
    std::optional<std::chrono::milliseconds> timeoutLimit;
    // Authorities trusted in addition to the system's.
    QList<QSslCertificate> trustedCertificates;
  };

  // The process-wide session most calls go through.
  static HTTPClientSession& shared();

  explicit HTTPClientSession(Options options = {});
  ~HTTPClientSession();
  HTTPClientSession(const HTTPClientSession&) = delete;
  HTTPClientSession& operator=(const HTTPClientSession&) = delete;

  // Sends and waits for the whole reply. Throws TransportError,
  // ReplyTooLargeError, or CancellationError when the token is cancelled
  // first (the request is aborted). Never call it on a thread whose event loop must keep running.
  Response send(const Request& request, const std::shared_ptr<CancellationToken>& cancellation = nullptr);

  // Ends every request being waited for and refuses later ones, each with
  // CancellationError: the application is going, and no worker should keep
  // its quit waiting for a service that is slow or gone.
  void close();

  // Sees every request as it leaves, with the time-out it asked for (before
  // the session's cap); for tests.
  void setRequestObserver(std::function<void(const Request&)> observer);

 private:
  class Worker;
  std::unique_ptr<Worker> worker_;
};

}  // namespace vorlane
