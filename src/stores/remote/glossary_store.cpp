/*
 * Keeps one account's term list in memory and in a JSON file, and brings it into step with a
 * remote service. Local edits change the entry list, queue a change for each term touched and
 * rewrite the file; a sync run sends queued changes in batches and merges each reply into the same
 * snapshot. The file helpers report failure through flags, and the store uses these to retry a
 * save, to hold another account's unsaved snapshot or to leave an unreadable file alone. One mutex
 * guards the snapshot and the flags but is free while the transport runs, so edits can land in the
 * middle of an exchange. Change ids and the account generation are what keep a late reply from
 * undoing such an edit or reaching another account.
 */
#include "stores/remote/glossary_store.h"

#include "core/json_coding.h"
#include "core/random_uuids.h"
#include "core/record_file.h"
#include "core/replace_file_atomically.h"
#include "core/save_failures.h"
#include "core/set_aside_file.h"
#include "platform/transform/characters.h"
#include "service/account_client.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLoggingCategory>
#include <QSet>
#include <QStandardPaths>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cerrno>
#include <new>

namespace vorlane {

Q_LOGGING_CATEGORY(lcGlossary, "vorlane.glossary")

using nlohmann::json;

namespace {

// The execute bit is needed because this is set on a folder: without it the owner could not open
// files inside.
constexpr QFile::Permissions kOwnerOnly = QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner;

// 0x0A to 0x0D covers line feed, vertical tab, form feed and carriage return. A "\r\n" pair
// therefore counts as two breaks with an empty piece between them, which terms() drops.
bool isLineBreak(QChar c) {
  const char16_t u = c.unicode();
  return (u >= 0x000A && u <= 0x000D) || u == 0x0085 || u == 0x2028 || u == 0x2029;
}

// The folder and its parents; the account folder itself owner-only.
bool makeAccountFolder(const QString& folder, QString& failure) {
  const QFileInfo info(folder);
  if (!QDir().mkpath(info.absolutePath())) {
    failure = QStringLiteral("无法创建文件夹 %1").arg(info.absolutePath());
    return false;
  }
  // mkdir() fails on a folder that already exists, hence the isDir() test. Passing the permissions
  // here means a new folder is not open to others even for a moment.
  if (!info.isDir() && !QDir(info.absolutePath()).mkdir(info.fileName(), kOwnerOnly)) {
    failure = QStringLiteral("无法创建文件夹 %1").arg(folder);
    return false;
  }
  // Narrows a folder that was there before with wider permissions. A refusal does not stop the
  // save.
  QFile::setPermissions(folder, kOwnerOnly);
  return true;
}

// The id as upper-case hex in its 8-4-4-4-12 groups, as QUuid writes it
// without braces; written into the file for every pending change, so
// without a string of its own.
void appendUuid(QByteArray& out, const QUuid& id) {
  static constexpr char hex[] = "0123456789ABCDEF";
  // Exactly 32 digits, 4 dashes and 2 quotes, with no terminating zero: the length is passed to
  // append() instead.
  char text[38];
  std::size_t at = 0;
  text[at++] = '"';
  // Writes the highest digit first and pads with zeros: put(0x1F, 4) gives "001F".
  const auto put = [&](uint64_t value, int digits) {
    for (int d = digits - 1; d >= 0; --d) text[at++] = hex[(value >> (4 * d)) & 0xF];
  };
  put(id.data1, 8);
  text[at++] = '-';
  put(id.data2, 4);
  text[at++] = '-';
  put(id.data3, 4);
  text[at++] = '-';
  // The fourth group is the first two bytes of data4 joined, so 0x8A and 0x01 give "8A01"; the
  // other six bytes make up the last group.
  put(uint64_t(id.data4[0]) << 8 | id.data4[1], 4);
  text[at++] = '-';
  for (int b = 2; b < 8; ++b) put(id.data4[b], 2);
  text[at++] = '"';
  out.append(text, qsizetype(at));
}

}  // namespace

// These words are both stored in the file and sent to the service. Changing one makes files
// already written undecodable, since requireSource() throws on a word it does not know.
QString GlossaryStore::toString(Source source) {
  switch (source) {
    case Source::manual:
      return QStringLiteral("manual");
    case Source::replace:
      return QStringLiteral("replace");
    case Source::learned:
      return QStringLiteral("learned");
  }
  return QString();
}

// Searches through toString(), so each word is spelled in one place. A new Source has to join this
// list too, or it could be written but not read back.
std::optional<GlossaryStore::Source> GlossaryStore::sourceFromString(const QString& raw) {
  for (Source source : {Source::manual, Source::replace, Source::learned}) {
    if (toString(source) == raw) return source;
  }
  return std::nullopt;
}

namespace {
// Strict, for the file: an unknown word fails the whole decode. A reply from the service is read
// more leniently in applySyncResponse().
GlossaryStore::Source requireSource(const json& j) {
  const std::optional<GlossaryStore::Source> source = GlossaryStore::sourceFromString(json_coding::requireString(j, "source"));
  if (!source) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "source");
  return *source;
}
}  // namespace

