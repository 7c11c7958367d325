#include "snapshot/workspace_codec.h"

#include "core/json_coding.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <exception>
#include <string_view>
#include <thread>
#include <unordered_set>

namespace vorlane::workspace_codec {

using nlohmann::json;

namespace {

// Runs work(i) for i in 0..<count on up to one thread per core; rethrows the
// failure of the lowest index.
template <class F>
void forEachInParallel(size_t count, F work) {
  std::vector<std::exception_ptr> failures(count);
  std::atomic<size_t> next{0};
  auto drain = [&] {
    for (size_t i; (i = next++) < count;) {
      try {
        work(i);
      } catch (...) {
        failures[i] = std::current_exception();
      }
    }
  };
  // No work (a workspace without tasks) needs no helper either.
  const size_t helpers =
      count == 0 ? 0 : std::min<size_t>(count, std::max(1u, std::thread::hardware_concurrency())) - 1;
  std::vector<std::thread> threads;
  threads.reserve(helpers);
  for (size_t t = 0; t < helpers; ++t) threads.emplace_back(drain);
  drain();
  for (std::thread& t : threads) t.join();
  for (const std::exception_ptr& failure : failures)
    if (failure) std::rethrow_exception(failure);
}

std::string elementPath(size_t i) { return "sessions[" + std::to_string(i) + "]"; }

// Appends text with every "/" as "\/". Outside strings JSON has no "/", so
// this is exact.
void appendEscapingSlashes(QByteArray& out, std::string_view text) {
  const char* at = text.data();
  const char* const end = at + text.size();
  while (at < end) {
    const char* slash = static_cast<const char*>(std::memchr(at, '/', static_cast<size_t>(end - at)));
    if (slash == nullptr) slash = end;
    out.append(at, slash - at);
    if (slash == end) break;
    out.append("\\/", 2);
    at = slash + 1;
  }
}

[[noreturn]] void invalidJSON(const json::exception& e) {
  throw Error("ProjectSnapshotStore", "invalidJSON",
              QStringLiteral("文件不是有效的 JSON：%1").arg(QString::fromUtf8(e.what())));
}

[[noreturn]] void duplicateKey(const QString& key) {
  throw Error("ProjectSnapshotStore", "duplicateKey", QStringLiteral("文件中的键“%1”出现了不止一次").arg(key));
}

// A key given twice in one object would silently keep its last value (a
// task list followed by "sessions":[] reads as no tasks), so the root and
// each task refuse one. For the whole text in one piece, when the fast scan
// below gave up: keys are tracked for the root and the elements of its
// "sessions" array only.
class DuplicateKeyCheck {
 public:
  bool operator()(int depth, json::parse_event_t event, json& parsed) {
    switch (event) {
      case json::parse_event_t::object_start:
        objects_.push_back(Frame{depth == 0 || (depth == 2 && inSessions_), {}});
        break;
      case json::parse_event_t::object_end:
        objects_.pop_back();
        break;
      case json::parse_event_t::array_start:
        if (depth == 1) inSessions_ = rootKey_ == "sessions";
        break;
      case json::parse_event_t::array_end:
        if (depth == 1) inSessions_ = false;
        break;
      case json::parse_event_t::key: {
        const std::string& key = parsed.get_ref<const std::string&>();
        if (depth == 1) rootKey_ = key;
        if (!objects_.empty() && objects_.back().checked && !objects_.back().keys.insert(key).second)
          duplicateKey(QString::fromStdString(key));
        break;
      }
      case json::parse_event_t::value:
        break;
    }
    return true;
  }

 private:
  struct Frame {
    bool checked;
    std::unordered_set<std::string> keys;
  };
  std::vector<Frame> objects_;
  std::string rootKey_;
  bool inSessions_ = false;
};

json parse(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end());
  } catch (const json::exception& e) {
    invalidJSON(e);
  }
}

json parseRefusingDuplicateKeys(std::string_view text) {
  try {
    return json::parse(text.begin(), text.end(), DuplicateKeyCheck());
  } catch (const json::exception& e) {
    invalidJSON(e);
  }
}

