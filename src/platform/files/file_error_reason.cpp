/*
 * Translates errno values into Chinese messages for the user. The reading variant replaces the
 * texts that only fit saving and passes the other codes on to the saving table, so a new code
 * usually needs adding only there.
 */
#include "platform/files/file_error_reason.h"

#include <cerrno>

namespace vorlane {

QString fileErrorReason(int error) {
  switch (error) {
    // Zero means that no system error was recorded, so the text states only that the file was not
    // completely written.
    case 0: return QStringLiteral("文件未能完整写入");
    case ENOSPC: return QStringLiteral("磁盘已满");
    case EDQUOT: return QStringLiteral("磁盘配额已用完");
    case EFBIG: return QStringLiteral("文件超过系统允许的大小");
    case EACCES:
    case EPERM: return QStringLiteral("没有写入权限");
    case EROFS: return QStringLiteral("磁盘为只读");
    case EIO: return QStringLiteral("磁盘读写出错");
    case ENOENT: return QStringLiteral("文件夹不存在");
    case ENOTDIR:
    case EEXIST: return QStringLiteral("路径上有同名文件占住了文件夹的位置");
    case EISDIR: return QStringLiteral("这个位置是一个文件夹");
    case EMFILE:
    case ENFILE: return QStringLiteral("同时打开的文件太多");
    case ENAMETOOLONG: return QStringLiteral("文件名或路径太长");
    case ELOOP: return QStringLiteral("符号链接层数过多或指向自身");
    case EBUSY: return QStringLiteral("文件正被占用");
    case ETXTBSY: return QStringLiteral("文件正被运行中的程序使用");
    case EXDEV: return QStringLiteral("不能跨磁盘移动文件");
    case ENOMEM: return QStringLiteral("内存不足");
    case ESTALE: return QStringLiteral("网络磁盘上的文件已失效");
    case ENXIO:
    case ENODEV: return QStringLiteral("设备不存在或未连接");
    case EAGAIN: return QStringLiteral("文件暂时无法访问");
    case EINVAL: return QStringLiteral("文件系统不支持这个操作");
    // Keeps the number, so an unlisted error can still be identified from the message.
    default: return QStringLiteral("系统错误（错误码 %1）").arg(error);
  }
}

QString fileReadErrorReason(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("没有读取权限");
    // When saving, a missing path is reported as a missing folder; when reading, it is the file
    // itself that is gone.
    case ENOENT: return QStringLiteral("文件不存在或已被移走");
    default: return fileErrorReason(error);
  }
}

}  // namespace vorlane
