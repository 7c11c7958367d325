// Where the one writer puts a file and what it refuses: a link is written
// at its target and stays a link; a file this user may not write, or that
// is no regular file, is never replaced; the temporary is reached only
// through the descriptor the writer created, so a name swapped meanwhile is
// neither written through nor put in place; every step is checked and a
// failing one leaves the old file; no child process inherits the temporary.

#include "core/replace_file_atomically.h"

#include "support/failing_writes.h"
#include "support/ordinary_user.h"
#include "support/writer_step_hook.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {
namespace {

using test::fileBytes;
using test::folderEntries;
using StepHook = test::WriterStepHook;

const QByteArray kOld = "old bytes\n";
const QByteArray kNew = "new bytes\n";

void put(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
  ASSERT_EQ(file.write(bytes), bytes.size());
}

bool link(const QString& target, const QString& at) {
  return ::symlink(QFile::encodeName(target).constData(), QFile::encodeName(at).constData()) == 0;
}

QString linkText(const QString& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(QFile::encodeName(path).constData(), buffer, sizeof buffer);
  return n < 0 ? QString() : QFile::decodeName(QByteArray(buffer, int(n)));
}

// The failure of a write that should have failed; none when it succeeded.
std::optional<FileWriteError> failureOf(const std::function<void()>& write) {
  try {
    write();
  } catch (const FileWriteError& e) {
    return e;
  }
  return std::nullopt;
}

// What the user reads names the file and never the writer's insides.
void expectMessageNamesOnly(const FileWriteError& e, const QString& destination) {
  EXPECT_TRUE(e.message().contains(u'“' + destination + u'”')) << e.message().toStdString();
  EXPECT_FALSE(e.message().contains(QStringLiteral(".vorl-"))) << e.message().toStdString();
  EXPECT_FALSE(e.message().contains(QStringLiteral("FileWriteError"))) << e.message().toStdString();
  EXPECT_TRUE(e.message().endsWith(e.reason())) << e.message().toStdString();
}

TEST(ReplaceFileAtomicallyTargets, ALinkIsWrittenAtItsTargetAndStays) {
  struct Case {
    const char* name;
    // Makes the links under root/home; returns the path saved to and the
    // file that should receive the bytes.
    std::function<std::pair<QString, QString>(const QString& root)> make;
  };
  const Case cases[] = {
      {"a link into another folder",
       [](const QString& root) {
         put(root + "/dotfiles/settings.json", kOld);
         EXPECT_TRUE(link(root + "/dotfiles/settings.json", root + "/home/settings.json"));
         return std::pair(root + "/home/settings.json", root + "/dotfiles/settings.json");
       }},
      {"a relative link",
       [](const QString& root) {
         put(root + "/dotfiles/settings.json", kOld);
         EXPECT_TRUE(link("../dotfiles/settings.json", root + "/home/settings.json"));
         return std::pair(root + "/home/settings.json", root + "/dotfiles/settings.json");
       }},
      {"a chain of links",
       [](const QString& root) {
         put(root + "/dotfiles/settings.json", kOld);
         EXPECT_TRUE(link(root + "/dotfiles/settings.json", root + "/home/middle.json"));
         EXPECT_TRUE(link("middle.json", root + "/home/settings.json"));
         return std::pair(root + "/home/settings.json", root + "/dotfiles/settings.json");
       }},
      {"a link to a file still to be made",
       [](const QString& root) {
         EXPECT_TRUE(link("../dotfiles/new.json", root + "/home/settings.json"));
         return std::pair(root + "/home/settings.json", root + "/dotfiles/new.json");
       }},
      // "linked/.." is the parent of the folder the link leads to, not home.
      {"a link through a linked folder and back up",
       [](const QString& root) {
         EXPECT_TRUE(QDir().mkpath(root + "/dotfiles/deeper"));
         put(root + "/dotfiles/settings.json", kOld);
         EXPECT_TRUE(link(root + "/dotfiles/deeper", root + "/home/linked"));
         EXPECT_TRUE(link("linked/../settings.json", root + "/home/settings.json"));
         return std::pair(root + "/home/settings.json", root + "/dotfiles/settings.json");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    ASSERT_TRUE(QDir().mkpath(root + "/home") && QDir().mkpath(root + "/dotfiles"));
    const auto [saved, target] = c.make(root);
    const QString linkBefore = linkText(saved);
    const QStringList homeBefore = folderEntries(root + "/home");
    QString temporaryFolder;
    {
      StepHook hook([&](const WriterStep& step) {
        if (step.name == "created") temporaryFolder = QFileInfo(step.temporaryPath).canonicalPath();
        return 0;
      });
      writeFileAtomically(saved, kNew, kStoreTemporaryPrefix);
    }
    EXPECT_EQ(temporaryFolder, QFileInfo(target).canonicalPath()) << "the temporary lies beside the target";
    EXPECT_EQ(fileBytes(target), kNew);
    EXPECT_EQ(linkText(saved), linkBefore) << "the link stays as it was";
    EXPECT_EQ(folderEntries(root + "/home"), homeBefore);
    EXPECT_EQ(fileBytes(saved), kNew) << "read through the link";
    for (const QString& entry : folderEntries(root + "/dotfiles")) EXPECT_FALSE(entry.startsWith(".vorl-")) << entry.toStdString();
  }
}

// Nothing a user keeps in the destination's place is replaced by a file:
// not a folder, a device, a pipe or a socket; a chain of links that never
// ends, or ends in a missing folder, fails without making anything.
TEST(ReplaceFileAtomicallyTargets, WhatIsNoRegularFileIsNotReplaced) {
  struct Case {
    const char* name;
    std::function<void(const QString& path)> make;
    QString reason;
    // Something stands there that a check beforehand refuses; a missing
    // folder fails only the save itself.
    bool refusedBeforehand = true;
  };
  const Case cases[] = {
      {"a folder", [](const QString& path) { EXPECT_TRUE(QDir().mkdir(path)); }, QStringLiteral("这个位置是一个文件夹")},
      {"a link to a device", [](const QString& path) { EXPECT_TRUE(link("/dev/null", path)); },
       QStringLiteral("这个位置不是普通文件")},
      {"a named pipe",
       [](const QString& path) { EXPECT_EQ(::mkfifo(QFile::encodeName(path).constData(), 0600), 0); },
       QStringLiteral("这个位置不是普通文件")},
      {"a socket",
       [](const QString& path) {
         const int s = ::socket(AF_UNIX, SOCK_STREAM, 0);
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         const QByteArray name = QFile::encodeName(path);
         ASSERT_LT(size_t(name.size()), sizeof address.sun_path);
         std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
         EXPECT_EQ(::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
         ::close(s);
       },
       QStringLiteral("这个位置不是普通文件")},
      {"links that lead back to themselves",
       [](const QString& path) {
         EXPECT_TRUE(link("other", path));
         EXPECT_TRUE(link(QFileInfo(path).fileName(), QFileInfo(path).absolutePath() + "/other"));
       },
       fileErrorReason(ELOOP)},
      {"a link into a missing folder", [](const QString& path) { EXPECT_TRUE(link("gone/x.json", path)); },
       fileErrorReason(ENOENT), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const QString path = dir.filePath("s.json");
    c.make(path);
    const QStringList before = folderEntries(dir.path());
    struct stat was {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &was), 0);
    // Asked beforehand, the writer says what the save then fails with.
    const std::optional<FileWriteError> told = failureOf([&] { checkReplaceable(path); });
    const std::optional<FileWriteError> e = failureOf([&] { writeFileAtomically(path, kNew, kStoreTemporaryPrefix); });
    ASSERT_TRUE(e) << "replaced";
    EXPECT_EQ(e->reason(), c.reason);
    expectMessageNamesOnly(*e, path);
    ASSERT_EQ(told.has_value(), c.refusedBeforehand);
    if (told) EXPECT_EQ(told->message(), e->message());
    EXPECT_EQ(folderEntries(dir.path()), before);
    struct stat is {};
    ASSERT_EQ(::lstat(QFile::encodeName(path).constData(), &is), 0);
    EXPECT_EQ(is.st_ino, was.st_ino);
  }
}

// Renaming over a file needs only the folder's permission; the writer asks
// the file's own, as an editor's save does. Run as an ordinary user: the
// superuser may write anything.
TEST(ReplaceFileAtomicallyTargets, AFileThisUserMayNotWriteIsNotReplaced) {
  struct Case {
    const char* name;
    bool othersFile;  // owned by the superuser rather than the user
    mode_t mode;
    bool throughLink;
  };
  const Case cases[] = {
      {"read-only", false, 0444, false},
      {"read-only, through a link", false, 0444, true},
      {"another user's", true, 0600, false},
      {"another user's, readable", true, 0644, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.othersFile && ::geteuid() != 0) continue;  // an ordinary user cannot make another's file
    QTemporaryDir dir;
    // The folder is the user's; a file made in it afterwards is the
    // superuser's until given.
    ASSERT_TRUE(test::giveToOrdinaryUser(dir.path()));
    const QString file = dir.filePath("settings.json");
    put(file, kOld);
    if (!c.othersFile) ASSERT_TRUE(test::giveToOrdinaryUser(file));
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), c.mode), 0);
    const QString saved = c.throughLink ? dir.filePath("link.json") : file;
    if (c.throughLink) {
      ASSERT_TRUE(link("settings.json", saved));
      ASSERT_TRUE(test::giveToOrdinaryUser(saved));
    }
    const QStringList before = folderEntries(dir.path());
    const std::optional<int> code = test::runAsOrdinaryUser(dir.path(), [&] {
      const std::optional<FileWriteError> e = failureOf([&] { writeFileAtomically(saved, kNew, kStoreTemporaryPrefix); });
      if (!e) return 1;
      if (e->caseName() != "notWritable" || e->reason() != QStringLiteral("没有写入权限")) return 2;
      if (!e->message().contains(u'“' + saved + u'”')) return 3;
      const std::optional<FileWriteError> told = failureOf([&] { checkReplaceable(saved); });
      if (!told || told->message() != e->message()) return 4;
      return 0;
    });
    if (!code) GTEST_SKIP() << "cannot run as an ordinary user here";
    EXPECT_EQ(*code, 0) << "1: replaced, 2: another failure, 3: another file named, 4: told otherwise beforehand";
    EXPECT_EQ(folderEntries(dir.path()), before);
    ::chmod(QFile::encodeName(file).constData(), 0600);
    EXPECT_EQ(fileBytes(file), kOld);
  }
}

TEST(ReplaceFileAtomicallyTargets, ASwappedTemporaryIsNeitherWrittenThroughNorPutInPlace) {
  struct Case {
    const char* moment;
    bool byLink;  // a link to another file, or another file itself
  };
  const Case cases[] = {{"created", true}, {"created", false}, {"rename", true}, {"rename", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.moment) + (c.byLink ? ", a link" : ", a file"));
    QTemporaryDir dir;
    const QString destination = dir.filePath("workspace.json");
    const QString other = dir.filePath("other.txt");
    put(destination, kOld);
    put(other, "someone else's\n");
    QString planted;
    const std::optional<FileWriteError> e = failureOf([&] {
      StepHook hook([&](const WriterStep& step) {
        if (step.name != c.moment) return 0;
        planted = step.temporaryPath;
        const QByteArray name = QFile::encodeName(planted);
        ::unlink(name.constData());
        if (c.byLink) {
          [[maybe_unused]] const int r = ::symlink(QFile::encodeName(other).constData(), name.constData());
        } else {
          put(planted, "planted\n");
        }
        return 0;
      });
      writeFileAtomically(destination, kNew, kStoreTemporaryPrefix);
    });
    ASSERT_TRUE(e) << "put in place";
    EXPECT_EQ(e->caseName(), "temporaryReplaced");
    expectMessageNamesOnly(*e, destination);
    EXPECT_EQ(fileBytes(other), QByteArray("someone else's\n")) << "written through the planted link";
    EXPECT_EQ(fileBytes(destination), kOld);
    // What was planted is not the writer's to remove; nothing else is left.
    EXPECT_TRUE(QFileInfo(planted).isSymLink() == c.byLink && QFileInfo::exists(planted));
    ASSERT_TRUE(QFile::remove(planted));
    EXPECT_EQ(folderEntries(dir.path()), (QStringList{"other.txt", "workspace.json"}));
  }
}

