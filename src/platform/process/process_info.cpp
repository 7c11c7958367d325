/*
 * Answers questions about the machine straight from the kernel: the affinity mask, the CPU
 * topology files and the monotonic clock. The methods share no changing state and can be called in
 * any order.
 */
#include "platform/process/process_info.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <sched.h>
#include <time.h>
#include <unistd.h>

#include <set>
#include <utility>

namespace vorlane {
namespace {

// Gives none for a file that cannot be opened, is empty or holds anything but one whole number.
std::optional<long> readNumber(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
  bool ok = false;
  const long value = file.readAll().trimmed().toLong(&ok);
  return ok ? std::optional<long>(value) : std::nullopt;
}

}  // namespace

int ProcessInfo::activeProcessorCount() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (::sched_getaffinity(0, sizeof set, &set) == 0) {
    const int count = CPU_COUNT(&set);
    if (count > 0) return count;
  }
  // Reached when the mask cannot be read, for example because the kernel's mask is larger than
  // cpu_set_t.
  const long online = ::sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? int(online) : 1;
}

std::optional<int> ProcessInfo::physicalCoreCount(const QString& cpuRoot) {
  // Anchored at both ends, so "cpu12" passes while neighbours such as "cpufreq" and "cpuidle" do
  // not.
  static const QRegularExpression cpuName(QStringLiteral("^cpu[0-9]+$"));
  const QDir root(cpuRoot);
  std::set<std::pair<long, long>> cores;
  for (const QString& name : root.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
    if (!cpuName.match(name).hasMatch()) continue;
    const QString topology = root.filePath(name) + QStringLiteral("/topology/");
    const auto package = readNumber(topology + QStringLiteral("physical_package_id"));
    const auto core = readNumber(topology + QStringLiteral("core_id"));
    // Core ids can repeat in another package, hence the pair. Hardware threads of one core give
    // the same pair and the set keeps it once: cpu0 and cpu4 both reading (0, 0) count as one
    // core.
    if (package && core) cores.emplace(*package, *core);
  }
  if (cores.empty()) return std::nullopt;
  return int(cores.size());
}

double ProcessInfo::systemUptime() {
  // CLOCK_MONOTONIC stops while the machine sleeps (CLOCK_BOOTTIME would not).
  timespec ts{};
  ::clock_gettime(CLOCK_MONOTONIC, &ts);
  return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

}  // namespace vorlane
