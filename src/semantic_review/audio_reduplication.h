#pragma once

// Restores a reduplicated word (看看, 爸爸妈妈) that the recogniser heard as its
// single form, only where the confident window decode hears the doubling.

#include "semantic_review/comparison_scalars.h"

#include <QString>

#include <optional>
#include <vector>

namespace vorlane {

// 爸 妈 父 母 爷 奶 哥 姐 弟 妹: the only characters a pair doubling (AB → AABB) may double.
const Scalars& kinshipCharacters();

// The current wording with one Han character doubled (A → AA), or two adjacent
// ones (AB → AABB), for the first such doubling, in text order, that the audio
// decode holds, that changes no digit or negation and that is a known
// reduplication pattern. None for fewer than three fully alphanumeric characters.
std::optional<QString> audioReduplication(const QString& current, const QString& audio);

// One doubling of audioReduplication: `doubling` holds one ordinal, or two
// consecutive ones, into the fully alphanumeric characters of `current`
// (ascending); `audioScalars` are the comparison scalars of the decode.
std::optional<QString> verifiedReduplication(const QString& current, const std::vector<int>& doubling,
                                             const Scalars& audioScalars);

}  // namespace vorlane