// Walks JSON text structurally without building values: strings, nested
// containers and scalars are skipped byte by byte.
class Skim {
 public:
  explicit Skim(std::string_view text) : text_(text) {}

 protected:
  char peek() const { return at_ < text_.size() ? text_[at_] : '\0'; }
  bool take(char c) {
    if (peek() != c) return false;
    ++at_;
    return true;
  }
  void skipSpace() {
    while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\n' || text_[at_] == '\r' || text_[at_] == '\t'))
      ++at_;
  }
  bool skipString() {
    if (!take('"')) return false;
    while (at_ < text_.size()) {
      const char c = text_[at_++];
      if (c == '\\') {
        ++at_;
      } else if (c == '"') {
        return true;
      }
    }
    return false;
  }
  bool skipValue() {
    const char c = peek();
    if (c == '"') return skipString();
    if (c == '{' || c == '[') {
      int depth = 0;
      while (at_ < text_.size()) {
        const char d = text_[at_];
        if (d == '"') {
          if (!skipString()) return false;
          continue;
        }
        ++at_;
        if (d == '{' || d == '[') ++depth;
        if ((d == '}' || d == ']') && --depth == 0) return true;
      }
      return false;
    }
    const size_t start = at_;
    while (at_ < text_.size() && text_[at_] != ',' && text_[at_] != '}' && text_[at_] != ']' && text_[at_] != ' ' &&
           text_[at_] != '\n' && text_[at_] != '\r' && text_[at_] != '\t')
      ++at_;
    return at_ > start;
  }
  // Reads a key and remembers it; false when it is not a plain string or was
  // seen before in this object (seenTwice then set). A key with an escape
  // counts as not plain: two spellings may name one key.
  bool takeKey(std::unordered_set<std::string_view>& seen, std::string_view& key) {
    const size_t start = at_;
    if (!skipString()) return false;
    key = text_.substr(start, at_ - start);
    if (key.find('\\') != std::string_view::npos) return false;
    if (!seen.insert(key).second) {
      seenTwice = true;
      return false;
    }
    return true;
  }

  std::string_view text_;
  size_t at_ = 0;

 public:
  bool seenTwice = false;
};

// The keys of one task's object: a key given twice is refused. Anything the
// skim does not follow is left to the parser, which reports it.
void refuseDuplicateKeys(std::string_view object) {
  class Keys : public Skim {
   public:
    using Skim::Skim;
    void run() {
      std::unordered_set<std::string_view> seen;
      std::string_view key;
      skipSpace();
      if (!take('{')) return;
      skipSpace();
      if (take('}')) return;
      for (;;) {
        skipSpace();
        if (!takeKey(seen, key)) break;
        skipSpace();
        if (!take(':')) return;
        skipSpace();
        if (!skipValue()) return;
        skipSpace();
        if (!take(',')) return;
      }
      if (seenTwice) duplicateKey(QString::fromUtf8(key.data() + 1, qsizetype(key.size()) - 2));
      // A key with an escape (or broken text): the parser compares what the
      // keys decode to, or reports the fault.
      (void)parseRefusingDuplicateKeys(text_);
    }
  };
  Keys(object).run();
}

// A minimal structural scan of the root object, enough to find the elements
// of its "sessions" array so they can be parsed side by side. It gives up
// (returns false) on anything unusual, a key given twice included; the
// caller then parses the whole text in one piece, which also reports any
// syntax error or repeated key precisely.
class SessionsScan : public Skim {
 public:
  using Skim::Skim;

