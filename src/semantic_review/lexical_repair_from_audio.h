#pragma once

#include <QString>

#include <optional>

namespace vorlane {

// The same-sound repairs of `current` that the confident audio decode offers:
// the letters and numbers of the decode lined up with those of the wording
// (equal counts, or the decode one or two short at the window's edges, filled
// from the wording), then LexicalRepair::repair. None when they cannot be lined
// up or nothing is repaired.
std::optional<QString> lexicalRepairFromAudio(const QString& current, const QString& audio);

}  // namespace vorlane
