#pragma once

#include "core/error.h"

#include <QString>

namespace vorlane {

// A temporary folder could not be created (case "create"; the message names the
// folder and the system's reason).
class TemporaryFolderError : public Error {
 public:
  explicit TemporaryFolderError(QString reason)
      : Error("TemporaryFolder.Error", "create", std::move(reason)) {}
};

// A folder for the user's private temporary data (audio chunks, transcripts). The
// system temporary folder is shared on Linux, so the folder is created afresh with
// mode 0700 (never reusing one that exists) and removed with everything in it when the
// object goes, on every path.
class PrivateTemporaryFolder {
 public:
  // Creates `name` inside the system temporary folder. Throws TemporaryFolderError.
  static PrivateTemporaryFolder create(const QString& name);
  // The system temporary folder (TMPDIR when it names an existing folder, else /tmp);
  // never empty, so a name placed in it never lands in the current folder.
  static QString systemTemporaryFolder();
  // Creates the folder at `path`; missing parents are made private too.
  explicit PrivateTemporaryFolder(QString path);
  ~PrivateTemporaryFolder();
  PrivateTemporaryFolder(PrivateTemporaryFolder&& other) noexcept;
  PrivateTemporaryFolder& operator=(PrivateTemporaryFolder&&) = delete;
  PrivateTemporaryFolder(const PrivateTemporaryFolder&) = delete;

  const QString& path() const { return path_; }
  QString filePath(const QString& name) const;
  // Removes the folder now (errors ignored); the destructor then does nothing.
  void remove();
  // Keeps the folder on disk and hands its path to the caller, who removes it.
  QString release();

 private:
  QString path_;
};

}  // namespace vorlane
