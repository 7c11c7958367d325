#pragma once

// The words one task adds to the dictionary while its lines are cut: the
// terms of its glossary and the names its script gives. While a Scope lives
// on a thread, the line-cutting tokenizers of that thread (made with
// WordTokenizer::withTaskWords()) take every occurrence of a term as one word,
// as a user dictionary does, and the line-break rules never cut inside one.
// Other tokenizers (repair, export, the prompt) see the dictionary alone.

#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

namespace vorlane {

class TaskWords {
 public:
  // Terms of 2 to 32 characters with a letter or digit, trimmed, each once.
  explicit TaskWords(const QStringList& terms);

  const QStringList& terms() const { return terms_; }
  bool isEmpty() const { return terms_.isEmpty(); }
  // Distinct for every set made in the process; 0 stands for no set.
  std::uint64_t generation() const { return generation_; }
  // True when some term has `unit` before its last UTF-16 unit: a cut right
  // after such a unit may fall inside a term.
  bool mayContinueAfter(QChar unit) const { return innerUnits_.contains(unit); }
  // True when the cut between left and right falls inside an occurrence of a term.
  bool cutsTerm(QStringView left, QStringView right) const;

  // The set of the thread's innermost live scope, or null.
  static const TaskWords* current();
  // current()'s generation, or 0.
  static std::uint64_t currentGeneration();

  // Makes the terms the thread's task words until it is destroyed; scopes nest.
  class Scope {
   public:
    explicit Scope(const QStringList& terms);
    ~Scope();
    Scope(const Scope&) = delete;
    Scope& operator=(const Scope&) = delete;

   private:
    std::unique_ptr<const TaskWords> words_;
    const TaskWords* previous_;
  };

 private:
  QStringList terms_;
  QSet<QChar> innerUnits_;
  std::uint64_t generation_ = 0;
};

}  // namespace vorlane
