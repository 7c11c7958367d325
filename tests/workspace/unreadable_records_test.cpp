// Every store's record as an unlucky user finds it: left root-owned by one
// sudo run, made unreadable, replaced by a FIFO or a folder, or damaged.
// Run as an ordinary user (a child that dropped root's powers where the test
// runs as root), a save never writes over what could not be read: the file
// keeps its bytes (or, damaged, is kept aside beside a new one), the failure
// is returned, and the window's notice names the file. Nothing blocks. Once
// the user has given the file its mode back, the next save keeps both what
// the file held and what was changed meanwhile.

#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "core/user_defaults.h"
#include "snapshot/project_snapshot_store.h"
#include "stores/model_store.h"
#include "stores/remote/glossary_store.h"

#include "support/failing_writes.h"
#include "support/store_records.h"
#include "support/ordinary_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <functional>
#include <sys/stat.h>
#include <unistd.h>

namespace vorlane {
namespace {

// The test expects two outcomes: the first four places must leave the record exactly as it was
// found, while damaged bytes are moved to a file beside it and a new record is written.
enum class Place { unreadableMode, rootOwned, fifo, folder, damaged };

// The cases have no default, so a compiler that warns about unhandled enumerators can point out a
// new place that lacks a name here.
const char* nameOf(Place place) {
  switch (place) {
    case Place::unreadableMode:
      return "mode 000";
    case Place::rootOwned:
      return "root's 0600 file";
    case Place::fifo:
      return "a FIFO";
    case Place::folder:
      return "a folder";
    case Place::damaged:
      return "damaged bytes";
  }
  return "";
}

// The exit codes of the child.
constexpr int kAsExpected = 0;
// Stands for a mismatch in either direction: a save over a kept record that reported no failure,
// or a save after damage that reported one.
constexpr int kNotReturned = 1;
constexpr int kNotShown = 2;
// Also returned when a read yields content it should not, or when a change is missing afterwards.
// The numbers of these codes are repeated in the message of the test's EXPECT_EQ, so change both
// together.
constexpr int kSavedWrongly = 3;

using test::modelStoreUnder;

// Open list and selection both point at the one task, so the snapshot is consistent in itself.
// Each call makes a new id, so two results are different tasks even though the name is the same.
ProjectWorkspaceSnapshot workspaceWithATask() {
  ProjectSessionSnapshot task;
  task.id = QUuid::createUuid();
  task.projectName = QStringLiteral("访谈");
  task.stage = QStringLiteral("idle");
  task.pastedScript = QStringLiteral("大家好");
  task.updatedAt = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
  ProjectWorkspaceSnapshot workspace;
  workspace.version = ProjectWorkspaceSnapshot::currentVersion;
  workspace.selectedID = task.id;
  workspace.openSessionIDs = std::vector<QUuid>{task.id};
  workspace.sessions = {task};
  return workspace;
}

// Whether the window's notice names the file and says what happened.
bool shown(const QString& path, bool setAside) {
  // The file name alone is looked for, not the whole path. The callers pass !kept as setAside, so
  // a kept record must be told as unreadable and a damaged one as saved aside.
  const QString notice = SaveFailures::shared().notice();
  return notice.contains(QFileInfo(path).fileName()) &&
         notice.contains(setAside ? QStringLiteral("已另存为") : QStringLiteral("无法读取"));
}

// One row of the table the first test walks. The parent puts the record at path, and the child
// runs readAndSave; what the child finds comes back as one of the exit codes above.
struct Store {
  const char* name;
  // The record's path under base.
  std::function<QString(const QString& base)> path;
  // What the user's record held.
  QByteArray content;
  // Run in the child: reads the record as the program does at start, then
  // makes a change that is saved. kept: the record must be left alone.
  std::function<int(const QString& base, bool kept)> readAndSave;
};

// Built once, on the first call. Each path is worked out from base when asked for, because every
// combination of store and place runs in a temporary folder of its own.
const std::vector<Store>& stores() {
  static const std::vector<Store> all = {
      {"settings", [](const QString& base) { return base + QStringLiteral("/Vorlane/Vorlane.json"); },
       R"({"uiSkin": "forest", "vorl.lastExportFormat": "srt", "vorlane.v2.remembered-email": "a@example.com"})",
       [](const QString& base, bool kept) {
         const QString path = base + QStringLiteral("/Vorlane/Vorlane.json");
         UserDefaults defaults(path);
         (void)defaults.string(QStringLiteral("uiSkin"));
         // The new value must read back as 5 from this object even when the file refuses it: a
         // refused save may not lose the change for the running program.
         defaults.set(QStringLiteral("vorl.lastSubtitleMode"), 5);
         if (defaults.number(QStringLiteral("vorl.lastSubtitleMode")) != 5.0) return kSavedWrongly;
         if (SaveFailures::shared().hasFailure(SaveFailures::Kind::settings, path) != kept) return kNotReturned;
         // A second object on the same path has nothing in memory, so it shows what really reached
         // the disk. This is asked only after damage, where the save should have gone through.
         if (!kept && UserDefaults(path).number(QStringLiteral("vorl.lastSubtitleMode")) != 5.0) return kSavedWrongly;
         return shown(path, !kept) ? kAsExpected : kNotShown;
       }},
      {"glossary",
       [](const QString& base) { return GlossaryStore(QStringLiteral("local"), base).fileURL(QStringLiteral("local")); },
       R"({"entries":[{"source":"manual","term":"维兰德"}],"pending":[]})",
       [](const QString& base, bool kept) {
         GlossaryStore store(QStringLiteral("local"), base);
         const QString path = store.fileURL(QStringLiteral("local"));
         // The count of 1 is expected in both outcomes: the term is taken into memory whether or
         // not the file can be written.
         if (store.add(QStringLiteral("Zorvex"), GlossaryStore::Source::manual) != 1) return kSavedWrongly;
         if (SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary, path) != kept) return kNotReturned;
         if (store.hasUnsavedChanges() != kept) return kNotReturned;
         // After damage the new file holds just Zorvex, because nothing could be taken over from
         // the cut-off bytes.
         if (!kept && GlossaryStore(QStringLiteral("local"), base).entries().size() != 1) return kSavedWrongly;
         return shown(path, !kept) ? kAsExpected : kNotShown;
       }},
      {"installed models", [](const QString& base) { return ModelStore::installedManifestPath(modelStoreUnder(base)); },
       R"({"ggml-small-q5_1":{"revision":3,"sha256":"ab"},"sensevoice-small-int8":{"revision":2,"sha256":"cd"}})",
       [](const QString& base, bool kept) {
         const QString path = ModelStore::installedManifestPath(modelStoreUnder(base));
         // The start's model check reads the record: nothing counts as installed.
         if (!ModelStore::readInstalled(path).empty()) return kSavedWrongly;
         // Checked before anything is written, so reading the record has to be enough to put the
         // file's name in the notice.
         if (!SaveFailures::shared().notice().contains(QStringLiteral("installed.json"))) return kNotShown;
         ModelStore::RemoteModel model;
         model.name = QStringLiteral("ggml-silero-v5.1.2");
         model.revision = 1;
         model.sha256 = QString(64, u'e');
         // This store reports a refusal by throwing, not through SaveFailures as the other rows
         // do. An exception with an empty message does not count as refused, since the user would
         // have nothing to read.
         bool refused = false;
         try {
           ModelStore::recordInstalled(model, modelStoreUnder(base));
         } catch (const FileWriteError& e) {
           refused = !e.message().isEmpty();
         }
         if (refused != kept) return kNotReturned;
         if (!kept && ModelStore::readInstalled(path).count(model.name) != 1) return kSavedWrongly;
         return kAsExpected;
       }},
      {"workspace",
       [](const QString& base) { return ProjectSnapshotStore(base + QStringLiteral("/projects")).workspaceURL(QStringLiteral("local")); },
       R"({"openSessionIDs":[],"selectedID":"00000000-0000-0000-0000-000000000000","sessions":[],"version":3})",
       [](const QString& base, bool kept) {
         ProjectSnapshotStore store(base + QStringLiteral("/projects"));
         const QString path = store.workspaceURL(QStringLiteral("local"));
         if (store.load(QStringLiteral("local"))) return kSavedWrongly;
         // Asked before the save: loading alone must tell the user, and for damaged bytes the
         // notice must already say they were set aside.
         if (!shown(path, !kept)) return kNotShown;
         const std::optional<QString> failure = store.saveSynchronously(workspaceWithATask(), QStringLiteral("local"));
         // The returned optional holds the failure, so a value means the save was refused. The
         // returned value and the entry in SaveFailures have to agree.
         if (failure.has_value() != kept) return kNotReturned;
         if (SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, path) != kept) return kNotReturned;
         if (!kept && store.load(QStringLiteral("local"))->sessions.size() != 1) return kSavedWrongly;
         return kAsExpected;
       }},
  };
  return all;
}

