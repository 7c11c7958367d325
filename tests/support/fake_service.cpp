/*
 * Runs a small HTTP or HTTPS server on the loopback interface, with its own thread, and answers
 * from scripts keyed by path. A request is recorded, matched to a script, and then answered at
 * once, after a delay, or when releaseHeld is called. The reply's fields choose how the bytes go
 * out: whole, in timed pieces, streamed, broken or not at all. Tests work from another thread, so
 * scripts, recorded requests and held replies share one mutex, and work on the server itself is
 * passed to its thread.
 */
#include "support/fake_service.h"

#include "platform/process/private_temporary_folder.h"
#include "platform/threads/thread_hand_off.h"
#include "support/test_paths.h"

#include <QAbstractHttpServer>
#include <QFile>
#include <QHttpServerRequest>
#include <QPointer>
#include <QProcess>
#include <QSslKey>
#include <QTcpSocket>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <stdexcept>

namespace vorlane::test {
namespace {

QByteArray reasonPhrase(int status) {
  switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 301: return "Moved Permanently";
    case 302: return "Found";
    case 401: return "Unauthorized";
    case 206: return "Partial Content";
    case 404: return "Not Found";
    case 416: return "Range Not Satisfiable";
    case 426: return "Upgrade Required";
    case 500: return "Internal Server Error";
    // Statuses outside the list still get a well-formed status line, as clients decide by the
    // number.
    default: return "Status";
  }
}

// The length is passed in separately from the body, so a reply can announce more than it sends.
// Each response asks for the connection to close, so a client needs a new one for its next
// request.
QByteArray headBytes(const FakeService::Reply& reply, qsizetype announcedLength) {
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " " + reasonPhrase(reply.status) + "\r\n";
  out += "Content-Type: " + reply.contentType + "\r\n";
  if (reply.announceLength) out += "Content-Length: " + QByteArray::number(announcedLength) + "\r\n";
  for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
  // A redirect points away from this service, so following it does not add a request to the record
  // here.
  if (reply.status >= 300 && reply.status < 400) out += "Location: http://127.0.0.1:9/elsewhere\r\n";
  out += "Connection: close\r\n\r\n";
  return out;
}

QByteArray responseBytes(const FakeService::Reply& reply, qsizetype announcedLength) {
  return headBytes(reply, announcedLength) + reply.body;
}

// The head at once, then one piece of the body per interval; the connection closes after the last.
void trickle(QTcpSocket* socket, const FakeService::Reply& reply) {
  socket->write(headBytes(reply, reply.body.size()));
  // The timer is a child of the socket and goes away with it, so no tick can reach a deleted
  // connection.
  auto* timer = new QTimer(socket);
  auto sent = std::make_shared<qsizetype>(0);
  QObject::connect(timer, &QTimer::timeout, socket, [socket, timer, sent, body = reply.body, piece = reply.pieceBytes] {
    // mid() shortens the last piece: a body of 10 bytes in pieces of 4 goes out as 4, 4 and 2, and
    // the third tick closes. An empty body closes on the first tick.
    socket->write(body.mid(*sent, piece));
    *sent += piece;
    if (*sent < body.size()) return;
    timer->stop();
    socket->disconnectFromHost();
  });
  timer->start(reply.pieceInterval);
}

// The head, then the repeated body whenever the connection has taken most
// of what was written, so the server holds a block or two at a time.
constexpr qint64 kStreamBlock = 256 * 1024;

// A negative size means endless. No length can be announced then, so the body is sent chunked up
// to endlessCeiling. A positive size is announced and sent exactly.
void stream(QTcpSocket* socket, const FakeService::Reply& reply, const std::shared_ptr<std::atomic<qint64>>& counter) {
  const bool endless = reply.streamedBytes < 0;
  FakeService::Reply head = reply;
  if (endless) {
    head.announceLength = false;
    head.headers.emplace_back("Transfer-Encoding", "chunked");
  }
  socket->write(headBytes(head, endless ? 0 : reply.streamedBytes));
  QByteArray block;
  while (block.size() < kStreamBlock) block += reply.body.isEmpty() ? QByteArray("x") : reply.body;
  // The body is repeated and then cut to exactly one block: 100000 bytes are laid down three times
  // and cut from 300000 to 262144. The next block starts again from the beginning of the body, so
  // the pattern can break where blocks meet.
  block.truncate(kStreamBlock);
  const qint64 total = endless ? FakeService::Reply::endlessCeiling : reply.streamedBytes;
  // Shared, because the lambda is copied into the connection below and both copies must go on from
  // the same position.
  auto sent = std::make_shared<qint64>(0);
  auto more = [socket, sent, block, total, endless, counter] {
    // Tops the buffer up only while less than two blocks are waiting. Once closing has begun the
    // state is no longer ConnectedState, so later bytesWritten signals send nothing more.
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * kStreamBlock) {
      if (*sent >= total) {
        if (endless) socket->abort();  // the ceiling: never a proper end
        else socket->disconnectFromHost();
        return;
      }
      // The last piece is cut to fit: a total of 300000 goes out as 262144 and then 37856.
      const QByteArray piece = block.left(std::min<qint64>(kStreamBlock, total - *sent));
      // A chunk starts with its size in hexadecimal, so a full block is headed "40000".
      if (endless) socket->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
      else socket->write(piece);
      *sent += piece.size();
      *counter += piece.size();
    }
  };
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
  // Fills the buffer now; later calls come as the socket drains it.
  more();
}

