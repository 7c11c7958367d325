#pragma once

#include "snapshot/project_workspace_snapshot.h"
#include "support/log_capture.h"

#include <QString>
#include <QStringList>

namespace vorlane::test {

// Two tasks covering every key of the file: a finished bilingual task with
// drafts, all tracks, overlay lines, translation sources with a null, a
// checkpoint with speech regions and a report with every stage; and a
// trashed task with only the required keys, a style lacking every optional
// key and a checkpoint without speech regions.
ProjectWorkspaceSnapshot goldenWorkspace();
// The bytes goldenWorkspace() encodes to (tests/snapshot/golden_workspace.json).
QByteArray goldenWorkspaceBytes();

}  // namespace vorlane::test