// What the test compares before and after the child ran. The defaulted equality covers all four
// fields, so a changed type, mode, owner or content each counts as a change.
struct Found {
  mode_t type = 0;
  mode_t permissions = 0;
  uid_t owner = 0;
  std::optional<QByteArray> bytes;
  bool operator==(const Found&) const = default;
};

// Gives nothing when no entry exists, so a record that vanished differs from the one seen before.
// Contents are read only from regular files, as opening a FIFO to read would wait for a writer,
// and only as root, whom mode 000 does not stop.
std::optional<Found> lookAt(const QString& path) {
  struct stat st {};
  // lstat describes the entry itself, so a link put in the record's place would show as a link and
  // not as its target.
  if (::lstat(QFile::encodeName(path).constData(), &st) != 0) return std::nullopt;
  // The mode is split in two: the S_IFMT bits tell file, FIFO and folder apart, and 07777 keeps
  // the permissions with the setuid, setgid and sticky bits.
  Found found{st.st_mode & S_IFMT, st.st_mode & 07777, st.st_uid, std::nullopt};
  // Read as root, or before the mode was taken away.
  if (S_ISREG(st.st_mode) && ::geteuid() == 0) found.bytes = test::fileBytes(path);
  return found;
}

// Four stores times five places gives 20 combinations, or 16 when the test does not run as root
// and the root-owned place is left out.
TEST(UnreadableRecords, ASaveNeverWritesOverARecordItCouldNotRead) {
  const test::OrdinaryUser user = test::ordinaryUser();
  for (const Store& store : stores()) {
    for (const Place place : {Place::unreadableMode, Place::rootOwned, Place::fifo, Place::folder, Place::damaged}) {
      SCOPED_TRACE(std::string(store.name) + ", " + nameOf(place));
      if (place == Place::rootOwned && !user.fromRoot) continue;  // only root makes a file root's
      // New for each combination, so files set aside or left over by one cannot be counted in the
      // next.
      QTemporaryDir dir;
      const QString base = dir.path();
      const QString path = store.path(base);
      ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
      // JSON cut off in the middle of a string, which no store can parse; the same bytes serve for
      // all four.
      const QByteArray bytes = place == Place::damaged ? QByteArray("{\"entries\":[{\"term\":\"维兰") : store.content;
      switch (place) {
        case Place::fifo:
          ASSERT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
          break;
        case Place::folder:
          ASSERT_TRUE(QDir().mkpath(path));
          break;
        // The unreadable, root-owned and damaged places all begin as a regular file. The braces
        // close it at the end of the case, so its bytes are written out before the owner or mode
        // changes.
        default: {
          QFile file(path);
          ASSERT_TRUE(file.open(QIODevice::WriteOnly));
          ASSERT_EQ(file.write(bytes), bytes.size());
        }
      }
      // Comes before the changes below, which take the record away from the user again while the
      // folders around it stay as they are.
      ASSERT_TRUE(test::giveToOrdinaryUser(base));
      const QByteArray name = QFile::encodeName(path);
      if (place == Place::rootOwned) {
        // Replacing a file by rename needs write permission on its folder, not on the file. Root's
        // ownership alone would therefore not stop a save that renames a new file into place; the
        // store itself has to refuse.
        ASSERT_EQ(::chown(name.constData(), 0, 0), 0);
        ASSERT_EQ(::chmod(name.constData(), 0600), 0);
      } else if (place == Place::unreadableMode) {
        ASSERT_EQ(::chmod(name.constData(), 0), 0);
      }
      // Taken after the owner and mode are set, so both are part of what must stay the same.
      const std::optional<Found> before = lookAt(path);
      ASSERT_TRUE(before);
      // Compared again afterwards to catch a temporary file or a copy left beside a kept record.
      const QStringList entriesBefore = test::folderEntries(QFileInfo(path).absolutePath());
      const bool kept = place != Place::damaged;

      // The child's notices and failures are checked inside the child, and only its exit code
      // comes back here.
      const std::optional<int> code = test::runAsOrdinaryUser(base, [&] { return store.readAndSave(base, kept); });
      // Skipping returns from the whole test, so the remaining combinations are not tried either.
      if (!code) GTEST_SKIP() << "cannot act as an ordinary user here";
      EXPECT_EQ(*code, kAsExpected) << "1: the failure was not returned, 2: not shown, 3: saved wrongly, -1: hung";

      if (kept) {
        EXPECT_EQ(lookAt(path), before) << "the record changed";
        EXPECT_EQ(test::folderEntries(QFileInfo(path).absolutePath()), entriesBefore) << "something was left beside it";
        // Without root the comparison above holds no bytes for this file, so the mode is given
        // back and the content compared directly.
        if (place == Place::unreadableMode) {
          ::chmod(name.constData(), 0600);
          EXPECT_EQ(test::fileBytes(path), bytes);
        }
      } else {
        const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                      .entryList({QFileInfo(path).fileName() + QStringLiteral(".unreadable-*")}, QDir::Files);
        // Exactly one: a second would mean the same damaged record was set aside twice.
        ASSERT_EQ(aside.size(), 1);
        EXPECT_EQ(test::fileBytes(QFileInfo(path).absolutePath() + u'/' + aside[0]), bytes) << "the damaged bytes are kept";
      }
    }
  }
}

