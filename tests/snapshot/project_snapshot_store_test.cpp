// The per-account store of "workspace.json": locations, loading, ordered
// atomic writes, and the failure paths (missing, newer, broken, blocked).

#include "snapshot/project_snapshot_store.h"
#include "workspace_fixture.h"

#include "core/save_failures.h"
#include "support/failing_writes.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cmath>
#include <limits>

namespace vorlane {
namespace {

using nlohmann::json;

// Each case runs on its own fixture object and so on its own folder. Cases that loop over several
// rows have to empty that folder themselves between rows.
class ProjectSnapshotStoreTest : public ::testing::Test {
 protected:
  // The path is only composed here, not created, so a store starts with nothing at its base unless
  // the case puts something there first.
  QString base() const { return temp_.path() + QStringLiteral("/projects"); }

  // Parent folders are made first because QFile does not create them on open. WriteOnly truncates,
  // so an existing file is replaced. A failed ASSERT_TRUE leaves this helper only; the calling
  // case is marked failed but keeps running.
  static void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
  }

  // A missing file and an empty one both come back as an empty array, so a comparison proves that
  // a file exists only when the expected bytes are not empty.
  static QByteArray readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
  }

  // The names in the account folder of path, "workspace.json" included.
  static QStringList folderEntries(const QString& path) {
    // The Hidden flag lets a leftover temporary with a leading dot show up as well. Subfolders are
    // not listed, so the sizes compared in the cases count files.
    return QDir(QFileInfo(path).absolutePath()).entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
  }

  // The folder is deleted with its contents when the fixture goes. After remove() the object still
  // returns the same path(), which is why the cases can create the folder again with mkpath and
  // carry on.
  QTemporaryDir temp_;
};

TEST_F(ProjectSnapshotStoreTest, AccountFoldersAreTheHashOfTheLowerCasedKey) {
  ProjectSnapshotStore store(base());
  // The expected folder name is computed here from a key already in lower case, so the mixed-case
  // key below can match it only if the store folds case before hashing.
  const QString hex = QString::fromLatin1(
      QCryptographicHash::hash(QByteArrayLiteral("user@example.com"), QCryptographicHash::Sha256).toHex());
  EXPECT_EQ(store.workspaceURL(QStringLiteral("User@Example.COM")), base() + QStringLiteral("/") + hex + QStringLiteral("/workspace.json"));
  EXPECT_EQ(store.workspaceURL(QStringLiteral("user@example.com")),
            store.workspaceURL(QStringLiteral("USER@EXAMPLE.COM")));
  EXPECT_NE(store.workspaceURL(QStringLiteral("local")), store.workspaceURL(QStringLiteral("user@example.com")));
  EXPECT_FALSE(QFileInfo::exists(base())) << "computing a location touches no file";
  // A section start of -2 keeps the last two parts of the path, so "/x/y/Vorlane/projects" gives
  // "Vorlane/projects" and the check holds whatever the user's data folder is.
  EXPECT_EQ(ProjectSnapshotStore::shared().baseURL().section(u'/', -2), QStringLiteral("Vorlane/projects"));
}

