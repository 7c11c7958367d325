/*
 * Runs ffprobe on a subtitle file and turns its JSON packet list into cues. probeSubtitleCues
 * waits up to 30 seconds for the program and throws when the run fails. bytesOfHexDump then
 * recovers each packet's payload from the dump text, and the bytes are decoded as UTF-8.
 */
#include "subtitle_probe.h"

#include <QProcess>

#include <nlohmann/json.hpp>

#include <stdexcept>

namespace vorlane::test {

namespace {

// ffprobe's -show_data hex dump: "00000000: e7ac ace4 ...  ascii" per 16 bytes.
QByteArray bytesOfHexDump(const std::string& dump) {
  QByteArray bytes;
  for (const QByteArray& line : QByteArray::fromStdString(dump).split('\n')) {
    const qsizetype colon = line.indexOf(": ");
    if (colon < 0) continue;
    // Sixteen bytes take 32 hex digits and 8 spaces, 40 characters, so the cut stops before the
    // ASCII column.
    const QByteArray groups = line.mid(colon + 2, 40);
    bytes += QByteArray::fromHex(QByteArray(groups).replace(' ', ""));
  }
  return bytes;
}

}  // namespace

std::vector<ProbedCue> probeSubtitleCues(const QString& path) {
  QProcess probe;
  probe.start(QStringLiteral("ffprobe"), {QStringLiteral("-v"), QStringLiteral("error"), QStringLiteral("-of"),
                                          QStringLiteral("json"), QStringLiteral("-show_packets"),
                                          QStringLiteral("-show_data"), QStringLiteral("-select_streams"),
                                          QStringLiteral("s:0"), path});
  if (!probe.waitForFinished(30000) || probe.exitStatus() != QProcess::NormalExit || probe.exitCode() != 0)
    throw std::runtime_error("ffprobe failed: " + probe.readAllStandardError().toStdString());
  const nlohmann::json reply = nlohmann::json::parse(probe.readAllStandardOutput().toStdString());
  std::vector<ProbedCue> cues;
  for (const nlohmann::json& packet : reply.value("packets", nlohmann::json::array())) {
    ProbedCue cue;
    // Packet times count in the stream's time base, which is milliseconds for SRT and WebVTT.
    cue.startMs = packet.at("pts").get<std::int64_t>();
    cue.durationMs = packet.at("duration").get<std::int64_t>();
    cue.text = QString::fromUtf8(bytesOfHexDump(packet.value("data", std::string())));
    cues.push_back(cue);
  }
  return cues;
}

}  // namespace vorlane::test
