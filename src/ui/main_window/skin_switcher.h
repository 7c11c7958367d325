#pragma once

// The skin picker: a palette button that drops a pill with one swatch per
// offered skin. Picking one sets the skin and closes the pill; the pill also
// closes 0.22 s after the pointer has left both the button and the pill.
// Used by the top bar and the settings window. Main thread only.

#include "appearance/app_skin.h"
#include "core/scheduler.h"

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <chrono>
#include <vector>

namespace vorlane {

class SkinController;

class SkinSwitcher : public QObject {
  Q_OBJECT
  QML_ELEMENT
  QML_UNCREATABLE("made by the view that offers the skins")
  Q_PROPERTY(bool hovering READ hovering WRITE setHovering NOTIFY stateChanged)
  Q_PROPERTY(bool hoveringOptions READ hoveringOptions WRITE setHoveringOptions NOTIFY stateChanged)
  Q_PROPERTY(bool showsOptions READ showsOptions NOTIFY stateChanged)
  Q_PROPERTY(bool active READ active NOTIFY stateChanged)
  // Each swatch: skin, fill, ring, ringWidth, ringOpacity, accessibleName.
  Q_PROPERTY(QVariantList swatches READ swatches NOTIFY selectionChanged)

 public:
  static constexpr std::chrono::milliseconds closeDelay{220};

  struct Swatch {
    AppSkin skin;
    QColor fill;
    QColor ring;
    QString accessibleName;
  };
  // Business ("灰白玻璃"), then forest ("墨绿色").
  static const std::vector<Swatch>& offered();
  // A solid 2.5-point ring for the skin in force, a faint 1-point one otherwise.
  static double ringWidth(bool selected) { return selected ? 2.5 : 1; }
  static double ringOpacity(bool selected) { return selected ? 1 : 0.22; }

  // `skins` none: SkinController::shared(); `scheduler` none: the main loop.
  explicit SkinSwitcher(SkinController* skins = nullptr, Scheduler* scheduler = nullptr, QObject* parent = nullptr);

  bool hovering() const { return hovering_; }
  bool hoveringOptions() const { return hoveringOptions_; }
  bool showsOptions() const { return showsOptions_; }
  bool active() const { return hovering_ || showsOptions_; }
  QVariantList swatches() const;

  // The pointer over the button; leaving it schedules a close.
  void setHovering(bool on);
  // The pointer over the pill; leaving it also clears `hovering` and
  // schedules a close.
  void setHoveringOptions(bool on);
  // A click on the palette button.
  Q_INVOKABLE void toggle();
  // A swatch: sets the skin (nothing when it is in force) and closes.
  void select(AppSkin skin);
  Q_INVOKABLE void selectNamed(const QString& skin);
  // 0.22 s later, closes unless the pointer is over the button or the pill.
  void scheduleOptionsClose();

 Q_SIGNALS:
  void stateChanged();
  void selectionChanged();

 private:
  void setShowsOptions(bool on);

  QPointer<SkinController> skins_;
  Scheduler& scheduler_;
  bool hovering_ = false;
  bool hoveringOptions_ = false;
  bool showsOptions_ = false;
  std::vector<ScheduledTask> pendingCloses_;
};

}  // namespace vorlane
