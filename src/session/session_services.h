#pragma once

#include "core/e2e_environment.h"
#include "core/media_probe.h"
#include "core/pipeline.h"
#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "engines/whisper_runner.h"
#include "service/translator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vorlane {

class AppGlossary;
struct PipelineOutputs;
class Notifier;
class ProcessingPauseGate;
class Scheduler;
class SenseVoiceRunner;
class SessionPrompter;
struct SubtitleFileExportBatch;
class UserDefaults;

// Where fonts live for the Final Cut Pro font check.
struct FontFolders {
  QStringList applicationFonts;             // the folders of the application's own fonts
  QString userFonts;                        // where fonts are installed for the user
  QStringList userFolders;                  // a font counts as installed directly inside one
  QStringList systemFolders;                // ... or anywhere below one

  // The application's font folders (those it registers); $XDG_DATA_HOME/fonts (the user folder) and
  // ~/.fonts; /usr/local/share/fonts and /usr/share/fonts.
  static FontFolders standard();
};

// A re-cut of finished lines for a new line budget, and whether the new
// lines still carry the base's text in the same order.
struct RelayoutCut {
  std::vector<SubtitleItem> items;
  bool preservesContent = true;
};

using RelayoutResegment = std::function<RelayoutCut(const std::vector<SubtitleItem>& base,
                                                    const std::vector<TimedWord>& words, int target, int hardMax)>;

// The re-cut the resolution change uses: the reviewed-subtitle resegmenter
// with source boundaries kept, no protected lines and no script.
RelayoutCut resegmentForRelayout(const std::vector<SubtitleItem>& base, const std::vector<TimedWord>& words,
                                 int target, int hardMax);

// What the run hands the recognition driver.
struct RecognitionCall {
  std::shared_ptr<WhisperRunner> whisper;
  std::shared_ptr<SenseVoiceRunner> senseVoice;  // none when SenseVoice is not installed
  PipelineInputs inputs;
  PipelineAlignMode mode = PipelineAlignMode::hybrid;
  PipelineZhVariant variant = PipelineZhVariant::auto_;
  int target = 18;
  int hardMax = 18;
  std::shared_ptr<ProcessingPauseGate> pauseGate;
  std::function<void(const PipelinePhase&)> onPhase;  // any thread
  std::shared_ptr<CancellationToken> cancel;
};

// Finished lines and the first report of recognised words (the fixture path).
using RealignedLines = Pipeline::Realigned;

// One re-cut of the run: lines, the recognised words, the budget, the
// protected lines, whether the given boundaries stay, the script text.
struct RecutRequest {
  std::vector<SubtitleItem> items;
  std::vector<TimedWord> words;
  int target = 18;
  int hardMax = 18;
  std::vector<int> protectedSourceIndices;
  bool preserveSourceBoundaries = false;
  QString scriptText;
};
struct RecutResult {
  std::vector<SubtitleItem> items;
  std::vector<int> sourceIndices;
};
// The reviewed-subtitle resegmenter.
RecutResult recutLines(const RecutRequest& request);

// What the run hands the audio review of its doubtful lines.
struct AudioReviewCall {
  std::shared_ptr<WhisperRunner> whisper;
  QString mediaURL;
  std::vector<SubtitleItem> items;
  std::vector<TimedWord> words;
  std::vector<int> suspectIndices;  // ascending, at most 8
  QStringList proofread;            // the reply's sentences
  QStringList sent;                 // the sentences as sent
  std::vector<QStringList> candidateLists;
  bool preferProofreadWording = false;
  std::function<void(int done, int total)> progress;  // any thread
};

// The platform and process collaborators of a session. Every member left
// empty means the application's own.
struct SessionServices {
  AppGlossary* glossary = nullptr;   // AppGlossary::shared()
  UserDefaults* defaults = nullptr;  // UserDefaults::standard()
  // Whether a font of this PostScript name can be created (itself or its
  // alias installed); empty: the shared font catalogue.
  std::function<bool(const QString&)> fontLoadable;
  RelayoutResegment resegment;  // resegmentForRelayout
  SessionPrompter* prompter = nullptr;       // none: every dialog counts as cancelled
  std::optional<FontFolders> fontFolders;    // FontFolders::standard()
  // Writes a subtitle export batch in place of ProjectSession::exportSubtitleBatch (tests).
  std::function<std::optional<std::vector<PipelineOutputs>>(const SubtitleFileExportBatch&)> exportBatch;
  // The translation call, on a worker thread; empty: Translator::translate.
  std::function<QStringList(const Translator&, const QStringList& sentences, Translator::TargetLanguage,
                            const Translator::Progress&, const std::shared_ptr<CancellationToken>&)>
      translate;

  // The run's waits (quality ticker, completion display); empty: the main loop.
  Scheduler* scheduler = nullptr;
  // The environment the run reads its test switches from; empty: e2eEnvironment().
  std::optional<EnvironmentSnapshot> environment;
  // Diagnostic lines of the test modes; empty: standard error.
  std::function<void(const QString& line)> writeDiagnostic;
  // The application's resources folder; empty: ApplicationResources::resourceDirectory().
  std::optional<QString> resourceDirectory;
  // The run's collaborators off the main thread; empty: the real ones.
  std::function<MediaProbe::Info(const QString& url)> probe;  // MediaProbe::probe
  std::function<PipelineProcessResult(const RecognitionCall&)> recognize;  // Pipeline::process
  std::function<RealignedLines(const QString& scriptText, const std::vector<TimedWord>& words, PipelineAlignMode,
                               PipelineZhVariant, int target, int hardMax)>
      realign;  // Pipeline::realign
  std::function<RecutResult(const RecutRequest&)> recut;  // recutLines
  // The audio review, off the main thread; empty: WhisperRunner::rescueSemanticSuspects.
  std::function<std::vector<WhisperRunner::SemanticAudioRevision>(const AudioReviewCall&)> reviewAudio;
  // Desktop notifications; empty: SystemNotifier::shared().
  Notifier* notifier = nullptr;
};

// fontLoadable, else the shared font catalogue.
bool canLoadFont(const SessionServices& services, const QString& fontName);

}  // namespace vorlane