// A whole reply of many megabytes handed over as the connection takes it, a
// block or two at a time, as a server streaming a file does: written at once,
// the TLS layer would grow its buffer to the whole reply, copying it again
// with every step, and the server rather than the client would set the pace.
constexpr qint64 kPacedBlock = 1 << 20;

void writePaced(QTcpSocket* socket, const FakeService::Reply& reply) {
  socket->write(headBytes(reply, reply.body.size()));
  auto sent = std::make_shared<qsizetype>(0);
  // Capturing the body by value shares its data rather than copying it, and keeps it alive until
  // the connection is gone.
  auto more = [socket, sent, body = reply.body] {
    while (socket->state() == QAbstractSocket::ConnectedState && socket->bytesToWrite() < 2 * kPacedBlock) {
      if (*sent >= body.size()) {
        socket->disconnectFromHost();
        return;
      }
      const qsizetype piece = std::min<qsizetype>(kPacedBlock, body.size() - *sent);
      socket->write(body.constData() + *sent, piece);
      *sent += piece;
    }
  };
  QObject::connect(socket, &QTcpSocket::bytesWritten, socket, more);
  more();
}

// Must run on the server's thread, where the socket lives. A held reply gets here only once
// released, so it is sent like a normal one.
void answer(QTcpSocket* socket, const FakeService::Reply& reply, const std::shared_ptr<std::atomic<qint64>>& counter) {
  using Kind = FakeService::Reply::Kind;
  switch (reply.kind) {
    case Kind::respond:
    case Kind::hold:
      // Streaming is tested first, so it wins over trickling when both are set, and trickling wins
      // over pacing. The test is for non-zero because a negative size is the endless case.
      if (reply.streamedBytes != 0) {
        stream(socket, reply, counter);
        return;
      }
      if (reply.pieceBytes > 0) {
        trickle(socket, reply);
        return;
      }
      // Up to 4 MiB goes out in a single write; a larger body is paced.
      if (reply.body.size() > 4 * kPacedBlock) {
        writePaced(socket, reply);
        return;
      }
      socket->write(responseBytes(reply, reply.body.size()));
      // Closes only after the pending bytes have been written, so the reply is not cut short.
      socket->disconnectFromHost();
      return;
    case Kind::garbage:
      socket->write("\x01\x02 this is not HTTP at all \xff\xfe\r\n\r\n");
      socket->disconnectFromHost();
      return;
    case Kind::cutOff:
      // Announces 1000 bytes more than it sends: a body of 50 is announced as 1050, and the close
      // comes before the client has what it was promised.
      socket->write(responseBytes(reply, reply.body.size() + 1000));
      socket->disconnectFromHost();
      return;
    case Kind::drop:
      // Closes at once without sending a response.
      socket->abort();
      return;
  }
}