void from_json(const json& j, GlossaryStore::Entry& entry) {
  json_coding::requireObject(j);
  entry.term = json_coding::requireString(j, "term");
  entry.source = requireSource(j);
}

// An id that is present but does not parse is damage and throws; one that is absent is made up
// here.
void from_json(const json& j, GlossaryStore::Change& change) {
  json_coding::requireObject(j);
  const std::optional<QString> id = json_coding::optionalString(j, "id");
  if (id) {
    change.id = QUuid::fromString(*id);
    if (change.id.isNull()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "id");
  } else {
    // A change needs an id of its own because applySyncResponse() takes acknowledged changes out
    // of the queue by id.
    change.id = QUuid::createUuid();
  }
  change.term = json_coding::requireString(j, "term");
  change.source = requireSource(j);
  change.deleted = json_coding::requireBool(j, "deleted");
}

namespace {

// A JSON string: quotes, backslash and control characters escaped.
void appendString(QByteArray& out, const QString& text) {
  static const char hex[] = "0123456789abcdef";
  out.append('"');
  // Every character that needs an escape is ASCII: most texts have none and
  // go in whole.
  if (std::none_of(text.begin(), text.end(), [](QChar c) { return c == u'"' || c == u'\\' || c.unicode() < 0x20; })) {
    out.append(text.toUtf8());
    out.append('"');
    return;
  }
  // Works on UTF-8 bytes: those of a multi-byte character are all 0x80 or above, so they match no
  // escape and go out unchanged.
  for (const char c : text.toUtf8()) {
    // Where char is signed, a byte such as 0xE8 would be negative and pass for a control character
    // below.
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out.append('\\').append(c);
    } else if (u < 0x20) {
      out.append("\\u00").append(hex[u >> 4]).append(hex[u & 0xF]);
    } else {
      out.append(c);
    }
  }
  out.append('"');
}

// Each change its own id, drawn together.
void giveIds(std::vector<GlossaryStore::Change>& changes) {
  // Replaces the empty ids that add() and remove() put in while collecting, so it must run before
  // recordChanges() takes the changes.
  const std::vector<QUuid> ids = randomUuids(changes.size());
  for (std::size_t i = 0; i < changes.size(); ++i) changes[i].id = ids[i];
}

}  // namespace

// Both arrays are written even when empty, because the reader requires them: an empty snapshot
// without a cursor is {"entries":[],"pending":[]}. The keys must match those read by the from_json
// functions.
QByteArray encodeSnapshot(const GlossaryStore::Snapshot& snapshot) {
  // Written straight through: a glossary of many thousand terms is saved
  // after every edit, and a JSON tree of it costs several times the bytes.
  QByteArray out;
  // An estimate only, to save regrowing: 100 entries and 2 pending changes reserve 64 + 4800 + 220
  // = 5084 bytes. Longer terms just make the buffer grow.
  out.reserve(static_cast<qsizetype>(64 + snapshot.entries.size() * 48 + snapshot.pending.size() * 110));
  out.append("{\"entries\":[");
  for (size_t i = 0; i < snapshot.entries.size(); ++i) {
    if (i > 0) out.append(',');
    out.append("{\"source\":");
    appendString(out, GlossaryStore::toString(snapshot.entries[i].source));
    out.append(",\"term\":");
    appendString(out, snapshot.entries[i].term);
    out.append('}');
  }
  out.append("],\"pending\":[");
  for (size_t i = 0; i < snapshot.pending.size(); ++i) {
    const GlossaryStore::Change& change = snapshot.pending[i];
    if (i > 0) out.append(',');
    out.append("{\"deleted\":").append(change.deleted ? "true" : "false").append(",\"id\":");
    appendUuid(out, change.id);
    out.append(",\"source\":");
    appendString(out, GlossaryStore::toString(change.source));
    out.append(",\"term\":");
    appendString(out, change.term);
    out.append('}');
  }
  out.append(']');
  if (snapshot.cursor) {
    out.append(",\"cursor\":");
    appendString(out, *snapshot.cursor);
  }
  out.append('}');
  return out;
}

