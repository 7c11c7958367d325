/*
 * Maps scenario names to enum values and derives from a scenario what its run needs and must
 * produce. Both conversions search one table, so reading and writing a name agree. A new
 * enumerator needs a row there and a decision in each predicate below.
 */
#include "core/e2e_scenario.h"

#include <array>
#include <utility>

namespace vorlane {

namespace {

// The size must equal the number of rows: a spare row would hold a null name and the first
// enumerator.
constexpr std::array<std::pair<E2EScenario, const char*>, 6> kNames{{
    {E2EScenario::chineseScript, "chinese-script"},
    {E2EScenario::chineseNoScript, "chinese-no-script"},
    {E2EScenario::bilingual, "bilingual"},
    {E2EScenario::bilingualRealASR, "bilingual-real-asr"},
    {E2EScenario::realASR, "real-asr"},
    {E2EScenario::fullChain, "full-chain"},
}};

}  // namespace

QString toString(E2EScenario scenario) {
  for (const auto& [value, name] : kNames) {
    if (value == scenario) return QString::fromLatin1(name);
  }
  return {};
}

std::optional<E2EScenario> e2eScenarioFromString(const QString& raw) {
  for (const auto& [value, name] : kNames) {
    if (raw == QLatin1String(name)) return value;
  }
  return std::nullopt;
}

E2EScenario e2eScenario(const EnvironmentSnapshot& environment) {
  return e2eScenarioFromString(environment.value(QStringLiteral("VORL_E2E_SCENARIO"))).value_or(E2EScenario::chineseScript);
}

bool isBilingual(E2EScenario scenario) {
  return scenario == E2EScenario::bilingual || scenario == E2EScenario::bilingualRealASR;
}

bool usesRealRecognition(E2EScenario scenario) {
  return scenario == E2EScenario::realASR || scenario == E2EScenario::bilingualRealASR ||
         scenario == E2EScenario::fullChain;
}

bool requiresScript(E2EScenario scenario) {
  // full-chain is left out although it uses real recognition, so expectedNoScript() is true for
  // it.
  return scenario == E2EScenario::chineseScript || scenario == E2EScenario::bilingual ||
         scenario == E2EScenario::bilingualRealASR || scenario == E2EScenario::realASR;
}

bool expectedNoScript(E2EScenario scenario) { return !requiresScript(scenario); }

double deadlineSeconds(E2EScenario scenario) {
  // Must come first: full-chain also counts as real recognition and would otherwise get 180.
  if (scenario == E2EScenario::fullChain) return 1800;
  return usesRealRecognition(scenario) ? 180 : 45;
}

int expectedExportCount(E2EScenario scenario, bool rawTrackDiffers) {
  // isBilingual() is false for full-chain, so without this branch the count would be 2.
  if (scenario == E2EScenario::fullChain) return rawTrackDiffers ? 8 : 4;
  return isBilingual(scenario) ? 4 : 2;
}

}  // namespace vorlane