TEST(ReplaceFileAtomicallyTargets, EveryStepIsCheckedInOrderAndAFailingOneKeepsTheOldFile) {
  {
    QTemporaryDir dir;
    const QString destination = dir.filePath("talk.srt");
    std::vector<std::string> steps;
    StepHook hook([&](const WriterStep& step) {
      steps.emplace_back(step.name);
      return 0;
    });
    writeFileAtomically(destination, {"1\n", "2\n"}, kExportTemporaryPrefix);
    EXPECT_EQ(steps, (std::vector<std::string>{"created", "write", "fsync", "close", "rename"}));
    EXPECT_EQ(fileBytes(destination), QByteArray("1\n2\n"));
  }
  struct Case {
    const char* step;
    int error;
  };
  const Case cases[] = {{"created", EMFILE}, {"write", ENOSPC}, {"write", EFBIG}, {"fsync", EIO},
                        {"close", EDQUOT},   {"rename", EXDEV}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.step) + " " + std::to_string(c.error));
    QTemporaryDir dir;
    const QString destination = dir.filePath("talk.srt");
    put(destination, kOld);
    const std::optional<FileWriteError> e = failureOf([&] {
      StepHook hook([&](const WriterStep& step) { return step.name == c.step ? c.error : 0; });
      writeFileAtomically(destination, kNew, kExportTemporaryPrefix);
    });
    ASSERT_TRUE(e) << "the failure was not returned";
    EXPECT_EQ(e->systemError(), c.error);
    EXPECT_EQ(e->reason(), fileErrorReason(c.error));
    expectMessageNamesOnly(*e, destination);
    EXPECT_EQ(fileBytes(destination), kOld);
    EXPECT_EQ(folderEntries(dir.path()), QStringList{"talk.srt"});
  }
}

TEST(ReplaceFileAtomicallyTargets, AChildProcessStartedDuringTheWriteInheritsNoDescriptorOfIt) {
  QTemporaryDir dir;
  const QString destination = dir.filePath("clip.mp4");
  QString temporary;
  QByteArray childsFiles;
  StepHook hook([&](const WriterStep& step) {
    if (step.name == "created") temporary = step.temporaryPath;
    return 0;
  });
  replaceFileAtomically(destination, [&](TemporaryFile& file) {
    file.write({"frames"});
    // The descriptors a started program holds, as it lists them itself.
    FILE* child = ::popen("ls -l /proc/self/fd/", "r");
    ASSERT_NE(child, nullptr);
    char buffer[4096];
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, child)) > 0;) childsFiles.append(buffer, int(n));
    ::pclose(child);
  });
  ASSERT_FALSE(temporary.isEmpty());
  EXPECT_TRUE(childsFiles.contains("/proc/")) << "the listing ran: " << childsFiles.toStdString();
  EXPECT_FALSE(childsFiles.contains(QFile::encodeName(QFileInfo(temporary).fileName()))) << childsFiles.toStdString();
  EXPECT_EQ(fileBytes(destination), QByteArray("frames"));
}

}  // namespace
}  // namespace vorlane
