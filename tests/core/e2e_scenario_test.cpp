/*
 * Checks how environment variables switch on the end-to-end test mode and choose what it runs.
 * Most cases build an EnvironmentSnapshot by hand, so they do not depend on the machine; the
 * snapshot test alone changes the real process environment and restores it. A snapshot first
 * decides whether the run is a local test, then supplies file paths and the scenario. The scenario
 * in turn fixes the script rule, the deadline and the number of exports.
 */
#include "core/e2e_scenario.h"

#include <QDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

TEST(E2EProbe, VariablesAndTheServiceAddress) {
  struct Row {
    std::optional<const char*> e2e;
    std::optional<const char*> api;
    bool expected;
  };
  // Accepted are VORL_E2E equal to "1", character for character, together with a plain http
  // address on this machine that names a port. In the two rows with "@" the part before it is user
  // information and the host is remote.example, so comparing the start of the string would wrongly
  // accept them.
  const std::vector<Row> rows{
      {"1", "http://127.0.0.1:8080", true},
      {"1", "http://localhost:9/v1/base", true},
      {"1", "http://localhost/v1", false},
      {"1", "http://localhost", false},
      {"1", "https://127.0.0.1:8443", false},
      {"1", "https://api.example.com", false},
      {"1", "", false},
      {"1", std::nullopt, false},
      {"1", "http://127.0.0.1:@remote.example/", false},
      {"1", "http://localhost:80@remote.example:8080/", false},
      {"1", "http://127.0.0.1:x/", false},
      {"true", "http://127.0.0.1:8080", false},
      {"yes", "http://127.0.0.1:8080", false},
      {"01", "http://127.0.0.1:8080", false},
      {" 1", "http://127.0.0.1:8080", false},
      {std::nullopt, "http://127.0.0.1:8080", false},
  };
  for (const Row& row : rows) {
    EnvironmentSnapshot environment;
    // An empty optional leaves the variable out of the snapshot altogether, which is a different
    // case from a variable set to an empty value.
    if (row.e2e) environment.insert("VORL_E2E", *row.e2e);
    if (row.api) environment.insert("VORL_API", *row.api);
    EXPECT_EQ(isLocalE2ETestEnvironment(environment), row.expected)
        << row.e2e.value_or("-") << " " << row.api.value_or("-");
  }
  EXPECT_FALSE(isLocalE2ETestEnvironment(EnvironmentSnapshot{}));
}

TEST(E2EProbe, TheSnapshotIsTakenOnce) {
  // The variable must be absent when the snapshot is taken; otherwise the checks below could not
  // tell an old snapshot from a fresh one.
  ASSERT_FALSE(qEnvironmentVariableIsSet("VORL_E2E_LATE"));
  // This call has to come before qputenv, as it makes sure the shared snapshot exists by then.
  // Later calls return the same object, while processEnvironment reads the current state and sees
  // the new variable.
  const EnvironmentSnapshot& first = e2eEnvironment();
  qputenv("VORL_E2E_LATE", "/tmp/late.json");
  EXPECT_FALSE(e2eEnvironment().contains("VORL_E2E_LATE"));
  EXPECT_EQ(&first, &e2eEnvironment());
  EXPECT_EQ(e2eFileURL("VORL_E2E_LATE"), std::nullopt);
  EXPECT_TRUE(processEnvironment().contains("VORL_E2E_LATE"));
  // Later tests in this process would otherwise inherit the variable.
  qunsetenv("VORL_E2E_LATE");
}

TEST(E2EProbe, FilePaths) {
  // Paths are cleaned and made absolute: in "in/./a/../script.txt" the "." vanishes and ".."
  // cancels "a", leaving in/script.txt below the current directory. A variable the snapshot lacks
  // gives no path.
  const EnvironmentSnapshot environment{
      {"VORL_E2E_MEDIA", ""}, {"VORL_E2E_SCRIPT", "in/./a/../script.txt"}, {"VORL_E2E_RESULT", "/tmp/x/../r.json"}};
  EXPECT_EQ(e2eFileURL("VORL_E2E_MEDIA", environment), std::nullopt);
  EXPECT_EQ(e2eFileURL("VORL_E2E_OUTPUT_DIR", environment), std::nullopt);
  EXPECT_EQ(e2eFileURL("VORL_E2E_SCRIPT", environment), QDir::current().filePath("in/script.txt"));
  EXPECT_EQ(e2eFileURL("VORL_E2E_RESULT", environment), "/tmp/r.json");
}

TEST(E2EScenarioTest, RawValuesAndTheirRules) {
  // Script and noScript are opposites in every row. A raw track changes the number of exports for
  // full-chain alone, from 4 to 8.
  struct Row {
    const char* raw;
    E2EScenario scenario;
    bool bilingual, real, script, noScript;
    double deadline;
    int exports, exportsWithRawTrack;
  };
  const std::vector<Row> rows{
      {"chinese-script", E2EScenario::chineseScript, false, false, true, false, 45, 2, 2},
      {"chinese-no-script", E2EScenario::chineseNoScript, false, false, false, true, 45, 2, 2},
      {"bilingual", E2EScenario::bilingual, true, false, true, false, 45, 4, 4},
      {"bilingual-real-asr", E2EScenario::bilingualRealASR, true, true, true, false, 180, 4, 4},
      {"real-asr", E2EScenario::realASR, false, true, true, false, 180, 2, 2},
      {"full-chain", E2EScenario::fullChain, false, true, false, true, 1800, 4, 8},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.raw);
    EXPECT_EQ(e2eScenarioFromString(row.raw), row.scenario);
    EXPECT_EQ(toString(row.scenario), row.raw);
    EXPECT_EQ(e2eScenario({{"VORL_E2E_SCENARIO", row.raw}}), row.scenario);
    EXPECT_EQ(isBilingual(row.scenario), row.bilingual);
    EXPECT_EQ(usesRealRecognition(row.scenario), row.real);
    EXPECT_EQ(requiresScript(row.scenario), row.script);
    EXPECT_EQ(expectedNoScript(row.scenario), row.noScript);
    EXPECT_EQ(deadlineSeconds(row.scenario), row.deadline);
    EXPECT_EQ(expectedExportCount(row.scenario, false), row.exports);
    EXPECT_EQ(expectedExportCount(row.scenario, true), row.exportsWithRawTrack);
  }
  // Names must match exactly, including case and spaces. The parser reports an unknown name as
  // nothing, but e2eScenario falls back to chineseScript, so a misspelt variable still runs a
  // scenario.
  for (const char* other : {"Bilingual", "bilingual ", " real-asr", "", "unknown"}) {
    EXPECT_EQ(e2eScenarioFromString(other), std::nullopt) << other;
    EXPECT_EQ(e2eScenario({{"VORL_E2E_SCENARIO", other}}), E2EScenario::chineseScript) << other;
  }
  EXPECT_EQ(e2eScenario(EnvironmentSnapshot{}), E2EScenario::chineseScript);
}

}  // namespace
}  // namespace vorlane
