#pragma once

// Videos with subtitles burned into their frames, made at test time: each
// frame is drawn with Qt (Noto Sans CJK) and the sequence is encoded by the
// ffmpeg program.

#include "support/gui_application.h"

#include <QImage>
#include <QString>
#include <QStringList>

namespace vorlane::test {

// A 640×360 picture with `caption` (none when empty) in white near the
// bottom, as burned-in subtitles sit, and `title` near the top.
QImage renderCaptionFrame(const QString& caption, const QString& title = {});

// A busy 640×360 picture without captions, like a test card: saturated
// bars, a box of coarse random noise low in the middle and a bright stripe
// across the lower part; the same on every call.
QImage renderTestCard();

// An H.264 MP4 at `fps` whose frame n shows captions[n]; written into `folder`
// as "name.mp4" and returned. With `audioWav`, its samples go in unchanged as
// the sound track of a Matroska file "name.mkv" instead. Throws
// std::runtime_error when ffmpeg fails.
QString makeCaptionVideo(const QString& folder, const QString& name, int fps, const QStringList& captions,
                         const QString& audioWav = {});

// An H.264 MP4 (yuv420p) at `fps` of the given frames, all of one size;
// written into `folder` as "name.mp4" and returned.
QString makeVideoOfFrames(const QString& folder, const QString& name, int fps, const QList<QImage>& frames);

}  // namespace vorlane::test
