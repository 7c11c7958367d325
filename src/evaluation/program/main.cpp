// vorlane-eval: scores an evaluation dataset under several configurations
// and writes reports.json, summary.json and report.md into the output folder.

#include "core/replace_file_atomically.h"
#include "evaluation/eval_config.h"
#include "evaluation/eval_dataset.h"
#include "evaluation/eval_report.h"
#include "evaluation/eval_summary.h"
#include "evaluation/rescore.h"
#include "evaluation/sample_labels.h"
#include "evaluation/sample_report.h"
#include "evaluation/sample_run.h"

#include "core/cancellation_token.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <nlohmann/json.hpp>

#include <signal.h>

#include <atomic>
#include <cstdio>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace {

using namespace vorlane;
using nlohmann::json;
using nlohmann::ordered_json;

// A failed run and a failed write share this code; the next one stands for input that cannot be
// used, which covers the configuration file, stored reports and the output folder as well as the
// arguments.
constexpr int exitFailedRuns = 1;
constexpr int exitBadArguments = 2;
// The shell's convention for a process ended by a signal: 128 plus 2, the number of SIGINT.
constexpr int exitInterrupted = 130;

// An empty string among the first four means the option was not given, which parse rejects; for
// the optional ones the absence is passed on as it is.
struct Arguments {
  QString dataset, toolchain, configs, out;
  QString model = QStringLiteral("ggml-small-q5_1");
  std::optional<QString> accurateModel, semanticRescueModel;
  QString vadModel = QStringLiteral("ggml-silero-v5.1.2");
  std::optional<QString> baseline, name;
  bool rescore = false;
};

// The text goes in as an argument and not as the format, so a percent sign in a path is printed as
// it stands.
void say(const QString& text) { std::fprintf(stderr, "%s\n", text.toLocal8Bit().constData()); }

const char* usage =
    "usage: vorlane-eval --dataset DIR --toolchain DIR --configs FILE --out DIR [--model NAME] "
    "[--accurate-model NAME] [--semantic-rescue-model NAME] [--vad-model NAME] [--baseline LABEL] "
    "[--name TEXT] [--rescore]";

// Says what is wrong before it returns nothing, so the caller only has to add the usage. When an
// option is repeated, the last value wins.
std::optional<Arguments> parse(const QStringList& args) {
  Arguments a;
  for (int i = 1; i < args.size(); ++i) {
    const QString& flag = args[i];
    if (flag == QStringLiteral("--rescore")) {
      a.rescore = true;
      continue;
    }
    // Tested before the name of the flag is, so an unknown flag in last place is reported as
    // lacking a value.
    if (i + 1 >= args.size()) {
      say(QStringLiteral("vorlane-eval: %1 needs a value").arg(flag));
      return std::nullopt;
    }
    const QString value = args[++i];
    if (flag == QStringLiteral("--dataset")) a.dataset = value;
    else if (flag == QStringLiteral("--toolchain")) a.toolchain = value;
    else if (flag == QStringLiteral("--configs")) a.configs = value;
    else if (flag == QStringLiteral("--out")) a.out = value;
    else if (flag == QStringLiteral("--model")) a.model = value;
    else if (flag == QStringLiteral("--accurate-model")) a.accurateModel = value;
    else if (flag == QStringLiteral("--semantic-rescue-model")) a.semanticRescueModel = value;
    else if (flag == QStringLiteral("--vad-model")) a.vadModel = value;
    else if (flag == QStringLiteral("--baseline")) a.baseline = value;
    else if (flag == QStringLiteral("--name")) a.name = value;
    else {
      say(QStringLiteral("vorlane-eval: unknown argument %1").arg(flag));
      return std::nullopt;
    }
  }
  // These four are required with --rescore as well, although rescoring itself uses only the
  // dataset and the output folder.
  if (a.dataset.isEmpty() || a.toolchain.isEmpty() || a.configs.isEmpty() || a.out.isEmpty()) {
    say(QStringLiteral("vorlane-eval: --dataset, --toolchain, --configs and --out are required"));
    return std::nullopt;
  }
  if (!QFileInfo(a.dataset).isDir()) {
    say(QStringLiteral("vorlane-eval: no dataset folder %1").arg(a.dataset));
    return std::nullopt;
  }
  return a;
}

// Turns the exception into a message and a false, so that callers can chain several writes with &&
// and stop at the first failure.
bool writeAtomically(const QString& path, const QByteArray& bytes) {
  try {
    writeFileAtomically(path, bytes, kStoreTemporaryPrefix);
  } catch (const FileWriteError& e) {
    say(QStringLiteral("vorlane-eval: cannot write %1").arg(e.message()));
    return false;
  }
  return true;
}

