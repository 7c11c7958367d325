#pragma once

// What the user reads when the media layer fails: the one place where
// FFmpeg's error codes become the user's words. Never FFmpeg's own (English)
// text, which stays in the log.

#include <QString>

namespace vorlane::media {

struct MediaErrorText {
  QString reason;  // why, e.g. "文件已损坏，或不是可以识别的音视频格式"
  QString advice;  // what to do, where something helps; may be empty
  // The reason and the advice as one sentence, without a closing mark.
  QString sentence() const;
  bool operator==(const MediaErrorText&) const = default;
};

// The words for an FFmpeg error code (an AVERROR value, negative): FFmpeg's
// own codes (damaged data, a file that ends early, an unsupported codec or
// format, …) and the system's (AVERROR(errno), read as a file being read).
MediaErrorText mediaErrorText(int code);

// The words for an FFmpeg error code met while making a new video (the
// encoder or the muxer, not the source): the system's codes as above,
// FFmpeg's own as an encoding failure.
MediaErrorText encodingErrorText(int code);

// Failures of the layer's own, which no FFmpeg code names.
MediaErrorText endsEarlyText();       // the file stops before what its own index lists
MediaErrorText notARegularFileText(); // a folder, FIFO or device in a media file's place
MediaErrorText noPictureText();       // a video track that decodes to no picture
MediaErrorText conversionText(bool picture);  // the source's picture (or sound) cannot be converted

}  // namespace vorlane::media
