#pragma once

// A finished two-hour task as a stored record: 25,000 cached words, a
// checkpoint with words of its own, and 2,000 lines in each of five tracks
// (lines, drafts, raw, strict and semantic), every text its own string as
// when read from a file.

#include "interview_subtitles.h"
#include "snapshot/project_session_snapshot.h"

#include <vector>

namespace vorlane::bench {

inline std::vector<SubtitleItem> ownLines(int count, int variant) {
  std::vector<SubtitleItem> items = interviewItems(count);
  for (size_t i = 0; i < items.size(); ++i) items[i].text = QString::number(variant) + items[i].text + QString::number(i);
  return items;
}

inline std::vector<TimedWord> ownWords(int count) {
  std::vector<TimedWord> words;
  words.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i)
    words.emplace_back(QString(QChar(0x4E00 + i % 2000)), i * 0.288, i * 0.288 + 0.25, 0.9);
  return words;
}

inline ProjectSessionSnapshot twoHourTask() {
  ProjectSessionSnapshot s;
  s.id = QUuid::createUuid();
  s.projectName = QStringLiteral("两小时访谈");
  s.createdAt = s.updatedAt = QDateTime(QDate(2026, 3, 1), QTime(8, 0), Qt::UTC);
  s.stage = QStringLiteral("done");
  s.subtitleMode = QStringLiteral("bilingual");
  s.media = ProjectFileReference(QStringLiteral("/nonexistent/interview.mp4"));  // no frame is loaded
  s.frameRate = QStringLiteral("25");
  s.resolution = QStringLiteral("横屏 1080p");
  s.zhVariant = QStringLiteral("auto");
  s.dialectOutput = QStringLiteral("不转换");
  s.targetLanguage = QStringLiteral("en");
  s.alignMode = QStringLiteral("hybrid");
  s.progress = 1;
  s.style = ProjectStyleSnapshot(FCPXMLGenerator::Style{});
  s.items = ownLines(2'000, 1);
  s.reviewDraftItems = ownLines(2'000, 2);
  s.reviewDraftSourceIndices = std::vector<int>(2'000, 0);
  s.rawRecognitionItems = ownLines(2'000, 3);
  s.strictReviewedItems = ownLines(2'000, 4);
  s.semanticSegmentedItems = ownLines(2'000, 5);
  s.english = interviewTranslations(2'000);
  s.cachedWords = ownWords(25'000);
  s.recognizedScriptText = QString();
  s.mediaInfo = ProjectMediaInfoSnapshot(MediaProbe::Info(7'200, 25, 1920, 1080));
  RecognitionCheckpoint checkpoint;
  checkpoint.identity = QString(64, u'a');
  checkpoint.requestID = QString(32, u'B');
  checkpoint.items = ownLines(2'000, 6);
  checkpoint.words = ownWords(25'000);
  checkpoint.mediaInfo = *s.mediaInfo;
  s.recognitionCheckpoint = checkpoint;
  return s;
}

}  // namespace vorlane::bench
