#pragma once

// A host on 127.0.0.1 for addresses a program should find broken or slow: it
// takes every connection and answers none. The first few are hung up at once
// (a server that drops the line); the rest are held open in silence until the
// client goes (a server that stalls: a client waits in its handshake as long
// as it is willing to). Connections are taken on a thread of its own, so a
// test busy elsewhere still sees them come and go.

#include <QString>

#include <atomic>
#include <memory>
#include <thread>

namespace vorlane::test {

class StalledHost {
 public:
  // The first `hangUps` connections are closed as soon as they come.
  explicit StalledHost(int hangUps = 0);
  ~StalledHost();
  StalledHost(const StalledHost&) = delete;
  StalledHost& operator=(const StalledHost&) = delete;

  bool listening() const { return port_ != 0; }
  // "https://127.0.0.1:<port>" followed by the path.
  QString httpsAddress(const QString& path) const;
  // Connections taken so far, hung up or held.
  int connections() const { return connections_.load(); }
  // Held connections that the client has closed.
  int abandoned() const { return abandoned_.load(); }

 private:
  void serve();

  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  int hangUps_ = 0;
  std::atomic<int> connections_{0};
  std::atomic<int> abandoned_{0};
  std::thread thread_;
};

}  // namespace vorlane::test
