// The proofreading call of a recognition run through the service.
#include "service/account_client.h"
#include "service/translator.h"

#include "platform/digest/sha256.h"

#include <QUuid>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace vorlane {
namespace {

using nlohmann::json;

// Starts from json::array() so that an empty list is written as [] and not as null.
json stringArray(const QStringList& strings) {
  json array = json::array();
  for (const QString& s : strings) array.push_back(s.toStdString());
  return array;
}

// An empty identifier counts as none, for the body and the key alike.
bool hasIdentifier(const std::optional<QString>& id) { return id && !id->isEmpty(); }

// Differs on each call, so two requests with the same content do not share a key.
QString randomKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().remove(QLatin1Char('-')); }

// All or nothing: a single element that is not a string rejects the array. An empty array gives an
// empty list, which is not the same as none.
std::optional<QStringList> strings(const json& value) {
  if (!value.is_array()) return std::nullopt;
  QStringList out;
  out.reserve(static_cast<qsizetype>(value.size()));
  for (const json& item : value) {
    if (!item.is_string()) return std::nullopt;
    out.push_back(QString::fromStdString(item.get<std::string>()));
  }
  return out;
}

}  // namespace

json Translator::proofreadBody(const QStringList& sentences, const std::optional<QString>& recognitionRequestID,
                               const QString& dialectMode) {
  json body{{"sentences", stringArray(sentences)}, {"dialectMode", dialectMode.toStdString()}};
  if (hasIdentifier(recognitionRequestID)) body["recognitionRequestId"] = recognitionRequestID->toStdString();
  return body;
}

// With an identifier the key is a digest of the content, so repeating the same request gives the
// same key, and a change to a sentence, the dialect mode or reviewPipelineVersion gives another.
// Without one the key is random.
QString Translator::proofreadRequestKey(const QStringList& sentences, const std::optional<QString>& recognitionRequestID,
                                        const QString& dialectMode) {
  if (!hasIdentifier(recognitionRequestID)) return randomKey();
  // Keys sorted (std::map), no whitespace, raw UTF-8, "/" as is: the same
  // writer as the body's.
  const json document{{"dialectMode", dialectMode.toStdString()},
                      {"recognitionRequestId", recognitionRequestID->toStdString()},
                      {"reviewPipelineVersion", reviewPipelineVersion},
                      {"sentences", stringArray(sentences)}};
  std::string text;
  try {
    // dump throws on a string that is not valid UTF-8.
    text = document.dump();
  } catch (const json::exception&) {
    // One key for every unwritable document could hand one run another's
    // reply from a de-duplicating service.
    return randomKey();
  }
  const QByteArray digest = sha256(QByteArrayView(text.data(), qsizetype(text.size())));
  return QStringLiteral("proofread_") + QString::fromLatin1(digest.toHex());
}

// Only the sentences are required: if they are missing, malformed or different in number, the
// reply is refused. Unusable suspects or candidates are dropped and the result stays valid without
// them.
Translator::ProofreadResult Translator::proofreadResult(const json& reply, qsizetype sentenceCount) {
  ProofreadResult result;
  const auto sentencesIt = reply.find("sentences");
  std::optional<QStringList> proofread = sentencesIt == reply.end() ? std::nullopt : strings(*sentencesIt);
  if (!proofread || proofread->size() != sentenceCount) throw TranslateError::badResponse();
  result.sentences = *std::move(proofread);

  const auto suspects = reply.find("suspectIndices");
  // One element that is not an integer discards the whole list, while an integer out of range is
  // dropped alone. For three sentences, [2, 0, 2, 7, -1] becomes [0, 2].
  if (suspects != reply.end() && suspects->is_array() &&
      std::all_of(suspects->begin(), suspects->end(), [](const json& v) { return v.is_number_integer(); })) {
    for (const json& v : *suspects) {
      // Capped before the cast, so a value beyond the signed range stays too large and fails the
      // range test instead of wrapping to a negative number.
      const qint64 index = v.is_number_unsigned() ? static_cast<qint64>(std::min<quint64>(v.get<quint64>(), INT64_MAX))
                                                  : v.get<qint64>();
      if (index >= 0 && index < sentenceCount) result.suspectIndices.push_back(static_cast<int>(index));
    }
    std::sort(result.suspectIndices.begin(), result.suspectIndices.end());
    result.suspectIndices.erase(std::unique(result.suspectIndices.begin(), result.suspectIndices.end()),
                                result.suspectIndices.end());
  }

  // One empty list per sentence, so the result can be indexed by sentence even when the reply
  // brings no usable candidates.
  result.candidateSentences.assign(static_cast<size_t>(sentenceCount), QStringList());
  const auto candidates = reply.find("candidateSentences");
  if (candidates != reply.end() && candidates->is_array() &&
      static_cast<qsizetype>(candidates->size()) == sentenceCount) {
    std::vector<QStringList> lists;
    for (const json& entry : *candidates) {
      std::optional<QStringList> list = strings(entry);
      if (!list) {
        // Clearing makes the size test after the loop fail, so one bad entry leaves the empty
        // lists in place for all sentences.
        lists.clear();
        break;
      }
      lists.push_back(*std::move(list));
    }
    if (static_cast<qsizetype>(lists.size()) == sentenceCount) result.candidateSentences = std::move(lists);
  }
  return result;
}

Translator::ProofreadResult Translator::proofreadChinese(const QStringList& sentences,
                                                         const std::optional<QString>& recognitionRequestID,
                                                         const QString& dialectMode,
                                                         const std::shared_ptr<CancellationToken>& cancellation) const {
  CancellationToken::throwIfCancelled(cancellation);
  if (sentences.isEmpty()) return {};
  // Preview sends nothing: the sentences come back unchanged, without suspects and with an empty
  // candidate list for each.
  if (previewMode_) {
    return {sentences, {}, std::vector<QStringList>(static_cast<size_t>(sentences.size()))};
  }

  const json body = proofreadBody(sentences, recognitionRequestID, dialectMode);
  // Built from the same three arguments as the body, so key and content belong together.
  const QString key = proofreadRequestKey(sentences, recognitionRequestID, dialectMode);

  if (localRecognitionProofreadMode_) {
    const json reply = AccountClient::postJSON(QStringLiteral("/v1/evaluation/proofread"), body, std::nullopt, key,
                                               HTTPClientSession::shared(), cancellation);
    // A cancel that came while the reply was under way still wins, and the reply is not evaluated.
    CancellationToken::throwIfCancelled(cancellation);
    return proofreadResult(reply, sentences.size());
  }

  const json reply = postBoundToSession(QStringLiteral("/v1/proofread"), body, key, cancellation);
  return proofreadResult(reply, sentences.size());
}

}  // namespace vorlane
