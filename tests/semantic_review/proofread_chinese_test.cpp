/*
 * Exercises Translator's proofreading from the request key and the reply validation up to whole
 * calls against a scripted fake service. A typical test scripts a reply for a path, calls
 * proofreadChinese through the fixture's helpers, then compares the result, the name of the error
 * case or the requests the service recorded. The current AccountSession is state shared by the
 * fixture, the translator and the tests, so the moment at which it is saved, cleared or read
 * decides many outcomes. Two tests use a second thread to act while a reply is held back.
 */
#include <gtest/gtest.h>

#include "core/info_dictionary.h"
#include "core/notification_center.h"
#include "core/user_defaults.h"
#include "service/account_client.h"
#include "service/translator.h"
#include "service_test_support.h"
#include "support/fake_service.h"

#include <QRegularExpression>

#include <thread>

namespace vorlane {
namespace {

using nlohmann::json;
using test::FakeService;
using test::ScopedEnvironment;
using Reply = FakeService::Reply;
using namespace std::chrono_literals;

// Four entries match the default count of proofreadReply; change one without the other and the
// length check turns successful calls into badResponse.
const QStringList kFour = {"今天我们聊聊人工智能", "它的发展非常快", "大家好", "谢谢"};

// Builds a 200 reply with the sentences 句0, 句1 and so on. Keys in extra are merged last, so they
// add fields such as suspectIndices and would replace sentences if they named it.
Reply proofreadReply(const json& extra = json::object(), int count = 4) {
  json reply{{"sentences", json::array()}};
  for (int i = 0; i < count; ++i) reply["sentences"].push_back("句" + std::to_string(i));
  reply.update(extra);
  return Reply::json(200, reply);
}

class ProofreadChineseTest : public test::FakeServiceTest {
 protected:
  void SetUp() override {
    FakeServiceTest::SetUp();
    AccountSession::save(session("token-1"));
  }

  // Reads the session at the moment of the call, so whether a test calls this before or after
  // changing the session matters.
  Translator account() const { return Translator(false, false, AccountSession::current(), client_); }

  Translator::ProofreadResult proofread(const Translator& translator, const QStringList& sentences = kFour,
                                        std::optional<QString> id = QStringLiteral("run-1"),
                                        const std::shared_ptr<CancellationToken>& token = nullptr) {
    return translator.proofreadChinese(sentences, id, "mandarin", token);
  }

