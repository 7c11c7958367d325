/*
 * Holds the process-wide skin in one atomic, filled from the user defaults on first use, and
 * converts skins to and from their stored names. Once filled, reads take no lock; the first read
 * and the writers share a mutex.
 */
#include "appearance/app_skin.h"

#include "core/user_defaults.h"

#include <atomic>
#include <mutex>

namespace vorlane {
namespace {

constexpr int kUnread = -1;
std::atomic<int> gCurrent{kUnread};
std::mutex gFirstRead;

}  // namespace

QString AppSkin::rawValue() const {
  switch (value_) {
    case mint:
      return QStringLiteral("mint");
    case business:
      return QStringLiteral("business");
    case forest:
      return QStringLiteral("forest");
  }
  // Reached only by a value outside the enum's three cases.
  return QStringLiteral("business");
}

std::optional<AppSkin> AppSkin::fromString(const QString& raw) {
  for (AppSkin skin : {AppSkin(mint), AppSkin(business), AppSkin(forest)}) {
    if (raw == skin.rawValue()) return skin;
  }
  return std::nullopt;
}

AppSkin AppSkin::current() {
  int value = gCurrent.load(std::memory_order_acquire);
  if (value == kUnread) {
    std::lock_guard lock(gFirstRead);
    // Checked again under the lock: while this thread waited, another may have finished the first
    // read or setCurrent() may have stored a skin, which the defaults must not overwrite.
    value = gCurrent.load(std::memory_order_acquire);
    if (value == kUnread) {
      const auto stored = fromString(UserDefaults::standard().string(QStringLiteral("uiSkin")).value_or(QString()));
      value = stored.value_or(business).value();
      gCurrent.store(value, std::memory_order_release);
    }
  }
  return static_cast<Value>(value);
}

void AppSkin::setCurrent(AppSkin skin) {
  std::lock_guard lock(gFirstRead);
  gCurrent.store(skin.value(), std::memory_order_release);
}

void AppSkin::forgetCurrentForTesting() {
  std::lock_guard lock(gFirstRead);
  gCurrent.store(kUnread, std::memory_order_release);
}

}  // namespace vorlane
