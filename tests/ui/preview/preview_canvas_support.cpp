/*
 * Builds a real session and canvas for each test and takes them down in the order their pointers
 * need. The session's services hold raw pointers to the glossary and defaults, and the canvas is
 * given raw pointers to the scheduler, key-term source and session, so what is pointed at is
 * created first and outlives its user. The account state is reset while the storage variable is
 * still set.
 */
#include "preview_canvas_support.h"

#include "platform/language/lexical_tagger.h"
#include "platform/language/word_dictionary.h"
#include "service/account_session.h"
#include "support/view/view_test.h"

#include <QCoreApplication>

namespace vorlane::test {
namespace {

// Drops the callback, so no timed sync runs during a test.
class IdleSyncTimer final : public GlossarySyncTimer {
 public:
  void start(std::chrono::milliseconds, std::function<void()>) override {}
  void stop() override {}
};

const LexicalTagger& smallTagger() {
  static const LexicalTagger tagger(WordDictionary::load(QStringLiteral(VORLANE_TEST_SOURCE_DIR) +
                                                         QStringLiteral("/ui/preview/emphasis_dictionary.txt")));
  return tagger;
}

}  // namespace

void PreviewCanvasTest::SetUp() {
  ensureViewApplication();
  ASSERT_TRUE(folder_.isValid());
  storage_.emplace("VORL_ACCOUNT_STORAGE", "volatile");
  AccountSession::resetForTesting();
  glossary_ = std::make_unique<AppGlossary>(folder_.filePath(QStringLiteral("glossary")),
                                            std::make_unique<IdleSyncTimer>());
  defaults_ = std::make_unique<UserDefaults>(folder_.filePath(QStringLiteral("defaults.ini")));
  SessionServices services;
  services.glossary = glossary_.get();
  services.defaults = defaults_.get();
  services.fontLoadable = [](const QString&) { return true; };
  session_ = std::make_unique<ProjectSession>(QUuid::createUuid(), QDateTime::currentDateTimeUtc(),
                                              &ProjectSession::makeDefaultTranslator, services);
  emphasis_ = std::make_unique<EmphasisTerms>([this](const QString& text) {
    // May run on the worker, hence the atomic counter and the wait in TearDown.
    ++extractions_;
    return extractKeyTerms(text, smallTagger());
  });
  canvas_ = std::make_unique<PreviewCanvasView>(&scheduler_, emphasis_.get());
  // With no delay, turn() is enough to run a queued tap.
  canvas_->setSingleTapDelay(std::chrono::milliseconds(0));
  canvas_->setSession(session_.get());
}

void PreviewCanvasTest::TearDown() {
  canvas_.reset();
  // Null when SetUp stopped at the folder check: TearDown runs even then.
  if (emphasis_) emphasis_->waitForWorker();
  emphasis_.reset();
  session_.reset();
  // Events still queued are handled while the glossary exists.
  for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
  glossary_.reset();
  AccountSession::resetForTesting();
  storage_.reset();
}

void PreviewCanvasTest::showLandscape(double width) {
  session_->mediaInfo = MediaProbe::Info(10, 25, 1920, 1080);
  canvas_->setCanvasSize(width, width * 1080 / 1920);
}

void PreviewCanvasTest::setLines(std::vector<SubtitleItem> items) { session_->setItems(std::move(items)); }

}  // namespace vorlane::test
