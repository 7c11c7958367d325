#include "support/document_fixtures.h"

#include <QFile>

#include <array>
#include <cstdint>

namespace vorlane::test {

namespace {

void put16(QByteArray& out, std::uint32_t v) {
  out.append(static_cast<char>(v & 0xFF));
  out.append(static_cast<char>((v >> 8) & 0xFF));
}

void put32(QByteArray& out, std::uint32_t v) {
  put16(out, v & 0xFFFF);
  put16(out, v >> 16);
}

void set16(QByteArray& out, int at, std::uint32_t v) {
  out[at] = static_cast<char>(v & 0xFF);
  out[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}

void set32(QByteArray& out, int at, std::uint32_t v) {
  set16(out, at, v & 0xFFFF);
  set16(out, at + 2, v >> 16);
}

std::uint32_t crc32(const QByteArray& data) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
      std::uint32_t c = i;
      for (int k = 0; k < 8; ++k) c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[i] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (char ch : data) c = table[(c ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

void padTo(QByteArray& out, int size) {
  if (out.size() < size) out.append(QByteArray(size - out.size(), '\0'));
}

}  // namespace

QByteArray storedZip(const std::vector<std::pair<QString, QByteArray>>& entries) {
  QByteArray out;
  QByteArray central;
  for (const auto& [name, data] : entries) {
    const QByteArray fileName = name.toUtf8();
    const std::uint32_t crc = crc32(data);
    const std::uint32_t offset = static_cast<std::uint32_t>(out.size());
    // A named size: clang before 16 cannot capture a structured binding.
    const auto size = static_cast<std::uint32_t>(data.size());
    auto common = [&](QByteArray& rec) {
      put16(rec, 20);       // version needed
      put16(rec, 0x0800);   // UTF-8 names
      put16(rec, 0);        // stored
      put16(rec, 0);        // time
      put16(rec, 0x21);     // date 1980-01-01
      put32(rec, crc);
      put32(rec, size);
      put32(rec, size);
      put16(rec, static_cast<std::uint32_t>(fileName.size()));
      put16(rec, 0);  // extra length
    };
    put32(out, 0x04034B50);
    common(out);
    out.append(fileName);
    out.append(data);

    put32(central, 0x02014B50);
    put16(central, 20);  // version made by
    common(central);
    put16(central, 0);  // comment length
    put16(central, 0);  // disk
    put16(central, 0);  // internal attributes
    put32(central, 0);  // external attributes
    put32(central, offset);
    central.append(fileName);
  }
  const std::uint32_t centralOffset = static_cast<std::uint32_t>(out.size());
  out.append(central);
  put32(out, 0x06054B50);
  put16(out, 0);
  put16(out, 0);
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put16(out, static_cast<std::uint32_t>(entries.size()));
  put32(out, static_cast<std::uint32_t>(central.size()));
  put32(out, centralOffset);
  put16(out, 0);
  return out;
}

QByteArray word97Document(const QString& text) {
  constexpr std::uint32_t kEnd = 0xFFFFFFFE;   // end of a sector chain
  constexpr std::uint32_t kFree = 0xFFFFFFFF;  // unused sector / no sibling
  constexpr std::uint32_t kFatSector = 0xFFFFFFFD;
  constexpr int kSector = 512;
  constexpr int kTextOffset = 1024;

  // UTF-16LE body text, placed after the file information block.
  QByteArray body;
  for (QChar c : text) put16(body, c.unicode());
  const auto charCount = static_cast<std::uint32_t>(text.size());

  // Both streams stay at 4096 bytes or more so they live in regular sectors.
  QByteArray word(kTextOffset, '\0');
  set16(word, 0, 0xA5EC);      // Word document identifier
  set16(word, 2, 0x00C1);      // Word 97 file format
  set16(word, 6, 0x0409);      // language
  set16(word, 10, 1u << 9);    // the table stream is "1Table"
  set16(word, 12, 0x00BF);
  set16(word, 32, 14);         // count of 16-bit fields
  set16(word, 62, 22);         // count of 32-bit fields
  set32(word, 64, static_cast<std::uint32_t>(kTextOffset + body.size()));
  set32(word, 76, charCount);  // characters in the main text
  set16(word, 152, 0x5D);      // count of offset/length pairs
  word.append(body);
  padTo(word, 4096);
  if (word.size() % kSector) word.append(QByteArray(kSector - word.size() % kSector, '\0'));

  // Piece table: one piece of uncompressed text covering the whole body.
  QByteArray pieces;
  put32(pieces, 0);
  put32(pieces, charCount);
  put16(pieces, 0);
  put32(pieces, kTextOffset);
  put16(pieces, 0);
  QByteArray table;
  table.append('\x02');
  put32(table, static_cast<std::uint32_t>(pieces.size()));
  table.append(pieces);
  const auto clxSize = static_cast<std::uint32_t>(table.size());
  set32(word, 154 + 33 * 8, 0);  // piece table: offset and size in "1Table"
  set32(word, 154 + 33 * 8 + 4, clxSize);

  // An empty style sheet (its header only); antiword reads past the end of
  // its buffer without one.
  QByteArray styles;
  put16(styles, 18);  // header size
  put16(styles, 0);   // no styles
  put16(styles, 10);  // base size of a style entry
  styles.append(QByteArray(14, '\0'));
  set32(word, 154 + 1 * 8, static_cast<std::uint32_t>(table.size()));
  set32(word, 154 + 1 * 8 + 4, static_cast<std::uint32_t>(styles.size()));
  table.append(styles);
  padTo(table, 4096);

  const int wordSectors = word.size() / kSector;
  const int tableSectors = table.size() / kSector;

  // Sector 0: allocation table; sector 1: directory; then the two streams.
  QByteArray fat;
  put32(fat, kFatSector);
  put32(fat, kEnd);
  for (int i = 0; i < wordSectors; ++i) put32(fat, i + 1 < wordSectors ? 2 + i + 1 : kEnd);
  for (int i = 0; i < tableSectors; ++i) put32(fat, i + 1 < tableSectors ? 2 + wordSectors + i + 1 : kEnd);
  while (fat.size() < kSector) put32(fat, kFree);

  auto entry = [](const QString& name, int type, std::uint32_t left, std::uint32_t right, std::uint32_t child,
                  std::uint32_t start, std::uint32_t size) {
    QByteArray e;
    for (QChar c : name) put16(e, c.unicode());
    put16(e, 0);
    const auto nameBytes = static_cast<std::uint32_t>(e.size());
    padTo(e, 64);
    put16(e, nameBytes);
    e.append(static_cast<char>(type));
    e.append('\x01');  // black
    put32(e, left);
    put32(e, right);
    put32(e, child);
    e.append(QByteArray(16 + 4 + 16, '\0'));  // class id, state, times
    put32(e, start);
    put32(e, size);
    put32(e, 0);
    return e;
  };
  QByteArray directory;
  directory.append(entry(QStringLiteral("Root Entry"), 5, kFree, kFree, 1, kEnd, 0));
  directory.append(entry(QStringLiteral("WordDocument"), 2, 2, kFree, kFree, 2, word.size()));
  directory.append(entry(QStringLiteral("1Table"), 2, kFree, kFree, kFree, 2 + wordSectors, table.size()));
  padTo(directory, kSector);

  QByteArray header;
  header.append(QByteArray::fromHex("D0CF11E0A1B11AE1"));
  header.append(QByteArray(16, '\0'));
  put16(header, 0x3E);
  put16(header, 3);
  put16(header, 0xFFFE);
  put16(header, 9);   // 512-byte sectors
  put16(header, 6);   // 64-byte mini sectors
  header.append(QByteArray(6, '\0'));
  put32(header, 0);     // directory sectors (unused in version 3)
  put32(header, 1);     // allocation table sectors
  put32(header, 1);     // first directory sector
  put32(header, 0);
  put32(header, 4096);  // mini stream cutoff
  put32(header, kEnd);  // no mini allocation table
  put32(header, 0);
  put32(header, kEnd);  // no extra allocation index
  put32(header, 0);
  put32(header, 0);     // the allocation table is sector 0
  while (header.size() < kSector) put32(header, kFree);

  return header + fat + directory + word + table;
}

bool writeFile(const QString& path, const QByteArray& bytes) {
  QFile file(path);
  if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) return false;
  return file.write(bytes) == bytes.size() && file.flush();
}

bool writeScript(const QString& path, const QByteArray& body) {
  if (!writeFile(path, QByteArrayLiteral("#!/bin/sh\n") + body + '\n')) return false;
  return QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

}  // namespace vorlane::test
