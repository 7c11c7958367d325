#pragma once

// The whole workspace window in a view test: the fake service it talks to
// and waiting for what the window does.

#include "support/fake_service.h"
#include "support/scoped_environment.h"

#include <functional>

namespace vorlane::test {

// The service's address, volatile sign-in storage and neither test mode,
// for as long as it lives.
struct WindowService {
  FakeService service;
  ScopedEnvironment api{"VORL_API", service.baseURL().toUtf8()};
  ScopedEnvironment storage{"VORL_ACCOUNT_STORAGE", "volatile"};
  ScopedEnvironment scenario{"VORL_E2E", std::nullopt};
  ScopedEnvironment updateMode{"VORL_UPDATE_E2E", std::nullopt};
};

// Runs the event loop until `until` holds or the limit passes; with
// `stepAnimations` the view tests' animation clock moves along with it.
bool settleWindow(const std::function<bool()>& until, bool stepAnimations = false, int limitMs = 20'000);

}  // namespace vorlane::test
