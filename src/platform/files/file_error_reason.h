#pragma once

#include <QString>

namespace vorlane {

// The system's reason for a failed file operation, in the user's words
// ("磁盘已满", "没有写入权限", …); never the system's English text. Worded
// for saving a file.
QString fileErrorReason(int systemError);

// The same for reading a file: where reading reads otherwise ("没有读取
// 权限", "文件不存在"), else as fileErrorReason.
QString fileReadErrorReason(int systemError);

}  // namespace vorlane
