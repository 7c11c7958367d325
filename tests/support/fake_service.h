#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QSslCertificate>
#include <QString>

#include <nlohmann/json.hpp>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane::test {

// A stand-in for the application's web service: a Qt HTTP server on
// 127.0.0.1 at a port the system picks, running in its own thread. Each path
// answers as scripted (status and body, a delay, garbage instead of HTTP, a
// body cut off, a dropped connection, or a reply held until released), and
// every request is recorded with its headers in the order they came.
class FakeService {
 public:
  struct Options {
    bool https = false;  // with a certificate for 127.0.0.1 made by openssl
  };

  struct Reply {
    enum class Kind {
      respond,   // a complete HTTP reply
      garbage,   // bytes that are not HTTP, then the connection closes
      cutOff,    // headers promise more body than is sent, then it closes
      drop,      // the connection closes without a reply
      hold,      // nothing until releaseHeld(), then the reply as respond
    };
    Kind kind = Kind::respond;
    int status = 200;
    QByteArray body = "{}";
    QByteArray contentType = "application/json";
    std::chrono::milliseconds delay{0};
    // Sent after Content-Type and Content-Length, in this order.
    std::vector<std::pair<QByteArray, QByteArray>> headers;
    // Without Content-Length the body ends when the connection closes.
    bool announceLength = true;
    // When above 0, the body goes out in pieces of this size, one per interval.
    qsizetype pieceBytes = 0;
    std::chrono::milliseconds pieceInterval{0};
    // When not 0, the body is `body` repeated, made as the client takes it
    // (never held whole): this many bytes under a Content-Length, or, below
    // 0, an endless chunked body that goes on until the client closes the
    // connection (or, so that no test streams forever, endlessCeiling bytes
    // have gone; the connection is then dropped).
    qint64 streamedBytes = 0;
    static constexpr qint64 endlessCeiling = 64LL * 1024 * 1024;

    static Reply json(int status, const nlohmann::json& body);
    static Reply raw(int status, QByteArray body, QByteArray contentType = "text/plain; charset=utf-8");
    static Reply of(Kind kind);
    static Reply streamed(int status, QByteArray piece, qint64 totalBytes, QByteArray contentType = "text/html");
    Reply delayed(std::chrono::milliseconds by) const;
    Reply held() const;
    Reply withoutLength() const;
    Reply trickled(qsizetype bytes, std::chrono::milliseconds every) const;
  };

  struct Recorded {
    QByteArray method;
    QString path;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;

    // The value of a header (case-insensitive name); none when absent.
    std::optional<QByteArray> header(const QByteArray& name) const;
    std::vector<QByteArray> headerNames() const;
    nlohmann::json json() const;
  };

  FakeService();
  explicit FakeService(Options options);
  ~FakeService();
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;

  // "http://127.0.0.1:<port>" (or https), no trailing slash.
  QString baseURL() const;
  // The server's certificate, for a client that should trust it.
  QSslCertificate certificate() const;

  // Every request to path gets this reply. Unscripted paths answer 404.
  void script(const QString& path, Reply reply);
  // One reply per request in turn; the last one repeats.
  void scriptSequence(const QString& path, std::vector<Reply> replies);
  // The reply is chosen from the request (runs on the server's thread).
  void scriptHandler(const QString& path, std::function<Reply(const Recorded&)> handler);

  std::vector<Recorded> requests() const;
  std::vector<Recorded> requests(const QString& path) const;
  // Waits until at least count requests have arrived (held ones included).
  bool waitForRequests(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
  // Sends every held reply.
  void releaseHeld();
  // Body bytes that streamed replies have handed to their connections.
  qint64 streamedBodyBytes() const;

 private:
  class Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace vorlane::test
