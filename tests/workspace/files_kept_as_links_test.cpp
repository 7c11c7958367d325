// A user who keeps the program's files as links (into a dotfiles or a synced
// folder) keeps them so: every store and the subtitle export write through
// the link into its target, which receives the change, and the link stays.

#include "core/pipeline.h"
#include "core/user_defaults.h"
#include "snapshot/project_snapshot_store.h"
#include "stores/model_store.h"
#include "stores/remote/glossary_store.h"

#include "support/failing_writes.h"
#include "support/store_records.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace vorlane {
namespace {

using test::fileBytes;
using test::folderEntries;

using test::modelStoreUnder;
using test::offeredModel;

// The second line stays the same, so two exports with different first lines differ only there.
std::vector<SubtitleItem> lines(const QString& first) {
  return {SubtitleItem(first, 1.0, 2.5), SubtitleItem(QStringLiteral("第二句"), 4.0, 5.0)};
}

// Folder and title fix the file name, so a second export to the same folder writes to the same
// path, 片名_中文.srt.
void exportSrt(const QString& folder, const QString& first) {
  Pipeline::export_(lines(first), {}, Pipeline::Inputs(QString(), QString(), folder, QStringLiteral("片名")), {},
                    Pipeline::ExportFormat::srt);
}

// One kind of file under test. Both functions get only the base folder, so change has to open the
// file anew by its path; nothing that create held in memory can stand in for going through the
// link.
struct LinkedFile {
  const char* name;
  // Writes the first version of the file under base; its path.
  std::function<QString(const QString& base)> create;
  // Makes a change that the store writes at once.
  std::function<void(const QString& base)> change;
  // The change, as the file's bytes show it.
  QByteArray changed;
};

// Both locals are static because a lambda kept in the list uses task after this function has
// returned.
const std::vector<LinkedFile>& linkedFiles() {
  static const QUuid task = QUuid::fromString(QStringLiteral("{6A1E0C55-8F4B-4C1D-9E2A-3B5C7D9F1A20}"));
  static const std::vector<LinkedFile> all = {
      {"the workspace",
       [](const QString& base) {
         ProjectSnapshotStore store(base + QStringLiteral("/projects"));
         store.saveSynchronously(ProjectWorkspaceSnapshot{}, QStringLiteral("user@example.com"));
         return store.workspaceURL(QStringLiteral("user@example.com"));
       },
       [](const QString& base) {
         ProjectSnapshotStore store(base + QStringLiteral("/projects"));
         ProjectWorkspaceSnapshot snapshot;
         // The id is searched for in the file as capitals without braces,
         // 6A1E0C55-8F4B-4C1D-9E2A-3B5C7D9F1A20.
         snapshot.openSessionIDs = std::vector<QUuid>{task};
         store.saveSynchronously(snapshot, QStringLiteral("user@example.com"));
       },
       task.toString(QUuid::WithoutBraces).toUpper().toLatin1()},
      {"the glossary",
       [](const QString& base) { return test::glossaryWith(base, QStringLiteral("光刻机")); },
       [](const QString& base) {
         GlossaryStore store(QStringLiteral("local"), base);
         store.add(QStringLiteral("维兰德"), GlossaryStore::Source::manual);
       },
       QStringLiteral("维兰德").toUtf8()},
      {"the settings",
       [](const QString& base) {
         const QString path = base + QStringLiteral("/Vorlane.json");
         UserDefaults(path).set(QStringLiteral("vorl.first"), 1);
         return path;
       },
       [](const QString& base) { UserDefaults(base + QStringLiteral("/Vorlane.json")).set(QStringLiteral("vorl.second"), 2); },
       "vorl.second"},
      {"the installed models",
       [](const QString& base) { return test::recordModel(base, QStringLiteral("base")); },
       [](const QString& base) { ModelStore::recordInstalled(offeredModel(QStringLiteral("large")), modelStoreUnder(base)); },
       "large"},
      {"a subtitle export",
       [](const QString& base) {
         exportSrt(base, QStringLiteral("第一句"));
         return base + QStringLiteral("/片名_中文.srt");
       },
       [](const QString& base) { exportSrt(base, QStringLiteral("改过的第一句")); },
       QStringLiteral("改过的第一句").toUtf8()},
  };
  return all;
}

// Each round writes the file, moves it into dotfiles, links to it from the old place, makes a
// change and then looks at both folders. The order matters: the link must be there before the
// change, and beside must be read between the two.
TEST(FilesKeptAsLinks, EachStoreAndTheExportWriteTheTargetAndKeepTheLink) {
  for (const LinkedFile& c : linkedFiles()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString base = dir.filePath(QStringLiteral("data"));
    ASSERT_TRUE(QDir().mkpath(base));
    const QString path = c.create(base);
    ASSERT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    // The file moves into the dotfiles folder; a relative link takes its place.
    const QString dotfiles = dir.filePath(QStringLiteral("dotfiles"));
    ASSERT_TRUE(QDir().mkpath(dotfiles));
    const QString target = dotfiles + u'/' + QFileInfo(path).fileName();
    ASSERT_TRUE(QFile::rename(path, target));
    const QString relative = QDir(QFileInfo(path).absolutePath()).relativeFilePath(target);
    ASSERT_EQ(::symlink(QFile::encodeName(relative).constData(), QFile::encodeName(path).constData()), 0);
    // Taken with the link in place, so a temporary or backup file left beside it after the change
    // shows as a difference.
    const QStringList beside = folderEntries(QFileInfo(path).absolutePath());

    c.change(base);

    // isSymLink looks at the path itself. Writing a new file and renaming it over the path would
    // have replaced the link.
    EXPECT_TRUE(QFileInfo(path).isSymLink()) << "the link was replaced by a file";
    // Qt gives the absolute target even for a relative link.
    EXPECT_EQ(QFile::symLinkTarget(path), target);
    // Read from the target and not through path, so the bytes are known to be in dotfiles.
    const std::optional<QByteArray> bytes = fileBytes(target);
    ASSERT_TRUE(bytes);
    EXPECT_TRUE(bytes->contains(c.changed)) << bytes->toStdString();
    EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), beside);
    EXPECT_EQ(folderEntries(dotfiles), QStringList{QFileInfo(path).fileName()});
  }
}

}  // namespace
}  // namespace vorlane