// The workspace and the glossary as the user finds them after fixing what
// the notice said: what the file held and what this run changed, together.
struct Fixable {
  const char* name;
  std::function<QString(const QString& base)> path;
  // Has to be a valid record, unlike the damaged bytes above, because the store reads it once the
  // mode is back.
  QByteArray content;
  // Run in the child: starts on the unreadable file, changes something, has
  // the mode given back (`fix`), saves again and checks what was saved.
  std::function<int(const QString& base, const std::function<bool()>& fix)> changeFixAndSave;
};

// The child's answers, besides kAsExpected.
constexpr int kNotRefused = 10;
// These start at 10 to stay clear of 1 to 3, since the workspace row below can also return
// kSavedWrongly.
constexpr int kNoAdvice = 11;
constexpr int kNotFixed = 12;
constexpr int kFailureStays = 13;
constexpr int kOldContentLost = 14;
constexpr int kNewContentLost = 15;
constexpr int kStillTold = 16;

// The notice and the failure say what to do about a file that cannot be read.
bool advised(const QString& path) {
  // Holds only between a refused save and the fix: both the notice and the failure text must carry
  // the advice, and a failure must be on record.
  return SaveFailures::shared().notice().contains(QStringLiteral("请检查文件权限")) &&
         SaveFailures::shared().failures().contains(QStringLiteral("请检查文件权限")) &&
         SaveFailures::shared().hasFailure() && SaveFailures::shared().notice().contains(QFileInfo(path).fileName());
}

