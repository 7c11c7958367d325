#pragma once

#include "workspace/base/project_workspace_snapshot.h"

#include <QString>
#include <QStringList>

#include <mutex>

namespace vorlane::test {

// Two tasks covering every key of the file: a finished bilingual task with
// drafts, all tracks, overlay lines, translation sources with a null, a
// checkpoint with speech regions and a report with every stage; and a
// trashed task with only the required keys, a style lacking every optional
// key and a checkpoint without speech regions.
ProjectWorkspaceSnapshot goldenWorkspace();
// The bytes goldenWorkspace() encodes to (tests/workspace/base/golden_workspace.json).
QByteArray goldenWorkspaceBytes();

// Collects the log lines written while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  QStringList lines() const;
  QString text() const { return lines().join(u'\n'); }
  bool contains(const QString& part) const { return text().contains(part); }
};

}  // namespace vorlane::test
