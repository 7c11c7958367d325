// Reading a store's record never blocks and never mistakes something that
// cannot be read for "no record": a FIFO, a device, a socket or a folder at
// the path, or a file the user may not read, is unreadable (and so kept);
// only a missing path (a link to nothing, a file where a folder of the path
// should be) is missing.

#include "core/record_file.h"

#include "support/ordinary_user.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace vorlane {
namespace {

using Status = RecordFile::Status;

TEST(RecordFile, WhatIsThereDecidesWhetherItIsReadMissingOrKept) {
  QTemporaryDir dir;
  const auto at = [&](const char* name) { return dir.filePath(QString::fromLatin1(name)); };
  const auto put = [](const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
  };
  ASSERT_TRUE(put(at("plain"), "{\"a\":1}"));
  ASSERT_TRUE(put(at("empty"), ""));
  ASSERT_TRUE(put(at("secret"), "{\"b\":2}"));
  ASSERT_TRUE(QFile::link(at("plain"), at("link")));
  ASSERT_TRUE(QFile::link(at("nowhere"), at("dangling")));
  ASSERT_TRUE(QFile::link(QStringLiteral("/dev/null"), at("device")));
  ASSERT_TRUE(QDir().mkpath(at("folder")));
  ASSERT_EQ(::mkfifo(QFile::encodeName(at("fifo")).constData(), 0600), 0);
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const QByteArray socketPath = QFile::encodeName(at("socket"));
  ASSERT_LT(size_t(socketPath.size()), sizeof address.sun_path);
  std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
  ASSERT_EQ(::bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_TRUE(test::giveToOrdinaryUser(dir.path()));
  ASSERT_EQ(::chmod(QFile::encodeName(at("secret")).constData(), 0), 0);

  const QString kNotAFile = QStringLiteral("请移走占住这个位置的文件夹或特殊文件");
  const struct {
    const char* name;
    Status status;
    QByteArray bytes;
    QString reason;
    QString whatToDo;
  } table[] = {
      {"plain", Status::read, "{\"a\":1}", {}, {}},
      {"empty", Status::read, "", {}, {}},
      {"link", Status::read, "{\"a\":1}", {}, {}},
      {"missing", Status::missing, {}, {}, {}},
      {"dangling", Status::missing, {}, {}, {}},
      {"plain/under a file", Status::missing, {}, {}, {}},
      {"secret", Status::unreadable, {}, QStringLiteral("没有读取权限"), QStringLiteral("请检查文件权限")},
      {"folder", Status::unreadable, {}, QStringLiteral("不是普通文件"), kNotAFile},
      {"fifo", Status::unreadable, {}, QStringLiteral("不是普通文件"), kNotAFile},
      {"socket", Status::unreadable, {}, QStringLiteral("不是普通文件"), kNotAFile},
      {"device", Status::unreadable, {}, QStringLiteral("不是普通文件"), kNotAFile},
  };
  // In a child: a read that blocks ends it (and fails the row) instead of the test.
  const std::optional<int> code = test::runAsOrdinaryUser(dir.path(), [&] {
    for (size_t i = 0; i < std::size(table); ++i) {
      const RecordFile found = readRecordFile(at(table[i].name));
      if (found.status != table[i].status || found.bytes != table[i].bytes || found.reason() != table[i].reason ||
          found.whatToDo() != table[i].whatToDo)
        return int(i) + 1;
    }
    return 0;
  }, std::chrono::seconds(20));
  ::close(listening);
  if (!code) GTEST_SKIP() << "cannot act as an ordinary user here";
  ASSERT_NE(*code, -1) << "a read blocked";
  EXPECT_EQ(*code, 0) << "the row that read wrongly: " << (*code > 0 ? table[*code - 1].name : "");
}

// A file larger than any record (a damaged disk, a file put there by
// mistake, a sparse file of 100 GB) is never read into memory: it is
// unreadable, so kept, and says why. One at the limit is still read.
TEST(RecordFile, AFileLargerThanAnyRecordIsKeptUnread) {
  QTemporaryDir dir;
  const struct {
    const char* name;
    qint64 size;
    Status status;
  } table[] = {
      {"at the limit", kRecordFileSizeLimit, Status::read},
      {"one byte over", kRecordFileSizeLimit + 1, Status::unreadable},
      {"100 GB", qint64(100) << 30, Status::unreadable},
  };
  for (const auto& row : table) {
    SCOPED_TRACE(row.name);
    const QString path = dir.filePath(QString::fromLatin1(row.name));
    {
      // Sparse: no disk space is used.
      QFile file(path);
      ASSERT_TRUE(file.open(QIODevice::WriteOnly));
      ASSERT_TRUE(file.resize(row.size));
    }
    const RecordFile found = readRecordFile(path);
    EXPECT_EQ(found.status, row.status);
    if (row.status == Status::read) {
      EXPECT_EQ(found.bytes.size(), row.size);
    } else {
      EXPECT_TRUE(found.bytes.isEmpty());
      EXPECT_EQ(found.reason(), QStringLiteral("文件大于 256 MB"));
    }
    EXPECT_EQ(QFileInfo(path).size(), row.size) << "the file was changed";
  }
}

}  // namespace
}  // namespace vorlane
