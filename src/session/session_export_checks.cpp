// What the session checks before any export: that the task may be exported
// and with which inputs and report, and, for FCPXML, that Final Cut Pro can
// see the application fonts the titles name.

#include "session/project_session.h"

#include "core/file_name.h"
#include "platform/text/font_catalogue.h"
#include "session/session_prompter.h"
#include "session/domain_error.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>

namespace vorlane {
namespace {

using ReportStage = PipelineQualityReport::Stage;

// Marked noreturn because validateForExport reads its optionals straight after calling this. The
// codes tell the refusals apart: 1 for no data, 2 for an incomplete chain, 3 for an unconfirmed
// draft, 4 for an unconfirmed translation.
[[noreturn]] void refuse(int code, const char* message) {
  throw DomainError(QStringLiteral("com.vorlane.export"), code, QString::fromUtf8(message));
}

// An empty track counts as absent, so it can't vouch for a stage in validateForExport.
bool present(const std::optional<std::vector<SubtitleItem>>& lines) { return lines && !lines->empty(); }

// File names found directly in the user folders or anywhere below the
// system folders.
QSet<QString> installedFontFileNames(const FontFolders& folders) {
  QSet<QString> names;
  for (const QString& folder : folders.userFolders)
    for (const QString& name : QDir(folder).entryList(QDir::Files | QDir::Hidden)) names.insert(name);
  for (const QString& folder : folders.systemFolders) {
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) names.insert(QFileInfo(files.next()).fileName());
  }
  return names;
}

class FontInstallError : public Error {
 public:
  explicit FontInstallError(QString message) : Error("FontInstallError", "copyFailed", std::move(message)) {}
};

}  // namespace

// Compares text exactly and times to within a millisecond: starts of 1.0 and 1.0004 match, 1.0 and
// 1.002 differ. Styles and tracks are not looked at.
bool subtitleItemsDiffer(const std::vector<SubtitleItem>& a, const std::vector<SubtitleItem>& b) {
  if (a.size() != b.size()) return true;
  for (size_t i = 0; i < a.size(); ++i) {
    if (a[i].text != b[i].text) return true;
    // Written as a negated test so a NaN time counts as a difference.
    if (!(std::abs(a[i].start - b[i].start) <= 0.001) || !(std::abs(a[i].end - b[i].end) <= 0.001)) return true;
  }
  return false;
}

const std::vector<PipelineQualityReport::Stage>& ProjectSession::requiredExportStages() {
  // Built on the first call and then shared, so the returned reference stays valid.
  static const std::vector<ReportStage> stages = [] {
    std::vector<ReportStage> all;
    for (ReportStage stage : PipelineQualityReport::allStages)
      if (stage != ReportStage::outputVerification) all.push_back(stage);
    return all;
  }();
  return stages;
}

std::optional<QStringList> ProjectSession::secondLanguageLinesForExport() const {
  // Translation lines that are still held in another mode are kept out of the export.
  if (subtitleMode_ != SubtitleMode::bilingual) return std::nullopt;
  return english_;
}

std::pair<PipelineInputs, PipelineQualityReport> ProjectSession::validateForExport() const {
  // The draft and translation checks come before the imported-file branch, so they apply to
  // imported subtitles as well.
  if (reviewDraftItems_ && subtitleItemsDiffer(*reviewDraftItems_, items_))
    refuse(3, "工作台有未确认的修改，请先确认中文字幕后再导出");
  // Bilingual mode without any translation passes. With one, the Chinese text must be confirmed
  // and the counts must match: 119 translations for 120 lines are refused.
  if (subtitleMode_ == SubtitleMode::bilingual && english_ &&
      !(chineseConfirmed_ && english_->size() == static_cast<qsizetype>(items_.size())))
    refuse(4, "中文字幕或译文尚未确认，请先确认中文并检查译文后再导出");

  // An imported subtitle file has no recognition run behind it, so the stage checks below are
  // skipped and the report claims the timeline alone. Without media, the subtitle file itself
  // stands in as the media path.
  if (importedSubtitleURL_) {
    const QFileInfo file(*importedSubtitleURL_);
    const QString ownName = file.completeBaseName();
    PipelineInputs inputs(mediaURL_.value_or(*importedSubtitleURL_), QString(), file.absolutePath(),
                          projectName_.isEmpty() ? ownName : fileNameComponent(projectName_, ownName));
    PipelineQualityReport report;
    report.completedStages = {ReportStage::timeline};
    return {std::move(inputs), std::move(report)};
  }

  if (!lastInputs || !report_) refuse(1, "当前项目缺少导出数据，请重新导入字幕或运行识别");
  // Works on a copy: tracks held by the session can prove a stage the report lacks, for example a
  // non-empty raw track proves asr and rawTrack, but the report returned below stays as it was.
  std::set<ReportStage> counted = report_->completedStages;
  if (present(rawRecognitionItems_)) counted.insert({ReportStage::asr, ReportStage::rawTrack});
  if (present(strictReviewedItems_) && !report_->semanticReviewFailed)
    counted.insert({ReportStage::semanticReview, ReportStage::fullRescue});
  if (present(semanticSegmentedItems_)) counted.insert(ReportStage::segmentation);
  if (!items_.empty()) counted.insert(ReportStage::timeline);
  const auto& required = requiredExportStages();
  const bool chainComplete =
      std::all_of(required.begin(), required.end(), [&](ReportStage stage) { return counted.count(stage) > 0; });
  // A recorded failure blocks the export even when the tracks at hand cover all required stages.
  if (report_->semanticReviewFailed || report_->failedStage || !chainComplete)
    refuse(2, "完整链路未完成，当前结果不能导出。请重新运行任务。");
  return {*lastInputs, *report_};
}

