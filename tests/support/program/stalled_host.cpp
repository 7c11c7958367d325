/*
 * Listens on a loopback port and runs one poll loop on its own thread, which drops the first
 * connections and keeps the later ones open without a reply. The counters are atomic because the
 * loop writes them while the test reads them. The loop ends when the destructor writes to a pipe
 * it watches.
 */
#include "support/program/stalled_host.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace vorlane::test {

StalledHost::StalledHost(int hangUps) : hangUps_(hangUps) {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 lets the kernel pick a free port; getsockname() below reads back which.
  address.sin_port = 0;
  socklen_t length = sizeof address;
  // On any failure port_ stays 0 and no thread starts, so listening() is false.
  if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      ::listen(listener_, 16) != 0 || ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
      ::pipe2(wake_, O_CLOEXEC) != 0)
    return;
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { serve(); });
}

StalledHost::~StalledHost() {
  if (thread_.joinable()) {
    const char stop = 0;
    (void)!::write(wake_[1], &stop, 1);
    // Joined before the descriptors are closed, as serve() still polls them until it returns.
    thread_.join();
  }
  for (int fd : {listener_, wake_[0], wake_[1]})
    if (fd >= 0) ::close(fd);
}

QString StalledHost::httpsAddress(const QString& path) const {
  return QStringLiteral("https://127.0.0.1:%1%2").arg(port_).arg(path);
}

void StalledHost::serve() {
  std::vector<int> held;
  for (;;) {
    std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
    for (int fd : held) watched.push_back({fd, POLLIN, 0});
    if (::poll(watched.data(), watched.size(), -1) < 0) continue;
    if (watched[0].revents != 0) break;
    if ((watched[1].revents & POLLIN) != 0) {
      const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (client >= 0) {
        // fetch_add() gives the count before this connection: with hangUps_ 2, the first two see 0
        // and 1 and are closed, the third sees 2 and is held.
        if (connections_.fetch_add(1) < hangUps_)
          ::close(client);
        else
          held.push_back(client);
      }
    }
    // What a held client says is read and ignored; its end of the line is counted.
    for (size_t i = 2; i < watched.size(); ++i) {
      if (watched[i].revents == 0) continue;
      char bytes[4096];
      const ssize_t got = ::recv(watched[i].fd, bytes, sizeof bytes, 0);
      // Zero is the client's close, a negative result a broken connection; both end the hold.
      if (got > 0) continue;
      ::close(watched[i].fd);
      std::erase(held, watched[i].fd);
      abandoned_.fetch_add(1);
    }
  }
  for (int fd : held) ::close(fd);
}

}  // namespace vorlane::test