// An account's first start has no file yet: nothing to report. A file that
// is there but cannot be read or decoded is reported with its path.
TEST_F(ProjectSnapshotStoreTest, AMissingFileLoadsNothingSilentlyAndABadOneIsLogged) {
  const QString key = QStringLiteral("local");
  // The first two places have no file at all and must stay silent. In the other three something
  // exists under the file's name, and that alone makes the failure worth reporting.
  enum class Place { noFolders, emptyAccountFolder, folderInItsPlace, brokenFile, emptyFile };
  const struct {
    Place place;
    bool logged;
  } table[] = {{Place::noFolders, false}, {Place::emptyAccountFolder, false}, {Place::folderInItsPlace, true},
               {Place::brokenFile, true}, {Place::emptyFile, true}};
  for (const auto& row : table) {
    SCOPED_TRACE(static_cast<int>(row.place));
    // Without this the rows would disturb one another: the folder that folderInItsPlace leaves at
    // the file's path would keep the brokenFile row from opening it for writing. remove() deletes
    // the top folder too, hence the mkpath.
    temp_.remove();
    ASSERT_TRUE(QDir().mkpath(temp_.path()));
    ProjectSnapshotStore store(base());
    const QString path = store.workspaceURL(key);
    switch (row.place) {
      case Place::noFolders:
        break;
      case Place::emptyAccountFolder:
        ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
        break;
      case Place::folderInItsPlace:
        // Here workspace.json itself becomes a folder, so the name exists but there are no bytes
        // to read from it.
        ASSERT_TRUE(QDir().mkpath(path));
        break;
      case Place::brokenFile:
        // The text stops inside the word true, so it fails as JSON before any field can be looked
        // at.
        writeFile(path, QByteArrayLiteral("{\"version\": 3, \"sessions\": [tru"));
        break;
      case Place::emptyFile:
        // Zero bytes are not the same as no file: the empty text is no JSON document, so it has to
        // be logged like any broken one.
        writeFile(path, QByteArray());
        break;
    }
    test::LogCapture log;
    EXPECT_FALSE(store.load(key));
    if (row.logged) {
      // The opening bracket after the path is part of the expected text, so the message must go on
      // to say something after naming the file.
      EXPECT_TRUE(log.contains(QStringLiteral("Vorlane 项目快照读取失败: ") + path + QStringLiteral(" (")))
          << log.text().toStdString();
    } else {
      EXPECT_TRUE(log.text().isEmpty()) << log.text().toStdString();
    }
  }
}

TEST_F(ProjectSnapshotStoreTest, ASaveReadsBackAndTheFolderIsTheOwnersOnly) {
  ProjectSnapshotStore store(base());
  const QString key = QStringLiteral("user@example.com");
  store.saveSynchronously(test::goldenWorkspace(), key);
  const QString path = store.workspaceURL(key);
  EXPECT_EQ(readFile(path).toStdString(), test::goldenWorkspaceBytes().toStdString());
  // QFile reports the owner's rights in the 0x7000 bits and the current user's in 0x0700. The mask
  // drops the first group and keeps user, group and others, so 0x0700 means full rights for the
  // user and none for the other two.
  EXPECT_EQ(QFile::permissions(QFileInfo(path).absolutePath()) & 0x0777, QFile::Permissions(0x0700));
  // Loading with another spelling of the key must reach the file saved above.
  const std::optional<ProjectWorkspaceSnapshot> loaded = store.load(QStringLiteral("USER@example.com"));
  ASSERT_TRUE(loaded);
  // Encoding the loaded workspace again compares all that is written to the file in one step,
  // without a field by field comparison.
  EXPECT_EQ(ProjectSnapshotStore::encode(*loaded).toStdString(), test::goldenWorkspaceBytes().toStdString());
  EXPECT_EQ(folderEntries(path), QStringList{QStringLiteral("workspace.json")}) << "no temporary left";
}

// A workspace without tasks is ordinary: it is written, read back and
// written again without being taken for a broken file.
TEST_F(ProjectSnapshotStoreTest, AWorkspaceWithoutTasksSavesAndLoadsLikeAnyOther) {
  ProjectSnapshotStore store(base());
  const QString key = QStringLiteral("local");
  ProjectWorkspaceSnapshot empty;
  empty.version = 3;
  // The list is present but empty, which is a different state from an optional without a value.
  empty.openSessionIDs = std::vector<QUuid>{};
  test::LogCapture log;
  // The second round saves over the file written by the first. If that file were taken for a
  // broken one, it would be set aside and the folder would hold two names instead of one.
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    store.saveSynchronously(empty, key);
    const std::optional<ProjectWorkspaceSnapshot> loaded = store.load(key);
    ASSERT_TRUE(loaded);
    EXPECT_TRUE(loaded->sessions.empty());
    EXPECT_EQ(loaded->version, 3);
    EXPECT_EQ(folderEntries(store.workspaceURL(key)), QStringList{QStringLiteral("workspace.json")});
  }
  EXPECT_TRUE(log.text().isEmpty()) << log.text().toStdString();
}

