// Pipeline::export_ and Pipeline::exportDestinations: the files of one track.

#include "core/pipeline.h"
#include "export/ass.h"
#include "export/moti_detector.h"
#include "export/write_and_verify_bytes.h"
#include "export/srt.h"
#include "export/subtitle_horizontal_layout.h"
#include "export/web_vtt.h"

#include <QDir>
#include <QFileInfo>

#include <exception>
#include <future>
#include <optional>

namespace vorlane {
namespace {

using F = PipelineExportFormat;

struct Kinds {
  bool srt = false;
  bool ass = false;
  bool vtt = false;
  bool fcpxml = false;
};

Kinds kindsOf(F format) {
  return Kinds{format == F::srt || format == F::both || format == F::all, format == F::ass || format == F::all,
               format == F::vtt || format == F::all, includesFCPXML(format)};
}

struct Suffixes {
  const char16_t* srt;
  const char16_t* ass;
  const char16_t* vtt;
  const char16_t* fcpxml;
};
constexpr Suffixes kChineseOnly{u"_中文.srt", u"_中文.ass", u"_中文.vtt", u"_纯中文.fcpxml"};
constexpr Suffixes kBilingual{u"_双语.srt", u"_双语.ass", u"_双语.vtt", u"_双语.fcpxml"};

QString destination(const Pipeline::Inputs& inputs, const char16_t* suffix) {
  return QDir(inputs.outputDir).filePath(inputs.baseName + QString::fromUtf16(suffix));
}

bool bilingual(const Pipeline::Settings& settings, std::size_t itemCount) {
  return settings.english && static_cast<std::size_t>(settings.english->size()) == itemCount;
}

// The name is joined to the folder as one component: anything that would
// reach another folder (or name the folder itself) is refused.
void checkBaseName(const QString& baseName) {
  if (baseName.isEmpty() || baseName == u"." || baseName == u".." || baseName.contains(u'/') ||
      baseName.contains(QChar(0)))
    throw FileWriteError("invalidBaseName",
                         QStringLiteral("导出文件名“") + baseName + QStringLiteral("”无效：文件名不能为空、不能含“/”"));
}

// Writes and verifies the files on threads of their own while the caller
// renders the next ones. Each file waits for the one before it to be written
// and verified, so the files are still written strictly one after the other,
// in order, and a failure stops every later file: those pass it on unwritten.
// The folders' entries are synced once, after the last file, rather than
// after every rename: on a busy disk each sync costs more than a file.
class Writer {
 public:
  explicit Writer(QStringList& written) : written_(written) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;
  // Never leaves a file being written behind.
  ~Writer() { (void)abandon(); }

  void operator()(const QString& path, const QString& text) {
    QByteArray bytes = text.toUtf8();
    last_ = std::async(std::launch::async, [previous = last_, path, bytes = std::move(bytes)] {
              if (previous.valid()) previous.get();
              replaceFileAtomically(
                  path, [&](TemporaryFile& file) { writeAndVerifyBytes(file, bytes); }, nullptr,
                  kExportTemporaryPrefix, FolderSync::byCaller);
            }).share();
    paths_.push_back(path);
  }

  // Waits until every file is written; passes on the first failure.
  void finish() {
    if (last_.valid()) {
      try {
        last_.get();
      } catch (...) {
        syncFolders();
        throw;
      }
    }
    syncFolders();
    written_ += paths_;
    paths_.clear();
  }

  // After a failure of the caller's own: waits for the files being written
  // and returns their failure, which came first, if there was one.
  std::exception_ptr abandon() noexcept {
    if (!last_.valid()) return nullptr;
    std::exception_ptr failure;
    try {
      last_.get();
    } catch (...) {
      failure = std::current_exception();
    }
    syncFolders();
    return failure;
  }

 private:
  // The files already renamed into place stay there, so their folders are synced on every path.
  void syncFolders() noexcept {
    QStringList folders;
    for (const QString& path : paths_) {
      const QString folder = QFileInfo(path).absolutePath();
      if (!folders.contains(folder)) folders.push_back(folder);
    }
    for (const QString& folder : folders) syncFolder(folder);
    last_ = {};
  }

