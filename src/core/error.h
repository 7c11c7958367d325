#pragma once

#include <QString>

#include <exception>
#include <string>

namespace vorlane {

// The one error type every failure of the application derives from. It names
// the failing case (the error enumeration's case, for example "noAudioTrack")
// and carries the user-facing message where the case has one.
class Error : public std::exception {
 public:
  Error(std::string kind, std::string caseName, QString message = {})
      : kind_(std::move(kind)), case_(std::move(caseName)), message_(std::move(message)) {
    what_ = kind_ + "." + case_;
    if (!message_.isEmpty()) what_ += ": " + message_.toStdString();
  }

  // The error type, for example "AudioExtractor.ExtractError".
  const std::string& kind() const noexcept { return kind_; }
  // The case within that type.
  const std::string& caseName() const noexcept { return case_; }
  // The user-facing text; empty where the case has none.
  const QString& message() const noexcept { return message_; }

  const char* what() const noexcept override { return what_.c_str(); }

 private:
  std::string kind_;
  std::string case_;
  QString message_;
  std::string what_;
};

}  // namespace vorlane
