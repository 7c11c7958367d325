/*
 * Picks up to two key terms of a subtitle line by scoring cue words and tagged words, and serves
 * them through an asynchronous cache. A first request returns nothing and queues the extraction on
 * the worker; the result comes back to the main thread, is cached and, if not empty, announced,
 * after which asking again finds it. The pending set keeps a text from being queued twice in the
 * meantime.
 */
#include "ui/preview/emphasis_terms.h"

#include "core/notification_center.h"
#include "core/when_finished.h"
#include "platform/language/lexical_tagger.h"
#include "platform/transform/characters.h"

#include <QPointer>
#include <QThreadPool>

#include <algorithm>

namespace vorlane {
namespace {

struct Candidate {
  QString text;
  int score = 0;
  int location = 0;  // characters before the term in the trimmed line
};

// Classes without a score are dropped by the caller. The gaps are smaller than the length bonus,
// so classes can overtake each other: a six-character idiom scores 62 + 6 = 68, a two-character
// noun 65 + 2 = 67.
std::optional<int> baseScore(LexicalClass c) {
  switch (c) {
    case LexicalClass::noun: return 65;
    case LexicalClass::idiom: return 62;
    case LexicalClass::number: return 60;
    case LexicalClass::adjective: return 54;
    case LexicalClass::verb: return 48;
    default: return std::nullopt;
  }
}

}  // namespace

const QStringList& emphasisCueWords() {
  static const QStringList words{u"最重要"_qs, u"关键"_qs, u"核心"_qs, u"重点"_qs, u"结论"_qs,
                                 u"必须"_qs,   u"不要"_qs, u"记住"_qs, u"注意"_qs};
  return words;
}

const QSet<QString>& emphasisStopWords() {
  static const QSet<QString> words{u"这个"_qs, u"那个"_qs, u"然后"_qs, u"就是"_qs, u"因为"_qs, u"所以"_qs,
                                   u"但是"_qs, u"不过"_qs, u"我们"_qs, u"你们"_qs, u"他们"_qs, u"自己"_qs,
                                   u"现在"_qs, u"今天"_qs, u"一个"_qs, u"一些"_qs, u"这种"_qs, u"这样"_qs,
                                   u"可以"_qs, u"可能"_qs, u"已经"_qs};
  return words;
}

QStringList extractKeyTerms(const QString& text, const LexicalTagger& tagger) {
  const QString line = text.trimmed();
  if (characterCount(line) < 4) return {};
  std::vector<Candidate> candidates;
  for (const QString& cue : emphasisCueWords()) {
    const qsizetype at = line.indexOf(cue);
    // Only a cue's first occurrence counts. Starting from 100 keeps cues ahead of tagged words,
    // which reach at most 65 + 6 = 71.
    if (at >= 0) candidates.push_back({cue, 100 + characterCount(cue), characterCount(line.left(at))});
  }
  // Words with their classes; a personal name split into family and given
  // name is one noun, as a tagger that joins names gives it.
  const auto words = tagger.lexicalClasses(line);
  const auto names = tagger.nameTypes(line, true);
  for (std::size_t i = 0; i < words.size(); ++i) {
    WordTokenizer::Token token = words[i].token;
    LexicalClass tag = words[i].tag;
    for (const auto& name : names) {
      // Only a name that starts at this word and is longer replaces it. The loop below then skips
      // the words inside the name, so the given name does not become a candidate of its own.
      if (name.tag == NameType::personalName && name.token.start == token.start && name.token.length > token.length) {
        token = name.token;
        tag = LexicalClass::noun;
        while (i + 1 < words.size() && words[i + 1].token.end() <= token.end()) ++i;
        break;
      }
    }
    const QString word = token.text.trimmed();
    const int length = characterCount(word);
    if (length < 2 || length > 8 || emphasisStopWords().contains(word)) continue;
    const std::optional<int> score = baseScore(tag);
    if (!score) continue;
    // The start is compared with the cues' locations, so both must count characters from the start
    // of the trimmed line.
    candidates.push_back({word, *score + std::min(length, 6), token.start});
  }
  // Best score first; on equal scores the earlier term wins.
  std::stable_sort(candidates.begin(), candidates.end(), [](const Candidate& a, const Candidate& b) {
    return a.score != b.score ? a.score > b.score : a.location < b.location;
  });
  std::vector<Candidate> chosen;
  for (const Candidate& candidate : candidates) {
    // Overlap is judged by text, not position: once "关键" is chosen, "关键词" is passed over, and so
    // is a second "关键" found by the tagger.
    const bool overlaps = std::any_of(chosen.begin(), chosen.end(), [&](const Candidate& c) {
      return candidate.text.contains(c.text) || c.text.contains(candidate.text);
    });
    if (overlaps) continue;
    chosen.push_back(candidate);
    if (chosen.size() == 2) break;
  }
  // Selection ran in score order; this restores the order of the line.
  std::stable_sort(chosen.begin(), chosen.end(),
                   [](const Candidate& a, const Candidate& b) { return a.location < b.location; });
  QStringList terms;
  for (const Candidate& c : chosen) terms << c.text;
  return terms;
}

EmphasisTerms& EmphasisTerms::shared() {
  // The instance is never deleted, so its destructor does not wait for the worker at exit. The
  // tagger is built by the first extraction that runs.
  static EmphasisTerms* terms = new EmphasisTerms([](const QString& text) {
    static const LexicalTagger tagger;
    return extractKeyTerms(text, tagger);
  });
  return *terms;
}

EmphasisTerms::EmphasisTerms(Extract extract, QObject* parent)
    : QObject(parent), extract_(std::move(extract)), worker_(std::make_unique<QThreadPool>()) {
  // One thread: extractions run one at a time, in request order.
  worker_->setMaxThreadCount(1);
  worker_->setObjectName(QStringLiteral("vorl.emphasis-terms"));
}

EmphasisTerms::~EmphasisTerms() { worker_->waitForDone(); }

QStringList EmphasisTerms::emphasisTerms(const QString& text) {
  const auto found = cache_.constFind(text);
  if (found != cache_.constEnd()) return *found;
  if (pending_.contains(text)) return {};
  pending_.insert(text);
  QPointer<EmphasisTerms> self(this);
  // The task works on copies and a guarded pointer, so the worker does not touch the cache or the
  // pending set.
  const Extract extract = extract_;
  runOnPool(*worker_, [self, extract, text] {
    const QStringList terms = extract(text);
    postToMainThread<EmphasisTerms>(self, [terms, text](EmphasisTerms& owner) {
      owner.publishEmphasisTerms(terms, text);
    });
  });
  return {};
}

void EmphasisTerms::publishEmphasisTerms(const QStringList& terms, const QString& text) {
  pending_.remove(text);
  // The check precedes the insert, so the cache can reach 513 texts; the next result empties it
  // and is then the only entry.
  if (cache_.size() > 512) cache_.clear();
  // Empty results are stored too, or lines without terms would be extracted again on each request.
  cache_.insert(text, terms);
  if (!terms.isEmpty()) NotificationCenter::shared().post(kEmphasisTermsReady, text);
}

void EmphasisTerms::waitForWorker() { worker_->waitForDone(); }

}  // namespace vorlane
