// A glossary whose save fails keeps its changes: an account switch tries the
// save once more and keeps the outgoing account's glossary in memory while
// it fails (another account's successful save leaves that failure shown),
// switching back brings it back, and a retry writes it once the folder can
// be written again.

#include "core/save_failures.h"
#include "stores/remote/glossary_store.h"

#include "support/failing_writes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <sys/stat.h>

namespace vorlane {
namespace {

using Source = GlossaryStore::Source;

QStringList termsOf(const GlossaryStore& store) {
  QStringList terms;
  for (const GlossaryStore::Entry& entry : store.entries()) terms << entry.term;
  return terms;
}

TEST(GlossaryStoreUnsaved, AnAccountSwitchKeepsTheChangesItCouldNotSave) {
  QTemporaryDir dir;
  const QString a = QStringLiteral("a@example.com");
  const QString b = QStringLiteral("b@example.com");
  GlossaryStore store(a, dir.path());
  const QString fileA = store.fileURL(a);
  const QString folderA = QFileInfo(fileA).absolutePath();
  ASSERT_EQ(store.add(QStringLiteral("维兰德"), Source::manual), 1);
  const std::optional<QByteArray> saved = test::fileBytes(fileA);
  ASSERT_TRUE(saved);

  // A's folder moved away and a file in its place: A's saves fail.
  ASSERT_TRUE(QDir().rename(folderA, folderA + QStringLiteral(".away")));
  {
    QFile blocker(folderA);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  }
  ASSERT_EQ(store.add(QStringLiteral("Zorvex"), Source::manual), 1);
  EXPECT_TRUE(store.hasUnsavedChanges());
  EXPECT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary, fileA));

  store.switchAccount(b);
  EXPECT_TRUE(store.entries().empty());
  ASSERT_EQ(store.add(QStringLiteral("光刻机"), Source::manual), 1);
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary, store.fileURL(b)));
  EXPECT_TRUE(SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary, fileA)) << "B's save is not A's";
  EXPECT_TRUE(store.hasUnsavedChanges()) << "A's changes are still held";
  EXPECT_FALSE(store.saveUnsaved()) << "A's folder is still blocked";

  // Back to A: its unsaved glossary, not the older file.
  store.switchAccount(a);
  EXPECT_EQ(termsOf(store), (QStringList{QStringLiteral("维兰德"), QStringLiteral("Zorvex")}));
  store.switchAccount(b);

  ASSERT_TRUE(QFile::remove(folderA));
  ASSERT_TRUE(QDir().rename(folderA + QStringLiteral(".away"), folderA));
  EXPECT_TRUE(store.saveUnsaved());
  EXPECT_FALSE(store.hasUnsavedChanges());
  EXPECT_FALSE(SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary, fileA));
  EXPECT_EQ(termsOf(GlossaryStore(a, dir.path())), (QStringList{QStringLiteral("维兰德"), QStringLiteral("Zorvex")}));
  EXPECT_EQ(termsOf(store), QStringList{QStringLiteral("光刻机")});
}

// A glossary file that cannot be read (a FIFO) is never written over: what
// the service sent fails to be saved without asking at quit (the service
// keeps it); a term the user added is a change the quit question names.
TEST(GlossaryStoreUnsaved, AKeptFileHoldsTheUsersChangesOnlyOnceTheUserMadeSome) {
  QTemporaryDir dir;
  const QString a = QStringLiteral("a@example.com");
  const QString file = GlossaryStore(QStringLiteral("other@example.com"), dir.path()).fileURL(a);
  ASSERT_TRUE(QDir().mkpath(QFileInfo(file).absolutePath()));
  ASSERT_EQ(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
  SaveFailures& failures = SaveFailures::shared();
  failures.clear(SaveFailures::Kind::glossary);
  GlossaryStore store(a, dir.path());
  store.sync([](const nlohmann::json&) {
    return nlohmann::json{{"terms", nlohmann::json::array({{{"term", "维兰德"}, {"source", "manual"}}})}, {"cursor", "c1"}};
  });
  EXPECT_TRUE(failures.hasFailure(SaveFailures::Kind::glossary, file));
  EXPECT_FALSE(failures.hasUnsavedChanges());

  ASSERT_EQ(store.add(QStringLiteral("光刻机"), Source::manual), 1);
  EXPECT_TRUE(failures.hasUnsavedChanges());
  EXPECT_TRUE(failures.unsavedChanges().contains(QStringLiteral("词库未能保存（glossary.json）")))
      << failures.unsavedChanges().toStdString();
  failures.clear(SaveFailures::Kind::glossary);
}

}  // namespace
}  // namespace vorlane