// Joins term and source, as in 维兰德/manual, so that comparing two lists checks terms, sources and
// order at once.
QStringList termsOf(const std::vector<GlossaryStore::Entry>& entries) {
  QStringList terms;
  for (const auto& entry : entries) terms << entry.term + u'/' + GlossaryStore::toString(entry.source);
  return terms;
}

// Marks a deletion with - and an addition with +, so 临时- is a removal still waiting in pending.
QStringList changesOf(const std::vector<GlossaryStore::Change>& changes) {
  QStringList out;
  for (const auto& change : changes) out << change.term + (change.deleted ? QStringLiteral("-") : QStringLiteral("+"));
  return out;
}

// A task without a name gives an empty string, so the list is as long as the number of tasks.
QStringList tasksOf(const ProjectWorkspaceSnapshot& workspace) {
  QStringList names;
  for (const auto& task : workspace.sessions) names << task.projectName.value_or(QString());
  return names;
}

const std::vector<Fixable>& fixables() {
  static const std::vector<Fixable> all = {
      {"glossary",
       [](const QString& base) { return GlossaryStore(QStringLiteral("local"), base).fileURL(QStringLiteral("local")); },
       R"({"cursor":"c7","entries":[{"source":"manual","term":"维兰德"},{"source":"manual","term":"旧词"},)"
       R"({"source":"learned","term":"临时"}],"pending":[{"deleted":false,"id":"6F2D1C4B-0E3A-4A51-9B7C-2D8E5F6A7B8C",)"
       R"("source":"manual","term":"维兰德"}]})",
       [](const QString& base, const std::function<bool()>& fix) {
         GlossaryStore store(QStringLiteral("local"), base);
         const QString path = store.fileURL(QStringLiteral("local"));
         store.add(QStringLiteral("Zorvex"), GlossaryStore::Source::manual);
         store.add(QStringLiteral("临时"), GlossaryStore::Source::manual);
         // The file holds 临时 as a learned term, which this run could not see. The removal has to
         // be remembered as a change, or the term would come back when the file is joined in.
         store.remove({QStringLiteral("临时")});
         if (!store.hasUnsavedChanges()) return kNotRefused;
         if (!advised(path)) return kNoAdvice;
         if (!fix()) return kNotFixed;
         // The next edit saves: the file's terms, this run's, and this run's
         // word on the terms it touched (旧词 added again, 临时 removed).
         store.add(QStringLiteral("旧词"), GlossaryStore::Source::replace);
         if (store.hasUnsavedChanges() || SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary, path))
           return kFailureStays;
         // The file's 维兰德 comes first, then this run's terms in the order they were added. 旧词 has
         // this run's source and place instead of the file's manual entry, and 临时 is gone from
         // both sides.
         const QStringList expected{QStringLiteral("维兰德/manual"), QStringLiteral("Zorvex/manual"),
                                    QStringLiteral("旧词/replace")};
         // Read by a new store, so it shows the file; the comparison below also checks that the
         // running store holds the same terms.
         const GlossaryStore::Snapshot saved = GlossaryStore(QStringLiteral("local"), base).snapshot();
         if (!termsOf(saved.entries).contains(QStringLiteral("维兰德/manual"))) return kOldContentLost;
         if (termsOf(saved.entries) != expected || termsOf(store.entries()) != expected) return kNewContentLost;
         // The file's own pending change stays in front of this run's. 临时 was added and then
         // removed, and only the removal is left.
         if (changesOf(saved.pending) != QStringList({QStringLiteral("维兰德+"), QStringLiteral("Zorvex+"),
                                                     QStringLiteral("临时-"), QStringLiteral("旧词+")}))
           return kNewContentLost;
         // The cursor exists only in the file, so finding c7 proves the save took it over and did
         // not write this run's own state alone.
         if (saved.cursor != QStringLiteral("c7")) return kOldContentLost;
         if (SaveFailures::shared().notice().contains(QStringLiteral("glossary.json"))) return kStillTold;
         return kAsExpected;
       }},
      {"workspace",
       [](const QString& base) { return ProjectSnapshotStore(base + QStringLiteral("/projects")).workspaceURL(QStringLiteral("local")); },
       ProjectSnapshotStore::encode(workspaceWithATask()),
       [](const QString& base, const std::function<bool()>& fix) {
         ProjectSnapshotStore store(base + QStringLiteral("/projects"));
         const QString path = store.workspaceURL(QStringLiteral("local"));
         if (store.load(QStringLiteral("local"))) return kSavedWrongly;
         // This run's task, made without the file's.
         ProjectWorkspaceSnapshot run = workspaceWithATask();
         run.sessions.front().id = QUuid::createUuid();
         run.sessions.front().projectName = QStringLiteral("新任务");
         // The copied open list and selection still hold the id that was just replaced, so both
         // must follow the new one.
         run.openSessionIDs = std::vector<QUuid>{run.sessions.front().id};
         run.selectedID = run.sessions.front().id;
         // A value is the failure, so an empty result means the save went through over a file it
         // could not read.
         if (!store.saveSynchronously(run, QStringLiteral("local"))) return kNotRefused;
         if (!advised(path)) return kNoAdvice;
         if (!fix()) return kNotFixed;
         // The quit question's retry.
         if (!store.saveUnsaved() || SaveFailures::shared().hasFailure(SaveFailures::Kind::workspace, path))
           return kFailureStays;
         const std::optional<ProjectWorkspaceSnapshot> saved = ProjectSnapshotStore(store.baseURL()).load(QStringLiteral("local"));
         // Tested before the full list, so that a missing 访谈 is reported as old content lost and
         // not as new.
         if (!saved || !tasksOf(*saved).contains(QStringLiteral("访谈"))) return kOldContentLost;
         if (tasksOf(*saved) != QStringList({QStringLiteral("新任务"), QStringLiteral("访谈")})) return kNewContentLost;
         // The open tabs of both sides are joined, one and one making two, while the selection
         // stays on this run's task.
         if (saved->openSessionIDs->size() != 2 || saved->selectedID != run.selectedID) return kNewContentLost;
         // The workspace takes the file's task in before it saves again.
         const std::optional<KeptWorkspaceJoin> back = store.bringBackKept(run, QStringLiteral("local"));
         // The file now holds two tasks, but run already has one of them, so only 访谈 is handed
         // back.
         if (!back || back->returning.size() != 1 || back->returning.front().projectName != QStringLiteral("访谈"))
           return kOldContentLost;
         if (store.hasKeptFile(QStringLiteral("local"))) return kStillTold;
         if (SaveFailures::shared().notice().contains(QStringLiteral("workspace.json"))) return kStillTold;
         return kAsExpected;
       }},
  };
  return all;
}

