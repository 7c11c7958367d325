#pragma once

#include <QUuid>

#include <cstddef>
#include <vector>

namespace vorlane {

// `count` random (version 4) UUIDs made from one read of the system's random
// source. QUuid::createUuid asks the processor for random words once per
// UUID, which costs more than the rest of recording thousands of changes.
std::vector<QUuid> randomUuids(std::size_t count);

}  // namespace vorlane
