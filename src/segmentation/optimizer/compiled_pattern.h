#pragma once

// An ICU regular expression compiled once and matched from any thread (each
// match makes its own matcher). A pattern that does not compile is invalid
// and matches nothing.

#include <QString>

#include <memory>

namespace vorlane {
namespace SemanticBoundaryOptimizer {

class CompiledPattern {
 public:
  explicit CompiledPattern(const QString& pattern);
  ~CompiledPattern();
  CompiledPattern(const CompiledPattern&) = delete;
  CompiledPattern& operator=(const CompiledPattern&) = delete;

  bool isValid() const { return impl_ != nullptr; }
  // A match anywhere in the text.
  bool find(const QString& text) const;
  // A match that begins at the start of the text.
  bool lookingAt(const QString& text) const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace SemanticBoundaryOptimizer
}  // namespace vorlane
