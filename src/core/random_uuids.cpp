/*
 * Draws 16 random bytes per UUID into one buffer and stamps version and variant into each slice;
 * if the buffer cannot be filled, the whole batch comes from Qt instead.
 */
#include "core/random_uuids.h"

#include <QByteArray>

#include <sys/random.h>

#include <cerrno>

namespace vorlane {

std::vector<QUuid> randomUuids(std::size_t count) {
  std::vector<QUuid> out;
  out.reserve(count);
  QByteArray bytes(static_cast<qsizetype>(count * 16), Qt::Uninitialized);
  qsizetype filled = 0;
  // getrandom may return fewer bytes than asked, so the loop continues from `filled`.
  while (filled < bytes.size()) {
    const ssize_t n = ::getrandom(bytes.data() + filled, static_cast<size_t>(bytes.size() - filled), 0);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    filled += n;
  }
  if (filled < bytes.size()) {
    // No system source: Qt's own, one UUID at a time.
    for (std::size_t i = 0; i < count; ++i) out.push_back(QUuid::createUuid());
    return out;
  }
  for (std::size_t i = 0; i < count; ++i) {
    char* u = bytes.data() + i * 16;
    // The low four bits stay random: 0xFF becomes 0x4F.
    u[6] = static_cast<char>((u[6] & 0x0F) | 0x40);  // version 4: random
    u[8] = static_cast<char>((u[8] & 0x3F) | 0x80);  // the RFC 4122 variant
    out.push_back(QUuid::fromRfc4122(QByteArrayView(u, 16)));
  }
  return out;
}

}  // namespace vorlane
