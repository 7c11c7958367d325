/*
 * Gives glossary tests a private environment and a fake of the sync endpoint. Settings for the
 * whole process are made once before the first test, while the fixture resets the account session
 * and its clock around each one. The fake keeps a growing list of states per token and uses the
 * list's length as the cursor, so a client is sent just what was appended since its last request.
 */
#include "glossary_test_support.h"

#include "platform/process/private_temporary_folder.h"
#include "support/test_paths.h"

#include <QCoreApplication>
#include <QFile>

#include <memory>

namespace vorlane::test {
namespace {

using nlohmann::json;

class GlossaryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    // QCoreApplication keeps references to these, so they must outlive this call.
    static int argc = 1;
    static char name[] = "glossary_test";
    static char* argv[] = {name, nullptr};
    if (QCoreApplication::instance() == nullptr) new QCoreApplication(argc, argv);
    home_ = std::make_unique<PrivateTemporaryFolder>(PrivateTemporaryFolder::create(uniqueName("vorlane-glossary-test")));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home_->filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home_->filePath(QStringLiteral("data"))));
    // Values inherited from the developer's shell would otherwise reach the tests.
    for (const char* variable : {"VORL_API", "VORL_ENV", "VORL_E2E"}) qunsetenv(variable);
  }
  void TearDown() override { home_.reset(); }

 private:
  std::unique_ptr<PrivateTemporaryFolder> home_;
};

// Registers during static initialisation, before the tests run. GoogleTest takes ownership and
// deletes the environment.
const auto* const registered = ::testing::AddGlobalTestEnvironment(new GlossaryEnvironment);

}  // namespace

void GlossaryTest::SetUp() {
  ASSERT_TRUE(folder_.isValid());
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting([] { return kNow; });
}

void GlossaryTest::TearDown() {
  AccountSession::clear();
  AccountSession::resetForTesting();
  AccountSession::setClockForTesting(nullptr);
  storage_.reset();
}

AccountSession::Stored GlossaryTest::session(const QString& email, const QString& token) {
  return AccountSession::Stored{email, token, kNow + 3600, std::nullopt};
}

// Returns null if the file cannot be opened; content that is not JSON throws.
json GlossaryTest::file(const GlossaryStore& store, const QString& account) const {
  QFile f(store.fileURL(account));
  if (!f.open(QIODevice::ReadOnly)) return nullptr;
  return json::parse(f.readAll().toStdString());
}

FakeGlossaryService::FakeGlossaryService(FakeService& service) {
  // The handler holds the ledger itself, not this object.
  service.scriptHandler(QStringLiteral("/v1/glossary/sync"),
                        [ledger = ledger_](const FakeService::Recorded& request) { return ledger->answer(request); });
}

void FakeGlossaryService::add(const std::string& token, State state) {
  std::lock_guard held(ledger_->lock);
  ledger_->byToken[token].push_back(std::move(state));
}

std::vector<FakeGlossaryService::State> FakeGlossaryService::states(const std::string& token) const {
  std::lock_guard held(ledger_->lock);
  // Uses find because operator[] would create a list for an unknown token.
  const auto it = ledger_->byToken.find(token);
  return it == ledger_->byToken.end() ? std::vector<State>{} : it->second;
}

FakeService::Reply FakeGlossaryService::Ledger::answer(const FakeService::Recorded& request) {
  const auto authorization = request.header("Authorization");
  if (!authorization || !authorization->startsWith("Bearer ")) {
    return FakeService::Reply::json(401, {{"error", "未登录"}});
  }
  const std::string token = authorization->mid(7).toStdString();
  const json body = request.json();
  std::lock_guard held(lock);
  std::vector<State>& states = byToken[token];
  size_t since = 0;
  if (body.contains("since")) since = std::stoul(body["since"].get<std::string>());
  json terms = json::array();
  // Runs before the request's changes are appended, so a client is not sent its own changes back.
  for (size_t i = since; i < states.size(); ++i) {
    terms.push_back({{"term", states[i].term}, {"source", states[i].source}, {"deleted", states[i].deleted}});
  }
  for (const json& change : body["changes"]) {
    states.push_back({change["term"], change["source"], change["deleted"]});
  }
  // Counted after appending: one state and a batch of 500 give 501.
  FakeService::Reply reply = FakeService::Reply::json(200, {{"terms", terms}, {"cursor", std::to_string(states.size())}});
  // Applies to one reply, whose changes are already recorded.
  if (holdNext) {
    holdNext = false;
    return reply.held();
  }
  return reply;
}

}  // namespace vorlane::test
