/*
 * Exercises the state behind the import screen without loading any QML: the glossary sheet, the
 * functions that give a file slot its texts and look, and the DropZone that routes starts, drops
 * and file panels. The fixture gives each test a glossary in a temporary folder and a session
 * built on it. Terms put straight into the glossary's store are followed by publishChanges before
 * a sheet or zone is read. DropZone reaches the outside through service callbacks, which here
 * write to local variables, so a test reads those to see what was handed on.
 */
#include "core/notification_center.h"
#include "main_window_test_support.h"
#include "service/account_session.h"
#include "stores/remote/app_glossary.h"
#include "support/scoped_environment.h"
#include "support/view/view_test.h"
#include "ui/main_window/drop_zone.h"
#include "ui/main_window/file_slot.h"
#include "ui/main_window/glossary_editor_sheet.h"

#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace vorlane;
using namespace Qt::StringLiterals;
using Source = GlossaryStore::Source;

namespace {

// A glossary of its own, signed out (edits stay local), and a session on it.
class ImportScreenTest : public ::testing::Test {
 protected:
  // The order matters: the environment is set before the account session is reset under it, and
  // the glossary exists before the session, which is made with a raw pointer to it.
  void SetUp() override {
    test::ensureViewApplication();
    storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
    api_.emplace("VORL_API", std::nullopt);
    AccountSession::resetForTesting();
    glossary_ = std::make_unique<AppGlossary>(folder_.filePath(u"glossary"_s));
    session_ = maker_.make(glossary_.get());
  }
  // The session goes before the glossary it was given a pointer to. The environment overrides are
  // members, so they are still in force while the account session is reset.
  void TearDown() override {
    session_.reset();
    glossary_.reset();
    AccountSession::resetForTesting();
  }

