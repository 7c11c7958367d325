// A file that could not be read is moved aside, not lost; one kept as a link
// is moved aside where it lies, and the link stays for the next save.

#include "core/replace_file_atomically.h"
#include "core/set_aside_file.h"

#include "support/failing_writes.h"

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

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

TEST(SetAsideFile, TheFileGoesAsideBesideItselfAndALinkStays) {
  struct Case {
    const char* name;
    bool linked;
  };
  for (const Case& c : {Case{"a plain file", false}, Case{"a file kept as a link", true}}) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString home = dir.filePath("home"), dotfiles = dir.filePath("dotfiles");
    ASSERT_TRUE(QDir().mkpath(home) && QDir().mkpath(dotfiles));
    const QString saved = home + "/glossary.json";
    const QString file = c.linked ? dotfiles + "/glossary.json" : saved;
    put(file, "\x01 damaged");
    if (c.linked) ASSERT_EQ(::symlink("../dotfiles/glossary.json", QFile::encodeName(saved).constData()), 0);

    const std::optional<QString> aside = setAsideUnreadableFile(saved);
    ASSERT_TRUE(aside);
    EXPECT_EQ(QFileInfo(*aside).absolutePath(), QFileInfo(file).absolutePath());
    EXPECT_TRUE(QFileInfo(*aside).fileName().startsWith("glossary.json.unreadable-")) << aside->toStdString();
    EXPECT_EQ(fileBytes(*aside), QByteArray("\x01 damaged"));
    EXPECT_EQ(QFileInfo(saved).isSymLink(), c.linked);

    // The next save writes a new file where the old one was, through the link.
    writeFileAtomically(saved, QByteArray("{}"), kStoreTemporaryPrefix);
    EXPECT_EQ(fileBytes(file), QByteArray("{}"));
    EXPECT_EQ(QFileInfo(saved).isSymLink(), c.linked);
    EXPECT_EQ(folderEntries(QFileInfo(file).absolutePath()).size(), 2);
  }
}

}  // namespace
}  // namespace vorlane