QByteArray reportsJSON(const std::vector<EvalRunner::SampleReport>& reports) {
  ordered_json a = ordered_json::array();
  for (const auto& r : reports) a.push_back(ordered_json(r));
  return QByteArray::fromStdString(a.dump(2));
}

// summary.json and report.md from all reports.
bool writeSummary(const Arguments& a, const std::vector<EvalRunner::SampleReport>& reports) {
  // Without --name the dataset folder's own name is used, so sets/data2 gives data2.
  const QString name = a.name.value_or(QDir(QFileInfo(a.dataset).absoluteFilePath()).dirName());
  const QString generatedAt = QDateTime::currentDateTimeUtc().toString(Qt::ISODate);
  const EvalRunner::Summary summary =
      EvalRunner::summarize(reports, name, generatedAt, EvalRunner::orphanReferences(a.dataset), a.baseline);
  const QDir out(a.out);
  // If summary.json cannot be written, report.md is not attempted.
  return writeAtomically(out.filePath(QStringLiteral("summary.json")),
                         QByteArray::fromStdString(ordered_json(summary).dump(2))) &&
         writeAtomically(out.filePath(QStringLiteral("report.md")), EvalReport::markdown(summary, reports).toUtf8());
}

// Scores the stored reports again without running recognition and replaces reports.json with the
// result. Dropped reports are gone from that file afterwards, but they do not make the exit code a
// failure.
int rescoreStored(const Arguments& a) {
  const QString path = QDir(a.out).filePath(QStringLiteral("reports.json"));
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) {
    say(QStringLiteral("vorlane-eval: cannot read %1").arg(path));
    return exitBadArguments;
  }
  // The file is parsed completely before anything is written, so a damaged one is left as it was.
  std::vector<EvalRunner::SampleReport> stored;
  try {
    stored = json::parse(file.readAll().toStdString()).get<std::vector<EvalRunner::SampleReport>>();
  } catch (const std::exception& e) {
    say(QStringLiteral("vorlane-eval: %1: %2").arg(path, QString::fromUtf8(e.what())));
    return exitBadArguments;
  }
  // Read from the dataset again, so labels edited since the recognition run are the ones handed to
  // rescore.
  const auto labels = EvalRunner::labels(a.dataset);
  std::vector<EvalRunner::SampleReport> kept;
  for (const auto& r : stored) {
    const auto it = labels.find(r.sample);
    std::optional<EvalRunner::SampleReport> again =
        EvalRunner::rescore(r, it == labels.end() ? std::nullopt : std::optional(it->second));
    if (!again) {
      say(QStringLiteral("vorlane-eval: %1 (%2): reference gone, report dropped").arg(r.sample, r.config.label));
      continue;
    }
    kept.push_back(std::move(*again));
  }
  if (!writeAtomically(path, reportsJSON(kept)) || !writeSummary(a, kept)) return exitFailedRuns;
  return 0;
}

// Ctrl-C cancels the running sample: SIGINT is blocked in every thread and taken
// by one watcher thread, where cancelling is safe.
class InterruptWatch {
 public:
  // New threads inherit the signal mask, so the watcher and every thread started later have SIGINT
  // blocked too. sigwait needs that: unblocked, the signal could end the process before the
  // watcher takes it.
  InterruptWatch() : token_(CancellationToken::create()) {
    sigset_t interrupt;
    sigemptyset(&interrupt);
    sigaddset(&interrupt, SIGINT);
    pthread_sigmask(SIG_BLOCK, &interrupt, nullptr);
    // The thread is detached and may outlive this object, so it captures its own shared owners of
    // the token and the flag and never refers to this.
    std::thread([token = token_, interrupted = interrupted_, interrupt] {
      int taken = 0;
      // The flag is set before the token is cancelled, so whoever notices the cancellation already
      // finds interrupted true. The thread takes one signal and then ends.
      if (sigwait(&interrupt, &taken) == 0) {
        *interrupted = true;
        token->cancel();
      }
    }).detach();
  }
  const std::shared_ptr<CancellationToken>& token() const { return token_; }
  bool interrupted() const { return *interrupted_; }

 private:
  std::shared_ptr<CancellationToken> token_;
  std::shared_ptr<std::atomic<bool>> interrupted_ = std::make_shared<std::atomic<bool>>(false);
};

