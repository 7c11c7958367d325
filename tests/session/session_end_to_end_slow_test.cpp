// One recognition run end to end with nothing replaced but the recognisers:
// a generated video with burned-in captions and coded speech, the fake
// whisper and SenseVoice tools found in the resources, real extraction, the
// real driver, the burned-in caption correction, proofreading against the
// local service, the audio review of a doubted line, publication and the
// completion notice.

#include "session_run_support.h"

#include "core/user_defaults.h"
#include "platform/notifications/system_notifier.h"
#include "snapshot/busy_state.h"
#include "support/caption_video.h"
#include "support/coded_wav.h"
#include "support/fake_recognizer.h"
#include "support/fake_service.h"
#include "support/recognition_resources.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <gtest/gtest.h>

#include <mutex>

namespace vorlane::test {
namespace {

using Stage = ProjectSession::Stage;
using Reply = FakeService::Reply;
using nlohmann::json;
using namespace std::chrono_literals;

QString q(const char* utf8) { return QString::fromUtf8(utf8); }

constexpr double kDuration = 5.0;
constexpr int kFps = 10;
// What is said: the recognisers mishear 再 as 在, the burned-in caption has it
// right; the second line's number makes it one for the audio review.
const QList<CodedWord> kSpeech = {{q("明天"), 0.5, 1.0}, {q("在"), 1.0, 1.2}, {q("见"), 1.2, 1.5},
                                  {q("我们"), 3.0, 3.4}, {q("三点"), 3.4, 3.8}, {q("去"), 3.8, 4.0},
                                  {q("公园"), 4.0, 4.3}};

class EndToEndRun : public RunTest {
 protected:
  void SetUp() override {
    RunTest::SetUp();
    api_.emplace("VORL_API", service_.baseURL().toUtf8());
    signIn(QStringLiteral("user@example.com"), QStringLiteral("token-1"));

    ASSERT_TRUE(recognisers_.install(resources_, kSpeech, {QJsonArray{0.5, 1.5}, QJsonArray{3.0, 4.3}}));

    // The video: captions burned in where the words are spoken, the coded speech as its sound.
    const QString speech = folder_.filePath("speech.wav");
    ASSERT_TRUE(writeCodedWav(speech, kSpeech, kDuration));
    QStringList captions;
    for (int frame = 0; frame < int(kDuration * kFps); ++frame) {
      const double t = double(frame) / kFps;
      captions << (t >= 0.4 && t < 1.6 ? q("明天再见") : t >= 2.9 && t < 4.4 ? q("我们三点去公园") : QString());
    }
    media_ = makeCaptionVideo(folder_.path(), QStringLiteral("talk"), kFps, captions, speech);
  }
  void TearDown() override {
    service_.releaseHeld();
    RunTest::TearDown();
    api_.reset();
  }

  // The application's own collaborators except the clock, the diagnostics and the notices.
  SessionServices realServices() {
    SessionServices services = runServices();
    services.recognize = {};
    services.realign = {};
    services.notifier = &notifier_;
    return services;
  }

