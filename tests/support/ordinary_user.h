#pragma once

// A test of what the program does as an ordinary user (a file it may not
// read, another user's file): run as the test's own user, or, where the test
// runs as root, in a child that has dropped to an unprivileged one.

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <sys/types.h>

namespace vorlane::test {

struct OrdinaryUser {
  uid_t uid;
  gid_t gid;
  // Whether the test process itself is root (so that a root-owned file is
  // another user's to the child).
  bool fromRoot;
};

// The user the child runs as: "nobody" (or uid 65534) under root, else the
// process's own user.
OrdinaryUser ordinaryUser();

// Makes the folder, and everything in it, the ordinary user's.
bool giveToOrdinaryUser(const QString& folder);

// Runs `body` in a forked child as the ordinary user: its answer, 255 when
// it threw, -1 when it did not end normally (it is stopped after `limit`, so
// a blocking open fails the test instead of hanging it); none when the child
// could not become that user or reach `folder` (skip the test then).
std::optional<int> runAsOrdinaryUser(const QString& folder, const std::function<int()>& body,
                                     std::chrono::seconds limit = std::chrono::seconds(30));

// For a child about to start a program that must reach the test's X server
// and session bus, which admit only the test's own user: under root, takes
// away for good (from the bounding set, so the program never has them)
// root's powers to pass over file modes and owners, so the program reads and
// writes only what a process of an ordinary user owning the files could.
// Nothing to do for another user. False when they could not be dropped.
bool dropRootsFilePowers();
// Whether the running process `pid` is without those powers.
bool withoutRootsFilePowers(qint64 pid);

}  // namespace vorlane::test
