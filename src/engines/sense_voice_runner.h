#pragma once

// The fast local recogniser: sherpa-onnx's offline recogniser with a
// SenseVoice model, run as a child process over 30-second chunks of the
// recognition WAV, with per-token timing and a repair pass for numerals the
// recogniser's inverse text normalisation wrote wrongly.

#include "core/error.h"
#include "core/timed_word.h"
#include "stores/model_store.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

class QFile;

namespace vorlane {

class ChildProcess;
class CancellationToken;

class SenseVoiceRunner {
 public:
  // --- configuration ---

  struct Config {
    QString cli;                      // the recogniser executable
    QString model;                    // the SenseVoice model file
    QString tokens;                   // the model's token table
    QString runtimeLibraryDirectory;  // folder of the recogniser's shared libraries
    int threads = 4;

    Config() = default;
    Config(QString cli, QString model, QString tokens, QString runtimeLibraryDirectory, int threads)
        : cli(std::move(cli)),
          model(std::move(model)),
          tokens(std::move(tokens)),
          runtimeLibraryDirectory(std::move(runtimeLibraryDirectory)),
          threads(threads) {}

    // What discovery reads from outside; current() takes it from the process
    // environment and the application's folders, tests build their own.
    struct DiscoveryEnvironment {
      // VORL_RUNTIME_ROOT as set; none (or empty) means the default "runtime".
      std::optional<QString> runtimeRootVariable;
      // The folder the default runtime root resolves against (the
      // application's resources, never the current directory).
      QString applicationResourceDirectory;
      ModelStore::Locations modelStore;
      static DiscoveryEnvironment current();
    };

    // The first installed runtime, tried under the runtime root and then
    // under resourceDirectory; none when neither holds a complete one.
    static std::optional<Config> discover(const QString& resourceDirectory);
    static std::optional<Config> discover(const QString& resourceDirectory, const DiscoveryEnvironment& environment);

    // The executable is an executable file and the model, token table and
    // library folder exist.
    bool isAvailable() const;

    friend bool operator==(const Config&, const Config&) = default;

   private:
    static std::optional<QString> firstExisting(const QStringList& paths);
  };

  // --- records ---

  // One result line of the recogniser.
  struct Payload {
    std::optional<QString> language;  // as printed, e.g. "<|zh|>"
    QString text;
    QStringList tokens;               // may carry surrounding white space
    std::vector<double> timestamps;   // seconds from the start of that input file
    friend bool operator==(const Payload&, const Payload&) = default;
  };

  struct Candidate {
    std::optional<QString> detectedLanguage;  // the probe's tag as printed
    QString text;
    std::vector<TimedWord> words;  // seconds from the start of the recognised file
    int chunkCount = 0;
    double elapsedSeconds = 0;

    Candidate() = default;
    Candidate(std::optional<QString> detectedLanguage, QString text, std::vector<TimedWord> words, int chunkCount,
              double elapsedSeconds)
        : detectedLanguage(std::move(detectedLanguage)),
          text(std::move(text)),
          words(std::move(words)),
          chunkCount(chunkCount),
          elapsedSeconds(elapsedSeconds) {}
  };

  // The runner's failures. They carry no user-facing text: the caller words them.
  class RunError : public Error {
   public:
    enum class Case { processFailed, badOutput, unavailable, cancelled };

    static RunError processFailed(std::int32_t status, QString standardError);
    static RunError badOutput(QString detail);
    static RunError unavailable();
    static RunError cancelled();

    Case errorCase() const noexcept { return case_; }
    std::int32_t status() const noexcept { return status_; }  // processFailed
    // processFailed: the standard error text; badOutput: the detail.
    const QString& text() const noexcept { return text_; }

   private:
    RunError(Case c, std::int32_t status, QString text);
    Case case_;
    std::int32_t status_ = 0;
    QString text_;
  };

  // A result line that begins like one but is not valid JSON.
  class ResultLineError : public Error {
   public:
    explicit ResultLineError(std::string detail);
    const std::string& detail() const noexcept { return detail_; }

   private:
    std::string detail_;
  };

  // A file the runner needs could not be read, written or created.
  class FileError : public Error {
   public:
    FileError(const char* caseName, QString path, QString reason);
    const QString& path() const noexcept { return path_; }
    const QString& reason() const noexcept { return reason_; }

   private:
    QString path_;
    QString reason_;
  };

  // --- the runner ---

  explicit SenseVoiceRunner(Config config);
  ~SenseVoiceRunner();
  SenseVoiceRunner(const SenseVoiceRunner&) = delete;
  SenseVoiceRunner& operator=(const SenseVoiceRunner&) = delete;

  const Config& config() const noexcept { return config_; }

  // Callable from any thread, any number of times. pause() also covers
  // processes launched later; cancel() stays in force until the next
  // transcribeCandidate().
  void pause();
  void resume();
  void cancel();

  // Byte offsets [start, end) of the sample data of a RIFF/WAVE file.
  static std::pair<qsizetype, qsizetype> wavDataRange(const QByteArray& bytes);
  // The same read from an open file a chunk header at a time. Throws
  // FileError when the file cannot be read.
  static std::pair<qint64, qint64> wavDataRange(QFile& file);
  // Seconds of 16 kHz mono 16-bit audio in the file.
  static double wavDuration(const QByteArray& bytes);

  // One recogniser process over the files, blocking until it ends. `task`
  // is the caller's cancellation; cancelling it ends the call like cancel().
  std::vector<Payload> runRecognizer(const QStringList& wavs, const QString& language, bool useITN,
                                     const std::shared_ptr<CancellationToken>& task = {});

  // The result lines (those beginning with {"lang") of captured output.
  static std::vector<Payload> parsePayloads(const QByteArray& output);

  // The whole-medium WAV into a candidate transcript: a language probe over
  // the first 30 s beside one batch run over the remaining chunks.
  Candidate transcribeCandidate(const QString& wav, double duration,
                                const std::function<void(double)>& progress = {},
                                const std::shared_ptr<CancellationToken>& task = {});

  // Drops a "。" between a word with an ideograph and a particle (的地得之).
  static std::vector<TimedWord> removeFullStopsBeforeParticles(const std::vector<TimedWord>& words);

  // --- numeral repair ---

  // Whether a chunk's normalised tokens hold a digit the normalisation may
  // have written wrongly (next to Chinese numerals, or a lone single digit).
  static bool needsRawNumeralPass(const QStringList& tokens);
  // Puts the raw Chinese numerals of the same chunk decoded without
  // normalisation back where their value disagrees with the digits.
  static Payload mergeRawNumerals(const Payload& payload, const QStringList& rawTokens,
                                  const std::vector<double>& rawTimestamps);

 private:
  // The bytes [from, to) of an open file, which lie within it; FileError otherwise.
  static QByteArray readWavBytes(QFile& file, qint64 from, qint64 to);
  void throwIfCancelled(const std::shared_ptr<CancellationToken>& task);
  bool isCancelledFlag();

  const Config config_;
  std::mutex processLock_;
  std::map<const ChildProcess*, std::shared_ptr<ChildProcess>> runningProcesses_;
  bool cancelled_ = false;
  bool paused_ = false;
};

}  // namespace vorlane
