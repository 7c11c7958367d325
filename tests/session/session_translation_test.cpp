/*
 * Drives a ProjectSession's translation from the press to an applied, refused or dropped reply,
 * with FakeService answering /v1/translate. Most tests build a session with confirmedSession(),
 * press through translateIfChineseConfirmed(), wait in translationEnded() and then read the text,
 * message and counter the session shows. Replies of kind hold stop a request halfway, so a test
 * can change the session before releaseHeld() lets the answer through. Two tests skip the press
 * and call reportTranslationProgress() and applyTranslationReply() directly, with a generation,
 * language or token of their choosing.
 */
#include "session_test_support.h"

#include "core/user_defaults.h"
#include "session/domain_error.h"
#include "snapshot/busy_state.h"
#include "support/fake_service.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>

namespace vorlane::test {
namespace {

using nlohmann::json;
using Reply = FakeService::Reply;
using Language = Translator::TargetLanguage;
using Stage = ProjectSession::Stage;

// The busy set is shared by sessions, so the question is whether this session's id is in it, not
// whether the set is empty.
bool busy(const ProjectSession& session) { return BusyState::shared().activeTasks.contains(session.id()); }

// Answers every batch with "<sentence> [<language>]".
Reply echo(const FakeService::Recorded& request) {
  // The request must carry both "sentences" and "targetLanguage": on a const json, operator[]
  // cannot insert a missing key and must not be used for one.
  const json body = request.json();
  json translations = json::array();
  for (const json& s : body["sentences"])
    translations.push_back(s.get<std::string>() + " [" + body["targetLanguage"].get<std::string>() + "]");
  return Reply::json(200, {{"translations", translations}});
}

// Times are made up from the position: each line lasts 1.5 and the next starts 2 after it, so
// three texts give 0 to 1.5, 2 to 3.5 and 4 to 5.5, without overlap.
std::vector<SubtitleItem> lines(std::initializer_list<const char*> texts) {
  std::vector<SubtitleItem> out;
  double t = 0;
  for (const char* text : texts) {
    out.push_back(line(QString::fromUtf8(text), t, t + 1.5));
    t += 2;
  }
  return out;
}

QStringList texts(const std::vector<SubtitleItem>& items) {
  QStringList out;
  for (const auto& item : items) out.push_back(item.text);
  return out;
}

// Holds one session at a time, beside a service that lives for the whole test. Request counts
// therefore add up across the passes of a loop, while the session is new in each.
class SessionTranslationTest : public SessionTest {
 protected:
  void SetUp() override {
    SessionTest::SetUp();
    api_.emplace("VORL_API", service_.baseURL().toUtf8());
    // The same token is written into the hand-made requests of
    // ReplyChecksComeInOrderWithDomainAndCode; change both together, or those replies are dropped
    // as another account's.
    signIn(QStringLiteral("user@example.com"), QStringLiteral("token-1"));
  }
  void TearDown() override {
    // Held replies go first: a test that stopped at a failed ASSERT may have left one waiting, and
    // the wait below would then have no answer to end it. The session is destroyed only after its
    // task is gone, and the environment is restored after that.
    service_.releaseHeld();
    if (session_) waitUntil([&] { return !session_->translationTask; });
    session_.reset();
    api_.reset();
    SessionTest::TearDown();
  }

  // A finished task of three confirmed lines.
  ProjectSession& confirmedSession(SessionServices services = {}) {
    // The assignment destroys the session of an earlier call, so a reference from that call is
    // dead afterwards. Loops take a new reference in each pass for this reason.
    session_ = makeSession(services);
    session_->setItems(lines({"大家好", "今天讲翻译", "谢谢"}));
    session_->setStage(Stage::done);
    session_->setChineseConfirmed(true);
    return *session_;
  }

  // Waits for the task handle and the translating flag together, since they are separate state and
  // a test that reads results after only one has cleared could look too early. False means that
  // the wait gave up, hence the ASSERT_TRUE around the calls.
  bool translationEnded() {
    return waitUntil([&] { return !session_->translationTask && !session_->translating(); });
  }

