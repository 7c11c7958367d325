#pragma once

// Real write failures for tests of savers: a child process whose file-size
// limit is below what it writes (writes fail with EFBIG), and, where the
// test may mount, a full tmpfs (ENOSPC).

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace vorlane::test {

// Runs `body` in a forked child once `prepare` returned 0 there (another
// answer is the child's exit status at once): body's answer, 255 when it
// threw; -1 when the child did not end normally.
int runInChild(const std::function<int()>& prepare, const std::function<int()>& body);

// Runs `body` in a forked child whose RLIMIT_FSIZE is `limit` bytes, with
// SIGXFSZ ignored, and returns its exit status (body's answer, or 255 when
// it threw; -1 when the child did not end normally).
int runWithFileSizeLimit(qint64 limit, const std::function<int()>& body);

// A tmpfs of `kilobytes` mounted on a fresh folder for the test's lifetime;
// folder() is empty when mounting is not allowed (not root, no capability).
class SmallTmpfs {
 public:
  explicit SmallTmpfs(int kilobytes);
  ~SmallTmpfs();
  SmallTmpfs(const SmallTmpfs&) = delete;
  SmallTmpfs& operator=(const SmallTmpfs&) = delete;

  const QString& folder() const { return folder_; }
  // Fills what room is left with one file, so the next write fails.
  bool fill() const;

 private:
  QString folder_;
};

// The whole file; none when it cannot be read.
std::optional<QByteArray> fileBytes(const QString& path);
// The folder's entries, hidden ones included (no "." or "..").
QStringList folderEntries(const QString& folder);

}  // namespace vorlane::test