// One bad element makes the whole conversion throw, so a partly damaged file is treated as
// unusable instead of quietly losing terms at the next save.
void from_json(const json& j, GlossaryStore::Snapshot& snapshot) {
  json_coding::requireObject(j);
  const json* entries = json_coding::field(j, "entries");
  const json* pending = json_coding::field(j, "pending");
  if (entries == nullptr || !entries->is_array()) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, "entries");
  if (pending == nullptr || !pending->is_array()) throw JSONCodingError(JSONCodingError::Problem::keyNotFound, "pending");
  snapshot.entries = entries->get<std::vector<GlossaryStore::Entry>>();
  snapshot.pending = pending->get<std::vector<GlossaryStore::Change>>();
  snapshot.cursor = json_coding::optionalString(j, "cursor");
}

QString GlossaryStore::defaultBaseURL() {
  return QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation) + QStringLiteral("/Vorlane/glossary");
}

GlossaryStore::GlossaryStore(QString account, std::optional<QString> baseURL)
    : account_(std::move(account)), baseURL_(baseURL ? *std::move(baseURL) : defaultBaseURL()) {
  // Nobody else can hold the lock yet; it is taken to keep load()'s rule that it runs with the
  // lock held.
  std::lock_guard held(lock_);
  load();
}

QString GlossaryStore::account() const {
  std::lock_guard held(lock_);
  return account_;
}

QUuid GlossaryStore::accountGeneration() const {
  std::lock_guard held(lock_);
  return accountGeneration_;
}

// Keys that differ only in case share one folder, and the hash keeps characters such as '/' in a
// key out of the path. Uses only its argument and the constant baseURL_, so it takes no lock and
// can be called by load() and save(), which run with it held.
QString GlossaryStore::fileURL(const QString& account) const {
  const QByteArray digest = QCryptographicHash::hash(account.toLower().toUtf8(), QCryptographicHash::Sha256);
  return baseURL_ + u'/' + QString::fromLatin1(digest.toHex()) + QStringLiteral("/glossary.json");
}

