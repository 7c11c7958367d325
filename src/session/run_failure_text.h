#pragma once

// What the user reads when a task's own inputs fail it: a script that could
// not be read, media that went away while the task worked on it.

#include "core/error.h"

#include <QString>

namespace vorlane {

// "读取文稿失败：" and why, in the user's words; a word-processor document
// that could not be unpacked or converted is named with what to do.
QString scriptReadFailureText(const Error& error);

// The media file is gone from where the task found it.
QString missingMediaText(const QString& mediaPath);

}  // namespace vorlane
