#pragma once

// Key terms of a subtitle line for the preview's emphasis: up to two words,
// cue words ("注意", "重点", …) first, then nouns, idioms, numbers,
// adjectives and verbs by class and length, never overlapping, in text
// order. Extraction runs on one serial worker thread; the cache, the pending
// set and the publication stay on the main thread. A published non-empty
// result posts "vorl.emphasisTermsReady" with the line's text.

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QThreadPool;

namespace vorlane {

class LexicalTagger;

inline const QString kEmphasisTermsReady = QStringLiteral("vorl.emphasisTermsReady");

const QStringList& emphasisCueWords();
const QSet<QString>& emphasisStopWords();

// At most two terms of the line, in text order. Pure; any thread.
QStringList extractKeyTerms(const QString& text, const LexicalTagger& tagger);

class EmphasisTerms : public QObject {
  Q_OBJECT

 public:
  using Extract = std::function<QStringList(const QString& text)>;

  // The process's one instance, over the shared tagger (main thread).
  static EmphasisTerms& shared();
  explicit EmphasisTerms(Extract extract, QObject* parent = nullptr);
  ~EmphasisTerms() override;

  // The cached terms of the text (as given, untrimmed); otherwise none for
  // now, and the text is computed once on the worker unless it is pending.
  QStringList emphasisTerms(const QString& text);
  // Stores a result (emptying a cache of more than 512 texts first) and
  // announces a non-empty one. Main thread.
  void publishEmphasisTerms(const QStringList& terms, const QString& text);

  int cachedCount() const { return int(cache_.size()); }
  bool isPending(const QString& text) const { return pending_.contains(text); }
  // Waits until the worker has finished what it was given (tests).
  void waitForWorker();

 private:
  Extract extract_;
  QHash<QString, QStringList> cache_;
  QSet<QString> pending_;
  std::unique_ptr<QThreadPool> worker_;
};

}  // namespace vorlane