// Holds either a list of replies or a handler. `next` counts the requests answered from the list.
struct Script {
  std::vector<FakeService::Reply> replies;
  size_t next = 0;
  std::function<FakeService::Reply(const FakeService::Recorded&)> handler;
};

}  // namespace

// Server, sockets and timers live on thread_. Other threads reach them through onServerThread, and
// share the remaining changing state under lock_. Options, certificate and port are set during
// construction and only read afterwards.
class FakeService::Impl {
 public:
  class Server : public QAbstractHttpServer {
   public:
    explicit Server(Impl& owner) : owner_(owner) {}

   protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override {
      Recorded recorded;
      static const std::map<QHttpServerRequest::Method, QByteArray> names = {
          {QHttpServerRequest::Method::Get, "GET"}, {QHttpServerRequest::Method::Post, "POST"},
          {QHttpServerRequest::Method::Put, "PUT"}, {QHttpServerRequest::Method::Delete, "DELETE"}};
      const auto name = names.find(request.method());
      recorded.method = name == names.end() ? QByteArray("OTHER") : name->second;
      // The path leaves out the query, so "/v1/a?x=1" is answered by the script for "/v1/a".
      recorded.path = request.url().path();
      recorded.headers = request.headers();
      recorded.body = request.body();
      const Reply reply = owner_.replyFor(recorded);
      // Becomes null when the socket is deleted, so a client that leaves before a delayed or held
      // reply is due does no harm.
      QPointer<QTcpSocket> target(socket);
      // Tested before the delay, so a delay set on a held reply has no effect.
      if (reply.kind == Reply::Kind::hold) {
        owner_.hold(target, reply);
      } else if (reply.delay.count() > 0) {
        QTimer::singleShot(reply.delay, this, [target, reply, counter = owner_.streamed_] {
          if (target) answer(target, reply, counter);
        });
      } else {
        answer(socket, reply, owner_.streamed_);
      }
      // True means the socket has been dealt with; false would pass the request on to
      // missingHandler.
      return true;
    }

    void missingHandler(const QHttpServerRequest&, QTcpSocket* socket) override { socket->abort(); }

   private:
    Impl& owner_;
  };

  explicit Impl(Options options) : options_(options) {
    if (options_.https) makeCertificate();
    thread_.setObjectName(QStringLiteral("fake-service"));
    thread_.start();
    server_ = new Server(*this);
    // Moved before it listens, so that connections are accepted and handled on the server's
    // thread.
    server_->moveToThread(&thread_);
    onServerThread([this] {
      if (options_.https) server_->sslSetup(certificate_, key_);
      // Port 0 lets the system pick a free port, so services in parallel tests do not collide. A
      // result of 0 means that listening failed.
      port_ = server_->listen(QHostAddress::LocalHost, 0);
    });
    if (port_ == 0) throw std::runtime_error("fake service could not listen on 127.0.0.1");
  }

  ~Impl() {
    // Deleted on its own thread while the event loop still runs. After quit() nothing would take
    // the blocking call, and it would wait forever.
    onServerThread([this] { delete server_; });
    thread_.quit();
    thread_.wait();
  }