  bool run() {
    std::unordered_set<std::string_view> seen;
    std::string_view key;
    skipSpace();
    if (!take('{')) return false;
    skipSpace();
    if (peek() == '}') return false;
    for (;;) {
      skipSpace();
      if (!takeKey(seen, key)) return false;
      skipSpace();
      if (!take(':')) return false;
      skipSpace();
      if (key == "\"sessions\"") {
        if (peek() != '[') return false;
        arrayStart_ = at_;
        ++at_;
        skipSpace();
        if (peek() == ']') {
          ++at_;
        } else {
          for (;;) {
            skipSpace();
            const size_t start = at_;
            if (!skipValue()) return false;
            elements.push_back(text_.substr(start, at_ - start));
            skipSpace();
            if (take(']')) break;
            if (!take(',')) return false;
          }
        }
        arrayEnd_ = at_;
      } else if (!skipValue()) {
        return false;
      }
      skipSpace();
      if (take('}')) break;
      if (!take(',')) return false;
    }
    skipSpace();
    return seen.count("\"sessions\"") > 0 && at_ == text_.size();
  }

  // The root text with the sessions array emptied.
  std::string rootWithoutSessions() const {
    std::string root(text_.substr(0, arrayStart_));
    root += "[]";
    root += text_.substr(arrayEnd_);
    return root;
  }

  std::vector<std::string_view> elements;

 private:
  size_t arrayStart_ = 0;
  size_t arrayEnd_ = 0;
};

void checkVersion(const json& root, std::optional<int>* newerVersion) {
  if (!root.is_object()) return;
  std::optional<int> version;
  try {
    version = json_coding::optionalInt(root, "version");
  } catch (const JSONCodingError&) {
    return;  // the record's own reading reports it
  }
  if (version && *version > ProjectWorkspaceSnapshot::currentVersion) {
    if (newerVersion) *newerVersion = version;
    throw Error("ProjectSnapshotStore", "newerVersion", QStringLiteral("v%1").arg(*version));
  }
}

}  // namespace

QByteArray encode(const ProjectWorkspaceSnapshot& snapshot) {
  std::vector<std::string> sessions(snapshot.sessions.size());
  forEachInParallel(sessions.size(), [&](size_t i) {
    try {
      sessions[i] = json(snapshot.sessions[i]).dump();
    } catch (const JSONCodingError& e) {
      throw e.inside(elementPath(i));
    }
  });
  ProjectWorkspaceSnapshot root;
  root.version = snapshot.version;
  root.selectedID = snapshot.selectedID;
  root.openSessionIDs = snapshot.openSessionIDs;
  const std::string rootText = json(root).dump();
  // The only "sessions" in the root's text is its key: the other values are
  // identifiers and a number.
  static constexpr std::string_view kEmpty = "\"sessions\":[]";
  const size_t at = rootText.find(kEmpty);

  size_t total = rootText.size();
  for (const std::string& s : sessions) total += s.size() + s.size() / 16 + 1;
  QByteArray out;
  out.reserve(static_cast<qsizetype>(total));
  appendEscapingSlashes(out, std::string_view(rootText).substr(0, at + kEmpty.size() - 1));
  for (size_t i = 0; i < sessions.size(); ++i) {
    if (i > 0) out.append(',');
    appendEscapingSlashes(out, sessions[i]);
  }
  appendEscapingSlashes(out, std::string_view(rootText).substr(at + kEmpty.size() - 1));
  return out;
}

ProjectWorkspaceSnapshot decode(const QByteArray& bytes, std::optional<int>* newerVersion) {
  const std::string_view text(bytes.constData(), static_cast<size_t>(bytes.size()));
  SessionsScan scan(text);
  if (!scan.run()) {
    const json whole = parseRefusingDuplicateKeys(text);
    checkVersion(whole, newerVersion);
    return whole.get<ProjectWorkspaceSnapshot>();
  }
  const json root = parse(scan.rootWithoutSessions());
  checkVersion(root, newerVersion);
  ProjectWorkspaceSnapshot snapshot = root.get<ProjectWorkspaceSnapshot>();
  snapshot.sessions.resize(scan.elements.size());
  forEachInParallel(scan.elements.size(), [&](size_t i) {
    refuseDuplicateKeys(scan.elements[i]);
    const json element = parse(scan.elements[i]);
    try {
      snapshot.sessions[i] = element.get<ProjectSessionSnapshot>();
    } catch (const JSONCodingError& e) {
      throw e.inside(elementPath(i));
    }
  });
  return snapshot;
}

}  // namespace vorlane::workspace_codec
