/*
 * Tests the processor and uptime queries in two ways. Core counting runs over a made-up folder
 * tree of cpuN/topology files, so the expected counts are exact. The queries on the real machine
 * can only be checked against bounds, since their results differ from host to host.
 */
#include "platform/process/process_info.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>
#include <thread>
#include <vector>

namespace vorlane {
namespace {

struct Cpu {
  QString name;
  std::optional<int> package;  // none: no topology files
  std::optional<int> core;
};

// The ASSERT returns from this helper only, so a test carries on after a failed open. The file is
// flushed and closed when f goes out of scope.
void writeFile(const QString& path, const QByteArray& content) {
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(content);
}

TEST(ProcessInfoTest, PhysicalCoresCountDistinctPackageAndCorePairs) {
  struct Case {
    const char* name;
    std::vector<Cpu> cpus;
    std::optional<int> expected;
  };
  // A core is identified by package and core number together: the pairs (0,0), (1,0) and (1,1)
  // make 3, although only two core numbers occur. A tree that yields no pair gives nullopt, not 0.
  const Case cases[] = {
      {"two threads per core", {{"cpu0", 0, 0}, {"cpu1", 0, 0}, {"cpu2", 0, 1}, {"cpu3", 0, 1}}, 2},
      {"same core number in two packages", {{"cpu0", 0, 0}, {"cpu1", 1, 0}, {"cpu2", 1, 1}}, 3},
      {"an offline cpu without topology is not counted", {{"cpu0", 0, 0}, {"cpu1", {}, {}}}, 1},
      {"folders that are not cpus are ignored", {{"cpufreq", 0, 7}, {"cpuidle", 0, 8}, {"cpu10", 0, 3}}, 1},
      {"no topology at all", {{"cpu0", {}, {}}}, std::nullopt},
      {"no cpus", {}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    for (const auto& cpu : c.cpus) {
      const QString dir = root.filePath(cpu.name);
      // Made even without topology values, so that an offline cpu is a folder that exists but
      // holds no ids.
      QDir().mkpath(dir);
      if (cpu.package) writeFile(dir + "/topology/physical_package_id", QByteArray::number(*cpu.package) + "\n");
      if (cpu.core) writeFile(dir + "/topology/core_id", QByteArray::number(*cpu.core) + "\n");
    }
    EXPECT_EQ(ProcessInfo::physicalCoreCount(root.path()), c.expected);
  }
}

TEST(ProcessInfoTest, UnreadableTopologyValuesAreSkipped) {
  QTemporaryDir root;
  writeFile(root.filePath("cpu0/topology/physical_package_id"), "0\n");
  // If the bad text were read as 0, the pairs (0,0) and (0,5) would give 2 in place of 1.
  writeFile(root.filePath("cpu0/topology/core_id"), "zero\n");
  writeFile(root.filePath("cpu1/topology/physical_package_id"), "0\n");
  writeFile(root.filePath("cpu1/topology/core_id"), "5\n");
  EXPECT_EQ(ProcessInfo::physicalCoreCount(root.path()), 1);
}

TEST(ProcessInfoTest, ThisMachineHasCoresAndProcessors) {
  const int active = ProcessInfo::activeProcessorCount();
  EXPECT_GE(active, 1);
  // hardware_concurrency may return 0 when it can't tell, hence the lower limit of 1.
  EXPECT_LE(active, int(std::max(1u, std::thread::hardware_concurrency())));
  const auto physical = ProcessInfo::physicalCoreCount();
  if (physical) EXPECT_GE(*physical, 1);
}

TEST(ProcessInfoTest, UptimeAdvances) {
  const double a = ProcessInfo::systemUptime();
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  const double b = ProcessInfo::systemUptime();
  EXPECT_GT(a, 0);
  // Uptime is in seconds: the sleep lasts at least 0.020, and 0.001 is left for rounding in the
  // clock readings.
  EXPECT_GE(b - a, 0.019);
}

}  // namespace
}  // namespace vorlane
