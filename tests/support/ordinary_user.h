#pragma once

// Runs part of a test as an ordinary user, so that file modes mean what they
// mean for the program's users: the superuser may write a read-only file or
// another user's file, an ordinary user may not.

#include <QString>

#include <functional>
#include <optional>

namespace vorlane::test {

// The ordinary user is this process's own when it is not the superuser's,
// else "nobody" (65534).

// Hands the file or folder to that user (when the test runs as root; an
// ordinary user's files are already its own).
bool giveToOrdinaryUser(const QString& path);

// Runs `body` in a forked child as that user, with `folder` (which it
// must be able to write) handed to that user first. The child's answer:
// body's result, 255 when it threw, -1 when it did not end normally; none
// when the test cannot run as an ordinary user here (root could not give up
// its rights, or that user cannot reach the folder): skip then.
std::optional<int> runAsOrdinaryUser(const QString& folder, const std::function<int()>& body);

}  // namespace vorlane::test