TEST_F(ProjectSnapshotStoreTest, WritesFinishInRequestOrder) {
  ProjectSnapshotStore store(base());
  const QString key = QStringLiteral("local");
  ProjectWorkspaceSnapshot first = test::goldenWorkspace();
  ProjectWorkspaceSnapshot second = test::goldenWorkspace();
  // The number of tasks tells which request was written last: first has two, second has one.
  second.sessions.pop_back();
  // These saves are queued without waiting. Whether each reaches the disk does not matter here, as
  // long as none of them lands after the one-task workspace requested later.
  for (int i = 0; i < 5; ++i) store.save(first, key);
  store.save(second, key);
  // Returns after the earlier writes and its own; the one before it wins over none.
  store.saveSynchronously(second, key);
  const std::optional<ProjectWorkspaceSnapshot> loaded = store.load(key);
  ASSERT_TRUE(loaded);
  EXPECT_EQ(loaded->sessions.size(), 1u);

  // Two quick saves without waiting: the second is in the file once the store is gone.
  {
    // This store shares the base with the outer one, whose last write left one task in the file.
    // Finding two afterwards shows that the destructor waited for the pending request and that the
    // later of the two won.
    ProjectSnapshotStore quick(base());
    quick.save(second, key);
    quick.save(first, key);
  }
  EXPECT_EQ(store.load(key)->sessions.size(), 2u);
}

TEST_F(ProjectSnapshotStoreTest, ANewerFileIsRefusedAndKeptAsideWhenLoaded) {
  ProjectSnapshotStore store(base());
  const QString key = QStringLiteral("local");
  const QString path = store.workspaceURL(key);
  json newer = json::parse(test::goldenWorkspaceBytes().toStdString());
  // The sessions value is replaced with a plain string as well, so the file also fails to decode.
  // The message expected below names the version, which means that the version has to be judged
  // before the shape of the tasks.
  newer["version"] = 4;
  newer["sessions"] = "a shape this version does not know";
  const QByteArray newerBytes = QByteArray::fromStdString(newer.dump());
  writeFile(path, newerBytes);

  test::LogCapture log;
  EXPECT_FALSE(store.load(key));
  EXPECT_TRUE(log.contains(QStringLiteral("Vorlane 项目快照版本过新，暂不能读取: %1 (v4)").arg(path)))
      << log.text().toStdString();
  EXPECT_FALSE(QFileInfo::exists(path)) << "moved aside when loaded";

  // The load has already moved the newer file away, so this save finds the name free and the
  // folder ends up with two files: the new one and the one kept.
  store.saveSynchronously(test::goldenWorkspace(), key);
  const QStringList entries = folderEntries(path);
  ASSERT_EQ(entries.size(), 2) << entries.join(QStringLiteral(", ")).toStdString();
  const QString aside = entries[0] == u"workspace.json" ? entries[1] : entries[0];
  // The suffix is a date and time ending in Z; for example
  // workspace.json.unreadable-20250302T093015Z matches.
  EXPECT_TRUE(QRegularExpression(QStringLiteral("^workspace\\.json\\.unreadable-\\d{8}T\\d{6}Z$")).match(aside).hasMatch())
      << aside.toStdString();
  // The kept file must hold the very bytes written above, since a decoded and rewritten copy could
  // lose what this version does not know.
  EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + u'/' + aside), newerBytes);
  EXPECT_TRUE(log.contains(aside));
  ASSERT_TRUE(store.load(key));
  EXPECT_EQ(store.load(key)->version, 3);

  // Once replaced, later saves simply overwrite.
  store.saveSynchronously(test::goldenWorkspace(), key);
  // Still two files: the current one is readable now, so overwriting it must not put another copy
  // aside.
  EXPECT_EQ(folderEntries(path).size(), 2);
}

