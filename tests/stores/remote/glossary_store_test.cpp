/*
 * Exercises GlossaryStore through its public calls, first alone with its JSON file on disk, then
 * in sync runs against a transport, a callable that takes the request body and returns the reply.
 * An edit updates the entries, records a pending change and writes the account's file; a sync run
 * sends the pending changes, merges the reply and keeps its cursor for the next request. Most sync
 * tests answer from lambdas inside the test, which lets them edit, switch account or block in the
 * middle of a request. The last one goes through AccountClient to a fake service. Snapshots taken
 * before and after a call show that it changed nothing.
 */
#include <gtest/gtest.h>

#include "glossary_test_support.h"
#include "service/account_client.h"
#include "support/wait_until.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <future>
#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using Source = GlossaryStore::Source;
using Entry = GlossaryStore::Entry;

// Keeps the order of the entries, so a comparison checks position as well as content while leaving
// the source out.
std::vector<QString> termsOf(const std::vector<Entry>& entries) {
  std::vector<QString> terms;
  for (const Entry& e : entries) terms.push_back(e.term);
  return terms;
}

}  // namespace
}  // namespace vorlane

namespace vorlane {
// GoogleTest finds this by argument-dependent lookup when it prints a failed comparison. It has to
// sit in vorlane itself, since that lookup does not reach into the unnamed namespace; hence the
// namespace closed and reopened above.
void PrintTo(const GlossaryStore::Entry& entry, std::ostream* os) {
  *os << entry.term.toStdString() << "/" << GlossaryStore::toString(entry.source).toStdString();
}
namespace {

// A QFileInfo caches what it reads, so a new one is made for each call to see the file's present
// time.
QDateTime modified(const QString& path) { return QFileInfo(path).lastModified(); }

// Replaces any earlier content, since WriteOnly truncates. The fatal assertion returns only from
// this helper, so the calling test still goes on after a failed open.
void writeFile(const QString& path, const QByteArray& bytes) {
  // Tests call this before a store has written anything, so the account's folder may not exist
  // yet.
  QDir().mkpath(QFileInfo(path).absolutePath());
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(bytes);
}

class GlossaryStoreTest : public test::GlossaryTest {};

TEST_F(GlossaryStoreTest, TermsSplitTrimAndDropAsTheEditorExpects) {
  struct Row {
    QString text;
    QStringList terms;
  };
  // Thirty characters is the longest term kept. The row with one more yields nothing, so a long
  // line is dropped whole rather than cut.
  const QString thirty = QString(30, QChar(0x5B57));
  // Besides LF and CRLF, the separators covered are U+2028, U+2029, U+0085, vertical tab and form
  // feed. Trimming includes the ideographic space U+3000, a repeat keeps its first position, and
  // case makes terms distinct. The emoji row has 29 + 4 = 33 UTF-16 units but counts as 30
  // characters.
  const std::vector<Row> rows = {
      {QStringLiteral("  光刻机  \n\n量子纠缠\r\n光刻机"), {QStringLiteral("光刻机"), QStringLiteral("量子纠缠")}},
      {QStringLiteral("a\u2028b\u2029c\u0085d\u000Be\u000Cf"), {"a", "b", "c", "d", "e", "f"}},
      {QStringLiteral("\u3000全角空格\u3000\t"), {QStringLiteral("全角空格")}},
      {thirty, {thirty}},
      {thirty + QChar(0x5B57), {}},
      // Thirty characters, more UTF-16 units: an emoji with a modifier is one.
      {QString(29, QChar(0x5B57)) + QStringLiteral("👍🏽"), {QString(29, QChar(0x5B57)) + QStringLiteral("👍🏽")}},
      {QStringLiteral("ABC\nabc\nABC"), {"ABC", "abc"}},
      {QString(), {}},
  };
  for (const Row& row : rows) EXPECT_EQ(GlossaryStore::terms(row.text), row.terms) << row.text.toStdString();
}

TEST_F(GlossaryStoreTest, AddRecordsOnePendingAdditionPerNewTerm) {
  GlossaryStore store(QStringLiteral("local"), base());
  // The result counts new terms, not lines: of the four lines one is empty and one repeats the
  // first, which leaves 2.
  EXPECT_EQ(store.add(QStringLiteral("  光刻机  \n\n量子纠缠\r\n光刻机"), Source::manual), 2);
  EXPECT_EQ(store.entries(), (std::vector<Entry>{{QStringLiteral("光刻机"), Source::manual},
                                                 {QStringLiteral("量子纠缠"), Source::manual}}));
  const auto pending = store.snapshot().pending;
  ASSERT_EQ(pending.size(), 2u);
  EXPECT_EQ(pending[0].term, QStringLiteral("光刻机"));
  EXPECT_FALSE(pending[0].deleted);
  EXPECT_NE(pending[0].id, pending[1].id);
  EXPECT_EQ(store.text(), QStringLiteral("光刻机\n量子纠缠"));

  // The file holds what memory holds, ids in upper case, compact.
  const json written = file(store, "local");
  // Comparing parsed JSON ignores key order, so the test fixes the content of the file and not the
  // order of its keys.
  EXPECT_EQ(written["entries"], json::parse(R"([{"source":"manual","term":"光刻机"},{"source":"manual","term":"量子纠缠"}])"));
  for (std::size_t i = 0; i < pending.size(); ++i) {
    const std::string id = written["pending"][i]["id"];
    EXPECT_EQ(QString::fromStdString(id), pending[i].id.toString(QUuid::WithoutBraces).toUpper());
  }
  // Until a sync has supplied a cursor the key is left out altogether, not written as null.
  EXPECT_FALSE(written.contains("cursor"));
  QFile raw(store.fileURL("local"));
  ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
  // Indented JSON would contain line breaks, so their absence shows the compact form.
  EXPECT_FALSE(raw.readAll().contains('\n'));
  // The account's folder must be open to its owner alone, mode 0700. The masks are needed because
  // Qt may also report the separate flags for the current user.
  const QFile::Permissions folderMode = QFileInfo(QFileInfo(store.fileURL("local")).absolutePath()).permissions();
  EXPECT_EQ(folderMode & (QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner),
            QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  EXPECT_EQ(folderMode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther |
                          QFile::WriteOther | QFile::ExeOther),
            QFile::Permissions());

  // A known term, even from another source, is neither changed nor recorded.
  ASSERT_EQ(store.add(QStringLiteral("学到的"), Source::learned), 1);
  const QDateTime before = modified(store.fileURL("local"));
  const auto snapshotBefore = store.snapshot();
  // Without the pause a needless rewrite could land on the same timestamp, and the comparison of
  // times below would miss it.
  QThread::msleep(20);
  EXPECT_EQ(store.add(QStringLiteral("学到的\n光刻机"), Source::manual), 0);
  EXPECT_EQ(store.snapshot(), snapshotBefore);
  EXPECT_EQ(modified(store.fileURL("local")), before);
  EXPECT_EQ(store.add(QString(31, QChar(0x5B57)), Source::manual), 0);
  EXPECT_EQ(store.add(QStringLiteral("ABC\nabc"), Source::manual), 2);
}

TEST_F(GlossaryStoreTest, TheFileReadsBackAsWritten) {
  GlossaryStore store(QStringLiteral("local"), base());
  // Quotes, a backslash, a tab, characters outside the basic plane and a control character each
  // need correct escaping or encoding to survive the file.
  store.add(QStringLiteral("say \"hi\"\nC:\\路径\na\tb\n👍🏽表情\n\u0001控制"), Source::replace);
  store.remove({QStringLiteral("a\tb")});
  // This run clears the pending changes and sets a cursor that itself contains quotes. The term
  // added next leaves one change pending, so the reread covers entries, pending changes and cursor
  // together: 5 terms - 1 removed + 1 added = 5.
  store.sync([](const json&) { return json{{"terms", json::array()}, {"cursor", "c\"1\""}}; });
  store.add(QStringLiteral("新"), Source::learned);
  GlossaryStore reread(QStringLiteral("local"), base());
  EXPECT_EQ(reread.snapshot(), store.snapshot());
  EXPECT_EQ(reread.entries().size(), 5u);
  EXPECT_EQ(reread.snapshot().cursor, QStringLiteral("c\"1\""));
}

TEST_F(GlossaryStoreTest, RemoveRecordsRemovalsInListOrderAndKeepsOneChangePerTerm) {
  GlossaryStore store(QStringLiteral("local"), base());
  store.add(QStringLiteral("甲\n乙\n丙"), Source::replace);
  const QDateTime before = modified(store.fileURL("local"));
  const auto snapshotBefore = store.snapshot();
  store.remove({QStringLiteral("丁"), QStringLiteral(" 甲")});  // not trimmed: nothing
  EXPECT_EQ(store.snapshot(), snapshotBefore);
  EXPECT_EQ(modified(store.fileURL("local")), before);

  // Each removal replaces the pending addition of its term and goes to the end. The additions 甲,
  // 乙, 丙 thus become the addition of 乙 followed by the removals of 甲 and 丙, three changes and not
  // five.
  store.remove({QStringLiteral("丙"), QStringLiteral("甲")});
  EXPECT_EQ(termsOf(store.entries()), std::vector<QString>{QStringLiteral("乙")});
  const auto pending = store.snapshot().pending;
  ASSERT_EQ(pending.size(), 3u);
  EXPECT_EQ(pending[0].term, QStringLiteral("乙"));
  EXPECT_FALSE(pending[0].deleted);
  EXPECT_EQ(pending[1].term, QStringLiteral("甲"));  // list order, not argument order
  EXPECT_EQ(pending[2].term, QStringLiteral("丙"));
  EXPECT_TRUE(pending[1].deleted && pending[2].deleted);
  // A removal carries the source of the entry it took away.
  EXPECT_EQ(pending[1].source, Source::replace);
  EXPECT_TRUE(store.hasPendingChanges());
}

TEST_F(GlossaryStoreTest, AccountsHaveTheirOwnFilesAndSwitchingLoadsThem) {
  GlossaryStore store(QStringLiteral("A@Example.com"), base());
  // The folder name is the SHA-256 of the lower-cased account, so spellings that differ only in
  // case lead to one file.
  const QString expected = base() + "/" +
                           QCryptographicHash::hash("a@example.com", QCryptographicHash::Sha256).toHex() +
                           "/glossary.json";
  EXPECT_EQ(store.fileURL("A@Example.com"), expected);
  EXPECT_EQ(store.fileURL("a@example.com"), expected);
  EXPECT_NE(store.fileURL("local"), expected);
  store.add(QStringLiteral("甲"), Source::manual);

  // The generation changes only when the store really moves to another account, so an unchanged
  // value shows that the switch below did nothing.
  const QUuid generation = store.accountGeneration();
  writeFile(expected, "{}");  // not reloaded by a switch to the same key
  store.switchAccount(QStringLiteral("A@Example.com"));
  EXPECT_EQ(store.accountGeneration(), generation);
  EXPECT_EQ(store.entries().size(), 1u);

  store.switchAccount(QStringLiteral("local"));
  EXPECT_NE(store.accountGeneration(), generation);
  EXPECT_TRUE(store.entries().empty());
  EXPECT_EQ(store.text(), QString());
  store.add(QStringLiteral("乙"), Source::manual);
  // The {} written above is still in place: leaving an account whose glossary is already saved
  // does not write it again.
  store.switchAccount(QStringLiteral("a@example.com"));  // shares A's file, which now decodes as empty
  EXPECT_TRUE(store.entries().empty());
  store.switchAccount(QStringLiteral("local"));
  EXPECT_EQ(termsOf(store.entries()), std::vector<QString>{QStringLiteral("乙")});
}

TEST_F(GlossaryStoreTest, LoadingToleratesMissingIdsAndKeepsAnUndecodableFileAside) {
  const QString account = QStringLiteral("u@example.com");
  // Only used to work out the account's path, so that the file can be put there before the store
  // under test opens it.
  GlossaryStore probe(QStringLiteral("local"), base());
  const QString path = probe.fileURL(account);

  writeFile(path, R"({"entries":[{"term":"甲","source":"learned"}],"pending":[{"term":"甲","source":"learned","deleted":false}],"cursor":"7"})");
  GlossaryStore store(account, base());
  EXPECT_EQ(store.entries(), (std::vector<Entry>{{QStringLiteral("甲"), Source::learned}}));
  ASSERT_EQ(store.snapshot().pending.size(), 1u);
  // The pending change in the file has no id, and loading gives it one.
  EXPECT_FALSE(store.snapshot().pending[0].id.isNull());
  EXPECT_EQ(store.snapshot().cursor, QStringLiteral("7"));

  // In turn: the pending list is absent, a source is unknown, and the text is not JSON. One bad
  // part rejects the whole file, unlike a sync reply, where an unknown source reads as manual.
  for (const QByteArray& bad : {QByteArray(R"({"entries":[{"term":"甲","source":"manual"}]})"),
                                QByteArray(R"({"entries":[{"term":"甲","source":"other"}],"pending":[]})"),
                                QByteArray("not json")}) {
    SCOPED_TRACE(bad.toStdString());
    // Clears what the previous round set aside, otherwise the count of one below would fail from
    // the second round on.
    QDir(QFileInfo(path).absolutePath()).removeRecursively();
    writeFile(path, bad);
    GlossaryStore reader(account, base());
    EXPECT_TRUE(reader.entries().empty());
    EXPECT_FALSE(QFileInfo::exists(path)) << "moved aside when loaded";

    // This save must create a new file at the usual path and leave the one set aside byte for byte
    // as it was.
    reader.add(QStringLiteral("乙"), Source::manual);
    const QStringList aside = QDir(QFileInfo(path).absolutePath())
                                  .entryList({QStringLiteral("glossary.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    QFile kept(QFileInfo(path).absolutePath() + "/" + aside[0]);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), bad);
    EXPECT_EQ(file(reader, account)["entries"].size(), 1u);
  }
}

TEST_F(GlossaryStoreTest, ASaveThatFailsKeepsTheChangeInMemory) {
  // A regular file stands where the base folder should be, so no account folder can be created
  // under it and the save must fail. The call still reports the term as added.
  const QString blocked = folder_.path() + QStringLiteral("/blocked");
  writeFile(blocked, "a file where the folder should be");
  GlossaryStore store(QStringLiteral("local"), blocked);
  EXPECT_EQ(store.add(QStringLiteral("甲"), Source::manual), 1);
  EXPECT_EQ(store.entries().size(), 1u);
  EXPECT_TRUE(store.hasPendingChanges());
}

// ---- synchronisation ----

class GlossarySyncTest : public test::GlossaryTest {
 protected:
  // A transport that records bodies and answers with the given replies in turn.
  GlossaryStore::Transport scripted(std::vector<json> replies) {
    // The queue is shared because a transport may be copied: all copies then advance through the
    // same replies. The list must not be empty, since front() is read on each call.
    auto queue = std::make_shared<std::vector<json>>(std::move(replies));
    return [this, queue](const json& body) {
      sent_.push_back(body);
      const json reply = queue->front();
      // The last reply is never removed, so it answers any further requests.
      if (queue->size() > 1) queue->erase(queue->begin());
      return reply;
    };
  }
  // Without a value for full the key is absent, which is a different case from false.
  static json reply(json terms, const char* cursor = "c1", std::optional<bool> full = std::nullopt) {
    json j = {{"terms", std::move(terms)}, {"cursor", cursor}};
    if (full) j["full"] = *full;
    return j;
  }

  std::vector<json> sent_;
};

TEST_F(GlossarySyncTest, MergesReplyItemsByTheirRules) {
  struct Row {
    const char* name;
    std::vector<Entry> local;
    json reply;
    std::vector<Entry> expected;
  };
  const auto m = [](const char* t) { return Entry{QString::fromUtf8(t), Source::manual}; };
  const auto l = [](const char* t) { return Entry{QString::fromUtf8(t), Source::learned}; };
  // In the full row 旧 goes because the reply lacks it and 丙 because it is deleted. 甲 arrives first
  // as manual, then again as learned, which moves it behind 乙: the result is 乙, 甲. Flags count
  // only as JSON booleans, so "yes" does not delete and "true" does not make a reply full.
  const std::vector<Row> rows = {
      {"deleted item removes; deleting an absent term changes nothing",
       {m("甲"), m("乙")},
       reply({{{"term", "甲"}, {"deleted", true}}, {{"term", "丙"}, {"deleted", true}}}),
       {m("乙")}},
      {"unknown or missing source reads as manual",
       {},
       reply({{{"term", "甲"}, {"source", "robot"}}, {{"term", "乙"}}, {{"term", "丙"}, {"source", "learned"}}}),
       {m("甲"), m("乙"), l("丙")}},
      {"an existing term with another source moves to the end",
       {m("甲"), m("乙")},
       reply({{{"term", "甲"}, {"source", "learned"}}}),
       {m("乙"), l("甲")}},
      {"items without a text term are skipped",
       {m("甲")},
       reply({{{"term", 5}}, {{"source", "manual"}}, {{"term", "乙"}, {"deleted", "yes"}}}),
       {m("甲"), m("乙")}},
      {"full: exactly the reply's live terms, the later duplicate deciding",
       {m("旧"), m("乙")},
       reply({{{"term", "甲"}}, {{"term", "乙"}, {"source", "learned"}}, {{"term", "丙"}, {"deleted", true}},
              {{"term", "甲"}, {"source", "learned"}}},
             "c1", true),
       {l("乙"), l("甲")}},
      {"full as text is not full", {m("旧")}, json{{"terms", json::array()}, {"cursor", "c"}, {"full", "true"}}, {m("旧")}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // Each row reuses the same account, so the file of the row before has to go.
    QDir(base()).removeRecursively();
    GlossaryStore store(QStringLiteral("a@example.com"), base());
    for (const Entry& entry : row.local) store.add(entry.term, entry.source);
    // The first reply is empty and only clears the pending additions. Were they still pending,
    // local edits would win over the row's reply and its rules would not show.
    const auto transport = scripted({reply(json::array(), "c0"), row.reply});
    store.sync(transport);  // acknowledges the additions
    store.sync(transport);
    EXPECT_EQ(store.entries(), row.expected);
    EXPECT_FALSE(store.hasPendingChanges());
  }
}

TEST_F(GlossarySyncTest, FullReplyKeepsPendingEntriesAheadAndLocalEditsWin) {
  GlossaryStore store(QStringLiteral("a@example.com"), base());
  store.add(QStringLiteral("本地"), Source::manual);
  int calls = 0;
  // The transport edits the store that called it, so the store must not block add while a request
  // is out. Those edits are not in the batch already sent, and the same run makes a second request
  // for them.
  store.sync([&](const json& body) -> json {
    sent_.push_back(body);
    if (++calls == 1) {
      // Edits while the first request is under way.
      store.add(QStringLiteral("新词\n甲"), Source::manual);
      return reply({{{"term", "甲"}, {"source", "learned"}}, {{"term", "远程"}}}, "c1", true);
    }
    return reply(json::array(), "c2");
  });
  ASSERT_EQ(sent_.size(), 2u);
  EXPECT_EQ(sent_[0]["changes"], json::parse(R"([{"term":"本地","source":"manual","deleted":false}])"));
  EXPECT_EQ(sent_[1]["changes"].size(), 2u);
  EXPECT_EQ(sent_[1]["since"], "c1");
  // 本地 was acknowledged and is not in the full list; 新词 and 甲 were pending.
  EXPECT_EQ(termsOf(store.entries()), (std::vector<QString>{QStringLiteral("新词"), QStringLiteral("甲"), QStringLiteral("远程")}));
  // The reply offered 甲 as learned, but the pending local addition keeps it manual.
  EXPECT_EQ(store.entries()[1].source, Source::manual);
  EXPECT_FALSE(store.hasPendingChanges());
  EXPECT_EQ(store.snapshot().cursor, QStringLiteral("c2"));
}

TEST_F(GlossarySyncTest, AMalformedReplyChangesNothing) {
  GlossaryStore store(QStringLiteral("a@example.com"), base());
  store.add(QStringLiteral("甲"), Source::manual);
  store.sync(scripted({reply(json::array(), "c1")}));
  store.add(QStringLiteral("乙"), Source::manual);
  // Holds one pending change and the cursor c1, so equality afterwards shows that neither the
  // batch nor the cursor was lost.
  const auto before = store.snapshot();
  // In turn: no cursor, a cursor that is a number, no terms, and terms that are not objects.
  for (const json& bad : {json{{"terms", json::array()}}, json{{"terms", json::array()}, {"cursor", 3}},
                          json{{"cursor", "c9"}}, json{{"terms", {1, 2}}, {"cursor", "c9"}}}) {
    SCOPED_TRACE(bad.dump());
    try {
      store.sync(scripted({bad}));
      // Reached only if sync returns normally. EXPECT_THROW would not let the test look at the
      // error's case and text.
      ADD_FAILURE() << "no error";
    } catch (const AccountClient::ClientError& e) {
      EXPECT_EQ(e.errorCase(), AccountClient::ClientError::Case::badResponse);
      EXPECT_EQ(e.errorDescription(), QStringLiteral("服务响应格式异常"));
    }
    EXPECT_EQ(store.snapshot(), before);
  }
  // A transport failure leaves the batch pending too, and the slot free.
  EXPECT_THROW(store.sync([](const json&) -> json { throw AccountClient::ClientError::notLoggedIn(); }),
               AccountClient::ClientError);
  EXPECT_EQ(store.snapshot(), before);
  store.sync(scripted({reply(json::array(), "c2")}));
  EXPECT_FALSE(store.hasPendingChanges());
}

TEST_F(GlossarySyncTest, ASwitchDuringARequestDiscardsTheReply) {
  GlossaryStore store(QStringLiteral("a@example.com"), base());
  store.add(QStringLiteral("甲"), Source::manual);
  // Switching inside the transport places the switch exactly between the request and its reply.
  // The reply belongs to the account that asked, so it must reach neither glossary.
  EXPECT_THROW(store.sync([&](const json&) {
    store.switchAccount(QStringLiteral("b@example.com"));
    return reply({{{"term", "远程"}}}, "c1");
  }),
               CancellationError);
  EXPECT_TRUE(store.entries().empty());
  // A null result means the file could not be opened: nothing was written for the new account.
  EXPECT_TRUE(file(store, "b@example.com").is_null());
  store.switchAccount(QStringLiteral("a@example.com"));
  EXPECT_EQ(termsOf(store.entries()), std::vector<QString>{QStringLiteral("甲")});
  // The change is still pending and no cursor was taken, so a later run for this account sends it
  // again.
  EXPECT_TRUE(store.hasPendingChanges());
  EXPECT_FALSE(store.snapshot().cursor);
}

TEST_F(GlossarySyncTest, RunsTakeTheSlotOneAfterAnotherInArrivalOrder) {
  GlossaryStore store(QStringLiteral("a@example.com"), base());
  // Guards order, which the transports append to from several threads.
  std::mutex m;
  std::vector<std::string> order;
  std::promise<void> firstIn;
  // Lets only the first request of the holding run block. Its second request must pass straight
  // through, as setting the promise firstIn twice would throw. Only that run's transport reads or
  // writes the flag, so it needs no lock.
  bool held = false;
  std::promise<void> releaseFirst;
  auto releaseFuture = releaseFirst.get_future().share();
  // The name also serves as the reply's cursor, so the final cursor tells which run finished last.
  const auto transport = [&](const char* name, bool hold) {
    return [&, name, hold](const json& body) -> json {
      {
        std::lock_guard guard(m);
        order.push_back(std::string(name) + ":" + std::to_string(body["changes"].size()));
      }
      if (hold && !held) {
        held = true;
        firstIn.set_value();
        releaseFuture.wait();
      }
      return reply(json::array(), name);
    };
  };
  std::thread first([&] { store.sync(transport("first", true)); });
  // From here the first run holds the slot with its request of no changes already sent, so the
  // addition below cannot be part of it.
  firstIn.get_future().wait();
  store.add(QStringLiteral("甲"), Source::manual);
  auto cancelled = CancellationToken::create();
  std::thread second([&] {
    cancelled->cancel();  // queued while cancelled: keeps its turn, then fails its first check
    EXPECT_THROW(store.sync(transport("second", false), cancelled), CancellationError);
  });
  // The third thread may start only once the second is counted as waiting; otherwise the two could
  // queue in either order.
  EXPECT_TRUE(test::waitUntil([&] { return store.waitingSyncCount() == 1; }));
  std::thread third([&] { store.sync(transport("third", false)); });
  EXPECT_TRUE(test::waitUntil([&] { return store.waitingSyncCount() == 2; }));
  releaseFirst.set_value();
  first.join();
  second.join();
  // The cancelled run never reaches its transport, so it leaves no record, and the third finds
  // nothing left to send.
  third.join();
  // The first run sends 甲 too: it was added during its request.
  EXPECT_EQ(order, (std::vector<std::string>{"first:0", "first:1", "third:0"}));
  EXPECT_EQ(store.snapshot().cursor, QStringLiteral("third"));
}

TEST_F(GlossarySyncTest, AgainstTheServiceBatchesOf500CarryTheCursor) {
  test::FakeService service;
  test::FakeGlossaryService glossary(service);
  test::ScopedEnvironment api("VORL_API", service.baseURL().toUtf8());
  // The session's token is the key under which the fake service files its states, so it must match
  // the one used for the term added below.
  AccountSession::save(session(QStringLiteral("a@example.com"), QStringLiteral("tok-a")));
  glossary.add("tok-a", {"远程", "learned", false});

  GlossaryStore store(QStringLiteral("a@example.com"), base());
  const auto transport = [](const json& body) { return AccountClient::syncGlossary(body); };
  store.sync(transport);
  ASSERT_EQ(service.requests().size(), 1u);
  // With no cursor yet the body has no since key, and a request goes out even with nothing to
  // send.
  EXPECT_EQ(service.requests()[0].json(), json({{"changes", json::array()}}));
  EXPECT_EQ(store.entries(), (std::vector<Entry>{{QStringLiteral("远程"), Source::learned}}));
  EXPECT_EQ(store.snapshot().cursor, QStringLiteral("1"));

  QStringList many;
  for (int i = 0; i < 1200; ++i) many.append(QStringLiteral("词%1").arg(i));
  ASSERT_EQ(store.add(many.join(u'\n'), Source::manual), 1200);
  store.sync(transport);
  const auto requests = service.requests();
  // One request came from the first run; the 1200 additions make three more, of 500, 500 and 200.
  ASSERT_EQ(requests.size(), 4u);
  EXPECT_EQ(requests[1].json()["changes"].size(), 500u);
  EXPECT_EQ(requests[1].json()["since"], "1");
  EXPECT_EQ(requests[2].json()["changes"].size(), 500u);
  // The service's cursor is the number of states it holds: 1 before the batches, then 1 + 500 =
  // 501, then 1001, and 1201 at the end. Each batch must carry the cursor from the reply before
  // it.
  EXPECT_EQ(requests[2].json()["since"], "501");
  EXPECT_EQ(requests[3].json()["changes"].size(), 200u);
  EXPECT_EQ(requests[3].json()["since"], "1001");
  // Batches keep the order of addition, so the last term is the last item of the last batch.
  EXPECT_EQ(requests[3].json()["changes"][199]["term"], "词1199");
  EXPECT_FALSE(store.hasPendingChanges());
  EXPECT_EQ(store.entries().size(), 1201u);
  EXPECT_EQ(glossary.states("tok-a").size(), 1201u);
  EXPECT_EQ(file(store, "a@example.com")["cursor"], "1201");
}

}  // namespace
}  // namespace vorlane
