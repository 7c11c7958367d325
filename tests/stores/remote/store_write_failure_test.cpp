// The stores' files when a write fails for real (a file size limit in a
// child process, a full tmpfs where the test may mount one): the file each
// store had stays byte for byte, no temporary is left, and the failure is
// told rather than taken for success.

#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "stores/model_store.h"
#include "stores/remote/glossary_store.h"

#include "support/failing_writes.h"
#include "support/store_records.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace vorlane {
namespace {

using test::fileBytes;
using test::folderEntries;

// A store writing a change of a few kilobytes over a small file it made;
// answers whether it told the failure.
struct StoreCase {
  const char* name;
  // Makes the store's first (small) file under base and returns its path.
  std::function<QString(const QString& base)> prepare;
  std::function<bool(const QString& base)> changeReportsFailure;
};

using test::modelStoreUnder;
using test::offeredModel;

const std::vector<StoreCase>& cases() {
  static const std::vector<StoreCase> all = {
      {"glossary",
       [](const QString& base) { return test::glossaryWith(base, QStringLiteral("光刻机")); },
       [](const QString& base) {
         GlossaryStore store(QStringLiteral("local"), base);
         QStringList many;
         for (int i = 0; i < 400; ++i) many << QStringLiteral("术语%1").arg(i);
         store.add(many.join(u'\n'), GlossaryStore::Source::manual);
         return SaveFailures::shared().hasFailure(SaveFailures::Kind::glossary);
       }},
      {"installed models",
       [](const QString& base) { return test::recordModel(base, QStringLiteral("base")); },
       [](const QString& base) {
         try {
           for (int i = 0; i < 40; ++i) ModelStore::recordInstalled(offeredModel(QStringLiteral("model-%1").arg(i)), modelStoreUnder(base));
         } catch (const FileWriteError&) {
           return true;
         }
         return false;
       }},
  };
  return all;
}

TEST(StoreWriteFailure, AFailedSaveKeepsTheStoresFileAndSaysSo) {
  for (const StoreCase& c : cases()) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = c.prepare(dir.path());
    const std::optional<QByteArray> before = fileBytes(path);
    ASSERT_TRUE(before && !before->isEmpty());
    const QStringList entries = folderEntries(QFileInfo(path).absolutePath());
    const int code = test::runWithFileSizeLimit(before->size() + 64, [&] { return c.changeReportsFailure(dir.path()) ? 0 : 1; });
    EXPECT_EQ(code, 0) << "the failure was not told";
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), entries);
  }
}

TEST(StoreWriteFailure, AFullDiskKeepsTheStoresFile) {
  for (const StoreCase& c : cases()) {
    SCOPED_TRACE(c.name);
    test::SmallTmpfs disk(64);
    if (disk.folder().isEmpty()) GTEST_SKIP() << "mounting a tmpfs needs root";
    const QString path = c.prepare(disk.folder());
    const std::optional<QByteArray> before = fileBytes(path);
    ASSERT_TRUE(before && !before->isEmpty());
    ASSERT_TRUE(disk.fill());
    const QStringList entries = folderEntries(QFileInfo(path).absolutePath());
    EXPECT_TRUE(c.changeReportsFailure(disk.folder())) << "the failure was not told";
    EXPECT_EQ(fileBytes(path), before);
    EXPECT_EQ(folderEntries(QFileInfo(path).absolutePath()), entries);
  }
  SaveFailures::shared().clear(SaveFailures::Kind::glossary);
}

}  // namespace
}  // namespace vorlane
