/*
 * Lets the accessory ask for a timecode synchronously: run publishes the prompt and blocks in a
 * nested event loop, and answer stores the reply and quits that loop. A non-null `loop_` marks the
 * dialog as showing.
 */
#include "ui/preview/export_options_types.h"

namespace vorlane {

ExportTimecodePrompt::~ExportTimecodePrompt() {
  if (loop_) loop_->quit();
}

void ExportTimecodePrompt::attach(SubtitleExportOptionsAccessory* accessory) {
  if (!accessory) return;
  QPointer<ExportTimecodePrompt> self(this);
  accessory->setTimecodePrompt([self](const SubtitleTimecodePrompt& prompt) {
    // A view gone before the form answers as cancel.
    return self ? self->run(prompt) : SubtitleTimecodePrompt::Answer{};
  });
}

SubtitleTimecodePrompt::Answer ExportTimecodePrompt::run(const SubtitleTimecodePrompt& prompt) {
  if (loop_) return {};  // already showing: a second request cannot nest
  prompt_ = prompt;
  answer_ = {};
  QEventLoop loop;
  loop_ = &loop;
  QPointer<ExportTimecodePrompt> self(this);
  Q_EMIT changed();
  loop.exec();
  // The object may have been destroyed while the loop ran; its members must not be touched then.
  if (!self) return {};
  // Cleared before the signal so that `showing` already reads false.
  loop_ = nullptr;
  Q_EMIT changed();
  return answer_;
}

void ExportTimecodePrompt::answer(int button, const QString& text) {
  if (!loop_) return;
  using Button = SubtitleTimecodePrompt::Button;
  answer_.button = button == 0 ? Button::useThisTime : button == 1 ? Button::startAtZero : Button::cancel;
  answer_.text = text;
  loop_->quit();
}

}  // namespace vorlane
