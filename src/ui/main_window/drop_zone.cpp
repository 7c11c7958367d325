/*
 * Turns a session's files, the recognition models' phase and the active skin into the texts, flags
 * and colour maps that QML binds to, and passes drops and clicks on through replaceable callbacks.
 * Values are computed afresh on each read, so the constructor's connections matter: they turn
 * changes in the session, models, glossary and skin into the signals that make QML read again.
 * Session, models and glossary are held weakly and checked before use. Slot indexes 0 to 2 tie the
 * slot contents, their looks and the kinds given to the choose-files panel together.
 */
#include "ui/main_window/drop_zone.h"

#include "appearance/skin_controller.h"
#include "appearance/skin_palette.h"
#include "core/application_resources.h"
#include "core/e2e_environment.h"

#include <QDir>
#include <QFileInfo>
#include "session/project_session.h"
#include "stores/remote/app_glossary.h"
#include "stores/remote/model_controller.h"

#include <algorithm>
#include "ui/workbench/workbench_services.h"
#include "workspace/task_workspace.h"

namespace vorlane {

namespace {

// Channels and opacity are fractions from 0 to 1, not 0 to 255.
QColor rgb(double r, double g, double b, double opacity = 1) {
  return QColor::fromRgbF(float(r), float(g), float(b), float(opacity));
}

// Wraps the colours as variants in the order given, so the gradient stops reach QML in that order
// whether there are two or three.
QVariantList colours(std::initializer_list<QColor> list) {
  QVariantList out;
  for (const QColor& c : list) out.append(c);
  return out;
}


}  // namespace

// The order is the slot index used by slotContent and chooseSlot: 0 media, 1 script, 2 subtitle.
// Reordering it here alone would open the panel for the wrong kind.
const QStringList& DropZone::slotKinds() {
  static const QStringList kinds{QStringLiteral("media"), QStringLiteral("script"), QStringLiteral("subtitle")};
  return kinds;
}

// Leaves localTestEnvironment and beep empty; the constructor fills in the first,
// presentGlossaryEditor the second.
DropZone::Services DropZone::workspaceServices(TaskWorkspace& workspace) {
  // The callbacks may outlive the workspace, so they hold it weakly. Once it is gone an import
  // does nothing, and an open request returns without calling its completion.
  QPointer<TaskWorkspace> guarded(&workspace);
  Services services;
  services.importFiles = [guarded](const QStringList& paths, ProjectSession& session) {
    if (guarded != nullptr) guarded->importFiles(paths, &session);
  };
  services.presentOpenPanel = [guarded](ProjectSession& session, const std::optional<QString>& kind,
                                        std::function<void(const QStringList&)> completion) {
    if (guarded != nullptr) guarded->presentOpenPanel(kind, &session, std::move(completion));
  };
  services.start = [](ProjectSession& session) { session.start(); };
  return services;
}

DropZone::DropZone(ProjectSession& session, ModelController* models, AppGlossary& glossary, Services services,
                   QObject* parent)
    : QObject(parent), session_(&session), models_(models), glossary_(&glossary), services_(std::move(services)) {
  // canStart, startTitle and modelStatus call this without checking it, so it must be set before
  // any of them is read.
  if (!services_.localTestEnvironment) services_.localTestEnvironment = [] { return isLocalE2ETestEnvironment(); };
  // The media file decides both whether the start is allowed and what slot 0 shows, hence two
  // signals.
  connect(&session, &ProjectSession::mediaURLChanged, this, [this] {
    Q_EMIT startChanged();
    Q_EMIT slotsChanged();
  });
  connect(&session, &ProjectSession::scriptURLChanged, this, &DropZone::slotsChanged);
  connect(&session, &ProjectSession::pastedScriptChanged, this, &DropZone::slotsChanged);
  // Without models, modelStatus stays empty and a start is possible just in the local test
  // environment.
  if (models != nullptr) {
    connect(models, &ModelController::requiredReadyChanged, this, &DropZone::startChanged);
    connect(models, &ModelController::phaseChanged, this, &DropZone::startChanged);
    // canRetryModels also depends on isSyncing(), so the end of a sync has to refresh the start
    // state as well as a phase change.
    connect(models, &ModelController::syncFinished, this, &DropZone::startChanged);
  }
  connect(&glossary, &AppGlossary::entriesChanged, this, &DropZone::glossaryChanged);
  // The looks are built from the current skin when read. Slot colours travel inside the slot list,
  // so that list must be announced too.
  connect(&SkinController::shared(), &SkinController::skinChanged, this, [this] {
    Q_EMIT dropLookChanged();
    Q_EMIT slotsChanged();
  });
}

DropZone::~DropZone() = default;

// A second call while a sheet is up keeps that sheet and whatever has been typed in it.
void DropZone::presentGlossaryEditor() {
  if (glossaryEditor_ != nullptr || session_ == nullptr || glossary_ == nullptr) return;
  std::function<void()> beep = services_.beep;
  if (!beep) beep = [] { Beeper::system().beep(); };
  glossaryEditor_ = std::make_unique<GlossaryEditorSheet>(*session_, *glossary_, std::move(beep));
  connect(glossaryEditor_.get(), &GlossaryEditorSheet::presentedChanged, this, [this] {
    // The pointer is emptied before the signal goes out, so a reader of glossaryEditor already
    // sees null, and a repeated dismissal stops at the null check.
    if (glossaryEditor_ == nullptr || glossaryEditor_->presented()) return;
    // Dismissed from inside its own call: it goes once that returns.
    glossaryEditor_.release()->deleteLater();
    Q_EMIT glossaryEditorChanged();
  });
  Q_EMIT glossaryEditorChanged();
}

bool DropZone::canStart() const {
  if (session_ == nullptr || !session_->mediaURL()) return false;
  if (services_.localTestEnvironment()) return true;
  return models_ != nullptr && models_->requiredReady();
}

// Looks at the models alone, not at the media file: with models ready and no file chosen the title
// is already the ready one while canStart is still false.
QString DropZone::startTitle() const {
  const bool ready = services_.localTestEnvironment() || (models_ != nullptr && models_->requiredReady());
  if (ready) return QStringLiteral("生成字幕");
  // Failed, nothing is being readied any more: the status beside says why
  // and offers the retry.
  return canRetryModels() ? QStringLiteral("模型未就绪") : QStringLiteral("正在准备");
}

QString DropZone::modelStatus() const {
  if (services_.localTestEnvironment() || models_ == nullptr || models_->requiredReady()) return {};
  const ModelController::Phase& phase = models_->phase();
  switch (phase.phaseCase) {
    case ModelController::Phase::Case::syncing: {
      // A total of 0, when the size is not known yet, gives 0% instead of dividing by zero.
      // Integer division rounds down: 3 of 8 gives 37. The cap keeps a count beyond the total at
      // 100.
      const int percent = phase.total > 0 ? int(std::min<std::int64_t>(100, phase.done * 100 / phase.total)) : 0;
      return QStringLiteral("正在下载识别模型（%1/%2）：%3 %4%")
          .arg(phase.index)
          .arg(phase.count)
          .arg(phase.name)
          .arg(percent);
    }
    case ModelController::Phase::Case::failed:
      return QStringLiteral("识别模型未能准备好：") + phase.text;
    case ModelController::Phase::Case::idle:
    // Ready can still arrive here, because requiredReady() was already found false above; it then
    // reads as checking, like idle.
    case ModelController::Phase::Case::ready:
      break;
  }
  return QStringLiteral("正在检查识别模型…");
}

// A non-empty status proves that models_ is not null, so that test must stay first. A sync already
// running hides the retry even if the phase still says failed.
bool DropZone::canRetryModels() const {
  return !modelStatus().isEmpty() && models_->phase().phaseCase == ModelController::Phase::Case::failed &&
         !models_->isSyncing();
}

void DropZone::retryModels() {
  if (canRetryModels()) models_->startSync();
}

// Setting the same value again emits nothing, so repeated drag events do not make QML rebuild the
// colour maps.
void DropZone::setTargeted(bool on) {
  if (targeted_ == on) return;
  targeted_ = on;
  Q_EMIT dropLookChanged();
}

void DropZone::setHoveredDrop(bool on) {
  if (hovered_ == on) return;
  hovered_ = on;
  Q_EMIT dropLookChanged();
}

QString DropZone::prompt() const {
  return targeted_ ? QStringLiteral("松开即可导入") : QStringLiteral("拖入音频、视频或逐字稿");
}

QString DropZone::dropSymbol() const {
  return targeted_ ? QStringLiteral("arrow.down.circle.fill") : QStringLiteral("tray.and.arrow.down");
}

FileSlotContent DropZone::slotContent(int index) const {
  if (session_ == nullptr) return {};
  switch (index) {
    case 0:
      return {QStringLiteral("音频 / 视频"), session_->mediaURL(), QStringLiteral("未选择"), false,
              QStringLiteral("waveform")};
    case 1:
      // Pasted text sets the flag without any file, which is why pastedScriptChanged also
      // refreshes the slots.
      return {QStringLiteral("逐字稿"), session_->scriptURL(), QString(),
              session_->scriptURL().has_value() || !session_->pastedScript().isEmpty(), QStringLiteral("doc.text")};
    // Slot 2 never carries a file here; any other index gets the same content.
    default:
      return {QStringLiteral("已有字幕"), std::nullopt, QString(), false, QStringLiteral("captions.bubble")};
  }
}

// Both looks are sent with each slot, so QML can switch on hover without asking again.
QVariantList DropZone::slotList() const {
  QVariantList list;
  for (int i = 0; i < 3; ++i) {
    const FileSlotContent slot = slotContent(i);
    list.append(QVariantMap{{QStringLiteral("title"), slot.title},
                            {QStringLiteral("value"), fileSlotValueText(slot)},
                            {QStringLiteral("detail"), fileSlotDetailText(slot)},
                            {QStringLiteral("hasContent"), slot.hasContent()},
                            {QStringLiteral("look"), slotLook(i, false)},
                            {QStringLiteral("hoverLook"), slotLook(i, true)}});
  }
  return list;
}

QUrl DropZone::appIcon() {
  const QString directory = ApplicationResources::resourceDirectoryPath();
  // QDir treats an empty path as the current directory, so without this check an icon could be
  // picked up from wherever the application was started.
  if (directory.isEmpty()) return {};
  const QString path = QDir(directory).filePath(QStringLiteral("vorlane.png"));
  return QFileInfo::exists(path) ? QUrl::fromLocalFile(path) : QUrl();
}

QString DropZone::glossarySummary() const {
  // A glossary that is gone counts as empty.
  const int count = glossary_ != nullptr ? int(glossary_->entries().size()) : 0;
  return count > 0 ? QStringLiteral("识别词库已收录 %1 个词").arg(count) : QStringLiteral("还没有识别词库");
}

// Two states are mixed here. Fill, border, rim, glow and inks follow highlighted(), which is hover
// or drag; the icon's shadow follows the drag alone. With the pointer merely hovering, the fill
// has three stops but the shadow keeps radius 12 and offset 7; a drag raises them to 22 and 12.
QVariantMap DropZone::dropSurfaceLook() const {
  const AppSkin skin = AppSkin::current();
  const bool forest = skin == AppSkin::forest;
  const bool lit = highlighted();
  QVariantMap look;
  if (lit)
    look[QStringLiteral("fill")] =
        forest ? colours({rgb(0.018, 0.1, 0.072, 0.86), rgb(0.035, 0.22, 0.145, 0.78), rgb(0.1, 0.36, 0.23, 0.68)})
               : colours({rgb(0.78, 0.81, 0.86, 0.72), rgb(0.62, 0.67, 0.75, 0.62), rgb(0.86, 0.88, 0.92, 0.72)});
  else
    look[QStringLiteral("fill")] = forest ? colours({at(Color::forestDeep4(), 0.88), at(Color::forestDeep3(), 0.88)})
                                          : colours({at(Qt::white, 0.16), rgb(0.78, 0.82, 0.88, 0.1)});
  look[QStringLiteral("border")] =
      lit ? at(Qt::white, 0.72) : (forest ? at(Color::forestBlush(), 0.38) : rgb(0.08, 0.46, 0.98, 0.38));
  look[QStringLiteral("rim")] =
      forest ? colours({rgb(0.1, 0.34, 0.23, 0.88), rgb(0.18, 0.5, 0.32, 0.72), rgb(0.36, 0.68, 0.46, 0.62)})
             : colours({rgb(0.42, 0.46, 0.54, 0.66), rgb(0.68, 0.71, 0.78, 0.58), rgb(0.34, 0.39, 0.48, 0.66)});
  // The rim's colours are always supplied and just its opacity changes, from 0 to 1 when lit.
  look[QStringLiteral("rimOpacity")] = lit ? 1.0 : 0.0;
  look[QStringLiteral("glow")] = at(forest ? Color::forestPink() : rgb(0.22, 0.68, 1.0), lit ? 0.3 : 0);
  look[QStringLiteral("innerLine")] = at(Qt::white, forest ? 0.18 : 0.48);
  look[QStringLiteral("iconDisc")] = at(Qt::white, lit ? 0.34 : 0.14);
  look[QStringLiteral("iconShadow")] = targeted_ ? at(skinAccent(skin), 0.28) : skinShadow(skin);
  look[QStringLiteral("iconShadowRadius")] = targeted_ ? 22 : 12;
  look[QStringLiteral("iconShadowY")] = targeted_ ? 12 : 7;
  const QColor deep = forest ? rgb(0.055, 0.13, 0.115) : rgb(0.06, 0.16, 0.36);
  look[QStringLiteral("symbolInk")] = lit ? at(deep, 0.8) : at(skinBodyInk(skin), 0.78);
  look[QStringLiteral("promptInk")] = lit ? at(deep, 0.9) : at(skinBodyInk(skin), 0.82);
  look[QStringLiteral("formatsInk")] =
      lit ? (forest ? rgb(0.055, 0.13, 0.115, 0.64) : rgb(0.08, 0.22, 0.46, 0.64)) : at(skinBodyInk(skin), 0.56);
  return look;
}

QVariantMap DropZone::slotLook(int index, bool hovering) const {
  const FileSlotLook look = fileSlotLook(slotContent(index), hovering, AppSkin::current());
  return {{QStringLiteral("tileFill"), look.tileFill},       {QStringLiteral("symbol"), look.symbol},
          {QStringLiteral("symbolInk"), look.symbolInk},     {QStringLiteral("titleInk"), look.titleInk},
          {QStringLiteral("valueInk"), look.valueInk},       {QStringLiteral("detailInk"), look.detailInk},
          {QStringLiteral("border"), look.border},           {QStringLiteral("gradientStart"), look.gradientStart},
          {QStringLiteral("gradientEnd"), look.gradientEnd}, {QStringLiteral("shadowRadius"), look.shadow.radius},
          {QStringLiteral("shadowY"), look.shadow.offset.y()}, {QStringLiteral("shadow"), look.shadow.color}};
}

// Depends on the skin alone, though it shares dropLookChanged and is therefore read again on hover
// and drag changes.
QVariantMap DropZone::headerLook() const {
  const AppSkin skin = AppSkin::current();
  const bool forest = skin == AppSkin::forest;
  return {{QStringLiteral("capsuleIconInk"), forest ? Color::forestMintLight() : rgb(0.08, 0.48, 1.0)},
          {QStringLiteral("capsuleTitleInk"), forest ? at(Qt::white, 0.96) : at(Qt::black, 0.88)},
          {QStringLiteral("capsuleFill"), forest ? at(Color::forestDeep3(), 0.94) : at(Qt::white, 0.56)},
          {QStringLiteral("capsuleBorder"), forest ? at(Color::forestMint(), 0.2) : at(Qt::white, 0.64)},
          {QStringLiteral("titleInk"), skinTitleInk(skin)},
          {QStringLiteral("subtitleInk"), at(skinBodyInk(skin), forest ? 0.86 : 0.84)},
          {QStringLiteral("accent"), skinAccent(skin)},
          {QStringLiteral("bodyInk"), at(skinBodyInk(skin), 0.96)},
          {QStringLiteral("hintInk"), at(skinBodyInk(skin), forest ? 0.86 : 0.84)}};
}

void DropZone::handleDrop(const QList<QUrl>& urls) {
  QStringList paths;
  for (const QUrl& url : urls)
    if (url.isLocalFile()) paths.append(url.toLocalFile());
  // With the session gone or no receiver set, the drop is ignored.
  if (session_ != nullptr && services_.importFiles) services_.importFiles(paths, *session_);
}

void DropZone::chooseFiles() {
  if (session_ == nullptr || !services_.presentOpenPanel) return;
  // The panel may answer after this screen or its session has gone, so both are held weakly and
  // checked again before the import.
  QPointer<ProjectSession> session = session_;
  QPointer<DropZone> self = this;
  services_.presentOpenPanel(*session_, std::nullopt, [session, self](const QStringList& paths) {
    if (session == nullptr || self == nullptr || !self->services_.importFiles) return;
    self->services_.importFiles(paths, *session);
  });
}

void DropZone::chooseSlot(int index) {
  // The range check comes before slotKinds() is indexed: -1 or 3 opens nothing.
  if (session_ == nullptr || !services_.presentOpenPanel || index < 0 || index >= slotKinds().size()) return;
  services_.presentOpenPanel(*session_, slotKinds()[index], {});
}

void DropZone::start() {
  if (!canStart() || !services_.start) return;
  // canStart() has just confirmed that session_ is not null, so it can be dereferenced here.
  services_.start(*session_);
}

}  // namespace vorlane