  FakeService service_;
  std::optional<ScopedEnvironment> api_;
  RecordingNotifier notifier_;
  RecognitionResources recognisers_;
};

TEST_F(EndToEndRun, AVideoBecomesCorrectedProofreadLinesAndTheTaskEndsDone) {
  // The proofreader adds punctuation and doubts the second line.
  service_.scriptHandler("/v1/proofread", [](const FakeService::Recorded& request) {
    const json body = request.json();
    json sentences = json::array();
    for (const json& sentence : body["sentences"]) sentences.push_back(sentence.get<std::string>() + "。");
    return Reply::json(200, {{"sentences", sentences}, {"suspectIndices", json::array({int(sentences.size()) - 1})}});
  });
  session_ = makeSession(realServices());
  ProjectSession& session = *session_;
  session.setMediaURL(media_);
  QStringList labels;
  QObject::connect(&session, &ProjectSession::progressLabelChanged, [&] { labels << session.progressLabel(); });

  session.start();
  ASSERT_TRUE(waitUntil(
      [&] { return session.progressLabel() == q("处 理 完 成") || session.stage() != Stage::processing; }, 420s))
      << "still processing at " << session.progressLabel().toStdString();
  ASSERT_EQ(session.stage(), Stage::processing) << session.errorMessage().value_or("").toStdString();
  scheduler_.advance(3s);
  ASSERT_EQ(session.stage(), Stage::done);

  // SenseVoice heard the extracted speech; the caption scan ran on the picture.
  EXPECT_FALSE(readFakeRuns(recognisers_.senseVoiceModel).isEmpty());
  EXPECT_TRUE(labels.contains(q("审 校 字 幕"))) << labels.join(" / ").toStdString();
  ASSERT_TRUE(session.mediaInfo && session.mediaInfo->width);
  EXPECT_EQ(*session.mediaInfo->width, 640);
  EXPECT_EQ(*session.mediaInfo->height, 360);

  // The raw track keeps what was heard; the finished lines carry the caption's
  // wording and the proofreader's punctuation, timed from the words.
  ASSERT_TRUE(session.rawRecognitionItems().has_value());
  QString raw;
  for (const SubtitleItem& item : *session.rawRecognitionItems()) raw += item.text;
  EXPECT_TRUE(raw.contains(q("明天在见"))) << raw.toStdString();
  QStringList finished;
  for (const SubtitleItem& item : session.items()) finished << item.text;
  EXPECT_EQ(finished.join(QString()).remove(q("。")), q("明天再见我们三点去公园")) << finished.join("|").toStdString();
  ASSERT_FALSE(session.items().empty());
  EXPECT_NEAR(session.items().front().start, 0.5, 0.15);
  EXPECT_NEAR(session.items().back().end, 4.3, 0.15);

  // The proofreader saw the corrected text; its doubted line went to the audio review.
  const auto requests = service_.requests(QStringLiteral("/v1/proofread"));
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].json()["sentences"].dump().find("在见"), std::string::npos) << requests[0].json().dump();
  EXPECT_TRUE(session.report()->completedStages.count(PipelineQualityReport::Stage::fullRescue));

  EXPECT_FALSE(session.previewFrame().isNull()) << "a video gives a preview frame";
  EXPECT_FALSE(BusyState::shared().activeTasks.contains(session.id()));
  ASSERT_TRUE(waitUntil([&] { return !notifier_.posts().isEmpty(); }));
  EXPECT_TRUE(notifier_.posts().front().endsWith(q("|Vorlane|字幕已生成，可以开始校对或导出。")));
}

TEST_F(EndToEndRun, MediaWithoutSoundEndsWithAMessageThatSaysSo) {
  // Valid files whose audio track holds no samples: a WAV with an empty
  // data chunk, and the same as AAC in M4A.
  const QString wav = folder_.filePath("silent.wav");
  ASSERT_TRUE(writeCodedWav(wav, {}, 0.0));
  const QString m4a = folder_.filePath("silent.m4a");
  ASSERT_TRUE(QProcess::execute("ffmpeg", {"-v", "error", "-y", "-f", "lavfi", "-i", "anullsrc=r=16000:cl=mono", "-t",
                                           "0", "-c:a", "aac", m4a}) == 0 && QFileInfo::exists(m4a));
  for (const QString& media : {wav, m4a}) {
    SCOPED_TRACE(media.toStdString());
    session_ = makeSession(realServices());
    ProjectSession& session = *session_;
    session.setMediaURL(media);
    session.start();
    ASSERT_TRUE(waitUntil([&] { return session.stage() != Stage::processing; }, 120s));
    EXPECT_EQ(session.errorMessage(), q("这个文件没有声音，无法生成字幕。"));
  }
}

}  // namespace
}  // namespace vorlane::test
