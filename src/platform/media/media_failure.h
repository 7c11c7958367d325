#pragma once

#include <stdexcept>
#include <string>

namespace vorlane::media {

// Why the media layer could not do what it was asked. The message names the
// file and gives the decoder's own reason.
class MediaFailure : public std::runtime_error {
 public:
  enum class Kind {
    openFailed,    // the file cannot be opened or is not a readable media file
    readFailed,    // reading the container failed part-way (truncated, corrupt, I/O error)
    decodeFailed,  // the decoder refused the data or cannot be set up
    interrupted,   // the caller's stop token asked for the work to stop
  };

  MediaFailure(Kind kind, std::string detail) : std::runtime_error(detail), kind_(kind), detail_(std::move(detail)) {}

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }

 private:
  Kind kind_;
  std::string detail_;
};

}  // namespace vorlane::media
