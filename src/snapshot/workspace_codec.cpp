#include "snapshot/workspace_codec.h"

#include "core/json_coding.h"

#include <nlohmann/json.hpp>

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
template <class Out>
void appendEscapingSlashes(Out& out, std::string_view text) {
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

// The line and word lists of a task are most of the file. They are written
// here straight into the text rather than through a JSON tree, which for
// them costs several times the text itself. The bytes are the ones the tree
// would dump: keys in byte order, numbers as the library writes them, strings
// escaped as it escapes them. A line with a style of its own or character
// styles is dumped through the tree. A value this writer cannot write (not
// finite, or text that is not UTF-8) makes it give up on the task, which is
// then dumped through the tree whole, so a failure is reported as before.
// Every "/" is written as "\/" as it goes (see encode).
class ListWriter {
 public:
  explicit ListWriter(std::string& out) : out_(out) {}

  bool words(const std::vector<TimedWord>& words) {
    out_ += '[';
    for (size_t i = 0; i < words.size(); ++i) {
      const TimedWord& w = words[i];
      if (i > 0) out_ += ',';
      out_ += '{';
      if (w.confidence) {
        out_ += "\"confidence\":";
        if (!number(*w.confidence)) return false;
        out_ += ',';
      }
      out_ += "\"end\":";
      if (!number(w.end)) return false;
      out_ += ",\"start\":";
      if (!number(w.start)) return false;
      out_ += ",\"text\":";
      if (!string(w.text)) return false;
      out_ += '}';
    }
    out_ += ']';
    return true;
  }

  bool items(const std::vector<SubtitleItem>& items) {
    out_ += '[';
    for (size_t i = 0; i < items.size(); ++i) {
      const SubtitleItem& item = items[i];
      if (i > 0) out_ += ',';
      if (item.styleOverride || !item.charStyles.empty()) {
        appendEscapingSlashes(out_, json_coding::tree(item).dump());
        continue;
      }
      out_ += "{\"end\":";
      if (!number(item.end)) return false;
      if (item.isOverlay) out_ += ",\"isOverlay\":true";
      out_ += ",\"start\":";
      if (!number(item.start)) return false;
      out_ += ",\"text\":";
      if (!string(item.text)) return false;
      if (item.track != 2) {
        out_ += ",\"track\":";
        out_ += std::to_string(item.track);
      }
      out_ += '}';
    }
    out_ += ']';
    return true;
  }

 private:
  bool number(double value) {
    if (!std::isfinite(value)) return false;
    // The JSON writer's own conversion, into the room it asks for.
    constexpr size_t kRoom = 64;
    const size_t at = out_.size();
    out_.resize(at + kRoom);
    char* end = nlohmann::detail::to_chars(out_.data() + at, out_.data() + at + kRoom, value);
    out_.resize(static_cast<size_t>(end - out_.data()));
    return true;
  }

  // The UTF-8 of the text, escaped. UTF-16 that is not well formed (a lone
  // surrogate) goes through Qt's own conversion and the checks the JSON
  // writer makes.
  bool string(const QString& text) {
    const qsizetype at = static_cast<qsizetype>(out_.size());
    // At most six bytes per unit (a control character as \u00XX) and the quotes.
    out_.resize(out_.size() + 6 * static_cast<size_t>(text.size()) + 2);
    char* p = out_.data() + at;
    *p++ = '"';
    const char16_t* u = reinterpret_cast<const char16_t*>(text.constData());
    const char16_t* const end = u + text.size();
    while (u < end) {
      const char16_t c = *u++;
      if (c < 0x80) {
        p = ascii(p, static_cast<char>(c));
      } else if (c < 0x800) {
        *p++ = static_cast<char>(0xC0 | (c >> 6));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c < 0xD800 || c > 0xDFFF) {
        *p++ = static_cast<char>(0xE0 | (c >> 12));
        *p++ = static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (c & 0x3F));
      } else if (c <= 0xDBFF && u < end && *u >= 0xDC00 && *u <= 0xDFFF) {
        const char32_t s = 0x10000 + ((static_cast<char32_t>(c) - 0xD800) << 10) + (*u++ - 0xDC00);
        *p++ = static_cast<char>(0xF0 | (s >> 18));
        *p++ = static_cast<char>(0x80 | ((s >> 12) & 0x3F));
        *p++ = static_cast<char>(0x80 | ((s >> 6) & 0x3F));
        *p++ = static_cast<char>(0x80 | (s & 0x3F));
      } else {
        out_.resize(static_cast<size_t>(at));
        return converted(text);
      }
    }
    *p++ = '"';
    out_.resize(static_cast<size_t>(p - out_.data()));
    return true;
  }

  bool converted(const QString& text) {
    const QByteArray utf8 = text.toUtf8();
    if (!isValidUTF8(utf8)) return false;
    const size_t at = out_.size();
    out_.resize(at + 6 * static_cast<size_t>(utf8.size()) + 2);
    char* p = out_.data() + at;
    *p++ = '"';
    for (const char c : utf8) p = static_cast<unsigned char>(c) < 0x80 ? ascii(p, c) : (*p = c, p + 1);
    *p++ = '"';
    out_.resize(static_cast<size_t>(p - out_.data()));
    return true;
  }

  // One ASCII character, escaped as the JSON writer escapes it.
  static char* ascii(char* p, char c) {
    switch (c) {
      case '\b': *p++ = '\\'; *p++ = 'b'; return p;
      case '\t': *p++ = '\\'; *p++ = 't'; return p;
      case '\n': *p++ = '\\'; *p++ = 'n'; return p;
      case '\f': *p++ = '\\'; *p++ = 'f'; return p;
      case '\r': *p++ = '\\'; *p++ = 'r'; return p;
      case '"': *p++ = '\\'; *p++ = '"'; return p;
      case '\\': *p++ = '\\'; *p++ = '\\'; return p;
      case '/': *p++ = '\\'; *p++ = '/'; return p;
      default: break;
    }
    if (static_cast<unsigned char>(c) <= 0x1F) {
      static constexpr char kHex[] = "0123456789abcdef";
      *p++ = '\\';
      *p++ = 'u';
      *p++ = '0';
      *p++ = '0';
      *p++ = kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
      *p++ = kHex[static_cast<unsigned char>(c) & 0xF];
      return p;
    }
    *p++ = c;
    return p;
  }

  // Well-formed UTF-8 as the JSON writer accepts it: no overlong forms, no
  // surrogates, nothing above U+10FFFF.
  static bool isValidUTF8(const QByteArray& bytes) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.constData());
    const auto* const end = p + bytes.size();
    while (p < end) {
      const unsigned char b = *p;
      if (b < 0x80) {
        ++p;
        continue;
      }
      int extra = 0;
      unsigned char low = 0x80;
      unsigned char high = 0xBF;
      if (b >= 0xC2 && b <= 0xDF) {
        extra = 1;
      } else if (b >= 0xE0 && b <= 0xEF) {
        extra = 2;
        if (b == 0xE0) low = 0xA0;
        if (b == 0xED) high = 0x9F;
      } else if (b >= 0xF0 && b <= 0xF4) {
        extra = 3;
        if (b == 0xF0) low = 0x90;
        if (b == 0xF4) high = 0x8F;
      } else {
        return false;
      }
      if (end - p <= extra) return false;
      if (p[1] < low || p[1] > high) return false;
      for (int k = 2; k <= extra; ++k) {
        if (p[k] < 0x80 || p[k] > 0xBF) return false;
      }
      p += extra + 1;
    }
    return true;
  }

  std::string& out_;
};

