#pragma once

#include "stores/remote/app_glossary.h"

namespace vorlane::test {

// A glossary synchronisation timer that never fires: for tests about what
// uses the glossary, not about its synchronisation.
class IdleGlossarySync : public GlossarySyncTimer {
 public:
  void start(std::chrono::milliseconds, std::function<void()>) override {}
  void stop() override {}
};

}  // namespace vorlane::test