  void makeCertificate() {
    PrivateTemporaryFolder folder = PrivateTemporaryFolder::create(uniqueName("vorlane-fake-service"));
    QProcess openssl;
    // Puts openssl's error output into the text that readAll() returns for the exception below.
    openssl.setProcessChannelMode(QProcess::MergedChannels);
    // Makes a self-signed certificate with an unencrypted key. The alternative name is the
    // loopback IP, as clients check the host they connect to against it.
    openssl.start(QStringLiteral("openssl"),
                  {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                   QStringLiteral("-nodes"), QStringLiteral("-keyout"), folder.filePath(QStringLiteral("key.pem")),
                   QStringLiteral("-out"), folder.filePath(QStringLiteral("cert.pem")), QStringLiteral("-days"),
                   QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=127.0.0.1"),
                   QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1")});
    if (!openssl.waitForFinished(60000) || openssl.exitCode() != 0) {
      throw std::runtime_error("openssl could not make a certificate: " + openssl.readAll().toStdString());
    }
    QFile cert(folder.filePath(QStringLiteral("cert.pem")));
    QFile key(folder.filePath(QStringLiteral("key.pem")));
    if (!cert.open(QIODevice::ReadOnly) || !key.open(QIODevice::ReadOnly)) throw std::runtime_error("no certificate");
    certificate_ = QSslCertificate(&cert, QSsl::Pem);
    key_ = QSslKey(&key, QSsl::Rsa, QSsl::Pem);
  }

  // Runs on the server's thread. The request is recorded before a script is looked up, so one that
  // ends in 404 shows up in requests() as well.
  Reply replyFor(const Recorded& recorded) {
    // The handler is copied out and called after the lock is released, so it may itself call
    // requests() or script a path without blocking on the mutex.
    std::function<Reply(const Recorded&)> handler;
    std::optional<Reply> reply;
    {
      std::lock_guard lock(lock_);
      requests_.push_back(recorded);
      changed_.notify_all();
      auto it = scripts_.find(recorded.path);
      if (it == scripts_.end()) return Reply::json(404, {{"error", "not found"}});
      Script& script = it->second;
      if (script.handler) {
        handler = script.handler;
      } else if (!script.replies.empty()) {
        // The last reply repeats once the list is used up: with two replies, the third request
        // gets the second one again.
        reply = script.replies[std::min(script.next, script.replies.size() - 1)];
        ++script.next;
      } else {
        return Reply::json(404, {{"error", "not found"}});
      }
    }
    return handler ? handler(recorded) : *reply;
  }

  void hold(QPointer<QTcpSocket> socket, const Reply& reply) {
    std::lock_guard lock(lock_);
    held_.emplace_back(std::move(socket), reply);
  }

  void releaseHeld() {
    // Taken on the server's thread: a request already recorded (and seen by
    // waitForRequests) has then been held too.
    onServerThread([this] {
      std::vector<std::pair<QPointer<QTcpSocket>, Reply>> held;
      {
        // Swapping empties the list under the lock and leaves the sending outside it. Requests
        // held afterwards wait for the next release.
        std::lock_guard lock(lock_);
        held.swap(held_);
      }
      for (const auto& [socket, reply] : held) {
        if (socket) answer(socket, reply, streamed_);
      }
    });
  }

  // Runs `call` on the server's thread and waits for it. Qt's blocking call
  // orders both ways, unseen by ThreadSanitizer: the hand-offs are marked.
  template <class Call>
  void onServerThread(Call call) {
    // Only its address matters, as the mark that pairs this call's release with the acquire after
    // it.
    const char returned = 0;
    // Must not be called on the server's thread, where a blocking queued call would wait for
    // itself. Scripted handlers run there, so they must not call releaseHeld().
    QMetaObject::invokeMethod(
        server_,
        handOff::marked([&] {
          call();
          handOff::release(&returned);
        }),
        Qt::BlockingQueuedConnection);
    handOff::acquire(&returned);
  }

  Options options_;
  QSslCertificate certificate_;
  QSslKey key_;
  QThread thread_;
  Server* server_ = nullptr;
  quint16 port_ = 0;
  // Guards scripts_, requests_ and held_.
  mutable std::mutex lock_;
  mutable std::condition_variable changed_;
  std::map<QString, Script> scripts_;
  std::vector<Recorded> requests_;
  std::vector<std::pair<QPointer<QTcpSocket>, Reply>> held_;
  // Counts body bytes handed to sockets by streamed replies, without chunk framing; the client may
  // have received fewer. It is shared and atomic because the sending lambdas hold it and tests
  // read it from their own thread.
  std::shared_ptr<std::atomic<qint64>> streamed_ = std::make_shared<std::atomic<qint64>>(0);
};

FakeService::Reply FakeService::Reply::json(int status, const nlohmann::json& body) {
  Reply reply;
  reply.status = status;
  reply.body = QByteArray::fromStdString(body.dump());
  return reply;
}

FakeService::Reply FakeService::Reply::raw(int status, QByteArray body, QByteArray contentType) {
  Reply reply;
  reply.status = status;
  reply.body = std::move(body);
  reply.contentType = std::move(contentType);
  return reply;
}

// The piece is repeated until totalBytes are sent; a negative total streams without a set end.
// Zero turns streaming off, and the piece is then sent once as an ordinary body.
FakeService::Reply FakeService::Reply::streamed(int status, QByteArray piece, qint64 totalBytes,
                                               QByteArray contentType) {
  Reply reply = raw(status, std::move(piece), std::move(contentType));
  reply.streamedBytes = totalBytes;
  return reply;
}

FakeService::Reply FakeService::Reply::of(Kind kind) {
  Reply reply;
  reply.kind = kind;
  return reply;
}

// Changes a copy, as the other modifiers do, so calls can be chained and a base reply used again.
FakeService::Reply FakeService::Reply::delayed(std::chrono::milliseconds by) const {
  Reply reply = *this;
  reply.delay = by;
  return reply;
}

FakeService::Reply FakeService::Reply::withoutLength() const {
  Reply reply = *this;
  reply.announceLength = false;
  return reply;
}

// A size of zero leaves the reply untrickled.
FakeService::Reply FakeService::Reply::trickled(qsizetype bytes, std::chrono::milliseconds every) const {
  Reply reply = *this;
  reply.pieceBytes = bytes;
  reply.pieceInterval = every;
  return reply;
}

// Replaces the kind, so a reply made as garbage, cutOff or drop is sent as a normal response once
// released.
FakeService::Reply FakeService::Reply::held() const {
  Reply reply = *this;
  reply.kind = Kind::hold;
  return reply;
}

std::optional<QByteArray> FakeService::Recorded::header(const QByteArray& name) const {
  for (const auto& [key, value] : headers) {
    // Header names are compared without regard to case, and the first match wins.
    if (key.compare(name, Qt::CaseInsensitive) == 0) return value;
  }
  return std::nullopt;
}

std::vector<QByteArray> FakeService::Recorded::headerNames() const {
  std::vector<QByteArray> names;
  for (const auto& header : headers) names.push_back(header.first);
  return names;
}

nlohmann::json FakeService::Recorded::json() const {
  // The last argument turns exceptions off: a malformed body gives a discarded value, which the
  // caller must test for.
  return nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
}

FakeService::FakeService() : FakeService(Options{}) {}

FakeService::FakeService(Options options) : impl_(std::make_unique<Impl>(options)) {}

FakeService::~FakeService() = default;

QString FakeService::baseURL() const {
  return QStringLiteral("%1://127.0.0.1:%2").arg(impl_->options_.https ? "https" : "http").arg(impl_->port_);
}

QSslCertificate FakeService::certificate() const { return impl_->certificate_; }

qint64 FakeService::streamedBodyBytes() const { return impl_->streamed_->load(); }

void FakeService::script(const QString& path, Reply reply) { scriptSequence(path, {std::move(reply)}); }

void FakeService::scriptSequence(const QString& path, std::vector<Reply> replies) {
  std::lock_guard lock(impl_->lock_);
  // Replaces what was scripted for the path and starts again at the first reply. With an empty
  // list the path answers 404.
  impl_->scripts_[path] = Script{std::move(replies), 0, {}};
}

void FakeService::scriptHandler(const QString& path, std::function<Reply(const Recorded&)> handler) {
  std::lock_guard lock(impl_->lock_);
  impl_->scripts_[path] = Script{{}, 0, std::move(handler)};
}

std::vector<FakeService::Recorded> FakeService::requests() const {
  std::lock_guard lock(impl_->lock_);
  return impl_->requests_;
}

std::vector<FakeService::Recorded> FakeService::requests(const QString& path) const {
  std::vector<Recorded> out;
  // requests() returns a copy, so moving entries out of it leaves the service's record intact.
  for (Recorded& r : requests()) {
    if (r.path == path) out.push_back(std::move(r));
  }
  return out;
}

bool FakeService::waitForRequests(size_t count, std::chrono::milliseconds timeout) const {
  std::unique_lock lock(impl_->lock_);
  // Counts requests to any path since the service started, so a test waiting for further ones must
  // add those already seen. It returns at once when the count is already reached.
  return impl_->changed_.wait_for(lock, timeout, [&] { return impl_->requests_.size() >= count; });
}

void FakeService::releaseHeld() { impl_->releaseHeld(); }

}  // namespace vorlane::test
