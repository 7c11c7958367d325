/*
 * Sends back the `sentences` array found in the request body, under `sentences` for proofreading
 * and under `translations` for translation.
 */
#include "support/echo_service.h"

namespace vorlane::test {
namespace {

nlohmann::json sentencesOf(const FakeService::Recorded& request) {
  try {
    const nlohmann::json body = request.json();
    const auto it = body.find("sentences");
    if (it != body.end() && it->is_array()) return *it;
  } catch (const std::exception&) {
  }
  // A body without a `sentences` array ends here too, so the reply is still a 200 with an empty
  // list.
  return nlohmann::json::array();
}

}  // namespace

void answerByEcho(FakeService& service) {
  service.scriptHandler(QStringLiteral("/v1/proofread"), [](const FakeService::Recorded& request) {
    return FakeService::Reply::json(200, {{"sentences", sentencesOf(request)}});
  });
  service.scriptHandler(QStringLiteral("/v1/translate"), [](const FakeService::Recorded& request) {
    return FakeService::Reply::json(200, {{"translations", sentencesOf(request)}});
  });
}

}  // namespace vorlane::test
