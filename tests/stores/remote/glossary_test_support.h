#pragma once

#include "service/account_session.h"
#include "stores/remote/glossary_store.h"
#include "support/fake_service.h"
#include "support/scoped_environment.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>

namespace vorlane::test {

// A glossary test: an application object, private data and configuration
// folders, volatile session storage, a fixed session clock and a folder of
// its own for the glossary files.
class GlossaryTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  static constexpr double kNow = 1'800'000'000;
  static AccountSession::Stored session(const QString& email, const QString& token);
  QString base() const { return folder_.path() + QStringLiteral("/glossary"); }
  // The store's file as JSON (null when missing).
  nlohmann::json file(const GlossaryStore& store, const QString& account) const;

  QTemporaryDir folder_;
  std::optional<ScopedEnvironment> storage_;
};

// The service's side of "/v1/glossary/sync": per token a list of term states
// in order with a cursor (the count of states so far). A request's changes
// are appended after the reply's states are chosen, so a client gets back
// only what others changed.
class FakeGlossaryService {
 public:
  struct State {
    std::string term;
    std::string source;
    bool deleted = false;
  };

  explicit FakeGlossaryService(FakeService& service);

  // States the service holds for a token, as if another device sent them.
  void add(const std::string& token, State state);
  std::vector<State> states(const std::string& token) const;
  // The next reply waits for FakeService::releaseHeld().
  void holdNext() {
    std::lock_guard held(ledger_->lock);
    ledger_->holdNext = true;
  }

 private:
  // Shared with the service's handler, which may still answer on the
  // service's thread after this object is gone.
  struct Ledger {
    std::mutex lock;
    std::map<std::string, std::vector<State>> byToken;
    bool holdNext = false;
    FakeService::Reply answer(const FakeService::Recorded& request);
  };

  std::shared_ptr<Ledger> ledger_ = std::make_shared<Ledger>();
};

}  // namespace vorlane::test
