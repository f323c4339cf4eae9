#pragma once
// The conversation between TMediaInfo and the media-information reader, a
// program of the suite (nvmediainfo) that runs the library outside the
// programs' own process: a damaged file can crash or stall the library, and
// then only the reader goes.
//
// Both ways a frame is a 32-bit length (host order: both ends are this
// machine) and that many bytes. A request starts with its operation byte;
// its fields are texts (32-bit length, UTF-8 bytes) or 32-bit numbers.
// Every request but Close and Reset is answered by one frame holding a text.
#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace nv::miwire {

enum : char {
  opOpen = 'O',  // path bytes -> "1" or "0"
  opOption = 'P',  // option, value -> the library's answer
  opGet = 'G',  // kind, number, parameter, info kind, search kind -> text
  opCount = 'C',  // kind -> decimal count
  opClose = 'X',  // no answer
  opReset = 'R'  // a fresh handle for the next user; no answer
};

// No frame of this conversation is larger; a larger length is a broken peer.
constexpr uint32_t kMaxFrame = 16u << 20;

inline void PutU32(std::string& out, uint32_t v) { out.append(reinterpret_cast<const char*>(&v), 4); }
inline void PutText(std::string& out, const std::string& s) {
  PutU32(out, uint32_t(s.size()));
  out += s;
}
// The frame of a request or an answer: its length first.
inline std::string Frame(const std::string& body) {
  std::string f;
  PutU32(f, uint32_t(body.size()));
  return f + body;
}

// Sends all of s on the socket fd; false when the peer has gone (no
// SIGPIPE) or the socket failed.
inline bool SendAll(int fd, const std::string& s) {
  const char* p = s.data();
  size_t n = s.size();
  while (n > 0) {
    const ssize_t k = ::send(fd, p, n, MSG_NOSIGNAL);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

// Reads the fields of one request in order; any read past the end fails and
// leaves the reader failed.
class TFieldReader {
 public:
  TFieldReader(const std::string& body, size_t start) : b_(body), at_(start) {}
  bool U32(uint32_t* v) {
    if (!ok_ || b_.size() - at_ < 4) return ok_ = false;
    std::memcpy(v, b_.data() + at_, 4);
    at_ += 4;
    return true;
  }
  bool Text(std::string* s) {
    uint32_t n = 0;
    if (!U32(&n) || b_.size() - at_ < n) return ok_ = false;
    s->assign(b_, at_, n);
    at_ += n;
    return true;
  }
  bool Ok() const { return ok_; }

 private:
  const std::string& b_;
  size_t at_;
  bool ok_ = true;
};

}  // namespace nv::miwire
