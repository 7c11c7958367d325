#pragma once

#include "core/cancellation_token.h"
#include "core/error.h"
#include "service/account_session.h"
#include "service/http_client_session.h"

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vorlane {

// Translates confirmed Chinese subtitles through the service, in batches of
// at most 500, each bound to the login session the translator was made for:
// once that session is signed out, expired or replaced, every call ends with
// CancellationError. In the local preview environment translation can instead
// give marked placeholder text without calling the service.
//
// An immutable value. requestSession is not owned and must outlive it (the
// shared session always does).
class Translator {
 public:
  enum class TargetLanguage { english, japanese, korean, spanish, french, german };

  // Every target, in the order the user is offered them.
  static const std::vector<TargetLanguage>& allTargetLanguages();
  // "en", "ja", "ko", "es", "fr", "de"; reading is exact and case-sensitive.
  static QString toString(TargetLanguage language);
  static std::optional<TargetLanguage> targetLanguageFromString(const QString& raw);
  // The language's Chinese name ("西班牙语").
  static QString displayName(TargetLanguage language);
  // The Chinese name of the bilingual Chinese-plus-target variant ("中西双语").
  static QString pairName(TargetLanguage language);

  class TranslateError : public Error {
   public:
    enum class Case { notLoggedIn, badResponse };
    static TranslateError notLoggedIn();
    static TranslateError badResponse();
    Case errorCase() const noexcept { return case_; }
    const QString& errorDescription() const noexcept { return message(); }

   private:
    TranslateError(Case errorCase, const char* caseName, QString message)
        : Error("Translator.TranslateError", caseName, std::move(message)), case_(errorCase) {}
    Case case_;
  };

  // Sentences translated so far, and all of them; called on translate()'s thread.
  using Progress = std::function<void(int done, int total)>;

  // What the proofreading endpoint gives back: one wording per sentence, the
  // doubtful sentences' indices (ascending, each valid) and per-sentence
  // candidate wordings (possibly empty lists).
  struct ProofreadResult {
    QStringList sentences;
    std::vector<int> suspectIndices;
    std::vector<QStringList> candidateSentences;
  };

  static constexpr int batchSize = 500;
  static constexpr int reviewPipelineVersion = 6;
  static constexpr int translationPipelineVersion = 1;

  Translator(bool previewMode, bool localRecognitionProofreadMode, std::optional<AccountSession::Stored> accountSession,
             HTTPClientSession& requestSession = HTTPClientSession::shared());

  // The translator of a recognition run or an evaluation: the local preview
  // when it is on, else (when allowed) evaluation-mode proofreading in
  // development environments, else account mode with the stored session, or
  // none without one. Always on the shared client session.
  static std::optional<Translator> make(bool allowLocalRecognitionProofread);

  bool previewMode() const { return previewMode_; }
  bool localRecognitionProofreadMode() const { return localRecognitionProofreadMode_; }
  const std::optional<AccountSession::Stored>& accountSession() const { return accountSession_; }
  HTTPClientSession& requestSession() const { return *requestSession_; }

  // Only in the local preview environment: VORL_LOCAL_TRANSLATION_PREVIEW is
  // "1" or the user default "localTranslationPreviewEnabled" is true.
  static bool localPreviewEnabled();

  // One translation per sentence, in order. Blocks the calling (worker)
  // thread. Throws CancellationError (cancelled, or the session is no longer
  // this translator's), TranslateError::badResponse for a malformed reply, or
  // the sender's error for a failed request.
  QStringList translate(const QStringList& sentences, TargetLanguage target, const Progress& progress = {},
                        const std::shared_ptr<CancellationToken>& cancellation = nullptr) const;

  // Throws CancellationError when cancelled, when the translator has no
  // session, or when the stored session is gone or carries another token.
  void checkSessionStillCurrent(const std::shared_ptr<CancellationToken>& cancellation = nullptr) const;

  // "translate_" and the SHA-256 (lower-case hex) of the identity document of
  // the whole input, the target and the batch number (-1: the whole task).
  static QString translationID(const QStringList& sentences, TargetLanguage target,
                               std::optional<int> chunkIndex = std::nullopt);

  // Proofreads all sentences in one request: "/v1/evaluation/proofread"
  // without a token in evaluation mode, else "/v1/proofread" bound to the
  // session like translate(). Blocks the calling (worker) thread; a cancel
  // aborts the request. Throws CancellationError, TranslateError::badResponse
  // or the sender's error. (Built in vorlane_semantic_review.)
  ProofreadResult proofreadChinese(const QStringList& sentences, const std::optional<QString>& recognitionRequestID,
                                   const QString& dialectMode,
                                   const std::shared_ptr<CancellationToken>& cancellation = nullptr) const;
  // The request body: "sentences", "dialectMode", and "recognitionRequestId"
  // when given and not empty.
  static nlohmann::json proofreadBody(const QStringList& sentences, const std::optional<QString>& recognitionRequestID,
                                      const QString& dialectMode);
  // The "X-Request-ID" of a proofreading call: "proofread_" and the SHA-256 of
  // the key document when the recognition identifier is given and not empty,
  // else a new random 32-character key.
  static QString proofreadRequestKey(const QStringList& sentences, const std::optional<QString>& recognitionRequestID,
                                     const QString& dialectMode);
  // The reply of the proofreading endpoint checked against the request's
  // sentence count; badResponse when its "sentences" do not fit.
  static ProofreadResult proofreadResult(const nlohmann::json& reply, qsizetype sentenceCount);

  // The identity document of one call, written once and hashed for each
  // batch number: translationID() without writing the sentences again.
  class Identity {
   public:
    Identity(const QStringList& sentences, TargetLanguage target);
    QString id(std::optional<int> chunkIndex) const;

   private:
    std::string sentences_;
    std::string target_;
  };

 private:
  // One request on requestSession with the captured token, the session
  // checked before it, after it and after a failure (a session that ended
  // meanwhile turns any outcome into CancellationError).
  nlohmann::json postBoundToSession(const QString& path, const nlohmann::json& body, const QString& requestID,
                                    const std::shared_ptr<CancellationToken>& cancellation) const;

  bool previewMode_;
  bool localRecognitionProofreadMode_;
  std::optional<AccountSession::Stored> accountSession_;
  HTTPClientSession* requestSession_;
};

// Evaluation-mode proofreading is allowed: only in the local preview
// environment, when VORL_LOCAL_RECOGNITION_PREVIEW is "1" or the user default
// "VorlaneLocalRecognitionPreview" is true.
bool localRecognitionProofreadEnabled();

}  // namespace vorlane
