#include "platform/storage/compound_directory.h"

#include <QByteArray>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <vector>

namespace nv::storage {

namespace {

constexpr uint32_t kNoEntry = 0xFFFFFFFFu;  // a directory link to nothing
constexpr uint32_t kUnusedSector = 0xFFFFFFFFu;  // a table sector the file does not use
constexpr int kHeaderBytes = 512;
constexpr int kEntryBytes = 128;
constexpr int64_t kMiniCutoff = 4096;  // smaller streams live in the mini stream
constexpr uint8_t kStreamType = 2;

uint32_t U32(const char* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return qFromLittleEndian(v);
}
uint64_t U64(const char* p) {
  uint64_t v;
  std::memcpy(&v, p, 8);
  return qFromLittleEndian(v);
}
uint16_t U16(const char* p) {
  uint16_t v;
  std::memcpy(&v, p, 2);
  return qFromLittleEndian(v);
}

class Walk {
 public:
  Walk(int64_t size, const ReadAt& read) : size_(size), read_(read) {}

  bool Run(QString* why) {
    QByteArray header(kHeaderBytes, Qt::Uninitialized);
    if (size_ < kHeaderBytes || !read_(0, header.data(), kHeaderBytes) ||
        !header.startsWith(QByteArray::fromRawData("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8)))
      return true;  // no compound file: the library says so
    const char* h = header.constData();
    const int shift = U16(h + 0x1E), miniShift = U16(h + 0x20);
    // Real files have 512- or 4096-byte sectors and 64-byte mini sectors.
    if (shift < 7 || shift > 16 || miniShift < 6 || miniShift > shift)
      return Fail(why, QStringLiteral("its sector sizes are unreasonable"));
    if (U32(h + 0x38) > kMiniCutoff)
      return Fail(why, QStringLiteral("its mini stream limit is unreasonable"));
    sector_ = int64_t(1) << shift;
    perSector_ = uint32_t(sector_ / 4);
    first_ = std::max<int64_t>(kHeaderBytes, sector_);  // the header fills the first sector
    sectors_ = size_ > first_ ? (size_ - first_ + sector_ - 1) / sector_ : 0;
    if (!ReadFat(h, why)) return false;
    std::vector<uint32_t> directory;
    if (!Chain(U32(h + 0x30), sectors_, &directory, why)) return false;
    for (uint32_t s : directory)
      if (s >= sectors_) return Fail(why, QStringLiteral("its directory lies outside the file"));
    int64_t entries = 0;
    if (!WalkDirectory(directory, &entries, why)) return false;
    // The library keeps the mini stream's table, and a bitmap on its stack,
    // as large as the chain claims: no chain longer than the small streams
    // of this many entries could fill.
    std::vector<uint32_t> mini;
    const int64_t miniPerEntry = kMiniCutoff >> miniShift;
    return Chain(U32(h + 0x3C), entries * miniPerEntry / perSector_ + 2, &mini, why);
  }

 private:
  static bool Fail(QString* why, const QString& text) {
    if (why) *why = text;
    return false;
  }

  bool ReadSector(uint32_t s, char* out) const {
    return s < sectors_ && read_(first_ + int64_t(s) * sector_, out, sector_);
  }

  // The allocation table, from the sectors the header and the chain of
  // table-index sectors name. The library sizes a stack bitmap from it.
  bool ReadFat(const char* h, QString* why) {
    const uint32_t count = U32(h + 0x2C);
    if (count == 0 || count > 2 * ((sectors_ + perSector_ - 1) / perSector_) + 1)
      return Fail(why, QStringLiteral("its allocation table does not fit the file"));
    std::vector<uint32_t> where;
    for (int i = 0; i < 109 && where.size() < count; ++i) where.push_back(U32(h + 0x4C + 4 * i));
    QByteArray block(int(sector_), Qt::Uninitialized);
    std::vector<bool> seen;
    for (uint32_t next = U32(h + 0x44); where.size() < count;) {
      if (next >= sectors_) return Fail(why, QStringLiteral("its allocation table is cut short"));
      if (seen.empty()) seen.resize(size_t(sectors_));
      if (seen[next]) return Fail(why, QStringLiteral("the index of its allocation table loops"));
      seen[next] = true;
      if (!ReadSector(next, block.data()))
        return Fail(why, QStringLiteral("its allocation table is cut short"));
      for (uint32_t i = 0; i + 1 < perSector_ && where.size() < count; ++i)
        where.push_back(U32(block.constData() + 4 * i));
      next = U32(block.constData() + 4 * (perSector_ - 1));
    }
    fat_.assign(size_t(count) * perSector_, kUnusedSector);
    for (size_t k = 0; k < where.size(); ++k) {
      if (where[k] == kUnusedSector) continue;
      if (!ReadSector(where[k], block.data()))
        return Fail(why, QStringLiteral("its allocation table lies outside the file"));
      for (uint32_t i = 0; i < perSector_; ++i) fat_[k * perSector_ + i] = U32(block.constData() + 4 * i);
    }
    return true;
  }

  // The sectors of the chain from `start`, at most `most` of them.
  bool Chain(uint32_t start, int64_t most, std::vector<uint32_t>* out, QString* why) const {
    std::vector<bool> seen;
    for (uint32_t s = start; s < fat_.size(); s = fat_[s]) {
      if (seen.empty()) seen.resize(fat_.size());
      if (seen[s]) return Fail(why, QStringLiteral("a chain of its sectors loops"));
      if (int64_t(out->size()) >= most)
        return Fail(why, QStringLiteral("a chain of its sectors is too long"));
      seen[s] = true;
      out->push_back(s);
    }
    return true;
  }

  // Every entry the root reaches through sibling and child links, each
  // once, on a stack of our own.
  bool WalkDirectory(const std::vector<uint32_t>& directory, int64_t* reached, QString* why) const {
    const int64_t count = int64_t(directory.size()) * (sector_ / kEntryBytes);
    std::vector<bool> seen(size_t(count), false);
    struct Link {
      uint32_t entry;
      int storages;  // how deep in storages the entry lies
    };
    std::vector<Link> todo{{0, 0}};
    char e[kEntryBytes];
    while (!todo.empty()) {
      const Link at = todo.back();
      todo.pop_back();
      if (at.entry == kNoEntry) continue;
      if (at.entry >= count) return Fail(why, QStringLiteral("its directory links outside itself"));
      if (seen[at.entry]) return Fail(why, QStringLiteral("its directory links an entry twice"));
      seen[at.entry] = true;
      if (++*reached > kMostDirectoryEntries)
        return Fail(why, QStringLiteral("its directory has more than %1 entries").arg(kMostDirectoryEntries));
      const int64_t byte = int64_t(at.entry) * kEntryBytes;
      if (!read_(first_ + int64_t(directory[size_t(byte / sector_)]) * sector_ + byte % sector_, e,
                 kEntryBytes))
        return Fail(why, QStringLiteral("its directory is cut short"));
      const uint8_t type = uint8_t(e[0x42]);
      // The library skips an entry of no known type, links and all; the
      // root is a storage whatever it says.
      if (at.entry != 0 && type != 1 && type != kStreamType && type != 5) continue;
      // A stream's bytes lie in the file. The library reads only the low half
      // of the size and leaves out, without a word, a stream that claims more
      // than the file holds; here the whole size counts (a version 3 file
      // must keep the high half empty).
      if (at.entry != 0 && type == kStreamType && U64(e + 0x78) > uint64_t(size_))
        return Fail(why, QStringLiteral("a stream claims more bytes than the file holds"));
      todo.push_back({U32(e + 0x44), at.storages});
      todo.push_back({U32(e + 0x48), at.storages});
      const uint32_t child = U32(e + 0x4C);
      if ((at.entry == 0 || type != kStreamType) && child != kNoEntry) {
        if (at.storages + 1 > kDeepestStorage)
          return Fail(why, QStringLiteral("its storages lie more than %1 deep").arg(kDeepestStorage));
        todo.push_back({child, at.storages + 1});
      }
    }
    return true;
  }

  const int64_t size_;
  const ReadAt& read_;
  int64_t sector_ = 512, first_ = kHeaderBytes, sectors_ = 0;
  uint32_t perSector_ = 128;
  std::vector<uint32_t> fat_;
};

}  // namespace

bool CompoundDirectoryIsSound(int64_t size, const ReadAt& read, QString* why) {
  return Walk(size, read).Run(why);
}

}  // namespace nv::storage
