#pragma once

// Written ASS text as libass reads and renders it: the parsed track, and
// its pictures at a time blended into an RGBA buffer.

#include <QImage>
#include <QString>

#include <ass/ass.h>

#include <memory>

namespace vorlane::test {

struct Libass {
  ASS_Library* library = nullptr;
  ASS_Renderer* renderer = nullptr;

  // A renderer for frames of this size, with fontconfig's fonts.
  explicit Libass(int width = 1920, int height = 1080);
  ~Libass();
  Libass(const Libass&) = delete;
  Libass& operator=(const Libass&) = delete;

  using Track = std::unique_ptr<ASS_Track, decltype(&ass_free_track)>;
  Track read(const QString& text) const;

  // Every picture libass renders at `ms`, blended in order over `background`
  // (an ARGB32 image of the frame size).
  QImage render(ASS_Track* track, long long ms, const QImage& background) const;
};

}  // namespace vorlane::test
