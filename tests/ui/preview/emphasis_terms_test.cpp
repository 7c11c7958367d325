/*
 * These tests check which key terms are picked out of a subtitle line, and how EmphasisTerms
 * caches them. A lookup returns what is cached and otherwise queues the extraction on a worker;
 * the result is then stored, and announced if it isn't empty. The tagger reads a small dictionary
 * kept with the tests, so the results don't depend on a system one.
 */
#include "core/notification_center.h"
#include "platform/language/lexical_tagger.h"
#include "platform/language/word_dictionary.h"
#include "support/gui_application.h"
#include "ui/preview/emphasis_terms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

using namespace vorlane;
using namespace Qt::StringLiterals;

namespace {

// Built on first use and then shared. C++ makes that first initialisation thread-safe, which
// matters because the extraction worker calls this too.
const LexicalTagger& testTagger() {
  static const LexicalTagger tagger(WordDictionary::load(QStringLiteral(VORLANE_TEST_SOURCE_DIR) +
                                                         u"/ui/preview/emphasis_dictionary.txt"_s));
  return tagger;
}

QStringList terms(const QString& text) { return extractKeyTerms(text, testTagger()); }

// The order matters: the worker has to finish first, so that whatever it queued for this thread is
// there to be delivered by processEvents().
void settle(EmphasisTerms& emphasis) {
  emphasis.waitForWorker();
  QCoreApplication::processEvents();
}

}  // namespace

TEST(KeyTerms, ExtractionTable) {
  EXPECT_TRUE(terms(u"  字幕的  "_s).isEmpty());  // three characters once trimmed
  // The terms come back in the order they have in the text. The next line swaps the two words and
  // the result swaps with them.
  EXPECT_EQ(terms(u"重点在这里注意"_s), (QStringList{u"重点"_s, u"注意"_s}));
  EXPECT_EQ(terms(u"注意这里的重点"_s), (QStringList{u"注意"_s, u"重点"_s}));
  // A tagged word that contains a selected cue word is skipped.
  EXPECT_EQ(terms(u"注意事项和字幕"_s), (QStringList{u"注意"_s, u"字幕"_s}));
  // Only stop words and single characters: nothing.
  EXPECT_TRUE(terms(u"这个然后就是的"_s).isEmpty());
  // Nine characters never; seven score as six, so the earlier six wins the tie.
  EXPECT_EQ(terms(u"九个字的非常长名词还有注意"_s), (QStringList{u"注意"_s}));
  EXPECT_EQ(terms(u"注意六个字的名词和七个字的长名词"_s), (QStringList{u"注意"_s, u"六个字的名词"_s}));
  EXPECT_EQ(terms(u"  注意这里的重点 "_s), terms(u"注意这里的重点"_s));
}

TEST(EmphasisTermsCache, WorkerCachePendingAndAnnouncements) {
  test::ensureGuiApplication();
  // Both values are written on the worker thread and read here, hence the atomics.
  std::atomic<int> extractions{0};
  std::atomic<bool> onMain{false};
  QThread* main = QThread::currentThread();
  EmphasisTerms emphasis([&](const QString& text) {
    ++extractions;
    if (QThread::currentThread() == main) onMain = true;
    return extractKeyTerms(text, testTagger());
  });
  QSignalSpy posted(&NotificationCenter::shared(), &NotificationCenter::posted);

  // An empty answer can mean "not known yet" as well as "no terms"; the first call returns at
  // once, before the worker has a result.
  EXPECT_TRUE(emphasis.emphasisTerms(u"字幕的"_s).isEmpty());
  EXPECT_TRUE(emphasis.emphasisTerms(u"字幕的"_s).isEmpty());  // pending: not queued again
  settle(emphasis);
  EXPECT_EQ(extractions.load(), 1);
  EXPECT_EQ(emphasis.cachedCount(), 1);  // the empty result is kept
  // An empty result is cached but not announced, since it changes nothing for a caller that
  // already got an empty list.
  EXPECT_EQ(posted.count(), 0);

  emphasis.emphasisTerms(u"注意这里的重点"_s);
  // The cache key is the text as given. The leading space makes this a second entry with its own
  // announcement, although the terms are equal: 1 + 2 = 3 entries.
  emphasis.emphasisTerms(u" 注意这里的重点"_s);
  settle(emphasis);
  EXPECT_EQ(emphasis.emphasisTerms(u"注意这里的重点"_s), (QStringList{u"注意"_s, u"重点"_s}));
  EXPECT_EQ(emphasis.emphasisTerms(u" 注意这里的重点"_s), (QStringList{u"注意"_s, u"重点"_s}));
  EXPECT_EQ(emphasis.cachedCount(), 3);
  ASSERT_EQ(posted.count(), 2);
  EXPECT_EQ(posted[0][0].toString(), kEmphasisTermsReady);
  EXPECT_EQ(posted[0][1].toString(), u"注意这里的重点"_s);
  EXPECT_FALSE(onMain.load());

  // 512 + 1 held; one more empties the cache first.
  for (int i = emphasis.cachedCount(); i < 513; ++i) emphasis.publishEmphasisTerms({}, QString::number(i));
  // The size is checked before inserting, and only more than 512 entries cause a clear. An insert
  // at 512 therefore gives 513, and the next one clears and leaves just itself.
  EXPECT_EQ(emphasis.cachedCount(), 513);
  emphasis.publishEmphasisTerms({}, u"再一行"_s);
  EXPECT_EQ(emphasis.cachedCount(), 1);
}
