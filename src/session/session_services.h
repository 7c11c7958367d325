#pragma once

#include "core/e2e_environment.h"
#include "core/subtitle_item.h"
#include "core/timed_word.h"
#include "service/translator.h"

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace vorlane {

class AppGlossary;
struct PipelineOutputs;
struct SubtitleFileExportBatch;
class Scheduler;
class SessionPrompter;
class UserDefaults;

// Where fonts live for the Final Cut Pro font check.
struct FontFolders {
  std::optional<QString> applicationFonts;  // the application's own fonts; none: there are none
  QString userFonts;                        // where fonts are installed for the user
  QStringList userFolders;                  // a font counts as installed directly inside one
  QStringList systemFolders;                // ... or anywhere below one

  // The resources folder; $XDG_DATA_HOME/fonts (the user folder) and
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

// The platform and process collaborators of a session. Every member left
// empty means the application's own.
struct SessionServices {
  AppGlossary* glossary = nullptr;   // AppGlossary::shared()
  UserDefaults* defaults = nullptr;  // UserDefaults::standard()
  // Whether a font of this PostScript name can be loaded; empty: the
  // shared font catalogue.
  std::function<bool(const QString&)> fontLoadable;
  RelayoutResegment resegment;  // resegmentForRelayout
  SessionPrompter* prompter = nullptr;       // none: every dialog counts as cancelled
  std::optional<FontFolders> fontFolders;    // FontFolders::standard()
  const EnvironmentSnapshot* environment = nullptr;  // e2eEnvironment()
  Scheduler* scheduler = nullptr;            // Scheduler::main()
  // Writes a subtitle export batch in place of ProjectSession::exportSubtitleBatch (tests).
  std::function<std::optional<std::vector<PipelineOutputs>>(const SubtitleFileExportBatch&)> exportBatch;
  // The translation call, on a worker thread; empty: Translator::translate.
  std::function<QStringList(const Translator&, const QStringList& sentences, Translator::TargetLanguage,
                            const Translator::Progress&, const std::shared_ptr<CancellationToken>&)>
      translate;
};

// fontLoadable, else the shared font catalogue.
bool canLoadFont(const SessionServices& services, const QString& fontName);
const EnvironmentSnapshot& environmentOf(const SessionServices& services);
Scheduler& schedulerOf(const SessionServices& services);

}  // namespace vorlane