TEST_F(ProjectSnapshotStoreTest, AnUndecodableFileIsKeptAsideEvenWithoutALoad) {
  const QString key = QStringLiteral("local");
  QString path;
  // In the second pass nothing has looked at the file before the save, so the save itself must
  // find out that it cannot be decoded and keep it.
  for (const bool loadFirst : {true, false}) {
    SCOPED_TRACE(loadFirst ? "loaded first" : "saved without a load");
    temp_.remove();
    ASSERT_TRUE(QDir().mkpath(temp_.path()));
    ProjectSnapshotStore store(base());
    path = store.workspaceURL(key);
    json broken = json::parse(test::goldenWorkspaceBytes().toStdString());
    // The document stays valid JSON; one date in the second task lacks the T and the zone, and
    // that alone must make the whole file unreadable.
    broken["sessions"][1]["updatedAt"] = "2025-03-03 12:00";
    writeFile(path, QByteArray::fromStdString(broken.dump()));
    test::LogCapture log;
    if (loadFirst) {
      EXPECT_FALSE(store.load(key));
      EXPECT_TRUE(log.contains(QStringLiteral("Expected an ISO8601 date: 2025-03-03 12:00"))) << log.text().toStdString();
      EXPECT_TRUE(log.contains(path));
    }
    store.saveSynchronously(test::goldenWorkspace(), key);
    EXPECT_EQ(folderEntries(path).size(), 2) << folderEntries(path).join(QStringLiteral(", ")).toStdString();
    EXPECT_TRUE(store.load(key));
  }
}

// A key given twice would keep only its last value; a file whose tasks are
// followed by an empty list would load, and then be saved, without them.
TEST_F(ProjectSnapshotStoreTest, AKeyGivenTwiceMakesTheFileUnreadableAndItIsKeptAside) {
  const QByteArray golden = test::goldenWorkspaceBytes();
  // indexOf returns -1 when nothing is found, and the assertions below catch that. The search text
  // has no space around the colon, so it depends on the golden file being written compactly.
  const qsizetype tasks = golden.indexOf("\"sessions\":[");
  const qsizetype firstTaskName = golden.indexOf("\"projectName\":");
  ASSERT_GT(tasks, 0);
  ASSERT_GT(firstTaskName, tasks);
  const struct {
    const char* name;
    QByteArray bytes;
  } table[] = {
      {"tasks, then an empty list", golden.chopped(1) + ",\"sessions\":[]}"},
      {"an empty list, then the tasks", QByteArray(golden).insert(1, "\"sessions\":[],")},
      {"the version twice", QByteArray(golden).insert(1, "\"version\":3,")},
      {"a task's name twice", QByteArray(golden).insert(firstTaskName, "\"projectName\":\"别的\",")},
      {"a task's name twice, once spelt with an escape",
       QByteArray(golden).insert(firstTaskName, "\"projectNam\\u0065\":\"别的\",")},
  };
  const QString key = QStringLiteral("local");
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    temp_.remove();
    ASSERT_TRUE(QDir().mkpath(temp_.path()));
    ProjectSnapshotStore store(base());
    const QString path = store.workspaceURL(key);
    writeFile(path, row.bytes);
    test::LogCapture log;
    EXPECT_FALSE(store.load(key));
    EXPECT_TRUE(log.contains(QStringLiteral("Vorlane 项目快照读取失败: ") + path)) << log.text().toStdString();

    store.saveSynchronously(test::goldenWorkspace(), key);
    const QStringList entries = folderEntries(path);
    ASSERT_EQ(entries.size(), 2) << entries.join(QStringLiteral(", ")).toStdString();
    const QString aside = entries[0] == u"workspace.json" ? entries[1] : entries[0];
    EXPECT_EQ(readFile(QFileInfo(path).absolutePath() + u'/' + aside), row.bytes) << "the tasks are kept";
  }
  // The same keys in different objects are no duplicates.
  ProjectSnapshotStore store(base());
  // The last row's files are cleared away, and writeFile creates the folders again for the
  // unchanged golden file. Both tasks in it have a projectName, so a check that looked across
  // objects would refuse it.
  temp_.remove();
  writeFile(store.workspaceURL(key), golden);
  ASSERT_TRUE(store.load(key));
  EXPECT_EQ(store.load(key)->sessions.size(), test::goldenWorkspace().sessions.size());
}

