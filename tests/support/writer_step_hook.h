#pragma once

// The one writer's step hook for the length of a scope (header only: the
// test links the writer itself).

#include "core/replace_file_atomically.h"

#include <functional>

namespace vorlane::test {

class WriterStepHook {
 public:
  explicit WriterStepHook(std::function<int(const WriterStep&)> hook) { setWriterStepHookForTesting(std::move(hook)); }
  ~WriterStepHook() { setWriterStepHookForTesting(nullptr); }
  WriterStepHook(const WriterStepHook&) = delete;
  WriterStepHook& operator=(const WriterStepHook&) = delete;
};

}  // namespace vorlane::test