  QStringList& written_;
  QStringList paths_;
  std::shared_future<void> last_;
};

FCPXMLGenerator generatorFor(FCPXMLGenerator::Mode mode, const Pipeline::Settings& settings, QString projectName) {
  FCPXMLGenerator generator(mode, settings.frameRate, settings.width, settings.height, settings.style,
                            std::move(projectName));
  generator.sourceMedia = settings.sourceMedia;
  generator.includesPasteAnchor = !settings.sourceMedia.has_value();
  return generator;
}

}  // namespace

Pipeline::Outputs Pipeline::export_(const std::vector<SubtitleItem>& items, const QualityReport& report,
                                    const Inputs& inputs, const Settings& settings, ExportFormat format) {
  Outputs outputs;
  outputs.items = validateExport(items, settings, format);
  checkBaseName(inputs.baseName);
  outputs.report = report;
  const Kinds kinds = kindsOf(format);
  const std::vector<SubtitleItem>& timeline = outputs.items;
  // The ASS file and the FCPXML titles lay out the same lines.
  std::optional<SubtitleHorizontalLayout::RememberingScope> sameLayouts;
  if (kinds.ass && kinds.fcpxml) sameLayouts.emplace();
  Writer write(outputs.writtenURLs);
  std::optional<QString> effectUID;
  const auto uid = [&]() -> const QString& {
    if (!effectUID) effectUID = MotiDetector::cachedUID();
    return *effectUID;
  };

  // One variant's files in the order SRT, ASS, WebVTT, FCPXML. Each text is
  // rendered while the files before it are being written.
  const auto variant = [&](const Suffixes& names, const std::optional<QStringList>& english, bool first,
                           FCPXMLGenerator::Mode mode, const char16_t* project) {
    if (kinds.srt) write(destination(inputs, names.srt), SRT::render(timeline, english, first));
    if (kinds.ass)
      write(destination(inputs, names.ass),
            ASS::render(timeline, english, first, settings.width, settings.height, settings.style));
    if (kinds.vtt) write(destination(inputs, names.vtt), WebVTT::render(timeline, english, first));
    if (kinds.fcpxml) {
      const FCPXMLGenerator generator = generatorFor(mode, settings, inputs.baseName + QString::fromUtf16(project));
      write(destination(inputs, names.fcpxml), generator.generate(timeline, english, uid(), settings.overlays).xml);
    }
  };
  try {
    outputs.srtZhURL = destination(inputs, kChineseOnly.srt);
    outputs.fcpxmlZhURL = destination(inputs, kChineseOnly.fcpxml);
    variant(kChineseOnly, std::nullopt, false, FCPXMLGenerator::Mode::zh, u"_纯中文字幕");
    if (bilingual(settings, timeline.size())) {
      outputs.srtBiURL = destination(inputs, kBilingual.srt);
      outputs.fcpxmlBiURL = destination(inputs, kBilingual.fcpxml);
      variant(kBilingual, settings.english, settings.style.secondLanguageOnTop, FCPXMLGenerator::Mode::bilingual,
              u"_双语字幕");
    }
    write.finish();
  } catch (...) {
    // A file that failed while the next was rendered failed first.
    if (const std::exception_ptr earlier = write.abandon()) std::rethrow_exception(earlier);
    throw;
  }
  return outputs;
}

QStringList Pipeline::exportDestinations(const Inputs& inputs, const Settings& settings, int itemCount,
                                         ExportFormat format) {
  const Kinds kinds = kindsOf(format);
  QStringList out;
  const auto variant = [&](const Suffixes& names) {
    if (kinds.srt) out.push_back(destination(inputs, names.srt));
    if (kinds.ass) out.push_back(destination(inputs, names.ass));
    if (kinds.vtt) out.push_back(destination(inputs, names.vtt));
    if (kinds.fcpxml) out.push_back(destination(inputs, names.fcpxml));
  };
  variant(kChineseOnly);
  if (itemCount >= 0 && bilingual(settings, static_cast<std::size_t>(itemCount))) variant(kBilingual);
  return out;
}

}  // namespace vorlane
