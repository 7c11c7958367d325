/*
 * Filters a task's terms and publishes the set to the running thread through a thread-local
 * pointer. Each Scope saves the pointer it replaces and puts it back, so scopes must end in
 * reverse order on their own thread.
 */
#include "platform/language/task_words.h"

#include "platform/transform/characters.h"

#include <atomic>

namespace vorlane {

namespace {

constexpr int kShortestTerm = 2;
constexpr int kLongestTerm = 32;

thread_local const TaskWords* currentWords = nullptr;

std::uint64_t nextGeneration() {
  static std::atomic<std::uint64_t> counter{0};
  // Incrementing before returning makes the first value 1, which keeps 0 free for "no set".
  return ++counter;
}

bool hasContent(const QString& text) {
  for (QChar c : text) {
    if (c.isLetterOrNumber()) return true;
  }
  return false;
}

}  // namespace

TaskWords::TaskWords(const QStringList& terms) : generation_(nextGeneration()) {
  QSet<QString> seen;
  for (const QString& raw : terms) {
    const QString term = raw.trimmed();
    if (term.isEmpty() || seen.contains(term) || !hasContent(term)) continue;
    const int n = characterCount(term);
    if (n < kShortestTerm || n > kLongestTerm) continue;
    seen.insert(term);
    terms_.append(term);
    // The last unit is left out because a cut after it ends the term: ABC records A and B.
    for (qsizetype k = 0; k + 1 < term.size(); ++k) innerUnits_.insert(term.at(k));
  }
}

bool TaskWords::cutsTerm(QStringView left, QStringView right) const {
  if (left.isEmpty() || right.isEmpty() || !mayContinueAfter(left.back())) return false;
  for (const QString& term : terms_) {
    for (qsizetype k = 1; k < term.size(); ++k) {
      // For the term ABC, k = 1 tests A|BC and k = 2 tests AB|C.
      if (left.endsWith(QStringView(term).left(k)) && right.startsWith(QStringView(term).mid(k))) return true;
    }
  }
  return false;
}

const TaskWords* TaskWords::current() { return currentWords; }

std::uint64_t TaskWords::currentGeneration() { return currentWords != nullptr ? currentWords->generation() : 0; }

TaskWords::Scope::Scope(const QStringList& terms)
    : words_(std::make_unique<const TaskWords>(terms)), previous_(currentWords) {
  currentWords = words_.get();
}

TaskWords::Scope::~Scope() { currentWords = previous_; }

}  // namespace vorlane