// Prefers the message of the program's own Error type and falls back to what() when the exception
// is of another type or its message is empty.
QString errorText(const std::exception& e) {
  if (const auto* error = dynamic_cast<const Error*>(&e); error && !error->message().isEmpty()) return error->message();
  return QString::fromUtf8(e.what());
}

// Every sample with a reference under every configuration; reports.json after each sample.
int recognise(const Arguments& a, const std::vector<EvalRunner::Config>& configs, const InterruptWatch& watch) {
  const EvalRunner::Toolchain toolchain(a.toolchain, a.model, a.accurateModel, a.semanticRescueModel, a.vadModel);
  const auto labels = EvalRunner::labels(a.dataset);
  const QString reportsPath = QDir(a.out).filePath(QStringLiteral("reports.json"));
  std::vector<EvalRunner::SampleReport> reports;
  // A failed run is only remembered here, so the other configurations and samples still get their
  // turn.
  bool failed = false;
  for (const QString& media : EvalRunner::mediaFiles(a.dataset)) {
    const QString sample = EvalRunner::sampleName(media);
    const std::optional<EvalRunner::Reference> reference = EvalRunner::findReference(media);
    if (!reference) {
      say(QStringLiteral("vorlane-eval: %1: no reference, skipped").arg(sample));
      continue;
    }
    const auto found = labels.find(sample);
    const std::optional<EvalRunner::SampleLabels> sampleLabels =
        found == labels.end() ? std::nullopt : std::optional(found->second);
    // All configurations of one sample run before the next sample. Without --baseline, the
    // configuration of the first run that succeeds thus becomes the baseline in summarize.
    for (const EvalRunner::Config& config : configs) {
      const QString prefix = QStringLiteral("vorlane-eval: %1 (%2): ").arg(sample, config.label);
      try {
        reports.push_back(EvalRunner::run(
            media, *reference, config, toolchain, sampleLabels, [&prefix](const QString& text) { say(prefix + text); },
            watch.token()));
      } catch (const CancellationError&) {
        // Leaves without writing, so reports.json stays as it was after the previous sample:
        // results already obtained for this sample are not in it, and no summary is made.
        say(prefix + QStringLiteral("cancelled"));
        return exitInterrupted;
      } catch (const std::exception& e) {
        say(prefix + errorText(e));
        failed = true;
      }
    }
    // Writes the whole list again after each sample, so a later crash loses at most the sample in
    // progress.
    if (!writeAtomically(reportsPath, reportsJSON(reports))) return exitFailedRuns;
  }
  // Needed when the loop wrote nothing because there was no media or no reference: reports.json
  // then still appears, as an empty array.
  if (!writeAtomically(reportsPath, reportsJSON(reports)) || !writeSummary(a, reports)) return exitFailedRuns;
  return failed ? exitFailedRuns : 0;
}

}  // namespace

int main(int argc, char** argv) {
  const InterruptWatch watch;  // before any other thread starts
  QCoreApplication app(argc, argv);
  // QCoreApplication::arguments needs the application object, so app has to be constructed first.
  const std::optional<Arguments> args = parse(QCoreApplication::arguments());
  if (!args) {
    say(QString::fromLatin1(usage));
    return exitBadArguments;
  }
  QFile configFile(args->configs);
  if (!configFile.open(QIODevice::ReadOnly)) {
    say(QStringLiteral("vorlane-eval: cannot read %1").arg(args->configs));
    return exitBadArguments;
  }
  std::vector<EvalRunner::Config> configs;
  // Covers both malformed JSON and a configuration of the wrong shape, so either one ends the
  // program before the output folder is created.
  try {
    configs = json::parse(configFile.readAll().toStdString()).get<std::vector<EvalRunner::Config>>();
  } catch (const std::exception& e) {
    say(QStringLiteral("vorlane-eval: %1: %2").arg(args->configs, QString::fromUtf8(e.what())));
    return exitBadArguments;
  }
  // mkpath also succeeds when the folder already exists, so a second run into the same folder is
  // allowed.
  if (!QDir().mkpath(args->out)) {
    say(QStringLiteral("vorlane-eval: cannot create %1").arg(args->out));
    return exitBadArguments;
  }
  if (args->rescore) return rescoreStored(*args);

  for (const QString& orphan : EvalRunner::orphanReferences(args->dataset)) {
    say(QStringLiteral("vorlane-eval: reference without media: %1").arg(orphan));
  }
  const int status = recognise(*args, configs, watch);
  // An interrupt takes precedence over the status, even if it arrived after the last sample or
  // surfaced as some other failure.
  return watch.interrupted() ? exitInterrupted : status;
}
