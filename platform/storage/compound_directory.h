#pragma once
// The tables of a compound file, walked before the compound-file library
// reads them. The library follows the directory's sibling and child links
// by recursion and sizes some of its tables (kept on the stack) from counts
// the file gives, so a document anyone may send could overflow its stack
// before any other check. This walk uses no recursion and reads only the
// header, the allocation tables and the directory entries it reaches.
#include <QString>
#include <cstdint>
#include <functional>

#include "platform/storage/compound.h"

namespace nv::storage {

// Reads n bytes at offset into out; false when the file has fewer.
using ReadAt = std::function<bool(int64_t offset, char* out, int64_t n)>;

// False with *why when the compound file of `size` bytes that `read` reads
// has tables the library must not see: a loop in a chain of sectors or of
// directory links (an entry reached twice, a sibling that points back), a
// link outside the directory, more entries or deeper storages than the
// reader takes (compound.h), allocation tables far larger than the file can
// use, or a stream that claims more bytes than the file holds. True for a
// file whose header is no compound file's: the library refuses that itself.
bool CompoundDirectoryIsSound(int64_t size, const ReadAt& read, QString* why);

}  // namespace nv::storage
