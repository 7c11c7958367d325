/*
 * Runs Translator against a scripted HTTP service and checks what it sends, how it reads replies
 * and which error case a failure ends in. The fixture stores a session first, and translator()
 * binds a new Translator to the session stored at that moment, so a test that changes the store
 * afterwards exercises a mismatch between the two. Replies are scripted per path, and the recorded
 * requests are read back to count batches and inspect bodies and headers. Tests that need a change
 * in mid-request hold the reply and act from a second thread once the request has arrived.
 */
#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "service/translator.h"
#include "service_test_support.h"
#include "support/fake_service.h"

#include <QCryptographicHash>

#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using test::ScopedEnvironment;
using Reply = FakeService::Reply;
using Language = Translator::TargetLanguage;
using namespace std::chrono_literals;

// The index makes each sentence distinct, so a lost, repeated or misplaced one shows in the
// result. Counting starts at 0: numbered(501) ends with 句子500.
QStringList numbered(int count, const char* stem = "句子") {
  QStringList out;
  for (int i = 0; i < count; ++i) out.push_back(QString::fromUtf8(stem) + QString::number(i));
  return out;
}

// Answers every batch with "<sentence> (en)".
Reply echo(const FakeService::Recorded& request, const char* key = "translations") {
  // The key is a parameter because the same array is also accepted under "english", which the
  // strict-reading table relies on.
  json translations = json::array();
  const json body = request.json();
  for (const json& s : body["sentences"]) translations.push_back(s.get<std::string>() + " (en)");
  return Reply::json(200, {{key, translations}});
}

class TranslatorTest : public test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AccountSession::save(session("token-1"));
  }

  // The session has to be saved before this call. A Translator built with std::nullopt and without
  // preview throws CancellationError even for empty input.
  Translator translator(bool preview = false) const {
    return Translator(preview, false, AccountSession::current(), client_);
  }

  // The case of the failure of a translation, as "cancelled", "badResponse", …
  std::string failure(const QStringList& sentences, const std::shared_ptr<CancellationToken>& token = nullptr) {
    // The translated text is discarded, so "none" says no more than that the call returned. An
    // exception that is not an Error passes through and fails the running test.
    try {
      translator().translate(sentences, Language::english, {}, token);
    } catch (const Error& e) {
      return e.caseName();
    }
    return "none";
  }

};

// One sentence more than a batch holds, so the second request carries a single sentence and
// out[500] has to come from the second reply.
TEST_F(TranslatorTest, SendsBatchesOf500OneAfterAnotherWithProgress) {
  service_.scriptHandler("/v1/translate", [](const FakeService::Recorded& r) { return echo(r); });
  const QStringList input = numbered(501);
  // The callback gets the running sum after a batch and the size of the whole input: 500 of 501,
  // then 501 of 501. There is no call at zero.
  std::vector<std::pair<int, int>> progress;
  const QStringList out =
      translator().translate(input, Language::japanese, [&](int done, int total) { progress.emplace_back(done, total); });
  ASSERT_EQ(out.size(), 501);
  EXPECT_EQ(out[0], "句子0 (en)");
  EXPECT_EQ(out[500], "句子500 (en)");
  EXPECT_EQ(progress, (std::vector<std::pair<int, int>>{{500, 501}, {501, 501}}));

  const auto requests = service_.requests("/v1/translate");
  ASSERT_EQ(requests.size(), 2u);
  for (int batch = 0; batch < 2; ++batch) {
    const FakeService::Recorded& r = requests[batch];
    const json body = r.json();
    // The three fields are the ones checked below; a field added to the request body has to be
    // counted here too.
    EXPECT_EQ(body.size(), 3u);
    EXPECT_EQ(body["sentences"].size(), batch == 0 ? 500u : 1u);
    EXPECT_EQ(body["sentences"][0], batch == 0 ? "句子0" : "句子500");
    EXPECT_EQ(body["targetLanguage"], "ja");
    // The task id is computed over all 501 sentences and is the same in both requests. The request
    // id adds the batch index, so it differs between them.
    EXPECT_EQ(body["translationTaskId"], Translator::translationID(input, Language::japanese).toStdString());
    EXPECT_EQ(r.header("Authorization"), "Bearer token-1");
    EXPECT_EQ(r.header("X-Request-ID"), Translator::translationID(input, Language::japanese, batch).toUtf8());
    // 74 is the 10 characters of "translate_" plus the 64 hex digits of a SHA-256 hash.
    EXPECT_EQ(r.header("X-Request-ID")->size(), 74);
  }

  // The other side of the limit: 500 sentences fit one batch, and a loop that went on to send an
  // empty remainder would add a second request.
  const size_t before = service_.requests().size();
  EXPECT_EQ(translator().translate(numbered(500), Language::english).size(), 500);
  EXPECT_EQ(service_.requests().size(), before + 1);
}