TEST_F(ProjectSnapshotStoreTest, ABlockedFolderLogsTheFailureAndWritesNothing) {
  // A file stands where the base folder should be.
  writeFile(base(), QByteArrayLiteral("not a folder"));
  ProjectSnapshotStore store(base());
  test::LogCapture log;
  store.saveSynchronously(test::goldenWorkspace(), QStringLiteral("local"));
  EXPECT_TRUE(log.contains(QStringLiteral("Vorlane 项目现场保存失败: "))) << log.text().toStdString();
  EXPECT_EQ(readFile(base()), QByteArrayLiteral("not a folder"));
  // The listing includes hidden names, so a temporary file left beside the blocked base would be
  // seen here.
  EXPECT_EQ(QDir(temp_.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
            QStringList{QStringLiteral("projects")});

  // A file where the account folder should be: the same, and the old file stays.
  ProjectSnapshotStore other(temp_.path() + QStringLiteral("/other"));
  // This time the base folder can be created and the obstacle sits one level lower, at the account
  // folder.
  const QString folder = QFileInfo(other.workspaceURL(QStringLiteral("local"))).absolutePath();
  writeFile(folder, QByteArrayLiteral("x"));
  other.saveSynchronously(test::goldenWorkspace(), QStringLiteral("local"));
  // The same capture is still running, so the count covers both stores: one line for each of the
  // two failed saves.
  EXPECT_EQ(log.lines().filter(QStringLiteral("Vorlane 项目现场保存失败: ")).size(), 2);
  EXPECT_EQ(readFile(folder), QByteArrayLiteral("x"));
}

TEST_F(ProjectSnapshotStoreTest, NonFiniteNumbersAreSavedAsZeroOrLeftOutWithTheirPathsLogged) {
  ProjectSnapshotStore store(base());
  const QString key = QStringLiteral("local");
  // The copy is spoilt in six places that differ in kind: plain numbers, optional ones, an element
  // of a colour list and a colour component, some of them nested in a checkpoint or a character
  // style.
  ProjectWorkspaceSnapshot w = test::goldenWorkspace();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  w.sessions[0].items[1].start = nan;
  w.sessions[0].cachedWords[0].confidence = std::numeric_limits<double>::infinity();
  w.sessions[0].mediaInfo->fps = nan;
  w.sessions[1].recognitionCheckpoint->mediaInfo.duration = -std::numeric_limits<double>::infinity();
  w.sessions[0].style.glowColor->at(2) = nan;
  w.sessions[0].items[1].charStyles[0].color->alpha = nan;
  test::LogCapture log;
  store.saveSynchronously(w, key);
  for (const char* path : {"sessions[0].items[1].start", "sessions[0].cachedWords[0].confidence",
                           "sessions[0].mediaInfo.fps", "sessions[1].recognitionCheckpoint.mediaInfo.duration",
                           "sessions[0].style.glowColor[2]", "sessions[0].items[1].charStyles[0].color.alpha"})
    EXPECT_TRUE(log.contains(QString::fromLatin1(path))) << path << "\n" << log.text().toStdString();
  // Values that are not finite must not make the save fail, so the failure message has to be
  // absent even though the log is not empty.
  EXPECT_FALSE(log.contains(QStringLiteral("保存失败")));

  const std::optional<ProjectWorkspaceSnapshot> loaded = store.load(key);
  ASSERT_TRUE(loaded);
  const ProjectSessionSnapshot& a = loaded->sessions[0];
  // A plain number comes back as 0, while the optional confidence and fps come back without a
  // value. The third element of glowColor also turns into 0, so the list keeps its length.
  EXPECT_EQ(a.items[1].start, 0);
  EXPECT_FALSE(a.cachedWords[0].confidence);
  EXPECT_FALSE(a.mediaInfo->fps);
  EXPECT_EQ(a.style.glowColor->at(2), 0);
  EXPECT_EQ(a.items[1].charStyles[0].color->alpha, 0);
  EXPECT_EQ(loaded->sessions[1].recognitionCheckpoint->mediaInfo.duration, 0);
  // Everything else is as it was.
  EXPECT_EQ(a.items[0].text, test::goldenWorkspace().sessions[0].items[0].text);
  EXPECT_EQ(a.cachedWords.size(), 2u);
}

// A failed write for real: a file size limit below the new file (in a child,
// writes fail with EFBIG) and, where the test may mount one, a full tmpfs.
TEST_F(ProjectSnapshotStoreTest, AFailedWriteKeepsTheOldFileAndReturnsTheReason) {
  const auto larger = [] {
    ProjectWorkspaceSnapshot snapshot = test::goldenWorkspace();
    // Ten thousand characters of three UTF-8 bytes each make at least 30000 bytes, far above the
    // limit of 4096 used below.
    snapshot.sessions.front().projectName = QString(10000, u'长');
    return snapshot;
  };
  // failing runs the given body while writes are made to fail and hands back its code. The good
  // save before it and the repeated write after it run under normal conditions.
  const auto check = [&](const QString& base, const std::function<int(const std::function<int()>&)>& failing) {
    ProjectSnapshotStore store(base);
    store.saveSynchronously(test::goldenWorkspace(), QStringLiteral("local"));
    const QString path = store.workspaceURL(QStringLiteral("local"));
    const QByteArray before = readFile(path);
    ASSERT_FALSE(before.isEmpty());
    const QStringList entries = folderEntries(path);
    // The whole judgement is made inside the body and returned as a number. Under the size limit
    // the body runs in a child process, whose record of failures and whose failed expectations
    // would not reach this one.
    EXPECT_EQ(failing([&] {
      const std::optional<QString> reason = store.write(larger(), path);
      return reason && !reason->isEmpty() && SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, path)
                 ? 0
                 : 1;
    }), 0) << "the failure was not returned";
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(folderEntries(path), entries);
    // Written whole once the room is there, and no longer shown as failed (the
    // failures other cases of this program left for their own files stay theirs).
    EXPECT_EQ(store.write(larger(), path), std::nullopt);
    EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, path));
  };
  {
    SCOPED_TRACE("a file size limit");
    check(base(), [](const std::function<int()>& body) { return test::runWithFileSizeLimit(4096, body); });
  }
  test::SmallTmpfs disk(256);
  // The size limit part has already run by now, so skipping here leaves out only the full disk
  // part.
  if (disk.folder().isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs root";
  SCOPED_TRACE("a full disk");
  check(disk.folder(), [&](const std::function<int()>& body) {
    // The code 2 differs from the body's own 0 and 1, so a disk that could not be filled is told
    // apart from a failure that was not returned.
    if (!disk.fill()) return 2;
    const int code = body();
    // The filler goes before returning because check then writes the large workspace again and
    // expects it to fit.
    QFile::remove(disk.folder() + QStringLiteral("/filler"));
    return code;
  });
}

}  // namespace
}  // namespace vorlane
