#pragma once

#include "support/fake_service.h"

namespace vorlane::test {

// Scripts the two service calls a scenario run makes to answer by echo:
// "/v1/proofread" returns the sentences it was sent unchanged and
// "/v1/translate" returns them as their own translations.
void answerByEcho(FakeService& service);

}  // namespace vorlane::test
