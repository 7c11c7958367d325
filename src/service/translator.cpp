/*
 * Turns subtitle sentences into a target language by posting them to the service batch by batch,
 * or by prefixing them locally in preview mode. make() picks the mode and captures the stored
 * login session; translate() then derives the request ids from Identity, sends each batch through
 * postBoundToSession and puts the replies back at their sentences' positions. The session is
 * compared with the stored one around each request, so a result never outlives the login it was
 * made under. A language's code and names come from one table, kLanguages.
 */
#include "service/translator.h"

#include "core/user_defaults.h"
#include "platform/digest/sha256.h"
#include "service/account_client.h"


#include <nlohmann/json.hpp>

namespace vorlane {
namespace {

using nlohmann::json;

struct LanguageInfo {
  Translator::TargetLanguage language;
  const char* raw;
  const char* displayName;
  const char* pairName;
};

// The order here is the order allTargetLanguages() returns. The raw code goes into request bodies
// and into the hashed identity document, so changing one also changes the request ids.
const LanguageInfo kLanguages[] = {
    {Translator::TargetLanguage::english, "en", "英语", "中英双语"},
    {Translator::TargetLanguage::japanese, "ja", "日语", "中日双语"},
    {Translator::TargetLanguage::korean, "ko", "韩语", "中韩双语"},
    {Translator::TargetLanguage::spanish, "es", "西班牙语", "中西双语"},
    {Translator::TargetLanguage::french, "fr", "法语", "中法双语"},
    {Translator::TargetLanguage::german, "de", "德语", "中德双语"},
};

const LanguageInfo& info(Translator::TargetLanguage language) {
  for (const LanguageInfo& entry : kLanguages) {
    if (entry.language == language) return entry;
  }
  // Reached only for a value without a table entry; a new enumerator needs its row here, or it is
  // treated as English.
  return kLanguages[0];
}

// Takes the half-open range from..to, so to itself is left out; both must lie within strings.
json stringArray(const QStringList& strings, qsizetype from, qsizetype to) {
  json array = json::array();
  for (qsizetype i = from; i < to; ++i) array.push_back(strings[i].toStdString());
  return array;
}

// The reply's translations: "translations", else "english", when an array of
// strings.
std::optional<QStringList> translationsOf(const json& reply) {
  // A key whose array holds a non-string is passed over as a whole, and the next key is tried:
  // {"translations": [1], "english": ["a"]} gives ["a"]. An empty array counts as found, which
  // leaves the count check to translate().
  for (const char* key : {"translations", "english"}) {
    const auto it = reply.find(key);
    if (it == reply.end() || !it->is_array()) continue;
    QStringList out;
    bool strings = true;
    for (const json& item : *it) {
      if (!item.is_string()) {
        strings = false;
        break;
      }
      out.push_back(QString::fromStdString(item.get<std::string>()));
    }
    if (strings) return out;
  }
  return std::nullopt;
}

}  // namespace

const std::vector<Translator::TargetLanguage>& Translator::allTargetLanguages() {
  static const std::vector<TargetLanguage> all = [] {
    std::vector<TargetLanguage> out;
    for (const LanguageInfo& entry : kLanguages) out.push_back(entry.language);
    return out;
  }();
  return all;
}

QString Translator::toString(TargetLanguage language) { return QString::fromLatin1(info(language).raw); }

std::optional<Translator::TargetLanguage> Translator::targetLanguageFromString(const QString& raw) {
  for (const LanguageInfo& entry : kLanguages) {
    if (raw == QLatin1String(entry.raw)) return entry.language;
  }
  return std::nullopt;
}

QString Translator::displayName(TargetLanguage language) { return QString::fromUtf8(info(language).displayName); }

QString Translator::pairName(TargetLanguage language) { return QString::fromUtf8(info(language).pairName); }

Translator::TranslateError Translator::TranslateError::notLoggedIn() {
  return TranslateError(Case::notLoggedIn, "notLoggedIn", QStringLiteral("请先登录Vorlane 账号"));
}

Translator::TranslateError Translator::TranslateError::badResponse() {
  return TranslateError(Case::badResponse, "badResponse", QStringLiteral("服务响应格式异常"));
}

Translator::Translator(bool previewMode, bool localRecognitionProofreadMode,
                       std::optional<AccountSession::Stored> accountSession, HTTPClientSession& requestSession)
    : previewMode_(previewMode),
      localRecognitionProofreadMode_(localRecognitionProofreadMode),
      accountSession_(std::move(accountSession)),
      requestSession_(&requestSession) {}

bool Translator::localPreviewEnabled() {
  if (!AccountClient::isLocalPreviewEnvironment()) return false;
  // Only "1" decides here. Any other value, "0" included, leaves the answer to the stored user
  // default.
  if (qEnvironmentVariable("VORL_LOCAL_TRANSLATION_PREVIEW") == QLatin1String("1")) return true;
  return UserDefaults::standard().boolValue(QStringLiteral("localTranslationPreviewEnabled")).value_or(false);
}

bool localRecognitionProofreadEnabled() {
  if (!AccountClient::isLocalPreviewEnvironment()) return false;
  if (qEnvironmentVariable("VORL_LOCAL_RECOGNITION_PREVIEW") == QLatin1String("1")) return true;
  return UserDefaults::standard().boolValue(QStringLiteral("VorlaneLocalRecognitionPreview")).value_or(false);
}

std::optional<Translator> Translator::make(bool allowLocalRecognitionProofread) {
  std::optional<AccountSession::Stored> session = AccountSession::current();
  // Preview is tested first and wins over proofreading. Both of these modes accept an absent
  // session; only the account mode below needs one.
  if (localPreviewEnabled()) return Translator(true, false, std::move(session));
  if (allowLocalRecognitionProofread && localRecognitionProofreadEnabled()) {
    return Translator(false, true, std::move(session));
  }
  if (!session) return std::nullopt;
  return Translator(false, false, std::move(session));
}

void Translator::checkSessionStillCurrent(const std::shared_ptr<CancellationToken>& cancellation) const {
  CancellationToken::throwIfCancelled(cancellation);
  if (!accountSession_) throw CancellationError();
  const std::optional<AccountSession::Stored> stored = AccountSession::current();
  // Tokens are compared, not just presence: a new login that stored another token ends this
  // translator's work too.
  if (!stored || stored->accessToken != accountSession_->accessToken) throw CancellationError();
}

// {"chunkIndex", "sentences", "targetLanguage", "translationPipelineVersion"}
// written compactly with sorted keys, as nlohmann's dump of that object.
Translator::Identity::Identity(const QStringList& sentences, TargetLanguage target)
    : sentences_(stringArray(sentences, 0, sentences.size()).dump()), target_(json(info(target).raw).dump()) {}

// The hash covers these exact bytes, so key order and spacing are part of the id. Batch 0 of ["a"]
// into Japanese hashes
// {"chunkIndex":0,"sentences":["a"],"targetLanguage":"ja","translationPipelineVersion":1}.
QString Translator::Identity::id(std::optional<int> chunkIndex) const {
  std::string document;
  // The 96 covers what surrounds the sentences: 76 characters of fixed text, 4 for the quoted
  // target, up to 11 for the batch number and the version digit.
  document.reserve(sentences_.size() + 96);
  document += "{\"chunkIndex\":";
  document += std::to_string(chunkIndex.value_or(-1));
  document += ",\"sentences\":";
  document += sentences_;
  document += ",\"targetLanguage\":";
  document += target_;
  document += ",\"translationPipelineVersion\":";
  document += std::to_string(translationPipelineVersion);
  document += "}";
  const QByteArray digest = sha256(QByteArrayView(document.data(), qsizetype(document.size())));
  return QStringLiteral("translate_") + QString::fromLatin1(digest.toHex());
}

json Translator::postBoundToSession(const QString& path, const json& body, const QString& requestID,
                                   const std::shared_ptr<CancellationToken>& cancellation) const {
  // This check comes before accountSession_ is dereferenced below, since it throws when there is
  // no session.
  checkSessionStillCurrent(cancellation);
  json reply;
  try {
    reply = AccountClient::postJSON(path, body, accountSession_->accessToken, requestID, *requestSession_, cancellation);
  } catch (...) {
    // A session that ended meanwhile explains the failure better than the
    // request's own error.
    checkSessionStillCurrent(cancellation);
    throw;
  }
  // A reply that arrives after the session was replaced is dropped here, before its content is
  // looked at.
  checkSessionStillCurrent(cancellation);
  return reply;
}

QString Translator::translationID(const QStringList& sentences, TargetLanguage target, std::optional<int> chunkIndex) {
  return Identity(sentences, target).id(chunkIndex);
}

QStringList Translator::translate(const QStringList& sentences, TargetLanguage target, const Progress& progress,
                                  const std::shared_ptr<CancellationToken>& cancellation) const {
  CancellationToken::throwIfCancelled(cancellation);
  // Answered before any session check, so preview works without a login.
  if (previewMode_) {
    const QString prefix = QStringLiteral("[") + displayName(target) + QStringLiteral("测试译文] ");
    QStringList out;
    out.reserve(sentences.size());
    for (const QString& sentence : sentences) out.push_back(prefix + sentence);
    return out;
  }

  const qsizetype n = sentences.size();
  QStringList result(n);
  const Identity identity(sentences, target);
  const QString taskID = identity.id(std::nullopt);
  // The loop below would post one empty batch for no sentences. Returning here avoids that but
  // still reports an ended session, as a real run would.
  if (n == 0) {
    checkSessionStillCurrent(cancellation);
    return result;
  }

  qsizetype offset = 0;
  while (true) {
    // With 1200 sentences the batches are 0 to 499, 500 to 999 and 1000 to 1199, numbered 0, 1 and
    // 2; progress reports 500, 1000 and 1200 of 1200.
    const qsizetype end = std::min<qsizetype>(n, offset + batchSize);
    const int chunkIndex = static_cast<int>(offset / batchSize);
    // The id is built from the whole input plus the batch number, so translating the same
    // sentences again sends the same ids. The batches share taskID, which is hashed with -1 in
    // place of a number.
    const QString requestID = identity.id(chunkIndex);
    const json body{{"sentences", stringArray(sentences, offset, end)},
                    {"targetLanguage", info(target).raw},
                    {"translationTaskId", taskID.toStdString()}};
    const json reply = postBoundToSession(QStringLiteral("/v1/translate"), body, requestID, cancellation);

    const std::optional<QStringList> translations = translationsOf(reply);
    // Translations are matched to sentences by position alone, so one too many or too few would
    // shift subtitles onto the wrong lines. The whole call fails instead of returning a partial
    // result.
    if (!translations || translations->size() != end - offset) throw TranslateError::badResponse();
    for (qsizetype i = 0; i < translations->size(); ++i) result[offset + i] = (*translations)[i];
    offset = end;
    if (progress) progress(static_cast<int>(offset), static_cast<int>(n));
    if (offset >= n) {
      // The progress callback has run since the last check, and the session may have ended or the
      // token been cancelled in the meantime.
      checkSessionStillCurrent(cancellation);
      return result;
    }
  }
}

}  // namespace vorlane
