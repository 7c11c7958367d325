#pragma once

#include "platform/media/media_error_text.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace vorlane::media {

// Why the media layer could not do what it was asked. detail() names the
// file and gives the decoder's own (English) reason, for the log; text() is
// what the user reads.
class MediaFailure : public std::runtime_error {
 public:
  enum class Kind {
    openFailed,    // the file cannot be opened or is not a readable media file
    readFailed,    // reading the container failed part-way (truncated, corrupt, I/O error)
    decodeFailed,  // the decoder refused the data or cannot be set up
    interrupted,   // the caller's stop token asked for the work to stop
  };

  // code: the FFmpeg error behind the failure (an AVERROR value), 0 when
  // there is none; the user's words follow from it, else from the kind.
  MediaFailure(Kind kind, std::string detail, int code = 0)
      : std::runtime_error(detail), kind_(kind), detail_(std::move(detail)), code_(code) {}
  // A failure of the layer's own, with its words.
  MediaFailure(Kind kind, std::string detail, MediaErrorText text)
      : std::runtime_error(detail), kind_(kind), detail_(std::move(detail)), text_(std::move(text)) {}

  Kind kind() const noexcept { return kind_; }
  const std::string& detail() const noexcept { return detail_; }
  int code() const noexcept { return code_; }
  MediaErrorText text() const;

 private:
  Kind kind_;
  std::string detail_;
  int code_ = 0;
  std::optional<MediaErrorText> text_;
};

}  // namespace vorlane::media