// --- Final Cut Pro font check ---

QHash<QString, QString> applicationFontFiles(const QStringList& folders) {
  QHash<QString, QString> files;
  for (const QString& folder : folders) {
    const QDir dir(folder);
    // Sorted by name so that clashes resolve the same way each time, as a later insert replaces an
    // earlier one. If Foo-Bold.otf and Foo-Regular.otf share the family Foo, that name leads to
    // Foo-Regular.otf, while each PostScript name keeps its own file.
    for (const QFileInfo& file : dir.entryInfoList(QDir::Files | QDir::Hidden, QDir::Name)) {
      const QString extension = file.suffix().toLower();
      if (extension != u"otf" && extension != u"ttf") continue;
      for (const FontFace& face : FontCatalogue::facesInFile(file.absoluteFilePath())) {
        if (!face.postScriptName.isEmpty()) files.insert(face.postScriptName, file.absoluteFilePath());
        if (!face.family.isEmpty()) files.insert(face.family, file.absoluteFilePath());
      }
    }
  }
  return files;
}

// Stops at the first failure and leaves the fonts already copied in place. Files that exist are
// skipped, so a second attempt carries on from there.
void installFontFiles(const QStringList& paths, const QString& folder) {
  if (!QDir().mkpath(folder)) throw FontInstallError(QStringLiteral("无法创建字体文件夹：") + folder);
  for (const QString& path : paths) {
    const QString destination = QDir(folder).filePath(QFileInfo(path).fileName());
    if (QFileInfo::exists(destination)) continue;
    QFile source(path);
    if (!source.copy(destination))
      throw FontInstallError(QStringLiteral("无法复制字体文件“%1”：%2").arg(path, source.errorString()));
  }
}

// True means the export may go on, false that it must stop. The question appears just when a style
// names an application font whose file is not installed.
bool ProjectSession::confirmFinalCutProFonts(const FCPXMLGenerator::Style& style, bool includesSecondLanguage) {
  if (isLocalE2ETestEnvironment(environment())) return true;
  const FontFolders folders = services_.fontFolders ? *services_.fontFolders : FontFolders::standard();
  const QHash<QString, QString> map = applicationFontFiles(folders.applicationFonts);
  if (map.isEmpty()) return true;

  QStringList names;
  const auto addNames = [&](const FCPXMLGenerator::Style& s) {
    names << s.zhFont;
    if (includesSecondLanguage) names << s.enFont;
  };
  addNames(style);
  const auto addLines = [&](const std::vector<SubtitleItem>& lines) {
    for (const SubtitleItem& item : lines)
      if (item.styleOverride) addNames(*item.styleOverride);
  };
  addLines(reviewDraftItems_ ? *reviewDraftItems_ : items_);
  addLines(overlayItems_);

  QStringList used;  // application font names, in order, duplicates kept
  QSet<QString> usedFiles;
  for (const QString& name : names) {
    const auto found = map.constFind(name);
    // A name outside the map is not one of the application's own fonts, so nothing here could
    // install it.
    if (found == map.constEnd()) continue;
    used << name;
    usedFiles.insert(*found);
  }
  if (usedFiles.isEmpty()) return true;

  // Installed fonts are recognised by file name alone, so a renamed copy counts as missing.
  const QSet<QString> installed = installedFontFileNames(folders);
  QStringList missing;
  for (const QString& file : usedFiles)
    if (!installed.contains(QFileInfo(file).fileName())) missing << file;
  if (missing.isEmpty()) return true;
  // QSet has no fixed order; sorting makes the install order, and so the file named in an error,
  // repeatable.
  std::sort(missing.begin(), missing.end(), [](const QString& a, const QString& b) {
    return QFileInfo(a).fileName() < QFileInfo(b).fileName();
  });

  QStringList labels;
  for (const QString& name : used) {
    const auto choice = std::find_if(chineseFonts.begin(), chineseFonts.end(),
                                     [&](const SubtitleFontChoice& c) { return c.fontName == name; });
    labels << (choice != chineseFonts.end() ? choice->label : name);
  }
  SessionPrompter::Alert alert;
  alert.message = QStringLiteral("Final Cut Pro 需要先安装字体");
  alert.informativeText = QStringLiteral("当前样式用了Vorlane自带的「") + labels.join(QStringLiteral("、")) +
                          QStringLiteral("」。") +
                          QStringLiteral("这个字体还没装到系统里，Final Cut Pro 看不到，导入后会变成默认小字。\n\n") +
                          QStringLiteral("安装后请重新打开 Final Cut Pro 再导入。");
  alert.buttons = {QStringLiteral("安装字体并导出"), QStringLiteral("直接导出"), QStringLiteral("取消")};
  // Button 0 installs and goes on, button 1 goes on without installing. Cancel, a dismissed alert
  // and a missing prompter equal neither and stop the export.
  const std::optional<int> answer = services_.prompter ? services_.prompter->alert(alert) : std::nullopt;
  if (answer == 0) {
    try {
      installFontFiles(missing, folders.userFonts);
      return true;
    } catch (const Error& e) {
      setErrorMessage(QStringLiteral("安装字体失败：") + e.message());
      return false;
    }
  }
  return answer == 1;
}

}  // namespace vorlane
