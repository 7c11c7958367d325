/*
 * Converts a session snapshot to and from JSON whose dates are plain numbers. Encoding lets the
 * general record writer produce the object and then overwrites the date fields; decoding swaps the
 * numbers for texts before the general reader runs and restores the dates afterwards. The decoded
 * snapshot can then be turned into a live session.
 */
#include "scenario/e2e_session_file.h"

#include "core/json_coding.h"
#include "session/project_session.h"
#include "snapshot/snapshot_coding.h"

#include <QTimeZone>

#include <cmath>

namespace vorlane {
namespace {

using nlohmann::json;

// 2001-01-01 00:00:00 UTC in milliseconds since 1970.
constexpr qint64 referenceEpochMs = 978'307'200'000;
// The order is shared by position with the dates arrays in both directions: 0 is createdAt, 1
// deletedAt, 2 updatedAt. Changing it means changing all three places.
const char* const dateKeys[] = {"createdAt", "deletedAt", "updatedAt"};

// 1.5 s after the reference moment is 978307201500 ms since 1970 and gives 1.5.
double referenceSeconds(const QDateTime& date) {
  return double(date.toMSecsSinceEpoch() - referenceEpochMs) / 1000.0;
}

// Rounds to the nearest millisecond, because a fraction stored as a double can land just below the
// whole millisecond and truncation would lose it.
QDateTime fromReferenceSeconds(double seconds) {
  return QDateTime::fromMSecsSinceEpoch(referenceEpochMs + qint64(std::llround(seconds * 1000.0)), QTimeZone::utc());
}

}  // namespace

QByteArray encodeE2ESessionSnapshot(const ProjectSessionSnapshot& snapshot) {
  json j = snapshot;
  const std::optional<QDateTime> dates[] = {snapshot.createdAt, snapshot.deletedAt, snapshot.updatedAt};
  for (size_t i = 0; i < std::size(dateKeys); ++i)
    if (dates[i]) j[dateKeys[i]] = json_coding::finite(referenceSeconds(*dates[i]), dateKeys[i]);
  return QByteArray::fromStdString(j.dump(2));
}

ProjectSessionSnapshot decodeE2ESessionSnapshot(const QByteArray& bytes) {
  json j = json::parse(bytes.begin(), bytes.end());
  json_coding::requireObject(j);
  // The record reader wants date texts: read the numbers here and hand it a
  // text for each, then put the exact dates back.
  std::optional<QDateTime> dates[std::size(dateKeys)];
  for (size_t i = 0; i < std::size(dateKeys); ++i) {
    const std::optional<double> seconds = json_coding::optionalNumber(j, dateKeys[i]);
    if (!seconds) continue;
    dates[i] = fromReferenceSeconds(*seconds);
    j[dateKeys[i]] = snapshot_coding::formatDate(*dates[i]).toStdString();
  }
  ProjectSessionSnapshot snapshot = j.get<ProjectSessionSnapshot>();
  // A field without a number keeps what the record reader produced.
  if (dates[0]) snapshot.createdAt = dates[0];
  if (dates[1]) snapshot.deletedAt = dates[1];
  if (dates[2]) snapshot.updatedAt = *dates[2];
  return snapshot;
}

std::shared_ptr<ProjectSession> projectSessionFromSnapshot(const ProjectSessionSnapshot& snapshot,
                                                           SessionServices services) {
  auto session = std::make_shared<ProjectSession>(snapshot.id, snapshot.createdAt.value_or(snapshot.updatedAt),
                                                  &ProjectSession::makeDefaultTranslator, std::move(services));
  session->restore(snapshot);
  return session;
}

}  // namespace vorlane
