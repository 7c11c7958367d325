#pragma once

#include "core/error.h"

#include <QString>

namespace vorlane {

// A media file could not be opened, read or decoded. The message names the
// file for the user, says why and, where something helps, what to do
// (explanation: the media layer's words for it); detail() is the decoder's
// own (English) reason, for the log.
class MediaError : public Error {
 public:
  enum class Case { openFailed, readFailed, decodeFailed };

  MediaError(Case which, const QString& path, QString detail, const QString& explanation = {});

  Case which() const noexcept { return case_; }
  const QString& path() const noexcept { return path_; }
  const QString& detail() const noexcept { return detail_; }
  const char* what() const noexcept override { return what_.c_str(); }

 private:
  Case case_;
  QString path_;
  QString detail_;
  std::string what_;
};

}  // namespace vorlane