  FakeService service_;
  std::optional<ScopedEnvironment> api_;
  std::unique_ptr<ProjectSession> session_;
};

// A refused press leaves a message but no task and no request. Two accepted presses in a row must
// give one request, not two.
TEST_F(SessionTranslationTest, UnconfirmedChineseIsRefusedAndTwoPressesStartOneTask) {
  ProjectSession& session = confirmedSession();
  session.setChineseConfirmed(false);
  session.translateIfChineseConfirmed();
  EXPECT_EQ(session.errorMessage(), QStringLiteral("请先逐条检查并确认中文字幕，再进行翻译"));
  EXPECT_FALSE(session.translationTask);
  settle();
  EXPECT_TRUE(service_.requests().empty());

  // The refusal's message is removed by hand, so the nullopt expected at the end speaks for the
  // second half alone.
  session.setErrorMessage(std::nullopt);
  session.setChineseConfirmed(true);
  service_.scriptHandler("/v1/translate", echo);
  session.translateIfChineseConfirmed();
  // Pressed again before anything is waited for, while the first translation is still under way.
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(translationEnded());
  settle();
  EXPECT_EQ(service_.requests("/v1/translate").size(), 1u);
  EXPECT_EQ(session.errorMessage(), std::nullopt);
  EXPECT_EQ(session.english(), (QStringList{"大家好 [en]", "今天讲翻译 [en]", "谢谢 [en]"}));
}

// Drafts win over items only when they hold at least one line; an empty draft list counts like
// none. In the first case two drafts are sent although the session has three items.
TEST_F(SessionTranslationTest, SendsTheDraftsElseTheItems) {
  service_.scriptHandler("/v1/translate", echo);
  struct Case {
    const char* name;
    std::optional<std::vector<SubtitleItem>> drafts;
    QStringList sent;
  };
  const std::vector<Case> cases = {
      {"drafts", lines({"草稿一", "草稿二"}), {"草稿一", "草稿二"}},
      {"empty drafts", std::vector<SubtitleItem>{}, {"大家好", "今天讲翻译", "谢谢"}},
      {"no drafts", std::nullopt, {"大家好", "今天讲翻译", "谢谢"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProjectSession& session = confirmedSession();
    session.setReviewDraftItems(c.drafts);
    // Earlier passes have left their requests in the service, so the count is compared with the
    // one before the press: the first pass expects 1, the second 2, the third 3.
    const size_t before = service_.requests().size();
    session.translateIfChineseConfirmed();
    ASSERT_TRUE(translationEnded());
    const auto requests = service_.requests("/v1/translate");
    ASSERT_EQ(requests.size(), before + 1);
    const json body = requests.back().json();
    QStringList sent;
    for (const json& s : body["sentences"]) sent.push_back(QString::fromStdString(s.get<std::string>()));
    EXPECT_EQ(sent, c.sent);
    // The sources record the texts that were sent, so with drafts they follow the drafts and not
    // the items.
    ASSERT_TRUE(session.reviewDraftTranslationSources());
    EXPECT_EQ(session.reviewDraftTranslationSources()->size(), size_t(c.sent.size()));
    EXPECT_EQ(session.reviewDraftTranslationSources()->front(), c.sent.front());
  }

  // No lines at all: an empty request that never reaches the service.
  ProjectSession& empty = confirmedSession();
  empty.setItems({});
  const size_t before = service_.requests().size();
  empty.translateIfChineseConfirmed();
  ASSERT_TRUE(translationEnded());
  EXPECT_EQ(service_.requests().size(), before);
  // An empty list, not nullopt: translating nothing counts as a finished translation, while
  // nullopt stands for no translation at all.
  EXPECT_EQ(empty.english(), QStringList{});
  EXPECT_EQ(empty.reviewDraftTranslationSources(), std::vector<std::optional<QString>>{});
  EXPECT_EQ(empty.translateProgress(), QStringLiteral("0/0"));
}

TEST_F(SessionTranslationTest, SuccessAppliesTheReplyAndMovesHighPositionsDown) {
  service_.scriptHandler("/v1/translate", echo);
  // Each pair is posY before and after. A value below -460 is brought to -460, so -520 and -470
  // both end there; -460 and -300 stay, and an unset position stays unset instead of receiving a
  // number.
  const std::vector<std::pair<std::optional<int>, std::optional<int>>> positions = {
      {-520, -460}, {-470, -460}, {-300, -300}, {std::nullopt, std::nullopt}, {-460, -460}};
  for (const auto& [before, after] : positions) {
    // The unset position is traced as 0, which no other pair uses.
    SCOPED_TRACE(before.value_or(0));
    ProjectSession& session = confirmedSession();
    FCPXMLGenerator::Style style = session.style();
    style.posY = before;
    session.setStyle(style);
    session.setTargetLanguage(Language::japanese);
    session.translateIfChineseConfirmed();
    // Either sign is enough right after the press, so the test does not depend on which of them is
    // set first.
    EXPECT_TRUE(busy(session) || session.translationTask);
    ASSERT_TRUE(translationEnded());
    EXPECT_EQ(session.english(), (QStringList{"大家好 [ja]", "今天讲翻译 [ja]", "谢谢 [ja]"}));
    EXPECT_EQ(session.reviewDraftTranslationSources(),
              (std::vector<std::optional<QString>>{QStringLiteral("大家好"), QStringLiteral("今天讲翻译"),
                                                   QStringLiteral("谢谢")}));
    EXPECT_EQ(session.style().posY, after);
    EXPECT_FALSE(session.translating());
    EXPECT_FALSE(busy(session));
    EXPECT_TRUE(session.chineseConfirmed());
    EXPECT_EQ(session.translateProgress(), QStringLiteral("3/3"));
    EXPECT_EQ(session.errorMessage(), std::nullopt);
  }
}

// A batch holds at most 500 lines, so 501 is the smallest count that needs a second request, here
// with a single line in it.
TEST_F(SessionTranslationTest, FiveHundredAndOneLinesGoInTwoBatchesWithACounter) {
  service_.scriptHandler("/v1/translate", echo);
  ProjectSession& session = confirmedSession();
  std::vector<SubtitleItem> many;
  for (int i = 0; i < 501; ++i) many.push_back(line(QStringLiteral("第%1句").arg(i), i, i + 0.9));
  session.setItems(many);
  QStringList counter;
  // Connected before the press, because the opening "0/501" is part of the expected list.
  QObject::connect(&session, &ProjectSession::translateProgressChanged,
                   [&] { counter.push_back(session.translateProgress()); });
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(translationEnded());
  EXPECT_EQ(service_.requests("/v1/translate").size(), 2u);
  ASSERT_TRUE(session.english());
  EXPECT_EQ(session.english()->size(), 501);
  // Index 500 is the only line of the second batch; finding it last shows that the batches are
  // joined in order.
  EXPECT_EQ(session.english()->at(500), QStringLiteral("第500句 [en]"));
  settle();
  // The whole list is compared, so a repeated or additional counter value fails as well as a
  // missing one.
  EXPECT_EQ(counter, (QStringList{"0/501", "500/501", "501/501"}));
}

// A failed request leaves the earlier translation, the drafts and the confirmation as they were.
// The message is a fixed prefix followed by the service's own error text if it sent one, or by a
// general format message if the body cannot be used.
TEST_F(SessionTranslationTest, ServiceFailuresShowTheClientsMessageAndTouchNothing) {
  struct Case {
    const char* name;
    Reply reply;
    QString message;
  };
  const std::vector<Case> cases = {
      {"500", Reply::json(500, {{"error", "翻译服务暂不可用"}}), QStringLiteral("翻译失败：翻译服务暂不可用")},
      {"not JSON", Reply::raw(200, "<html>oops</html>", "text/html"), QStringLiteral("翻译失败：服务响应格式异常")},
      // The client itself refuses a batch of the wrong length.
      {"one line short", Reply::json(200, {{"translations", {"a", "b"}}}),
       QStringLiteral("翻译失败：服务响应格式异常")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    service_.script("/v1/translate", c.reply);
    ProjectSession& session = confirmedSession();
    // An earlier translation is put in place so that a failure which cleared or replaced it would
    // show.
    session.setEnglish(QStringList{"hello", "translation", "thanks"});
    session.setReviewDraftItems(lines({"大家好", "今天讲翻译", "谢谢"}));
    session.translateIfChineseConfirmed();
    ASSERT_TRUE(translationEnded());
    EXPECT_EQ(session.errorMessage(), c.message);
    EXPECT_EQ(session.english(), (QStringList{"hello", "translation", "thanks"}));
    EXPECT_TRUE(session.chineseConfirmed());
    EXPECT_EQ(texts(*session.reviewDraftItems()), (QStringList{"大家好", "今天讲翻译", "谢谢"}));
    EXPECT_EQ(session.reviewDraftTranslationSources(), std::nullopt);
    EXPECT_FALSE(busy(session));
  }
}

TEST_F(SessionTranslationTest, AReplyOfTheWrongCountIsRefusedWithCodeTwo) {
  SessionServices services;
  // Replaces the client, which would refuse a short reply itself, so that the session's own count
  // check is reached. mid(1) drops the first sentence: three are asked for and two come back.
  services.translate = [](const Translator&, const QStringList& sentences, Language, const Translator::Progress&,
                          const std::shared_ptr<CancellationToken>&) { return sentences.mid(1); };
  ProjectSession& session = confirmedSession(services);
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(translationEnded());
  EXPECT_EQ(session.errorMessage(), QStringLiteral("翻译失败：译文条数与中文字幕不一致"));
  EXPECT_EQ(session.english(), std::nullopt);
}

TEST_F(SessionTranslationTest, NoTranslatorSaysToSignIn) {
  // SetUp has already signed in, so the account is cleared before the session is made and the
  // press finds no translator.
  AccountSession::clear();
  ProjectSession& session = confirmedSession();
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(translationEnded());
  EXPECT_EQ(session.errorMessage(), QStringLiteral("翻译失败：请先登录Vorlane 账号"));
  EXPECT_EQ(session.english(), std::nullopt);
  EXPECT_TRUE(service_.requests().empty());
}

// What happens to a reply when the task changes while it is awaited.
TEST_F(SessionTranslationTest, ChangesDuringTheWaitDecideTheReply) {
  // A nullopt message means the reply is dropped without a word, as after a sign-out or a cancel.
  // Edits and a language switch are told to the user, and a translation typed meanwhile wins over
  // the reply.
  struct Case {
    const char* name;
    std::function<void(ProjectSession&)> change;
    std::optional<QString> message;
    std::optional<QStringList> english;
  };
  const std::vector<Case> cases = {
      {"translation edited",
       [](ProjectSession& s) { s.setEnglish(QStringList{"typed by hand", "", ""}); },
       QStringLiteral("翻译失败：翻译期间译文已被修改，已保留当前人工译文"), QStringList{"typed by hand", "", ""}},
      {"Chinese line edited",
       [](ProjectSession& s) {
         auto items = s.items();
         items[1].text = QStringLiteral("今天讲字幕");
         s.setItems(items);
       },
       QStringLiteral("翻译失败：翻译期间中文字幕发生变化，请重新生成"), std::nullopt},
      {"language switched", [](ProjectSession& s) { s.setTargetLanguage(Language::korean); },
       QStringLiteral("翻译失败：翻译期间目标语言发生变化，请重新生成"), std::nullopt},
      {"signed out", [](ProjectSession&) { AccountSession::clear(); }, std::nullopt, std::nullopt},
      {"signed out, change announced", [](ProjectSession&) {
         AccountSession::clear();
         announceAccountChange();
       }, std::nullopt, std::nullopt},
      {"cancelled", [](ProjectSession& s) { s.cancel(false); }, std::nullopt, std::nullopt},
  };
  service_.scriptHandler("/v1/translate", [](const FakeService::Recorded& r) {
    Reply reply = echo(r);
    reply.kind = Reply::Kind::hold;
    return reply;
  });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Two of the cases sign out, so each pass signs in again before it makes its session.
    signIn(QStringLiteral("user@example.com"), QStringLiteral("token-1"));
    ProjectSession& session = confirmedSession();
    const size_t before = service_.requests().size();
    session.translateIfChineseConfirmed();
    // The change must fall between request and reply; made before the request had arrived, it
    // could alter what is sent instead.
    ASSERT_TRUE(waitUntil([&] { return service_.requests().size() == before + 1; }));
    EXPECT_TRUE(session.translating());
    EXPECT_TRUE(busy(session));
    c.change(session);
    service_.releaseHeld();
    ASSERT_TRUE(translationEnded());
    settle();
    EXPECT_EQ(session.errorMessage(), c.message);
    EXPECT_EQ(session.english(), c.english);
    EXPECT_FALSE(busy(session));
    EXPECT_TRUE(session.chineseConfirmed());
  }
}

// Both batches are held, so the test releases twice. The language changes before the first answer,
// so the 500 lines that come back no longer count and the counter stays at its opening value.
TEST_F(SessionTranslationTest, ProgressOfTheOldLanguageNoLongerMovesTheCounter) {
  service_.scriptHandler("/v1/translate", [](const FakeService::Recorded& r) {
    Reply reply = echo(r);
    reply.kind = Reply::Kind::hold;
    return reply;
  });
  ProjectSession& session = confirmedSession();
  std::vector<SubtitleItem> many;
  for (int i = 0; i < 501; ++i) many.push_back(line(QStringLiteral("第%1句").arg(i), i, i + 0.9));
  session.setItems(many);
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(waitUntil([&] { return service_.requests().size() == 1; }));
  session.setTargetLanguage(Language::french);
  service_.releaseHeld();
  // The second batch is still sent after the switch; the language is only judged against the
  // finished reply, which is then refused.
  ASSERT_TRUE(waitUntil([&] { return service_.requests().size() == 2; }));
  service_.releaseHeld();
  ASSERT_TRUE(translationEnded());
  settle();
  EXPECT_EQ(session.translateProgress(), QStringLiteral("0/501"));
  EXPECT_EQ(session.errorMessage(), QStringLiteral("翻译失败：翻译期间目标语言发生变化，请重新生成"));
}

TEST_F(SessionTranslationTest, ProgressReportsDuringProcessing) {
  ProjectSession& session = confirmedSession();
  session.setTargetLanguage(Language::spanish);
  session.setStage(Stage::processing);
  const QUuid generation = session.runGeneration;
  struct Case {
    int done, total;
    double progress;
  };
  // Translation fills the stretch from 0.8 to 0.98 of the whole run: 5 of 10 gives 0.8 + 0.18 *
  // 0.5 = 0.89. A total of 0 counts as complete, which also avoids a division by zero.
  for (const Case& c : {Case{0, 10, 0.8}, Case{5, 10, 0.89}, Case{10, 10, 0.98}, Case{0, 0, 0.98}}) {
    session.reportTranslationProgress(c.done, c.total, generation, Language::spanish);
    EXPECT_DOUBLE_EQ(session.progress(), c.progress) << c.done << "/" << c.total;
    EXPECT_EQ(session.translateProgress(), QStringLiteral("%1/%2").arg(c.done).arg(c.total));
    EXPECT_EQ(session.progressLabel(), QStringLiteral("翻 译 西班牙语"));
  }

  // Stale reports change nothing; outside processing only the counter moves.
  session.reportTranslationProgress(3, 7, QUuid::createUuid(), Language::spanish);
  session.reportTranslationProgress(3, 7, generation, Language::german);
  EXPECT_EQ(session.translateProgress(), QStringLiteral("0/0"));
  session.setStage(Stage::done);
  session.setProgressLabel(QStringLiteral("完 成"));
  session.reportTranslationProgress(3, 7, generation, Language::spanish);
  EXPECT_EQ(session.translateProgress(), QStringLiteral("3/7"));
  // Still the value of the last accepted report during processing; 3 of 7 would have given about
  // 0.877.
  EXPECT_DOUBLE_EQ(session.progress(), 0.98);
  EXPECT_EQ(session.progressLabel(), QStringLiteral("完 成"));
}

// The checks in their order, on a recorded request, without the service.
TEST_F(SessionTranslationTest, ReplyChecksComeInOrderWithDomainAndCode) {
  ProjectSession& session = confirmedSession();
  // Builds a request that agrees with the session as it stands now. Each check below spoils chosen
  // fields of a new one, so the code that comes back names the check that stopped it.
  const auto request = [&] {
    ProjectSession::TranslationRequest r;
    r.sentences = texts(session.items());
    r.english = session.english();
    r.language = session.targetLanguage();
    r.generation = session.runGeneration;
    r.accessToken = QStringLiteral("token-1");
    return r;
  };
  const QStringList three{"a", "b", "c"};
  // Gives the code of the refusal, or 0 if the reply was applied. The translating flag is set by
  // hand, as no task runs here, and a refusal has to clear it.
  const auto codeOf = [&](const ProjectSession::TranslationRequest& r, const QStringList& reply) -> int {
    const auto task = CancellationToken::create();
    session.setTranslating(true);
    try {
      session.applyTranslationReply(r, reply, *task);
    } catch (const DomainError& e) {
      EXPECT_EQ(e.domain(), QStringLiteral("com.vorlane.translation"));
      EXPECT_FALSE(session.translating());
      return e.code();
    }
    return 0;
  };
  auto r = request();
  // Language, lines and count are all wrong at once, and the language is reported. The following
  // cases remove one fault at a time, which fixes the order as 3, 1, 2, 4.
  r.language = Language::german;
  r.sentences = {"x"};
  EXPECT_EQ(codeOf(r, {}), 3) << "language before lines and count";
  r = request();
  r.sentences = {"x", "y", "z"};
  EXPECT_EQ(codeOf(r, {}), 1) << "lines before count";
  r = request();
  // The session has no translation yet, so "old" looks like an edit made since the request. The
  // same request gives 2 with one line and 4 with three, because the count is looked at first.
  r.english = QStringList{"old"};
  EXPECT_EQ(codeOf(r, {"a"}), 2) << "count before edits";
  EXPECT_EQ(codeOf(r, three), 4);
  EXPECT_EQ(codeOf(request(), three), 0);
  EXPECT_EQ(session.english(), three);

  // Dropped replies: a cancelled task, a newer generation, another account.
  const auto cancelled = CancellationToken::create();
  cancelled->cancel();
  session.setTranslating(true);
  EXPECT_THROW(session.applyTranslationReply(request(), three, *cancelled), CancellationError);
  EXPECT_FALSE(session.translating());
  r = request();
  // A reply from an older run is dropped without clearing the flag, since the flag now belongs to
  // the run that replaced it.
  r.generation = QUuid::createUuid();
  session.setTranslating(true);
  EXPECT_THROW(session.applyTranslationReply(r, three, *CancellationToken::create()), CancellationError);
  EXPECT_TRUE(session.translating()) << "a newer run owns the state";
  r = request();
  // The flag is still true from the case above, so finding it false afterwards shows that this
  // drop does clear it.
  r.accessToken = std::nullopt;
  EXPECT_THROW(session.applyTranslationReply(r, three, *CancellationToken::create()), CancellationError);
  EXPECT_FALSE(session.translating());
}

}  // namespace
}  // namespace vorlane::test

namespace vorlane::test {
namespace {

TEST_F(SessionTranslationTest, AStartDuringATranslationStopsItAndALaterOneStartsNormally) {
  service_.scriptHandler("/v1/translate", [](const FakeService::Recorded& r) {
    Reply reply = echo(r);
    reply.kind = Reply::Kind::hold;
    return reply;
  });
  ProjectSession& session = confirmedSession();
  // The missing file makes the run end quickly by itself, back at idle.
  session.setMediaURL(folder_.filePath(QStringLiteral("missing.wav")));
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(waitUntil([&] { return service_.requests().size() == 1; }));
  session.start();
  // Checked without waiting: start() must have let go of the translation by the time it returns.
  EXPECT_FALSE(session.translating());
  EXPECT_FALSE(session.translationTask);
  // The run fails on the missing media; nothing is left busy.
  ASSERT_TRUE(waitUntil([&] { return session.stage() == Stage::idle; }));
  EXPECT_FALSE(busy(session));
  // The old reply is released only after the run has ended, and must not be applied this late.
  service_.releaseHeld();
  settle();
  EXPECT_EQ(session.english(), std::nullopt);

  service_.scriptHandler("/v1/translate", echo);
  // Message and confirmation are set by hand, so the second press does not depend on what the
  // failed run left behind.
  session.setErrorMessage(std::nullopt);
  session.setChineseConfirmed(true);
  session.translateIfChineseConfirmed();
  ASSERT_TRUE(translationEnded());
  EXPECT_EQ(session.english(), (QStringList{"大家好 [en]", "今天讲翻译 [en]", "谢谢 [en]"}));
  EXPECT_EQ(session.errorMessage(), std::nullopt);
}

}  // namespace
}  // namespace vorlane::test