  // Declared first and so destroyed last: the glossary's path lies inside this folder.
  QTemporaryDir folder_;
  // Optional because the overrides are made in SetUp, after the view application, and not when the
  // fixture is constructed.
  std::optional<test::ScopedEnvironment> storage_;
  std::optional<test::ScopedEnvironment> api_;
  test::SessionMaker maker_;
  std::unique_ptr<AppGlossary> glossary_;
  std::unique_ptr<ProjectSession> session_;
};

TEST_F(ImportScreenTest, GlossarySheetAddsRefusesAndRemoves) {
  int beeps = 0;
  GlossaryEditorSheet sheet(*session_, *glossary_, [&] { ++beeps; });
  EXPECT_EQ(sheet.countTitle(), u"已收录 0 个词"_s);
  EXPECT_EQ(sheet.entryCount(), 0);
  EXPECT_TRUE(sheet.clearTitle().isEmpty());

  // A draft of blanks, tabs and line breaks is not empty text, yet holds no term to add.
  sheet.setDraft(u"  \n \t\n"_s);
  EXPECT_FALSE(sheet.canAdd());

  // This term bypasses the sheet, which was built earlier and has to follow the published change.
  glossary_->store().add(u"黄浦江"_s, Source::manual);
  glossary_->publishChanges();
  // One new, one present, one of 31 characters: the new one is added.
  sheet.setDraft(u"陆家嘴\n黄浦江\n"_s + QString(31, u'字'));
  EXPECT_TRUE(sheet.canAdd());
  // 31 characters is one over the limit of 30. The count goes from 1 to 2, and because one term
  // was added, the duplicate and the long one are dropped without a message or a beep.
  sheet.addDraftTerms();
  EXPECT_EQ(sheet.entryCount(), 2);
  EXPECT_TRUE(sheet.draft().isEmpty());
  EXPECT_TRUE(sheet.validationMessage().isEmpty());
  EXPECT_EQ(beeps, 0);
  // Newest first.
  EXPECT_EQ(sheet.terms()->data(sheet.terms()->index(0), GlossaryTermList::TermRole).toString(), u"陆家嘴"_s);

  // Everything present: the refusal, a beep, the draft kept for correction.
  sheet.setDraft(u"黄浦江\n陆家嘴"_s);
  sheet.addDraftTerms();
  EXPECT_EQ(sheet.validationMessage(), u"这些词已在词库中，或超过 30 个字"_s);
  EXPECT_EQ(beeps, 1);
  EXPECT_EQ(sheet.draft(), u"黄浦江\n陆家嘴"_s);
  sheet.setDraft(u"黄浦江 "_s);  // editing keeps the message
  EXPECT_FALSE(sheet.validationMessage().isEmpty());
  sheet.setDraft(u"外滩"_s);
  // A successful add, not the edit before it, clears the message. The glossary now holds three
  // terms, so the removal below leaves two.
  sheet.addDraftTerms();
  EXPECT_TRUE(sheet.validationMessage().isEmpty());

  // Removal: at once, without asking.
  sheet.removeTerm(u"黄浦江"_s);
  EXPECT_EQ(sheet.entryCount(), 2);
  EXPECT_EQ(sheet.terms()->rowCount(), 2);
  // The session reads the same glossary, so the sheet's edits reach it without a separate step.
  EXPECT_TRUE(session_->glossary().contains(u"外滩"_s));
}

TEST_F(ImportScreenTest, LearnedTermsAreCountedAndCleared) {
  GlossaryEditorSheet sheet(*session_, *glossary_, {});
  // One call with three lines makes three learned terms; the source given applies to each of them.
  glossary_->store().add(u"甲\n乙\n丙"_s, Source::learned);
  glossary_->store().add(u"丁"_s, Source::manual);
  glossary_->publishChanges();
  EXPECT_EQ(sheet.learnedCount(), 3);
  EXPECT_EQ(sheet.clearTitle(), u"清除自动收录的 3 个词"_s);
  // Newest first puts the manual 丁 on row 0, so row 1 is the first learned term.
  EXPECT_TRUE(sheet.terms()->data(sheet.terms()->index(1), GlossaryTermList::LearnedRole).toBool());
  // Clearing takes only the learned terms: of four entries the manual one stays, and with none
  // left to clear the button's title becomes empty.
  sheet.clearLearned();
  EXPECT_EQ(sheet.learnedCount(), 0);
  EXPECT_EQ(sheet.entryCount(), 1);
  EXPECT_TRUE(sheet.clearTitle().isEmpty());
  QSignalSpy dismissed(&sheet, &GlossaryEditorSheet::presentedChanged);
  sheet.dismiss();
  EXPECT_FALSE(sheet.presented());
  EXPECT_EQ(dismissed.count(), 1);
}

TEST_F(ImportScreenTest, FileSlotTextsAndLooks) {
  // The first two rows differ only in the flag before the symbol: it turns "可选" into "已粘贴文本" and
  // drops the detail line. The last two differ only in the path, of which just the file name is
  // shown, in place of "未选择".
  const struct {
    FileSlotContent slot;
    QString value;
    QString detail;
  } table[] = {
      {{u"逐字稿"_s, std::nullopt, {}, true, u"doc.text"_s}, u"已粘贴文本"_s, {}},
      {{u"逐字稿"_s, std::nullopt, {}, false, u"doc.text"_s}, u"可选"_s, u"不提供也可直接生成"_s},
      {{u"已有字幕"_s, std::nullopt, {}, false, u"captions.bubble"_s}, u"SRT / VTT"_s, u"可直接转换或翻译"_s},
      {{u"音频 / 视频"_s, std::nullopt, u"未选择"_s, false, u"waveform"_s}, u"未选择"_s, {}},
      {{u"音频 / 视频"_s, u"/media/a very long name.mp4"_s, u"未选择"_s, false, u"waveform"_s}, u"a very long name.mp4"_s, {}},
  };
  for (const auto& row : table) {
    EXPECT_EQ(fileSlotValueText(row.slot), row.value);
    EXPECT_EQ(fileSlotDetailText(row.slot), row.detail);
  }
  // Row 0 counts as filled although it has no file path: pasted text alone is enough for the
  // checkmark.
  const FileSlotContent pasted = table[0].slot;
  const FileSlotLook filled = fileSlotLook(pasted, false, AppSkin::business);
  EXPECT_EQ(filled.symbol, u"checkmark"_s);
  EXPECT_EQ(filled.border, fileSlotLook(pasted, true, AppSkin::business).border);  // content keeps the accent
  const FileSlotContent empty = table[1].slot;
  // For an empty slot the second argument changes the border and raises the shadow radius from 5
  // to 8; for a filled one the border is the same either way.
  EXPECT_NE(fileSlotLook(empty, true, AppSkin::business).border, fileSlotLook(empty, false, AppSkin::business).border);
  EXPECT_EQ(fileSlotLook(empty, false, AppSkin::business).shadow.radius, 5);
  EXPECT_EQ(fileSlotLook(empty, true, AppSkin::business).shadow.radius, 8);
  EXPECT_EQ(fileSlotLook(empty, false, AppSkin::forest).materialOpacity, 0);
  EXPECT_EQ(pressableCardTransform(true).scale, 0.975);
  EXPECT_EQ(pressableCardTransform(true).offsetY, 2);
  EXPECT_EQ(pressableCardTransform(false).scale, 1);
}

TEST_F(ImportScreenTest, StartButtonRoutingAndTheDropSurface) {
  // Captured by reference, so changing it mid-test alters the zone's answer the next time it asks,
  // with no signal involved.
  bool local = false;
  QList<QStringList> imported;
  QList<std::optional<QString>> panels;
  std::function<void(const QStringList&)> lastCompletion;
  int starts = 0;
  DropZone::Services services;
  services.importFiles = [&](const QStringList& paths, ProjectSession&) { imported.append(paths); };
  services.presentOpenPanel = [&](ProjectSession&, const std::optional<QString>& kind,
                                  std::function<void(const QStringList&)> completion) {
    panels.append(kind);
    // Overwritten on each call, so an empty function afterwards means the zone passed no
    // completion.
    lastCompletion = std::move(completion);
  };
  services.start = [&](ProjectSession&) { ++starts; };
  services.localTestEnvironment = [&] { return local; };
  // With no model controller the models count as not ready; only the local test environment can
  // then open the start.
  DropZone zone(*session_, nullptr, *glossary_, services);

  // No media: disabled whatever the models.
  EXPECT_FALSE(zone.canStart());
  EXPECT_EQ(zone.startTitle(), u"正在准备"_s);
  // start() checks for itself: a call made while the start is disabled must not reach the service.
  zone.start();
  EXPECT_EQ(starts, 0);
  // The spy is attached before the media is set, and the single count shows that one change of
  // media announces itself once.
  QSignalSpy startChanges(&zone, &DropZone::startChanged);
  session_->setMediaURL(u"/media/clip.mp4"_s);
  EXPECT_EQ(startChanges.count(), 1);
  EXPECT_FALSE(zone.canStart());  // models not ready
  local = true;                    // the local end-to-end environment
  EXPECT_TRUE(zone.canStart());
  EXPECT_EQ(zone.startTitle(), u"生成字幕"_s);
  zone.start();
  EXPECT_EQ(starts, 1);

  // Drops keep their order; items that are no file are skipped, and an
  // all-failed drop still reaches the workspace.
  zone.handleDrop({QUrl::fromLocalFile(u"/m/a.mp4"_s), QUrl(u"https://example.com/x"_s),
                   QUrl::fromLocalFile(u"/m/b.srt"_s), QUrl::fromLocalFile(u"/m/c.txt"_s)});
  zone.handleDrop({QUrl(u"https://example.com/x"_s)});
  // Two drops give two calls. The second held only a web address, so its list is empty instead of
  // the call being left out.
  ASSERT_EQ(imported.size(), 2);
  EXPECT_EQ(imported[0], (QStringList{u"/m/a.mp4"_s, u"/m/b.srt"_s, u"/m/c.txt"_s}));
  EXPECT_TRUE(imported[1].isEmpty());

  // The drop target's panel goes to the workspace; a slot's is the session's own.
  zone.chooseFiles();
  // Running the completion stands in for the user's choice: its path must arrive through
  // importFiles as a third import.
  ASSERT_TRUE(lastCompletion);
  lastCompletion({u"/m/d.wav"_s});
  EXPECT_EQ(imported.size(), 3);
  zone.chooseSlot(1);
  EXPECT_EQ(panels.last(), u"script"_s);
  EXPECT_FALSE(lastCompletion);
  // The drop target's panel was asked for without a kind, while slot 1 asked for "script".
  EXPECT_EQ(panels.first(), std::nullopt);

  // The drop surface: a drag shows the drop prompt, hover alone does not.
  EXPECT_EQ(zone.prompt(), u"拖入音频、视频或逐字稿"_s);
  zone.setHoveredDrop(true);
  EXPECT_TRUE(zone.highlighted());
  EXPECT_EQ(zone.prompt(), u"拖入音频、视频或逐字稿"_s);
  EXPECT_TRUE(zone.borderDashed());
  EXPECT_EQ(zone.borderWidth(), 1.4);
  // Targeting wins over the hover, which is still set: the border goes from dashed 1.4 to solid 2,
  // and the symbol returns once the drag is gone.
  zone.setTargeted(true);
  EXPECT_EQ(zone.prompt(), u"松开即可导入"_s);
  EXPECT_EQ(zone.dropSymbol(), u"arrow.down.circle.fill"_s);
  EXPECT_FALSE(zone.borderDashed());
  EXPECT_EQ(zone.borderWidth(), 2);
  zone.setTargeted(false);
  EXPECT_EQ(zone.dropSymbol(), u"tray.and.arrow.down"_s);

  // The glossary row and the slots follow the session.
  EXPECT_EQ(zone.glossarySummary(), u"还没有识别词库"_s);
  glossary_->store().add(u"黄浦江"_s, Source::manual);
  glossary_->publishChanges();
  EXPECT_EQ(zone.glossarySummary(), u"识别词库已收录 1 个词"_s);
  session_->setPastedScript(u"一段文稿"_s);
  // Slot 1 is the script, the same index chooseSlot took above; slot 0 shows the media set near
  // the start of the test.
  EXPECT_EQ(zone.slotList()[1].toMap()[u"value"_s].toString(), u"已粘贴文本"_s);
  EXPECT_EQ(zone.slotList()[0].toMap()[u"value"_s].toString(), u"clip.mp4"_s);
}

TEST_F(ImportScreenTest, TheGlossaryRowPresentsAFreshSheetUntilItIsDismissed) {
  DropZone zone(*session_, nullptr, *glossary_, {});
  QSignalSpy changed(&zone, &DropZone::glossaryEditorChanged);
  EXPECT_EQ(zone.glossaryEditor(), nullptr);
  zone.presentGlossaryEditor();
  GlossaryEditorSheet* first = zone.glossaryEditor();
  ASSERT_NE(first, nullptr);
  first->setDraft(u"黄浦江"_s);
  // The draft typed above makes a replaced sheet costly: presenting again must not throw away what
  // the user is editing.
  zone.presentGlossaryEditor();  // already shown: the same sheet
  EXPECT_EQ(zone.glossaryEditor(), first);
  first->dismiss();
  EXPECT_EQ(zone.glossaryEditor(), nullptr);
  zone.presentGlossaryEditor();
  ASSERT_NE(zone.glossaryEditor(), nullptr);
  EXPECT_TRUE(zone.glossaryEditor()->draft().isEmpty());
  EXPECT_TRUE(zone.glossaryEditor()->validationMessage().isEmpty());
  // Present, dismiss and present again make three changes; the call made while the sheet was
  // already shown adds none.
  EXPECT_EQ(changed.count(), 3);
}

}  // namespace
