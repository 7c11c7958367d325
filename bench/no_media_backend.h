#pragma once

// A media backend that plays nothing: benchmarks of the workbench measure
// its edit model, never a player.

#include "ui/timeline/media_backend.h"

#include <memory>

namespace vorlane::bench {

class NoMediaBackend final : public MediaBackend {
 public:
  std::unique_ptr<MediaPlayback> makePlayback(const QUrl&) override { return nullptr; }
};

}  // namespace vorlane::bench