TEST(UnreadableRecords, OnceTheUserFixesTheModeTheNextSaveKeepsTheOldAndTheNew) {
  for (const Fixable& store : fixables()) {
    SCOPED_TRACE(store.name);
    // Clears what earlier tests in this process recorded, which could otherwise pass for a failure
    // of this row.
    SaveFailures::shared().clear(SaveFailures::Kind::workspace);
    SaveFailures::shared().clear(SaveFailures::Kind::glossary);
    QTemporaryDir dir;
    const QString path = store.path(dir.path());
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));
    {
      // The block closes the file, so its content is written out before the mode is taken away.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_EQ(file.write(store.content), store.content.size());
    }
    ASSERT_TRUE(test::giveToOrdinaryUser(dir.path()));
    const QByteArray name = QFile::encodeName(path);
    // Mode 000 on a file the user owns: the owner may still change the mode, so the child can
    // repair it without root.
    ASSERT_EQ(::chmod(name.constData(), 0), 0);
    // The user's own fix, as the notice asks: the file is theirs to chmod.
    const auto fix = [&] { return ::chmod(name.constData(), 0600) == 0; };
    const std::optional<int> code = test::runAsOrdinaryUser(dir.path(), [&] { return store.changeFixAndSave(dir.path(), fix); });
    // As in the test above, this ends the whole test and not just this row.
    if (!code) GTEST_SKIP() << "cannot act as an ordinary user here";
    EXPECT_EQ(*code, kAsExpected) << "10: not refused, 11: no advice, 12: not fixed, 13: the failure stays, "
                                     "14: the old content lost, 15: the new one lost, 16: still told";
  }
}

}  // namespace
}  // namespace vorlane