TEST_F(TranslatorTest, EmptyInputAndPreviewSendNothing) {
  EXPECT_TRUE(translator().translate({}, Language::english).isEmpty());
  // The one session check of an empty input still runs.
  Translator unbound(false, false, std::nullopt, client_);
  EXPECT_THROW(unbound.translate({}, Language::english), CancellationError);

  // Preview needs no session: the std::nullopt that cancels the translator above is accepted here.
  Translator preview(true, false, std::nullopt, client_);
  EXPECT_TRUE(preview.translate({}, Language::english).isEmpty());
  bool progressed = false;
  // An empty sentence still yields an entry, the bare tag, so the result keeps one element per
  // input sentence.
  EXPECT_EQ(preview.translate({"你好", ""}, Language::spanish, [&](int, int) { progressed = true; }),
            (QStringList{"[西班牙语测试译文] 你好", "[西班牙语测试译文] "}));
  EXPECT_EQ(preview.translate({"好"}, Language::german), QStringList{"[德语测试译文] 好"});
  EXPECT_FALSE(progressed);
  EXPECT_TRUE(service_.requests().empty());
}

TEST_F(TranslatorTest, ReadsTheRepliesArrayStrictly) {
  // sentences is the size of the input; a value above 500 forces a second batch.
  struct Row {
    const char* name;
    std::function<Reply(const FakeService::Recorded&)> reply;
    int sentences;
    std::string expected;  // "none" for success
  };
  const std::vector<Row> rows = {
      {"english key", [](const auto& r) { return echo(r, "english"); }, 3, "none"},
      {"translations not strings, english used",
       [](const auto& r) {
         // The translations array gets the right length but numbers in place of strings. The
         // reader has to pass over it and use "english" instead of failing on the first key it
         // finds.
         Reply reply = echo(r, "english");
         json body = json::parse(reply.body.toStdString());
         body["translations"] = json::array({1, 2, 3});
         return Reply::json(200, body);
       },
       3, "none"},
      {"empty strings kept", [](const auto&) { return Reply::json(200, {{"translations", {"", "b", ""}}}); }, 3, "none"},
      {"one too few", [](const auto&) { return Reply::json(200, {{"translations", {"a", "b"}}}); }, 3, "badResponse"},
      {"one too few in the last batch",
       [](const auto& r) {
         // 501 sentences split into 500 and 1, so a batch of one is the last. The first batch is
         // answered in full and the call still fails: good batches do not make up for a short one.
         const bool last = r.json()["sentences"].size() == 1;
         return last ? Reply::json(200, {{"translations", json::array()}}) : echo(r);
       },
       501, "badResponse"},
      {"empty array", [](const auto&) { return Reply::json(200, {{"translations", json::array()}}); }, 1,
       "badResponse"},
      {"neither key", [](const auto&) { return Reply::json(200, {{"result", {"a"}}}); }, 1, "badResponse"},
      {"garbage", [](const auto&) { return Reply::raw(200, "<html>"); }, 1, "badResponse"},
      {"service error", [](const auto&) { return Reply::json(500, {{"error", "翻译服务繁忙"}}); }, 1, "http"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    service_.scriptHandler("/v1/translate", row.reply);
    EXPECT_EQ(failure(numbered(row.sentences)), row.expected);
  }
  // The table shows merely that blanks do not throw; this checks that they come back in their
  // places.
  service_.scriptHandler("/v1/translate", [](const auto&) { return Reply::json(200, {{"translations", {"", "b", ""}}}); });
  EXPECT_EQ(translator().translate(numbered(3), Language::english), (QStringList{"", "b", ""}));
  try {
    // The table has already tied this reply to the case "http". Catching the concrete type gives
    // access to the status and to the text of the reply's error field.
    service_.scriptHandler("/v1/translate", [](const auto&) { return Reply::json(500, {{"error", "翻译服务繁忙"}}); });
    translator().translate(numbered(1), Language::english);
  } catch (const AccountClient::ClientError& e) {
    EXPECT_EQ(e.status(), 500);
    EXPECT_EQ(e.errorDescription(), "翻译服务繁忙");
  }
}

TEST_F(TranslatorTest, ASessionThatEndsDuringABatchCancelsEvenAValidReply) {
  struct Row {
    const char* name;
    std::function<void()> change;
  };
  for (const Row& row : {Row{"signed out", [] { AccountSession::clear(); }},
                         Row{"new token", [] { AccountSession::save(session("token-2")); }}}) {
    SCOPED_TRACE(row.name);
    AccountSession::save(session("token-1"));
    // Built while token-1 is stored and before row.change() runs, so it stays bound to the old
    // session.
    const Translator bound = translator();
    service_.script("/v1/translate", Reply::json(200, {{"translations", {"ok"}}}).held());
    // Requests of earlier rows remain in the record, so the thread waits for one more than the
    // count so far.
    const size_t before = service_.requests().size();
    // translate() blocks this thread, so the change has to come from another. The order is wait,
    // change, release: released first, the reply could be accepted before the session changed.
    std::thread server([&] {
      service_.waitForRequests(before + 1);
      row.change();
      service_.releaseHeld();
    });
    EXPECT_THROW(bound.translate({"一"}, Language::english), CancellationError);
    // The thread uses row and before by reference, so it has to end before this iteration does.
    server.join();
  }
}

TEST_F(TranslatorTest, AFailedRequestIsACancellationOnlyWhenTheSessionWentWithIt) {
  service_.scriptHandler("/v1/translate", [](const auto&) {
    AccountSession::clear();
    return Reply::json(500, {{"error", "x"}});
  });
  // The handler clears the session before answering, so the status 500 is reported as "cancelled"
  // and not as "http".
  EXPECT_EQ(failure({"一"}), "cancelled");
  AccountSession::save(session("token-1"));
  // The same kind of failure with the session left in place keeps its own case. The "<html>" body
  // in the table above arrives as a 200 reply and ends as badResponse instead.
  service_.script("/v1/translate", Reply::of(Reply::Kind::garbage));
  EXPECT_EQ(failure({"一"}), "transport");
}

TEST_F(TranslatorTest, CancellationAndAMissingSessionStopAtTheFirstCheck) {
  auto token = CancellationToken::create();
  token->cancel();
  EXPECT_EQ(failure({"一"}, token), "cancelled");
  Translator unbound(false, false, std::nullopt, client_);
  EXPECT_THROW(unbound.translate({"一"}, Language::english), CancellationError);
  EXPECT_TRUE(service_.requests().empty());

  // A cancel while a batch is in flight ends the call at once.
  service_.script("/v1/translate", Reply::json(200, {{"translations", {"ok"}}}).held());
  auto live = CancellationToken::create();
  std::thread canceller([&] {
    // Nothing has been sent so far in this test, so the first recorded request is the one to
    // cancel.
    service_.waitForRequests(1);
    live->cancel();
  });
  // The reply is still held here, so the call can end through the token but not through an answer.
  EXPECT_EQ(failure({"一"}, live), "cancelled");
  canceller.join();
  service_.releaseHeld();
}

TEST(TranslatorIdentity, SameInputSameIdentifiersAnyChangeAnother) {
  const QStringList input = numbered(3);
  const QString task = Translator::translationID(input, Language::english);
  EXPECT_EQ(task.size(), 74);
  EXPECT_TRUE(task.startsWith("translate_"));
  EXPECT_EQ(task, Translator::translationID(input, Language::english, std::nullopt));
  // No index and -1 give the same identifier, so -1 stands for the whole task. Batches count from
  // 0, and index 0 already gives another identifier, as the loop below shows.
  EXPECT_EQ(task, Translator::translationID(input, Language::english, -1));
  QStringList changed = input;
  changed[1] = "别的";
  for (const QString& other :
       {Translator::translationID(changed, Language::english), Translator::translationID(input, Language::french),
        Translator::translationID(input, Language::english, 0), Translator::translationID(input, Language::english, 1)}) {
    EXPECT_NE(other, task);
  }
  // The document is the compact, key-sorted JSON of the four fields.
  const json document{{"chunkIndex", 2},
                      {"sentences", {"a/b", "中文", "\"q\""}},
                      {"targetLanguage", "ko"},
                      {"translationPipelineVersion", 1}};
  const std::string text = document.dump();
  EXPECT_EQ(Translator::translationID({"a/b", "中文", "\"q\""}, Language::korean, 2),
            "translate_" + QCryptographicHash::hash(QByteArray::fromStdString(text), QCryptographicHash::Sha256).toHex());
}

TEST(TranslatorLanguages, RawValuesNamesAndOrder) {
  EXPECT_EQ(Translator::allTargetLanguages(),
            (std::vector<Language>{Language::english, Language::japanese, Language::korean, Language::spanish,
                                   Language::french, Language::german}));
  // All three lists are filled in the order of allTargetLanguages(), so a new language needs an
  // entry at the same position in each expected list.
  QStringList raw, names, pairs;
  for (Language l : Translator::allTargetLanguages()) {
    raw << Translator::toString(l);
    names << Translator::displayName(l);
    pairs << Translator::pairName(l);
    EXPECT_EQ(Translator::targetLanguageFromString(Translator::toString(l)), l);
  }
  EXPECT_EQ(raw, (QStringList{"en", "ja", "ko", "es", "fr", "de"}));
  EXPECT_EQ(names, (QStringList{"英语", "日语", "韩语", "西班牙语", "法语", "德语"}));
  EXPECT_EQ(pairs, (QStringList{"中英双语", "中日双语", "中韩双语", "中西双语", "中法双语", "中德双语"}));
  // Matching is exact: other letter cases, the English name, an empty string and a code outside
  // the list all give no language.
  for (const char* bad : {"EN", "En", "english", "", "zh"}) EXPECT_FALSE(Translator::targetLanguageFromString(bad));
  EXPECT_EQ(Translator::TranslateError::badResponse().errorDescription(), "服务响应格式异常");
  EXPECT_EQ(Translator::TranslateError::notLoggedIn().errorDescription(), "请先登录Vorlane 账号");
}

TEST_F(TranslatorTest, LocalPreviewOnlyInsideTheLocalPreviewEnvironment) {
  // The rows spell out the precedence. Outside "dev" the answer is false even with both switches
  // on. Inside it, the variable counts when it is exactly "1"; with "0", "true" or no variable the
  // stored setting decides, so "0" does not switch off a stored true.
  struct Row {
    bool local;
    std::optional<QByteArray> variable;
    std::optional<bool> stored;
    bool expected;
  };
  const std::vector<Row> rows = {
      {true, QByteArray("1"), std::nullopt, true},   {true, QByteArray("true"), std::nullopt, false},
      {true, std::nullopt, true, true},               {true, std::nullopt, false, false},
      {true, std::nullopt, std::nullopt, false},      {true, QByteArray("0"), true, true},
      {false, QByteArray("1"), true, false},
  };
  const QString key = QStringLiteral("localTranslationPreviewEnabled");
  for (const Row& row : rows) {
    InfoDictionary::ScopedOverride info(
        InfoDictionary::Values{{QStringLiteral("VorlaneEnvironment"), row.local ? QStringLiteral("dev") : QStringLiteral("prod")}});
    ScopedEnvironment variable("VORL_LOCAL_TRANSLATION_PREVIEW", row.variable);
    // The stored value outlives the iteration, so a row without one removes the key; otherwise it
    // would test the value of an earlier row.
    if (row.stored) UserDefaults::standard().set(key, *row.stored); else UserDefaults::standard().remove(key);
    EXPECT_EQ(Translator::localPreviewEnabled(), row.expected)
        << row.local << " " << row.variable.value_or("-").toStdString() << " " << row.stored.value_or(false);
  }
  // The last row stores true, which would otherwise stay in the shared defaults.
  UserDefaults::standard().remove(key);
}

}  // namespace
}  // namespace vorlane
