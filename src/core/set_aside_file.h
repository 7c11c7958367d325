#pragma once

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

}  // namespace vorlane
