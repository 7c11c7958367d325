/*
 * Carries one translation run of a session from the button to the applied result. The start only
 * queues a call on the event loop; that call copies the Chinese lines, the English, the language
 * and the access token into a request and hands the work to a worker. The reply is applied only
 * while the session still matches that request. runGeneration tells the current run from a
 * superseded one, while translationTask holds the cancellation token and blocks a second start.
 * Cancelled and outdated runs end as CancellationError, which is swallowed; other failures become
 * the session's error message.
 */
#include "service/account_session.h"
#include "session/domain_error.h"
#include "session/project_session.h"
#include "session/session_async.h"
#include "stores/remote/error_text.h"

namespace vorlane {
namespace {

const QString kTranslationDomain = QStringLiteral("com.vorlane.translation");

// The code is the index into the table, with no range check, so a new code needs its message added
// at the same position. The callers here pass 1 to 4.
DomainError translationError(int code) {
  static const char* const messages[] = {
      "",
      "翻译期间中文字幕发生变化，请重新生成",
      "译文条数与中文字幕不一致",
      "翻译期间目标语言发生变化，请重新生成",
      "翻译期间译文已被修改，已保留当前人工译文",
  };
  return DomainError(kTranslationDomain, code, QString::fromUtf8(messages[code]));
}

// None when no account session is stored. Two absent tokens compare equal, so a run begun signed
// out still passes the token check when its reply lands.
std::optional<QString> currentAccessToken() {
  const auto stored = AccountSession::current();
  if (!stored) return std::nullopt;
  return stored->accessToken;
}

}  // namespace

void ProjectSession::translateIfChineseConfirmed() {
  if (!chineseConfirmed_) {
    setErrorMessage(QStringLiteral("请先逐条检查并确认中文字幕，再进行翻译"));
    return;
  }
  startTranslation();
}

void ProjectSession::startTranslation() {
  // translationTask is set at once, translating_ only when the queued call runs. Testing both also
  // stops a second start made between the two.
  if (translating_ || translationTask) return;
  const QUuid generation = runGeneration;
  std::optional<Translator> translator = makeTranslator ? makeTranslator() : std::nullopt;
  const auto task = CancellationToken::create();
  translationTask = task;

  // The task's end: a failure is shown unless a newer run or a cancel owns
  // the session; a dropped reply shows nothing.
  auto finished = [this, generation, task](std::exception_ptr error) {
    if (error) {
      try {
        std::rethrow_exception(error);
      } catch (const CancellationError&) {
      } catch (const std::exception& e) {
        if (runGeneration == generation) setErrorMessage(QStringLiteral("翻译失败：") + userFacingText(e));
      }
    }
    // Clears only this run's own token: after a stop and a new start, translationTask holds
    // another token, which must stay.
    if (runGeneration == generation && translationTask == task) translationTask.reset();
  };

  // Runs from the event loop, like a task; dropped with the session.
  QMetaObject::invokeMethod(
      this,
      [this, task, translator = std::move(translator), finished = std::move(finished)]() mutable {
        // Signed out with the preview off: the client's own words, rather
        // than a button that seems to do nothing.
        if (!translator) return finished(std::make_exception_ptr(Translator::TranslateError::notLoggedIn()));
        performTranslation(*translator, task, std::move(finished));
      },
      Qt::QueuedConnection);
}

void ProjectSession::performTranslation(const Translator& translator, const std::shared_ptr<CancellationToken>& task,
                                        std::function<void(std::exception_ptr)> finished) {
  // A cancel that came while the call was still queued ends here, before any busy flag or progress
  // text has been set.
  if (task->isCancelled()) return finished(std::make_exception_ptr(CancellationError()));

  // The state the reply is checked against later. It is read in one go on the session's side, so
  // the worker never has to look at the session.
  TranslationRequest request;
  request.sentences = chineseLineTexts();
  request.english = english_;
  request.language = targetLanguage_;
  request.generation = runGeneration;
  request.accessToken = currentAccessToken();

  setTranslating(true);
  updateBusyState();
  setTranslateProgress(QStringLiteral("0/") + QString::number(request.sentences.size()));

  // Reports come from the worker; each becomes a call on the main thread.
  const QPointer<ProjectSession> guard(this);
  // Carries the run's own generation and language by value, so that a late report can be
  // recognised and dropped on arrival.
  Translator::Progress progress = [guard, generation = request.generation, language = request.language](int done,
                                                                                                      int total) {
    postToMainThread<ProjectSession>(guard, [done, total, generation, language](ProjectSession& session) {
      session.reportTranslationProgress(done, total, generation, language);
    });
  };

  auto translate = services_.translate;
  // Copies the sentences and the language out of the request, so it must be built before the
  // request is moved into the reply handler below.
  auto work = [translator, translate, sentences = request.sentences, language = request.language,
               progress = std::move(progress), task] {
    // A translate function supplied by the services takes the place of the translator's own call
    // and gets the same arguments.
    return translate ? translate(translator, sentences, language, progress, task)
                     : translator.translate(sentences, language, progress, task);
  };
  runOffMainThread(this, std::move(work),
                   [this, request = std::move(request), task, finished = std::move(finished)](
                       const Outcome<QStringList>& outcome) {
                     if (outcome.error) {
                       // A run that has been superseded must not clear the flags, which by then
                       // belong to the newer one.
                       if (runGeneration == request.generation) {
                         setTranslating(false);
                         updateBusyState();
                       }
                       return finished(outcome.error);
                     }
                     try {
                       applyTranslationReply(request, *outcome.value, *task);
                     } catch (...) {
                       return finished(std::current_exception());
                     }
                     finished(nullptr);
                   });
}

// Checks from the broadest reason to the narrowest: cancelled, superseded, other account, then
// changed content. Nothing of the reply is stored until all of them pass.
void ProjectSession::applyTranslationReply(const TranslationRequest& request, const QStringList& translations,
                                           const CancellationToken& task) {
  const auto endTranslating = [this] {
    setTranslating(false);
    updateBusyState();
  };
  if (task.isCancelled()) {
    if (runGeneration == request.generation) endTranslating();
    throw CancellationError();
  }
  // A newer run or a cancel owns the state.
  if (runGeneration != request.generation) throw CancellationError();
  // A changed sign-in drops the reply without a message, because CancellationError is the one
  // error the end handler keeps quiet about.
  if (currentAccessToken() != request.accessToken) {
    endTranslating();
    throw CancellationError();
  }
  // Always throws, so the checks below need no return. The flags are cleared first, as nothing
  // after the throw would do it.
  const auto refuse = [&](int code) {
    endTranslating();
    throw translationError(code);
  };
  if (targetLanguage_ != request.language) refuse(3);
  if (chineseLineTexts() != request.sentences) refuse(1);
  // Lines and translations are paired by position: 11 translations for 12 sentences would shift or
  // lose lines, so the whole reply is refused with code 2.
  if (translations.size() != request.sentences.size()) refuse(2);
  // The English was edited while the worker ran; storing the reply would overwrite that edit.
  if (english_ != request.english) refuse(4);

  setEnglish(translations);
  // Records for each line the Chinese text its translation was made from.
  std::vector<std::optional<QString>> sources(request.sentences.begin(), request.sentences.end());
  setReviewDraftTranslationSources(std::move(sources));
  // Room for the second line: the two high default positions move down.
  if (style_.posY && (*style_.posY == -520 || *style_.posY == -470)) {
    FCPXMLGenerator::Style moved = style_;
    moved.posY = -460;
    setStyle(std::move(moved));
  }
  if (runGeneration == request.generation) endTranslating();
}

void ProjectSession::reportTranslationProgress(int done, int total, const QUuid& generation,
                                               Translator::TargetLanguage language) {
  // Reports are queued, so one can arrive after a new run began or the language changed.
  if (runGeneration != generation || targetLanguage_ != language) return;
  setTranslateProgress(QString::number(done) + QLatin1Char('/') + QString::number(total));
  if (stage_ != Stage::processing) return;
  // Translation fills the stretch from 0.8 to 0.98 of the whole run: 5 of 10 lines give 0.89. A
  // total of 0 goes straight to 0.98, avoiding a division by zero.
  setProgress(total > 0 ? 0.8 + 0.18 * double(done) / double(total) : 0.98);
  setProgressLabel(QStringLiteral("翻 译 ") + Translator::displayName(language));
}

// Does not wait for the worker. A reply that still arrives finds its token cancelled and is
// dropped in applyTranslationReply.
void ProjectSession::stopTranslation() {
  if (translationTask) translationTask->cancel();
  translationTask.reset();
  setTranslating(false);
  updateBusyState();
}

// A non-empty review draft wins over items_. The request and the later check both use this method,
// so an edit in the draft counts as a change.
QStringList ProjectSession::chineseLineTexts() const {
  const std::vector<SubtitleItem>& lines =
      reviewDraftItems_ && !reviewDraftItems_->empty() ? *reviewDraftItems_ : items_;
  QStringList texts;
  texts.reserve(static_cast<qsizetype>(lines.size()));
  for (const SubtitleItem& line : lines) texts.push_back(line.text);
  return texts;
}

}  // namespace vorlane