  // The case of a failed call ("cancelled", "badResponse", "http", …).
  std::string failure(const Translator& translator, const std::shared_ptr<CancellationToken>& token = nullptr) {
    // Returning "none" for a call that succeeds lets a missing failure show up as a plain string
    // mismatch. Only Error is caught; any other exception reaches the test framework.
    try {
      proofread(translator, kFour, QStringLiteral("run-1"), token);
    } catch (const Error& e) {
      return e.caseName();
    }
    return "none";
  }

};

TEST(ProofreadRequestKey, IsTheDigestOfTheSortedCompactKeyDocument) {
  const QStringList two = {"今天我们聊聊人工智能", "它的发展非常快"};
  const QString id = "5F0C6A1E-2B7D-4C1A-9E3B-7A2D1C4B9E10";
  const QString key = Translator::proofreadRequestKey(two, id, "mandarin");
  // The literal pins the exact text that is hashed: a different key order or spacing would change
  // it, while the comparisons below could still hold.
  EXPECT_EQ(key, "proofread_a86bf441376c306b21a915249dfd806e65e9a0987f0f0fc82e8f1483ffa5368f");
  EXPECT_EQ(Translator::proofreadRequestKey(two, id, "mandarin"), key);
  EXPECT_NE(Translator::proofreadRequestKey({"今天我们聊聊人工智能", "它的发展很快"}, id, "mandarin"), key);
  EXPECT_NE(Translator::proofreadRequestKey(two, id, "preserve"), key);
  EXPECT_NE(Translator::proofreadRequestKey(two, QStringLiteral("other"), "mandarin"), key);
  const QRegularExpression random("^[0-9A-F]{32}$");
  // An absent and an empty identifier behave alike: the key is 32 uppercase hex digits and differs
  // between two calls with equal input, so it can't be recomputed later.
  for (const std::optional<QString>& none : {std::optional<QString>(), std::optional<QString>("")}) {
    const QString a = Translator::proofreadRequestKey(two, none, "mandarin");
    EXPECT_TRUE(random.match(a).hasMatch()) << a.toStdString();
    EXPECT_NE(a, Translator::proofreadRequestKey(two, none, "mandarin"));
  }
}

TEST(ProofreadResult, ValidatesTheReply) {
  const auto suspects = [](const json& value) {
    return Translator::proofreadResult({{"sentences", {"a", "b", "c", "d"}}, {"suspectIndices", value}}, 4)
        .suspectIndices;
  };
  // With four sentences the valid indices are 0 to 3. So -1 and 9 are dropped, the repeated 3 is
  // kept once and the rest is sorted, giving {0, 3}.
  EXPECT_EQ(suspects(json::array({3, -1, 3, 0, 9})), (std::vector<int>{0, 3}));
  // A wrong type discards the whole list, including the valid 1, whereas an out-of-range number
  // loses only itself.
  EXPECT_EQ(suspects(json::array({1, "2"})), std::vector<int>{});
  EXPECT_EQ(suspects(json::array({1.5})), std::vector<int>{});
  EXPECT_EQ(suspects("1"), std::vector<int>{});
  // The largest unsigned 64-bit number counts as out of range, not as a wrong type, so the 2
  // beside it survives.
  EXPECT_EQ(suspects(json::array({18446744073709551615ull, 2})), std::vector<int>{2});

  const auto candidates = [](const json& value) {
    return Translator::proofreadResult({{"sentences", {"a", "b", "c", "d"}}, {"candidateSentences", value}}, 4)
        .candidateSentences;
  };
  // The fallback holds one empty list per sentence, not an empty vector, so the result still lines
  // up with the sentences.
  const std::vector<QStringList> empty(4);
  // Three lists for four sentences can't be matched up, so even the usable ones are dropped.
  EXPECT_EQ(candidates(json::array({{"x"}, json::array(), {"y", "z"}})), empty);
  // The count is right here, but a single number among the strings is enough to reject all four
  // lists.
  EXPECT_EQ(candidates(json::array({{"x"}, json::array(), {"y", "z"}, {1}})), empty);
  EXPECT_EQ(candidates(json::array({{"x"}, json::array(), {"y", "z"}, {"w"}})),
            (std::vector<QStringList>{{"x"}, {}, {"y", "z"}, {"w"}}));
  EXPECT_EQ(Translator::proofreadResult({{"sentences", {"a", "b", "c", "d"}}}, 4).candidateSentences, empty);

  // Sentences are the mandatory part: a short list, a non-string item, a wrong key or an empty
  // object throws, while the optional fields above fall back quietly.
  for (const json& bad : {json{{"sentences", {"a", "b", "c"}}}, json{{"sentences", {"a", "b", "c", 4}}},
                          json{{"sentence", {"a", "b", "c", "d"}}}, json::object()}) {
    try {
      Translator::proofreadResult(bad, 4);
      // Records the failure without leaving the loop, so the remaining bad replies are still
      // tried.
      ADD_FAILURE() << bad.dump();
    } catch (const Translator::TranslateError& e) {
      EXPECT_EQ(e.errorCase(), Translator::TranslateError::Case::badResponse);
      EXPECT_EQ(e.errorDescription(), "服务响应格式异常");
    }
  }
}

TEST_F(ProofreadChineseTest, AccountModeSendsOneRequestWithTheKeyAndToken) {
  // This one script answers all three calls in the test. The indices are sent as 2, 0 to show that
  // the sorting also happens on the way through a real call.
  service_.script("/v1/proofread", proofreadReply({{"suspectIndices", {2, 0}}}));
  const Translator::ProofreadResult result = proofread(account());
  EXPECT_EQ(result.sentences, (QStringList{"句0", "句1", "句2", "句3"}));
  EXPECT_EQ(result.suspectIndices, (std::vector<int>{0, 2}));
  EXPECT_EQ(result.candidateSentences, std::vector<QStringList>(4));

  ASSERT_EQ(service_.requests().size(), 1u);
  const FakeService::Recorded r = service_.requests()[0];
  EXPECT_EQ(r.path, "/v1/proofread");
  EXPECT_EQ(r.header("Authorization"), "Bearer token-1");
  // The header must equal the key computed separately from the same sentences, identifier and
  // dialect mode.
  EXPECT_EQ(r.header("X-Request-ID"), Translator::proofreadRequestKey(kFour, QStringLiteral("run-1"), "mandarin").toUtf8());
  EXPECT_EQ(r.header("X-App-Platform"), "macos");
  EXPECT_EQ(r.json(), (json{{"sentences", {"今天我们聊聊人工智能", "它的发展非常快", "大家好", "谢谢"}},
                            {"dialectMode", "mandarin"},
                            {"recognitionRequestId", "run-1"}}));

  // An empty identifier is left out of the body.
  proofread(account(), kFour, QStringLiteral(""));
  EXPECT_FALSE(service_.requests().back().json().contains("recognitionRequestId"));
  // A length of 32 is the random form of the key, which an empty identifier gets here too.
  EXPECT_EQ(service_.requests().back().header("X-Request-ID")->size(), 32);

  std::vector<std::chrono::milliseconds> timeouts;
  client_.setRequestObserver([&](const HTTPClientSession::Request& request) { timeouts.push_back(request.timeout); });
  proofread(account());
  // The observer holds a reference to the local vector, so it is detached before that vector goes
  // away.
  client_.setRequestObserver(nullptr);
  // Comparing the whole vector checks two things: the request carries a 180-second timeout, and
  // the call makes exactly one request.
  EXPECT_EQ(timeouts, std::vector<std::chrono::milliseconds>{180s});
}

TEST_F(ProofreadChineseTest, RepliesAndFailures) {
  struct Row {
    const char* name;
    Reply reply;
    std::string expected;
  };
  // A 200 whose body can't be used is badResponse, an error status is http, and a broken exchange
  // is transport. The bare array is valid JSON but still fails, because the reply has to be an
  // object.
  const std::vector<Row> rows = {
      {"three sentences for four", proofreadReply(json::object(), 3), "badResponse"},
      {"service error", Reply::json(500, {{"error", "校对服务繁忙"}}), "http"},
      {"array", Reply::json(200, json::array({1})), "badResponse"},
      {"not JSON", Reply::raw(200, "<html>"), "badResponse"},
      {"garbage", Reply::of(Reply::Kind::garbage), "transport"},
      {"dropped", Reply::of(Reply::Kind::drop), "transport"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    service_.script("/v1/proofread", row.reply);
    EXPECT_EQ(failure(account()), row.expected);
  }
  // The table compares only the case name; this second call catches the concrete type to check
  // that the service's own message reaches the description.
  service_.script("/v1/proofread", Reply::json(500, {{"error", "校对服务繁忙"}}));
  try {
    proofread(account());
  } catch (const AccountClient::ClientError& e) {
    EXPECT_EQ(e.errorDescription(), "校对服务繁忙");
  }
}

TEST_F(ProofreadChineseTest, UnauthorizedAndUpgradeReachTheNotificationCentre) {
  std::vector<QString> posted;
  auto connection = QObject::connect(&NotificationCenter::shared(), &NotificationCenter::posted,
                                     [&](const QString& name, const QVariant&) { posted.push_back(name); });
  // The 426 goes first because it leaves the session in place. After the 401 the session is gone,
  // and account() would have nothing to bind to.
  service_.script("/v1/proofread", Reply::json(426, {{"error", "请升级"}}));
  EXPECT_EQ(failure(account()), "http");
  service_.script("/v1/proofread", Reply::json(401, {{"error", "登录失效"}}));
  // The session went with the 401, so the call ends as a cancellation.
  EXPECT_EQ(failure(account()), "cancelled");
  // The notification centre is shared and outlives this test, while the lambda refers to a local
  // vector.
  QObject::disconnect(connection);
  EXPECT_EQ(posted, (std::vector<QString>{AccountClient::vorlUpgradeRequired, AccountClient::accountChanged}));
  EXPECT_FALSE(AccountSession::current());
}

TEST_F(ProofreadChineseTest, ModesEmptyInputPreviewAndEvaluation) {
  // The two rounds build preview mode (true, false) and evaluation mode (false, true); in both,
  // empty input gives an empty result.
  for (bool preview : {false, true}) {
    const Translator::ProofreadResult empty = proofread(Translator(preview, !preview, std::nullopt, client_), {});
    EXPECT_TRUE(empty.sentences.isEmpty());
    EXPECT_TRUE(empty.suspectIndices.empty());
    EXPECT_TRUE(empty.candidateSentences.empty());
  }
  // Preview returns the input sentences unchanged with one empty candidate list each. The request
  // check below covers this call and both empty ones.
  const Translator::ProofreadResult previewed =
      proofread(Translator(true, false, std::nullopt, client_), {"一", "二", "三"});
  EXPECT_EQ(previewed.sentences, (QStringList{"一", "二", "三"}));
  EXPECT_EQ(previewed.candidateSentences, std::vector<QStringList>(3));
  EXPECT_TRUE(service_.requests().empty());

  service_.script("/v1/evaluation/proofread", proofreadReply());
  // The fixture saved a session, so it is cleared to show that evaluation works without one: it
  // uses its own path and sends no Authorization header.
  AccountSession::clear();
  EXPECT_EQ(proofread(Translator(false, true, std::nullopt, client_)).sentences.size(), 4);
  ASSERT_EQ(service_.requests().size(), 1u);
  EXPECT_EQ(service_.requests()[0].path, "/v1/evaluation/proofread");
  EXPECT_FALSE(service_.requests()[0].header("Authorization"));

  // Account mode without a session never sends.
  EXPECT_EQ(failure(Translator(false, false, std::nullopt, client_)), "cancelled");
  // Still the single evaluation request, so the cancelled call ended before reaching the service.
  EXPECT_EQ(service_.requests().size(), 1u);
}

TEST_F(ProofreadChineseTest, ASessionChangeDuringTheCallCancelsItEvenWhenTheServiceAnswers) {
  // Signing out and switching to another token are both tried, since either one means the bound
  // session is no longer current.
  for (const auto& change : std::vector<std::function<void()>>{[] { AccountSession::clear(); },
                                                               [] { AccountSession::save(session("token-2")); }}) {
    // The previous round cleared the session, so each round has to start again from token-1.
    AccountSession::save(session("token-1"));
    const Translator bound = account();
    service_.script("/v1/proofread", proofreadReply().held());
    // Recorded requests add up over the rounds, so the thread waits for one more than before, not
    // for a fixed count.
    const size_t before = service_.requests().size();
    // The order matters: the request must have arrived before the session changes, and the reply
    // is released only afterwards. The call therefore receives a valid answer, and only the
    // session change can explain the cancellation.
    std::thread server([&] {
      service_.waitForRequests(before + 1);
      change();
      service_.releaseHeld();
    });
    EXPECT_EQ(failure(bound), "cancelled");
    server.join();
  }
}

TEST_F(ProofreadChineseTest, ACancelMidRequestEndsTheCallPromptly) {
  service_.script("/v1/proofread", proofreadReply().held());
  auto token = CancellationToken::create();
  std::thread canceller([&] {
    service_.waitForRequests(1);
    token->cancel();
  });
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(failure(account(), token), "cancelled");
  // The reply is still held at this point, so the call can't have ended through an answer. The
  // 3-second bound also lies far below the 180-second request timeout.
  EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
  canceller.join();
  service_.releaseHeld();
}

TEST_F(ProofreadChineseTest, MakingATranslatorFollowsPreviewEvaluationAndSession) {
  struct Row {
    const char* name;
    bool localEnvironment;
    std::optional<QByteArray> translationPreview;
    std::optional<QByteArray> recognitionPreview;
    bool allow;
    bool signedIn;
    std::optional<std::pair<bool, bool>> expected;  // previewMode, localRecognitionProofreadMode
  };
  // Preview wins when both variables are set. Evaluation needs the test environment, its variable
  // and the allow flag; otherwise account mode applies, and without a session nothing is made. The
  // prod row has both variables set and still ends in account mode.
  const std::vector<Row> rows = {
      {"preview", true, QByteArray("1"), QByteArray("1"), true, false, std::pair{true, false}},
      {"evaluation", true, std::nullopt, QByteArray("1"), true, false, std::pair{false, true}},
      {"evaluation not allowed", true, std::nullopt, QByteArray("1"), false, true, std::pair{false, false}},
      {"evaluation outside development", false, QByteArray("1"), QByteArray("1"), true, true, std::pair{false, false}},
      {"account", false, std::nullopt, std::nullopt, true, true, std::pair{false, false}},
      {"nobody", false, std::nullopt, std::nullopt, true, false, std::nullopt},
      {"evaluation not allowed, nobody", true, std::nullopt, QByteArray("1"), false, false, std::nullopt},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    // The overrides are declared inside the loop so that they end with each row and don't leak
    // into the next.
    InfoDictionary::ScopedOverride info(InfoDictionary::Values{
        {QStringLiteral("VorlaneEnvironment"), row.localEnvironment ? QStringLiteral("test") : QStringLiteral("prod")}});
    ScopedEnvironment translation("VORL_LOCAL_TRANSLATION_PREVIEW", row.translationPreview);
    ScopedEnvironment recognition("VORL_LOCAL_RECOGNITION_PREVIEW", row.recognitionPreview);
    if (row.signedIn) AccountSession::save(session("token-1")); else AccountSession::clear();
    const std::optional<Translator> made = Translator::make(row.allow);
    ASSERT_EQ(made.has_value(), row.expected.has_value());
    // The rows that expect no translator stop here, since the checks below read both optionals.
    if (!made) continue;
    EXPECT_EQ(made->previewMode(), row.expected->first);
    EXPECT_EQ(made->localRecognitionProofreadMode(), row.expected->second);
    EXPECT_EQ(made->accountSession().has_value(), row.signedIn);
    // Compares addresses: a translator from make uses the shared HTTP session itself, not the
    // fixture's client.
    EXPECT_EQ(&made->requestSession(), &HTTPClientSession::shared());
  }
  // From here the setting comes from the stored defaults, and "dev" is an environment that accepts
  // it, just as "test" accepts the variables above.
  InfoDictionary::ScopedOverride info(InfoDictionary::Values{{QStringLiteral("VorlaneEnvironment"), QStringLiteral("dev")}});
  UserDefaults::standard().set("VorlaneLocalRecognitionPreview", true);
  EXPECT_TRUE(localRecognitionProofreadEnabled());
  // The text "true" doesn't count; the stored value has to be a real boolean.
  UserDefaults::standard().set("VorlaneLocalRecognitionPreview", QStringLiteral("true"));
  EXPECT_FALSE(localRecognitionProofreadEnabled());
  // The standard defaults are shared, so the entry is removed to keep it out of later tests.
  UserDefaults::standard().remove("VorlaneLocalRecognitionPreview");
}

}  // namespace
}  // namespace vorlane
