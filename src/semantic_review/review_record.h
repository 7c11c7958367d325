#pragma once

// Diagnostic records of the Full review for the end-to-end tests. They hold
// transcript text, so they are written only in that test mode.

#include <nlohmann/json.hpp>

namespace vorlane {

// Writes "VORL_REVIEW " + the record as compact JSON with sorted keys + a line
// feed to standard error in one write, only when VORL_E2E is exactly "1" (read
// at every call). The record is an object of strings, integers, doubles,
// booleans and lists of strings, always with an "event" key. Nothing is written
// when it cannot be serialised (a non-finite number, invalid UTF-8). Never throws.
void emitReviewRecord(const nlohmann::json& record) noexcept;

// True when VORL_E2E is exactly "1".
bool reviewRecordsEnabled() noexcept;

}  // namespace vorlane
