/*
 * Builds throwaway folder trees and checks what Updater::cleanupPreviousBackup() deletes and what
 * it spares. A test makes a bundle and candidate folders under a temporary root, may store a path
 * under the pending-backup key, runs the cleanup once and then looks at which files are left. Only
 * a folder with the right prefix beside the bundle may go, what lies behind a link stays, and the
 * key is cleared whether or not anything was deleted.
 */
#include "update/updater.h"

#include <gtest/gtest.h>

#include "core/user_defaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <optional>

namespace vorlane {
namespace {

// A bundle folder with one file, so removal shows.
void makeBundle(const QString& at) {
  ASSERT_TRUE(QDir().mkpath(at + "/bin"));
  QFile file(at + "/bin/vorlane");
  ASSERT_TRUE(file.open(QIODevice::WriteOnly));
}

TEST(UpdateBackupCleanup, DeletesOnlyABackupBesideTheApplicationAndAlwaysTheKey) {
  struct Case {
    const char* name;
    std::optional<QString> stored;  // relative to the temporary root; none: no key
    QString made;                   // the folder made there first
    bool removed;
    // The stored path then names a link, and made is the folder it points to, which must keep its
    // file.
    bool symlink = false;
  };
  const std::vector<Case> cases = {
      {"no key", std::nullopt, "apps/.vorlane-old-118.app", false},
      {"backup beside", "apps/.vorlane-old-118.app", "apps/.vorlane-old-118.app", true},
      {"backup elsewhere", "other/.vorlane-old-118.app", "other/.vorlane-old-118.app", false},
      {"wrong prefix", "apps/Keep.app", "apps/Keep.app", false},
      {"through a parent step", "apps/sub/../.vorlane-old-118.app", "apps/.vorlane-old-118.app", true},
      {"a symlink", "apps/.vorlane-old-118.app", "target/Precious.app", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir root;
    const QString bundle = root.filePath("apps/Vorlane.app");
    makeBundle(bundle);
    makeBundle(root.filePath(c.made));
    if (c.symlink) ASSERT_TRUE(QFile::link(root.filePath(c.made), root.filePath("apps/.vorlane-old-118.app")));
    UserDefaults defaults(root.filePath("defaults.json"));
    if (c.stored) defaults.set(Updater::kPendingUpdateBackupPathKey, root.filePath(*c.stored));

    Updater::cleanupPreviousBackup(defaults, bundle);

    EXPECT_EQ(!QFileInfo::exists(root.filePath(c.made) + "/bin/vorlane"), c.removed);
    EXPECT_TRUE(QFileInfo::exists(bundle + "/bin/vorlane"));
    EXPECT_FALSE(defaults.string(Updater::kPendingUpdateBackupPathKey).has_value());
  }
}

TEST(UpdateBackupCleanup, StaleStagingFoldersGoWithTheBackup) {
  QTemporaryDir root;
  const QString bundle = root.filePath("apps/Vorlane.app");
  makeBundle(bundle);
  makeBundle(root.filePath("apps/.vorlane-staging-118-1"));
  makeBundle(root.filePath("outside/Precious.app"));
  // The link's name fits a staging folder but its target lies outside apps, so nothing behind it
  // may be deleted.
  ASSERT_TRUE(QFile::link(root.filePath("outside/Precious.app"), root.filePath("apps/.vorlane-staging-118-2")));
  UserDefaults defaults(root.filePath("defaults.json"));
  // This backup is never made, so the sweep of staging folders does not hang on the backup being
  // there.
  defaults.set(Updater::kPendingUpdateBackupPathKey, root.filePath("apps/.vorlane-old-118.app"));

  Updater::cleanupPreviousBackup(defaults, bundle);

  EXPECT_FALSE(QFileInfo::exists(root.filePath("apps/.vorlane-staging-118-1")));
  EXPECT_TRUE(QFileInfo::exists(root.filePath("outside/Precious.app/bin/vorlane")));
  EXPECT_TRUE(QFileInfo::exists(bundle + "/bin/vorlane"));
}

}  // namespace
}  // namespace vorlane
