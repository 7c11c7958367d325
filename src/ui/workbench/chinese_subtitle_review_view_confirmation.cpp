// The confirmation row's actions: converting the lines between Simplified
// and Traditional script, and withdrawing the confirmation to edit again.

#include "ui/workbench/chinese_subtitle_review_view.h"

#include "session/project_session.h"

namespace vorlane {

void ChineseSubtitleReviewView::convertDraftsToVariant(PipelineZhVariant variant) {
  // The conversion is no round trip (several Simplified characters share a
  // Traditional one and spans go with a length change): undo brings the
  // lines back.
  pushUndoSnapshot(true, false);  // staged below, once converted
  const auto convert = [variant](const QString& text) { return ProjectSession::convertedToVariant(text, variant); };
  SubtitleReviewDrafts converted = drafts_;
  for (SubtitleReviewDraft& draft : converted) {
    ProjectSession::ConvertedText c = ProjectSession::convertingText(draft.text(), draft.charStyles(), convert);
    if (c.text == draft.text()) continue;
    draft.setCharStyles(std::move(c.charStyles));
    draft.setText(std::move(c.text));
  }
  setDrafts(std::move(converted));
  setHasUnsavedChanges(true);
  if (session_.chineseConfirmed()) session_.setChineseConfirmed(false);
  stageDraftsToSession();
}

void ChineseSubtitleReviewView::chooseChineseVariant(const QString& option) {
  const PipelineZhVariant variant =
      option == QStringLiteral("繁体中文") ? PipelineZhVariant::traditional : PipelineZhVariant::simplified;
  session_.applyChineseVariant(variant);
  convertDraftsToVariant(variant);
}

void ChineseSubtitleReviewView::unconfirmChinese() {
  session_.setErrorMessage(std::nullopt);
  session_.setChineseConfirmed(false);
  setHasUnsavedChanges(true);
  stageDraftsToSession();
}

}  // namespace vorlane
