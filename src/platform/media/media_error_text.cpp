/*
 * Turns failures into a reason and, where something helps, a piece of advice, both in Chinese.
 * mediaErrorText() looks for named FFmpeg codes first, then system errors, then falls back to a
 * general sentence showing the number. encodingErrorText() does the same for output, where blaming
 * the source file would mislead. MediaFailure::text() chooses between words stored in the
 * exception, its code and its kind.
 */
#include "platform/media/media_error_text.h"

#include "platform/media/media_failure.h"

#include "platform/files/file_error_reason.h"

extern "C" {
#include <libavutil/error.h>
}

#include <cerrno>

namespace vorlane::media {
namespace {

// Advice and reasons carry no closing mark, since sentence() inserts a single 。 between the two
// and adds none at the end.
const QString kConvert = QStringLiteral("请先用转换工具转成常见的 MP4（H.264 / AAC）后再试");
const QString kOtherFile = QStringLiteral("请换用完好的文件，或先用转换工具转成 MP4 后再试");
const QString kCompleteCopy = QStringLiteral("请重新下载或复制完整的文件后再试");

// What helps when the system refused to read the file.
QString adviceForSystem(int error) {
  switch (error) {
    case EACCES:
    case EPERM: return QStringLiteral("请检查文件的读取权限");
    case ENOENT: return QStringLiteral("请重新选择源文件");
    case EIO:
    case ESTALE:
    case ENXIO:
    case ENODEV: return QStringLiteral("请检查磁盘连接，或把文件复制到本机后再试");
    case ENOMEM:
    case EMFILE:
    case ENFILE: return QStringLiteral("请关闭一些其他程序后再试");
    // Empty advice is a valid result; sentence() then returns the reason alone.
    default: return {};
  }
}

}  // namespace

QString MediaErrorText::sentence() const { return advice.isEmpty() ? reason : reason + u'。' + advice; }

MediaErrorText mediaErrorText(int code) {
  switch (code) {
    case AVERROR_INVALIDDATA:
    // EINVAL, like ENOSYS below, is a system error but is caught here, before the errno branch, so
    // it is described as a problem with the media.
    case AVERROR(EINVAL): return {QStringLiteral("文件已损坏，或不是可以识别的音视频格式"), kOtherFile};
    case AVERROR_EOF: return {QStringLiteral("文件在应有的结尾之前就断了，可能没有下载或复制完整"), kCompleteCopy};
    case AVERROR_DECODER_NOT_FOUND: return {QStringLiteral("不支持文件里的音视频编码"), kConvert};
    case AVERROR_DEMUXER_NOT_FOUND: return {QStringLiteral("不支持这种文件格式"), kConvert};
    case AVERROR_PATCHWELCOME:
    case AVERROR_EXPERIMENTAL:
    case AVERROR(ENOSYS): return {QStringLiteral("文件用到了尚不支持的编码功能"), kConvert};
    case AVERROR_STREAM_NOT_FOUND: return {QStringLiteral("文件里没有可用的声音或画面"), QStringLiteral("请换一个文件")};
    case AVERROR_INPUT_CHANGED: return {QStringLiteral("文件的音视频格式在中途改变了"), kConvert};
    case AVERROR_ENCODER_NOT_FOUND:
    case AVERROR_MUXER_NOT_FOUND:
    case AVERROR_PROTOCOL_NOT_FOUND:
    case AVERROR_FILTER_NOT_FOUND:
    case AVERROR_BSF_NOT_FOUND:
    case AVERROR_OPTION_NOT_FOUND:
      return {QStringLiteral("缺少处理这个文件所需的媒体组件"), QStringLiteral("请重新安装完整版本")};
    // A requested stop is not a fault, so there is nothing to advise.
    case AVERROR_EXIT: return {QStringLiteral("已停止"), {}};
    case AVERROR_BUG:
    case AVERROR_BUG2:
    case AVERROR_BUFFER_TOO_SMALL:
    case AVERROR_EXTERNAL:
    case AVERROR_OUTPUT_CHANGED:
    case AVERROR_UNKNOWN:
      return {QStringLiteral("媒体组件处理这个文件时出错"),
              QStringLiteral("请再试一次；仍不行时，先用转换工具转成常见的 MP4（H.264 / AAC）")};
    default: break;
  }
  // FFmpeg's own codes are tags far above any errno.
  const int error = AVUNERROR(code);
  // AVERROR(EACCES), for example, turns back into EACCES and gets the file wording plus the
  // permission advice. Zero and positive codes fail the range test and reach the general sentence.
  if (error > 0 && error < 4096) return {fileReadErrorReason(error), adviceForSystem(error)};
  return {QStringLiteral("媒体文件无法处理（错误码 %1）").arg(code), kOtherFile};
}

MediaErrorText encodingErrorText(int code) {
  const int error = AVUNERROR(code);
  // EINVAL and ENOSYS are left out so that they read as an encoding failure, not a file error.
  // AVERROR(ENOSPC) passes and gets a reason with empty advice.
  if (code < 0 && error > 0 && error < 4096 && error != EINVAL && error != ENOSYS)
    return {fileErrorReason(error), adviceForSystem(error)};
  // A missing encoder or muxer is a matter of installed components, so the shared wording fits
  // here as well.
  if (code == AVERROR_ENCODER_NOT_FOUND || code == AVERROR_MUXER_NOT_FOUND) return mediaErrorText(code);
  return {QStringLiteral("生成新视频时编码出错"), QStringLiteral("请再试一次；仍不行时，可换用 MP4 格式导出")};
}

MediaErrorText conversionText(bool picture) {
  return {picture ? QStringLiteral("源视频的画面无法转换") : QStringLiteral("源视频的声音无法转换"), kConvert};
}

MediaErrorText MediaFailure::text() const {
  // The order matters: explicit words win, then a nonzero code, then the kind. The interruption
  // openInput() throws has neither words nor code, so its kind decides.
  if (text_) return *text_;
  if (code_ != 0) return mediaErrorText(code_);
  switch (kind_) {
    case Kind::openFailed: return mediaErrorText(AVERROR_INVALIDDATA);
    case Kind::readFailed: return mediaErrorText(AVERROR_INVALIDDATA);
    case Kind::decodeFailed: return {QStringLiteral("文件里的声音或画面无法解码"), kOtherFile};
    case Kind::interrupted: return mediaErrorText(AVERROR_EXIT);
  }
  // Reached only if kind_ holds a value outside the enumeration.
  return mediaErrorText(AVERROR_UNKNOWN);
}

MediaErrorText endsEarlyText() {
  return {QStringLiteral("文件比它自己记录的长度短，后面的部分缺失了，可能没有下载或复制完整"), kCompleteCopy};
}

MediaErrorText noPictureText() { return {QStringLiteral("里面没有可以解码的画面"), kOtherFile}; }

// openInput() hands these words to MediaFailure directly; the code stays 0, so without them the
// user would be told the file is damaged.
MediaErrorText notARegularFileText() {
  return {QStringLiteral("这个位置不是普通文件"), QStringLiteral("请选择一个音频或视频文件")};
}

}  // namespace vorlane::media
