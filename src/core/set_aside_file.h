#pragma once

#include "core/record_file.h"
#include "core/save_failures.h"

#include <QString>

#include <optional>

namespace vorlane {

// Moves a file that cannot be read out of the way before it is replaced, so
// what it held (perhaps the user's work, perhaps a newer version's) is kept:
// it becomes path + ".unreadable-" + the UTC time (yyyyMMddTHHmmssZ), with
// "-2", "-3", … added when that name is taken. A path that is a link keeps
// its link: the file at the link's end is set aside beside itself. The new
// name, or none when the rename failed.
std::optional<QString> setAsideUnreadableFile(const QString& path);

// The one rule for a store's record that is there but cannot be used: it is
// never written over by content made without it. A record that was read but
// did not decode is set aside; one that could not be read (no permission, a
// read error, not a regular file), or could not be moved, stays where it is
// and the store must not write over it. The user is told once either way.
// `found` is what readRecordFile gave (read: it did not decode). The new
// place of the bytes when they were set aside; none when they stay.
std::optional<QString> keepUnusableRecord(SaveFailures::Kind kind, const QString& path, const RecordFile& found);

// What the user can do about a record that was read but could not be moved
// aside (so it stays, and nothing is written over it).
QString whatToDoWithAnUnmovableRecord();

}  // namespace vorlane