// An object of the tree written key by key, each value dumped, except those
// `special` writes itself (it returns nothing for a key it leaves alone, or
// whether it could write the value).
template <class Special>
bool writeObject(std::string& out, const json& object, Special special) {
  out += '{';
  bool first = true;
  for (const auto& [key, value] : object.items()) {
    if (!first) out += ',';
    first = false;
    appendEscapingSlashes(out, json(key).dump());
    out += ':';
    const std::optional<bool> written = special(key, value);
    if (!written) {
      appendEscapingSlashes(out, value.dump());
    } else if (!*written) {
      return false;
    }
  }
  out += '}';
  return true;
}

// The text of one task with its slashes escaped, or none when the list writer gave up on it (or a
// value failed to be written: the tree's dump then reports it as always).
std::optional<std::string> sessionText(const ProjectSessionSnapshot& s, bool comma) try {
  const json tree = sessionJSONWithoutLists(s);
  std::string out;
  size_t lines = s.items.size() + s.cachedWords.size();
  for (const auto* list : {&s.reviewDraftItems, &s.rawRecognitionItems, &s.strictReviewedItems,
                           &s.semanticSegmentedItems, &s.overlayItems})
    if (*list) lines += (*list)->size();
  if (s.recognitionCheckpoint) lines += s.recognitionCheckpoint->items.size() + s.recognitionCheckpoint->words.size();
  // About the longest a line or word takes, so the text is rarely moved while it grows.
  out.reserve(4096 + lines * 96);
  if (comma) out += ',';
  ListWriter lists(out);
  const auto optionalItems = [&](const std::optional<std::vector<SubtitleItem>>& list) {
    return list ? lists.items(*list) : false;
  };
  const bool written = writeObject(out, tree, [&](const std::string& key, const json& value) -> std::optional<bool> {
    if (key == "items") return lists.items(s.items);
    if (key == "cachedWords") return lists.words(s.cachedWords);
    if (key == "reviewDraftItems") return optionalItems(s.reviewDraftItems);
    if (key == "rawRecognitionItems") return optionalItems(s.rawRecognitionItems);
    if (key == "strictReviewedItems") return optionalItems(s.strictReviewedItems);
    if (key == "semanticSegmentedItems") return optionalItems(s.semanticSegmentedItems);
    if (key == "overlayItems") return optionalItems(s.overlayItems);
    if (key == "recognitionCheckpoint" && s.recognitionCheckpoint) {
      const RecognitionCheckpoint& c = *s.recognitionCheckpoint;
      return writeObject(out, value, [&](const std::string& inner, const json&) -> std::optional<bool> {
        if (inner == "items") return lists.items(c.items);
        if (inner == "words") return lists.words(c.words);
        return std::nullopt;
      });
    }
    return std::nullopt;
  });
  if (!written) return std::nullopt;
  return out;
} catch (const JSONCodingError&) {
  return std::nullopt;
} catch (const json::exception&) {
  return std::nullopt;
}

}  // namespace

