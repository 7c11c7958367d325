#pragma once

#include "support/fake_service.h"

namespace vorlane::test {

// Scripts the account calls the sign-in screen and the account centre make,
// answered as the real service would for any well-formed request:
// "/v1/auth/login" and "/v1/auth/register" sign the given e-mail in (a token
// valid for a day and the account's user id), "/v1/auth/logout" succeeds, the
// account has no notifications ("/v1/notifications", "/v1/notifications/read"),
// "/v1/auth/captcha" hands out a small slider puzzle that
// "/v1/auth/captcha/verify" accepts at any offset, and the two code requests
// answer with the development code below.
void answerAccountCalls(FakeService& service);

inline constexpr const char* standInDevCode = "246810";

}  // namespace vorlane::test