namespace {

// The file's snapshot; none when its bytes are not one.
// Damaged content is nullopt; std::bad_alloc passes on (too large for the
// memory there is is not damage: the file is kept, not set aside).
std::optional<GlossaryStore::Snapshot> decodeFile(const QByteArray& bytes) {
  try {
    const json j = json::parse(bytes.constData(), bytes.constData() + bytes.size(), nullptr, false);
    // With exceptions turned off, a syntax error comes back as a discarded value; throwing here
    // sends it down the same path as a wrong structure.
    if (j.is_discarded()) throw JSONCodingError(JSONCodingError::Problem::typeMismatch, "glossary.json");
    return j.get<GlossaryStore::Snapshot>();
  } catch (const std::bad_alloc&) {
    // Has to come before the std::exception handler, which would catch it as well and report a
    // sound file as damaged.
    throw;
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

// What could not be read may still be the user's work: kept aside (true),
// or, where it cannot be moved, never written over (false).
bool keepUnusable(const QString& path, const RecordFile& found) {
  if (const std::optional<QString> aside = keepUnusableRecord(SaveFailures::Kind::glossary, path, found)) {
    qCWarning(lcGlossary).noquote() << QStringLiteral("Vorlane 词库文件无法读取，已另存为: %1").arg(*aside);
    return true;
  }
  qCWarning(lcGlossary).noquote() << QStringLiteral("Vorlane 词库文件无法读取，不会覆盖: %1").arg(path);
  return false;
}

// The file that could not be read when this run started, read at last, with
// what the run did meanwhile: a term this run changed (added or removed)
// is as this run left it; the file's other terms stay, in its order, before
// the terms this run brought; the file's pending changes of terms this run
// did not touch wait to be sent with this run's. The file's cursor is kept:
// it is the older position, so the next exchange brings again what this run
// may already hold (applying it twice changes nothing) and what the file
// missed.
GlossaryStore::Snapshot joinedWithKept(GlossaryStore::Snapshot file, const GlossaryStore::Snapshot& run) {
  // Example: the file lists a, b, c with b and c pending, and this run added b and d. Touched is
  // {b, d}, so a and c stay from the file and b and d follow: a, c, b, d. The pending changes
  // become c, b, d.
  QSet<QString> touched;
  for (const GlossaryStore::Change& change : run.pending) touched.insert(change.term);
  QSet<QString> listed;
  std::vector<GlossaryStore::Entry> entries;
  entries.reserve(file.entries.size() + run.entries.size());
  for (GlossaryStore::Entry& entry : file.entries) {
    // The second test also drops a term the file lists twice.
    if (touched.contains(entry.term) || listed.contains(entry.term)) continue;
    listed.insert(entry.term);
    entries.push_back(std::move(entry));
  }
  // A term this run removed is in touched but not in run.entries, so neither loop brings it back.
  // One that both sides list without a pending change here keeps the file's place and source.
  for (const GlossaryStore::Entry& entry : run.entries) {
    if (listed.contains(entry.term)) continue;
    listed.insert(entry.term);
    entries.push_back(entry);
  }
  std::vector<GlossaryStore::Change> pending;
  pending.reserve(file.pending.size() + run.pending.size());
  for (GlossaryStore::Change& change : file.pending)
    if (!touched.contains(change.term)) pending.push_back(std::move(change));
  // The file's changes go first because they are older: pendingBatch() sends from the front and
  // relies on oldest first. A term still has at most one change, as the file's changes of touched
  // terms were left out.
  pending.insert(pending.end(), run.pending.begin(), run.pending.end());
  return {std::move(entries), std::move(pending), std::move(file.cursor)};
}

}  // namespace

// Clears the state before reading, so whatever was unsaved must already be in a file or in held_;
// switchAccount() sees to that. A missing file is an ordinary start with an empty glossary.
void GlossaryStore::load() {
  snapshot_ = Snapshot{};
  fileKept_ = false;
  unsaved_ = false;
  usersUnsaved_ = false;
  const QString path = fileURL(account_);
  RecordFile found = readRecordFile(path);
  if (found.status == RecordFile::Status::missing) return;
  if (found.status == RecordFile::Status::read) {
    try {
      if (std::optional<Snapshot> stored = decodeFile(found.bytes)) {
        snapshot_ = *std::move(stored);
        return;
      }
    } catch (const std::bad_alloc&) {
      // Recast as unreadable, so that what follows treats it like a file that cannot be opened and
      // not as damaged content.
      found = RecordFile::unreadable(ENOMEM);
    }
  }
  // While this is true, each save goes through takeBackKept() before it may write to the path.
  fileKept_ = !keepUnusable(path, found);
}

// True when the file is gone, when its content has been joined to the snapshot, or when it was
// damaged and could be moved aside. False, with whatToDo filled in, when it still cannot be read
// or cannot be moved.
bool GlossaryStore::takeBackKept(const QString& path, Snapshot& snapshot, QString& whatToDo) {
  RecordFile found = readRecordFile(path);
  std::optional<Snapshot> stored;
  if (found.status == RecordFile::Status::read) {
    try {
      stored = decodeFile(found.bytes);
    } catch (const std::bad_alloc&) {
      found = RecordFile::unreadable(ENOMEM);
    }
  }
  // Tested after decoding, since running out of memory there turns a file that was read into an
  // unreadable one.
  if (found.status == RecordFile::Status::unreadable) {
    whatToDo = found.whatToDo();
    return false;
  }
  // What was told of the file kept unread is over, whatever it holds now.
  SaveFailures::shared().recordReadAgain(SaveFailures::Kind::glossary, path);
  if (found.status == RecordFile::Status::missing) return true;
  if (stored) {
    qCInfo(lcGlossary).noquote() << QStringLiteral("Vorlane 词库文件已能读取，其中的词与本次的合并保存: %1").arg(path);
    snapshot = joinedWithKept(*std::move(stored), snapshot);
    return true;
  }
  if (keepUnusable(path, found)) return true;
  whatToDo = whatToDoWithAnUnmovableRecord();
  return false;
}

// Works on the snapshot and flag passed in and not on the current account's, so the same code
// serves accounts waiting in held_.
bool GlossaryStore::saveTo(const QString& path, Snapshot& snapshot, bool& kept, SaveFailures::Changes whose) {
  // The first text, which may carry the path, goes to the log; the second is the reason handed to
  // SaveFailures.
  const auto fail = [&](const QString& why, const QString& reason) {
    qCWarning(lcGlossary).noquote() << QStringLiteral("Vorlane 词库保存失败: %1").arg(why);
    SaveFailures::shared().failed(SaveFailures::Kind::glossary, path, reason, {}, whose);
    return false;
  };
  QString whatToDo;
  // The flag drops before anything is written. If the write then fails, the snapshot already holds
  // the file's terms, and the next try writes it without joining them again.
  if (kept) kept = !takeBackKept(path, snapshot, whatToDo);
  if (kept) {
    return fail(QStringLiteral("原有词库文件无法读取，不会覆盖 %1").arg(path),
                QStringLiteral("原有词库文件无法读取，未覆盖（%1）").arg(whatToDo));
  }
  QString failure;
  if (!makeAccountFolder(QFileInfo(path).absolutePath(), failure)) return fail(failure, QStringLiteral("无法创建词库文件夹"));
  // Encoded only now, because takeBackKept() may just have added the file's terms to the snapshot.
  const QByteArray bytes = encodeSnapshot(snapshot);
  try {
    writeFileAtomically(path, bytes, kStoreTemporaryPrefix);
  } catch (const FileWriteError& e) {
    return fail(e.message(), e.reason());
  }
  SaveFailures::shared().succeeded(SaveFailures::Kind::glossary, path);
  return true;
}

// Passes the members by reference, so terms joined from a kept file show up in memory too.
// usersUnsaved_ stays set while saves fail: a later save caused by a service reply still counts as
// holding the user's changes.
void GlossaryStore::save() {
  unsaved_ = !saveTo(fileURL(account_), snapshot_, fileKept_,
                     usersUnsaved_ ? SaveFailures::Changes::users : SaveFailures::Changes::programs);
  if (!unsaved_) usersUnsaved_ = false;
}

void GlossaryStore::switchAccount(const QString& account) {
  std::lock_guard held(lock_);
  if (account == account_) return;
  // The outgoing account's changes that its file does not have yet: saved
  // now, else kept in memory (and still shown as failed) until a save works.
  if (unsaved_) save();
  // The key comes from account_, so this must happen before the next line changes it. The kept
  // flag goes along, or a later retry would write over the unread file.
  if (unsaved_) held_[fileURL(account_)] = Held{snapshot_, fileKept_};
  account_ = account;
  // A sync run begun earlier now fails its generation check. Switching away and back also gives a
  // new value, which comparing account names would not notice.
  accountGeneration_ = QUuid::createUuid();
  const auto kept = held_.find(fileURL(account_));
  if (kept == held_.end()) {
    load();
    return;
  }
  // Back to an account whose changes were never saved: those, not its file.
  snapshot_ = std::move(kept->second.snapshot);
  fileKept_ = kept->second.fileKept;
  // Taken out before saving: if save() fails again, unsaved_ is set and the next switch puts the
  // snapshot back.
  held_.erase(kept);
  // Held does not record whose changes it carries, so they are counted as the user's.
  usersUnsaved_ = true;
  save();
}

// A failure does not end the loop: the other accounts still get their try, and the failed one
// stays in held_ for the next call.
bool GlossaryStore::saveUnsaved() {
  std::lock_guard held(lock_);
  if (unsaved_) save();
  for (auto it = held_.begin(); it != held_.end();) {
    if (saveTo(it->first, it->second.snapshot, it->second.fileKept)) {
      it = held_.erase(it);
    } else {
      ++it;
    }
  }
  return !unsaved_ && held_.empty();
}

bool GlossaryStore::hasUnsavedChanges() const {
  std::lock_guard held(lock_);
  return unsaved_ || !held_.empty();
}

std::vector<GlossaryStore::Entry> GlossaryStore::entries() const {
  std::lock_guard held(lock_);
  return snapshot_.entries;
}

QString GlossaryStore::text() const {
  // Goes through entries(), which takes the lock and returns a copy. Locking here as well would
  // deadlock, as the mutex is not recursive.
  const std::vector<Entry> list = entries();
  QStringList terms;
  terms.reserve(static_cast<qsizetype>(list.size()));
  for (const Entry& entry : list) terms.append(entry.term);
  return terms.join(u'\n');
}

bool GlossaryStore::hasPendingChanges() const {
  std::lock_guard held(lock_);
  return !snapshot_.pending.empty();
}

size_t GlossaryStore::waitingSyncCount() const {
  std::lock_guard held(lock_);
  return syncWaiters_.size();
}

GlossaryStore::Snapshot GlossaryStore::snapshot() const {
  std::lock_guard held(lock_);
  return snapshot_;
}

// Keeps the order of first appearance and compares case-sensitively: " api \r\nAPI\n\napi" gives
// "api" and "API".
QStringList GlossaryStore::terms(const QString& text) {
  QStringList kept;
  QSet<QString> seen;
  seen.reserve(text.count(u'\n') + 1);
  qsizetype start = 0;
  const qsizetype size = text.size();
  // Runs one step past the last character, so that a final piece with no line break after it is
  // closed too.
  for (qsizetype i = 0; i <= size; ++i) {
    if (i < size && !isLineBreak(text.at(i))) continue;
    const QString piece = QStringView(text).mid(start, i - start).trimmed().toString();
    start = i + 1;
    if (piece.isEmpty()) continue;
    // Most terms are short: only a long piece needs its characters counted.
    if (piece.size() > maxTermLength && characterCount(piece) > maxTermLength) continue;
    // One hash for the test and the insertion: the set grows only for a new piece.
    const qsizetype before = seen.size();
    seen.insert(piece);
    if (seen.size() == before) continue;
    kept.append(piece);
  }
  return kept;
}

// Called with the lock held. With a and b pending, removing a leaves b, then a's removal: new
// changes go to the end, which keeps the queue oldest first. The replacement has a new id, so the
// acknowledgement of an older change already on its way does not clear it.
void GlossaryStore::recordChanges(std::vector<Change> changes) {
  // Each term keeps only its latest change: one pass drops the older ones
  // of every term recorded now (the terms are distinct).
  QSet<QString> terms;
  terms.reserve(static_cast<qsizetype>(changes.size()));
  for (const Change& change : changes) terms.insert(change.term);
  auto& pending = snapshot_.pending;
  pending.erase(std::remove_if(pending.begin(), pending.end(), [&](const Change& c) { return terms.contains(c.term); }),
                pending.end());
  pending.insert(pending.end(), std::make_move_iterator(changes.begin()), std::make_move_iterator(changes.end()));
}

int GlossaryStore::add(const QString& text, Source source) {
  // Split before locking: it touches no member, so a long text does not hold up other threads.
  const QStringList candidates = terms(text);
  std::lock_guard held(lock_);
  QSet<QString> present;
  present.reserve(static_cast<qsizetype>(snapshot_.entries.size()) + candidates.size());
  for (const Entry& entry : snapshot_.entries) present.insert(entry.term);
  std::vector<Change> changes;
  for (const QString& term : candidates) {
    const qsizetype before = present.size();
    present.insert(term);
    // An unchanged size means the term is already listed or came earlier in this text; it keeps
    // its old source and records no change.
    if (present.size() == before) continue;
    snapshot_.entries.push_back({term, source});
    changes.push_back({QUuid(), term, source, false});
  }
  // Counted here because recordChanges() moves the changes away.
  const int added = static_cast<int>(changes.size());
  if (added == 0) return 0;
  giveIds(changes);
  recordChanges(std::move(changes));
  // Set before save(), which reads it to tell SaveFailures whose changes are at stake.
  usersUnsaved_ = true;
  save();
  return added;
}

// Names that are not listed are ignored, and when none is listed nothing is recorded or saved. A
// removal carries the entry's source along.
void GlossaryStore::remove(const QStringList& terms) {
  const QSet<QString> doomed(terms.begin(), terms.end());
  std::lock_guard held(lock_);
  std::vector<Change> changes;
  std::vector<Entry> kept;
  for (const Entry& entry : snapshot_.entries) {
    if (doomed.contains(entry.term)) {
      changes.push_back({QUuid(), entry.term, entry.source, true});
    } else {
      kept.push_back(entry);
    }
  }
  if (changes.empty()) return;
  giveIds(changes);
  snapshot_.entries = std::move(kept);
  recordChanges(std::move(changes));
  usersUnsaved_ = true;
  save();
}

// ---- synchronisation ----

void GlossaryStore::acquireSync() {
  std::unique_lock held(lock_);
  if (!syncInFlight_) {
    syncInFlight_ = true;
    return;
  }
  // Each waiter draws a number and sleeps until releaseSync() names it. syncInFlight_ stays true
  // through the handover, so a newcomer cannot slip in ahead of the queue.
  const std::uint64_t me = nextWaiter_++;
  syncWaiters_.push_back(me);
  // A cancel does not jump the queue: the waiter fails at its first check
  // once it has its turn.
  slotChanged_.wait(held, [&] { return slotGivenTo_ == me; });
  slotGivenTo_.reset();
}

// Must be called exactly once for each acquireSync() that returned. The slot becomes free only
// when nobody waits; otherwise it passes straight to the front of the queue.
void GlossaryStore::releaseSync() {
  {
    std::lock_guard held(lock_);
    if (syncWaiters_.empty()) {
      syncInFlight_ = false;
      return;
    }
    slotGivenTo_ = syncWaiters_.front();
    syncWaiters_.pop_front();
  }
  // All waiters share one condition variable. Waking just one could pick a run whose number was
  // not called, and the right one would sleep on.
  slotChanged_.notify_all();
}

// Returns copies, so edits made while the batch is being sent do not disturb it. 1200 pending
// changes go out as 500, 500 and 200; an empty batch is valid and still fetches news.
std::pair<std::vector<GlossaryStore::Change>, std::optional<QString>> GlossaryStore::pendingBatch(
    const QUuid& generation) {
  std::lock_guard held(lock_);
  if (accountGeneration_ != generation) throw CancellationError();
  const auto& pending = snapshot_.pending;
  const size_t count = std::min(pending.size(), static_cast<size_t>(syncBatchSize));
  return {std::vector<Change>(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(count)), snapshot_.cursor};
}

void GlossaryStore::applySyncResponse(const json& reply, const std::vector<Change>& sent, const QUuid& generation) {
  std::lock_guard held(lock_);
  // Checked under the same lock as the merge, so the account cannot change between the two.
  if (accountGeneration_ != generation) throw CancellationError();
  const auto termsIt = reply.find("terms");
  const auto cursorIt = reply.find("cursor");
  if (termsIt == reply.end() || !termsIt->is_array() || cursorIt == reply.end() || !cursorIt->is_string()) {
    throw AccountClient::ClientError::badResponse();
  }
  // The whole reply is checked before anything is altered: a bad third item must not leave the
  // first two applied. An object without a usable "term" is merely skipped further down.
  for (const json& item : *termsIt) {
    if (!item.is_object()) throw AccountClient::ClientError::badResponse();
  }

  // Matched by id and not by term: if the user changed a term during the exchange, its newer
  // change has another id and stays queued.
  QSet<QUuid> acknowledged;
  acknowledged.reserve(static_cast<qsizetype>(sent.size()));
  for (const Change& change : sent) acknowledged.insert(change.id);
  auto& pending = snapshot_.pending;
  pending.erase(std::remove_if(pending.begin(), pending.end(),
                               [&](const Change& c) { return acknowledged.contains(c.id); }),
                pending.end());
  // Built after the acknowledged changes are gone. For the terms left in it the local state wins,
  // so a reply cannot bring back a term whose removal is still to be sent.
  QSet<QString> stillPending;
  stillPending.reserve(static_cast<qsizetype>(pending.size()));
  for (const Change& change : pending) stillPending.insert(change.term);

  // Removal marks a slot dead and appending adds one, so a long reply costs
  // one pass instead of a search per item.
  std::vector<Entry> list = std::move(snapshot_.entries);
  // alive runs parallel to list, and position gives the live index of a term. With a, b, c listed,
  // a reply naming a kills slot 0 and appends a at index 3, so the result is b, c, a.
  std::vector<bool> alive(list.size(), true);
  QHash<QString, size_t> position;
  position.reserve(static_cast<qsizetype>(list.size()));
  for (size_t i = 0; i < list.size(); ++i) position.insert(list[i].term, i);

  const auto fullIt = reply.find("full");
  // A full reply replaces the list: terms without a pending change go first, and of those only the
  // ones in the reply come back.
  if (fullIt != reply.end() && fullIt->is_boolean() && fullIt->get<bool>()) {
    for (size_t i = 0; i < list.size(); ++i) {
      if (!stillPending.contains(list[i].term)) {
        alive[i] = false;
        position.remove(list[i].term);
      }
    }
  }
  for (const json& item : *termsIt) {
    const auto termIt = item.find("term");
    if (termIt == item.end() || !termIt->is_string()) continue;
    const QString term = QString::fromStdString(termIt->get<std::string>());
    if (stillPending.contains(term)) continue;
    Source source = Source::manual;
    if (const auto sourceIt = item.find("source"); sourceIt != item.end() && sourceIt->is_string()) {
      // An unknown source word becomes manual, so the term itself is not lost.
      source = sourceFromString(QString::fromStdString(sourceIt->get<std::string>())).value_or(Source::manual);
    }
    if (const auto found = position.constFind(term); found != position.constEnd()) {
      alive[*found] = false;
      position.erase(found);
    }
    const auto deletedIt = item.find("deleted");
    // A missing or non-boolean "deleted" counts as false, which adds the term.
    const bool deleted = deletedIt != item.end() && deletedIt->is_boolean() && deletedIt->get<bool>();
    if (!deleted) {
      // The size before the push is the new entry's index; list and alive must grow together for
      // the last pass.
      position.insert(term, list.size());
      list.push_back({term, source});
      alive.push_back(true);
    }
  }
  std::vector<Entry> merged;
  merged.reserve(static_cast<size_t>(position.size()));
  for (size_t i = 0; i < list.size(); ++i) {
    if (alive[i]) merged.push_back(std::move(list[i]));
  }
  snapshot_.entries = std::move(merged);
  // Entries and cursor are stored by the same save, so the file does not hold a cursor ahead of
  // the terms it stands for.
  snapshot_.cursor = QString::fromStdString(cursorIt->get<std::string>());
  save();
}

void GlossaryStore::sync(const Transport& transport, const std::shared_ptr<CancellationToken>& cancellation,
                         const StillCurrent& stillCurrent) {
  // Taken before waiting for the slot: if the account is switched meanwhile, the run ends with
  // CancellationError instead of syncing the new account.
  const QUuid generation = accountGeneration();
  acquireSync();
  const auto check = [&] {
    if (cancellation) cancellation->throwIfCancelled();
    if (stillCurrent && !stillCurrent()) throw CancellationError();
  };
  try {
    if (cancellation) cancellation->throwIfCancelled();
    // Runs at least once, so a sync with nothing to send still fetches what the service has.
    while (true) {
      if (stillCurrent && !stillCurrent()) throw CancellationError();
      auto [batch, cursor] = pendingBatch(generation);
      json changes = json::array();
      for (const Change& change : batch) {
        // The id is not sent. The batch itself is handed to applySyncResponse() to tell which
        // changes were acknowledged.
        changes.push_back({{"term", change.term.toStdString()},
                           {"source", toString(change.source).toStdString()},
                           {"deleted", change.deleted}});
      }
      json body = {{"changes", std::move(changes)}};
      if (cursor) body["since"] = cursor->toStdString();
      // Called without the lock, so the glossary stays usable however long this blocks.
      const json reply = transport(body);
      // Asked again because things may have changed during the transport. If this throws, the
      // reply is dropped and the batch stays pending for a later run.
      check();
      applySyncResponse(reply, batch, generation);
      // Also true for edits made during the exchange, which then go out in another round.
      if (!hasPendingChanges()) break;
    }
  } catch (...) {
    // Without this, a failed run would keep the slot and later ones would wait forever.
    releaseSync();
    throw;
  }
  releaseSync();
}

}  // namespace vorlane