std::vector<std::string> encodePieces(const ProjectWorkspaceSnapshot& snapshot) {
  // The root's opening, then each task (a comma before all but the first),
  // then the root's close.
  std::vector<std::string> pieces(snapshot.sessions.size() + 2);
  std::string* const sessions = pieces.data() + 1;
  forEachInParallel(snapshot.sessions.size(), [&](size_t i) {
    try {
      // Each task's text is finished here, its slashes escaped, so that
      // joining them is a copy.
      if (std::optional<std::string> text = sessionText(snapshot.sessions[i], i > 0)) {
        sessions[i] = *std::move(text);
      } else {
        const std::string tree = json_coding::tree(snapshot.sessions[i]).dump();
        sessions[i].reserve(tree.size() + tree.size() / 16 + 1);
        if (i > 0) sessions[i] += ',';
        appendEscapingSlashes(sessions[i], tree);
      }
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

  appendEscapingSlashes(pieces.front(), std::string_view(rootText).substr(0, at + kEmpty.size() - 1));
  appendEscapingSlashes(pieces.back(), std::string_view(rootText).substr(at + kEmpty.size() - 1));
  return pieces;
}

QByteArray encode(const ProjectWorkspaceSnapshot& snapshot) {
  const std::vector<std::string> pieces = encodePieces(snapshot);
  size_t total = 0;
  for (const std::string& piece : pieces) total += piece.size();
  QByteArray out;
  out.reserve(static_cast<qsizetype>(total));
  for (const std::string& piece : pieces) out.append(piece.data(), static_cast<qsizetype>(piece.size()));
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
