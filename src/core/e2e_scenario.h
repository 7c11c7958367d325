#pragma once

#include "core/e2e_environment.h"

#include <QString>

#include <optional>

namespace vorlane {

// The scenarios an end-to-end run can name in VORL_E2E_SCENARIO.
enum class E2EScenario { chineseScript, chineseNoScript, bilingual, bilingualRealASR, realASR, fullChain };

QString toString(E2EScenario scenario);
// The exact raw value (case-sensitive, untrimmed), else none.
std::optional<E2EScenario> e2eScenarioFromString(const QString& raw);
// VORL_E2E_SCENARIO of the snapshot; missing, empty or unknown is chineseScript.
E2EScenario e2eScenario(const EnvironmentSnapshot& environment = e2eEnvironment());

// Bilingual subtitles (else Chinese only).
bool isBilingual(E2EScenario scenario);
// Runs the real recognisers; the others need an ASR fixture.
bool usesRealRecognition(E2EScenario scenario);
bool requiresScript(E2EScenario scenario);
// What the quality report's noScript must be: true exactly when no transcript is required.
bool expectedNoScript(E2EScenario scenario);
// One deadline for the whole run, in seconds.
double deadlineSeconds(E2EScenario scenario);
// The exported files the run must leave; full-chain writes the raw recognition
// track too when it differs from the final lines.
int expectedExportCount(E2EScenario scenario, bool rawTrackDiffers);

}  // namespace vorlane
