/*
 * Holds the control side of a speech-recognition runner: its settings, its error values, and the
 * pause, resume and cancel state that other threads change while a worker decodes. Control calls
 * update flags under processStateLock_, then act on the current child process and on up to two
 * child runners. The worker learns of them through throwIfStopped() and awaitResume(), which turn
 * the flags, the task's token and the review budget into exceptions. Methods ending in Locked
 * expect the caller to hold the lock, and a parent's lock is taken before a child's. The getters
 * at the end derive decode settings from the configuration and the accurate-model flag.
 */
#include "engines/whisper_runner.h"

#include "platform/process/child_process.h"
#include "platform/process/process_info.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <thread>

namespace vorlane {
namespace {

// A whole decimal number: an optional sign, then digits only. None otherwise, and for
// values too large to matter.
std::optional<long long> wholeNumber(const QString& text) {
  if (text.isEmpty()) return std::nullopt;
  qsizetype i = 0;
  bool negative = false;
  if (text[0] == u'+' || text[0] == u'-') {
    negative = text[0] == u'-';
    i = 1;
  }
  if (i == text.size()) return std::nullopt;
  long long value = 0;
  for (; i < text.size(); ++i) {
    const char16_t c = text[i].unicode();
    if (c < u'0' || c > u'9') return std::nullopt;
    // Capping after every digit keeps the next multiplication far from overflow. "99999999999"
    // therefore ends as 1000000000, which the range tests of both callers refuse.
    value = std::min<long long>(value * 10 + (c - u'0'), 1'000'000'000LL);
  }
  return negative ? -value : value;
}

std::optional<long long> wholeNumberVariable(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  return wholeNumber(qEnvironmentVariable(name));
}

}  // namespace

// The whole text must be a finite number (sign, digits, point, exponent); anything
// else is ignored.
std::optional<double> WhisperRunner::decimalVariable(const char* name) {
  if (!qEnvironmentVariableIsSet(name)) return std::nullopt;
  const QString text = qEnvironmentVariable(name);
  if (text.isEmpty() || text.trimmed() != text) return std::nullopt;
  bool ok = false;
  const double value = text.toDouble(&ok);
  // The text "inf" or "nan" converts successfully, hence the separate finiteness test.
  if (!ok || !std::isfinite(value)) return std::nullopt;
  return value;
}

// ---- Config ----

WhisperRunner::Config::Config(QString whisperCLI, QString vadCLI, QString model, QString vadModel,
                              std::optional<QString> accurateModel, std::optional<QString> semanticRescueModel)
    : whisperCLI(std::move(whisperCLI)),
      vadCLI(std::move(vadCLI)),
      model(std::move(model)),
      vadModel(std::move(vadModel)),
      accurateModel(std::move(accurateModel)),
      semanticRescueModel(std::move(semanticRescueModel)) {}

int WhisperRunner::Config::defaultThreads() {
  // A value outside the range is ignored, not clamped: "0" and "65" both fall through to the
  // machine's own counts.
  if (const auto n = wholeNumberVariable("VORL_WHISPER_THREADS"); n && *n >= 1 && *n <= 64) return int(*n);
  return threadsFor(ProcessInfo::physicalCoreCount(), ProcessInfo::activeProcessorCount());
}

int WhisperRunner::Config::threadsFor(std::optional<int> physicalCores, int activeProcessors) {
  // With 8 physical cores and 16 active processors this gives min(16, 10) = 10 threads; with 4
  // active it gives 4.
  if (physicalCores && *physicalCores > 0) return std::max(2, std::min(activeProcessors, *physicalCores + 2));
  // Without a core count, 16 processors give 14, cut to 6, and 3 give 1, raised to 2.
  return std::clamp(activeProcessors - 2, 2, 6);
}

std::optional<QString> WhisperRunner::Config::siblingAccurateModel(const QString& model) {
  const QString candidate = QFileInfo(model).dir().filePath(QStringLiteral("ggml-large-v3-q5_0.bin"));
  if (QFileInfo(candidate).isFile()) return candidate;
  return std::nullopt;
}

const QString& WhisperRunner::Config::defaultPrompt() {
  static const QString prompt = QStringLiteral(
      "中文口播，可能是普通话、粤语或中英混说。按完整句意和前后文识别，保留实际口语表达；"
      "实际英文单词、产品名、菜单、字段和句子保留英文。准确区分同音词、成语、惯用语和的地得。"
      "人名、地名、机构、作品、品牌、型号、数字与单位保持准确且全文一致。不臆造静音内容。");
  return prompt;
}

// ---- RunError ----

WhisperRunner::RunError::RunError(Case c, const char* name, QString text, int32_t status, QString description)
    : Error("WhisperRunner.RunError", name, std::move(description)), case_(c), text_(std::move(text)), status_(status) {}

WhisperRunner::RunError WhisperRunner::RunError::processFailed(const QString& text, int32_t status) {
  const QString description =
      status == 124 ? QStringLiteral("语音识别超时（") + text + QStringLiteral("）。系统已停止这个过长的识别分块，请重试。")
                    : QStringLiteral("语音识别组件运行失败：") + text + QStringLiteral("（退出码 ") +
                          QString::number(status) + QStringLiteral("）");
  return RunError(Case::processFailed, "processFailed", text, status, description);
}

WhisperRunner::RunError WhisperRunner::RunError::badOutput(const QString& text) {
  return RunError(Case::badOutput, "badOutput", text, 0, QStringLiteral("语音识别结果异常：") + text);
}

WhisperRunner::RunError WhisperRunner::RunError::cancelled() {
  return RunError(Case::cancelled, "cancelled", {}, 0, QStringLiteral("语音识别已取消"));
}

// ---- Runner ----

WhisperRunner::WhisperRunner(Config config)
    : config_(std::move(config)), processingClock_(std::make_shared<ProcessingTimeClock>()) {}

WhisperRunner::WhisperRunner(Config config, ProcessingTimeClock::Now clockTime)
    : config_(std::move(config)), processingClock_(std::make_shared<ProcessingTimeClock>(std::move(clockTime))) {}

WhisperRunner::~WhisperRunner() = default;

bool WhisperRunner::isPaused() const {
  std::lock_guard lock(processStateLock_);
  return isPaused_;
}

void WhisperRunner::setTaskCancellation(std::shared_ptr<CancellationToken> token) {
  std::lock_guard lock(processStateLock_);
  taskCancellation_ = std::move(token);
}

std::shared_ptr<CancellationToken> WhisperRunner::taskCancellation() const {
  std::lock_guard lock(processStateLock_);
  return taskCancellation_;
}

void WhisperRunner::pause() {
  std::lock_guard lock(processStateLock_);
  pauseLocked();
}

void WhisperRunner::pauseLocked() {
  // Makes repeated calls harmless: the process is suspended and the children are visited once per
  // pause.
  if (isPaused_) return;
  isPaused_ = true;
  processingClock_->pause();
  if (currentProcess_) currentProcess_->suspend();
  for (const auto& child : {semanticRescueRunner_, semanticPreparationRunner_}) {
    if (!child) continue;
    // Child locks are taken while the parent's is held. The mutex is not recursive, so a runner
    // attached to itself, or a cycle of runners, would deadlock here.
    std::lock_guard childLock(child->processStateLock_);
    child->pauseLocked();
  }
}

void WhisperRunner::resume() {
  std::lock_guard lock(processStateLock_);
  resumeLocked();
}

void WhisperRunner::resumeLocked() {
  const bool wasPaused = isPaused_;
  isPaused_ = false;
  processingClock_->resume();
  // The clock is resumed in either case, but the process and the children only when this runner
  // was paused. A child paused on its own is thus left alone by a resume() of a running parent,
  // yet is resumed along with a paused one.
  if (!wasPaused) return;
  if (currentProcess_) currentProcess_->resume();
  for (const auto& child : {semanticRescueRunner_, semanticPreparationRunner_}) {
    if (!child) continue;
    std::lock_guard childLock(child->processStateLock_);
    child->resumeLocked();
  }
}

void WhisperRunner::cancel() {
  std::shared_ptr<ChildProcess> process;
  std::shared_ptr<WhisperRunner> rescue;
  std::shared_ptr<WhisperRunner> preparation;
  bool wasPaused;
  {
    // The pointers are copied under the lock and used after its release; the shared ownership
    // keeps the process and the children alive even if the run drops them meanwhile. Clearing the
    // pause here also makes a later resume() leave the process untouched.
    std::lock_guard lock(processStateLock_);
    isCancelled_ = true;
    process = currentProcess_;
    rescue = semanticRescueRunner_;
    preparation = semanticPreparationRunner_;
    wasPaused = isPaused_;
    isPaused_ = false;
    processingClock_->resume();
  }
  if (process) {
    // A stopped process cannot act on a termination request.
    if (wasPaused) process->resume();
    process->terminate();
  }
  // The run's poll loop notices the flag within one poll, then waits a bounded time,
  // kills the child if need be and reaps it.
  if (rescue) rescue->cancel();
  if (preparation) preparation->cancel();
}

void WhisperRunner::attachChildRunner(std::shared_ptr<WhisperRunner> child) {
  if (!child) return;
  bool cancelChild = false;
  {
    // Storing the child and reading the flags under one lock closes the gap for a concurrent
    // cancel(): either it ran earlier and cancelChild picks it up, or it runs later and finds the
    // child in semanticRescueRunner_. pause() is covered the same way.
    std::lock_guard lock(processStateLock_);
    semanticRescueRunner_ = child;
    {
      std::lock_guard childLock(child->processStateLock_);
      // A token the child already has is kept; the parent's is only the default.
      if (!child->taskCancellation_) child->taskCancellation_ = taskCancellation_;
      if (!isCancelled_ && isPaused_) child->pauseLocked();
    }
    cancelChild = isCancelled_;
  }
  // cancel() takes the child's lock itself; the parent's is released by then, as in
  // the parent's own cancel().
  if (cancelChild) child->cancel();
}

void WhisperRunner::setSemanticPreparationRunner(std::shared_ptr<WhisperRunner> child) {
  std::lock_guard lock(processStateLock_);
  // Only the pointer is stored, so the child's token and pause state remain as the caller set
  // them. Null detaches the child, whereas attachChildRunner() ignores null.
  semanticPreparationRunner_ = std::move(child);
}

void WhisperRunner::setReviewBudget(std::shared_ptr<ProcessingTimeBudget> budget) {
  std::lock_guard lock(processStateLock_);
  reviewBudget_ = std::move(budget);
}

std::optional<WhisperRunner::RunError> WhisperRunner::stopReasonLocked() const {
  // Cancellation is tested first, so a runner that is both cancelled and out of budget reports the
  // cancellation.
  if (isCancelled_) return RunError::cancelled();
  // The review tells its own deadline from a failure by this case and text; as a
  // process failure it would read as a recogniser that exited with status 0.
  if (reviewBudget_ && reviewBudget_->check().exceeded) {
    return RunError::badOutput(QStringLiteral("Full review deadline exceeded"));
  }
  return std::nullopt;
}

void WhisperRunner::throwIfStopped() const {
  std::unique_lock lock(processStateLock_);
  // The task's token comes before the runner's own flags, so a cancelled task surfaces as
  // CancellationError even when cancel() was called too.
  CancellationToken::throwIfCancelled(taskCancellation_);
  throwIfStoppedLocked();
}

void WhisperRunner::throwIfStoppedLocked() const {
  if (auto reason = stopReasonLocked()) throw *reason;
}

void WhisperRunner::awaitResume() const {
  throwIfStopped();
  for (;;) {
    {
      std::lock_guard lock(processStateLock_);
      if (!isPaused_) return;
    }
    // The lock is released while sleeping, otherwise resume() and cancel() could not get in. The
    // worker may notice a resume up to about 80 ms late.
    std::this_thread::sleep_for(std::chrono::milliseconds(80));
    throwIfStopped();
  }
}

void WhisperRunner::restoreSpeechRegionsFromCheckpoint(const std::vector<SpeechRegion>& regions) {
  std::vector<SpeechRegion> kept;
  for (const auto& r : regions) {
    // The comparisons alone would let an infinite end through. A region of zero length, such as 3
    // to 3, is dropped; the rest keep their order and are neither sorted nor merged.
    if (std::isfinite(r.start) && std::isfinite(r.end) && r.start >= 0 && r.start < r.end) kept.push_back(r);
  }
  stats_.speechRegions = std::move(kept);
}

QString WhisperRunner::effectiveModel() const {
  // With the flag set but no accurate model configured, the standard model is used, while beam
  // size and chunk length still follow the flag.
  if (useAccurateModel_ && config_.accurateModel) return *config_.accurateModel;
  return config_.model;
}

int WhisperRunner::effectiveBeamSize() const {
  if (!useAccurateModel_) return config_.beamSize;
  // The configured override wins over the environment and is only raised to 1, not held to the 4
  // to 12 range.
  if (config_.accurateBeamSizeOverride) return std::max(*config_.accurateBeamSizeOverride, 1);
  if (const auto beam = wholeNumberVariable("VORL_ACCURATE_BEAM"); beam && *beam >= 4 && *beam <= 12) return int(*beam);
  // A configured beam of 5 becomes 7 here, while 9 stays 9.
  return std::max(config_.beamSize, 7);
}

double WhisperRunner::maxChunkSeconds() const {
  if (useAccurateModel_) {
    // Values outside the range are ignored, so "120" yields 60 and not 90.
    if (const auto s = decimalVariable("VORL_ACCURATE_CHUNK_SECONDS"); s && *s >= 45 && *s <= 90) return *s;
    return 60;
  }
  return 75;
}

QString WhisperRunner::dtwPreset() const {
  const QString name = QFileInfo(effectiveModel()).fileName();
  struct Preset {
    const char* contains;
    const char* preset;
  };
  // The first match wins, so "large-v3-turbo" must stand before "large-v3", which it contains.
  // "ggml-large-v3-q5_0.bin" skips the first entry and gives "large.v3".
  static const Preset presets[] = {
      {"large-v3-turbo", "large.v3.turbo"}, {"large-v3", "large.v3"}, {"medium", "medium"},
      {"base", "base"},                     {"tiny", "tiny"},
  };
  for (const auto& p : presets) {
    if (name.contains(QLatin1String(p.contains), Qt::CaseSensitive)) return QString::fromLatin1(p.preset);
  }
  // Any other file name ends here, including one that differs only in case, such as "Medium".
  return QStringLiteral("small");
}

}  // namespace vorlane
