// nvmediainfo: reads media information for TMediaInfo (platform/media/mediainfo.cpp),
// one request at a time on standard input, answers on standard output (the
// framing is in mediainfo_wire.h). It ends when its input closes. A file that
// crashes the library ends this process only; the programs then name the file
// as one that cannot be read.
#include <MediaInfo/MediaInfo.h>

#include <unistd.h>

#include <cerrno>
#include <clocale>
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/media/mediainfo_wire.h"

namespace {

using MediaInfoLib::MediaInfo;
using MediaInfoLib::String;
namespace w = nv::miwire;

bool ReadAll(int fd, char* p, size_t n) {
  while (n > 0) {
    const ssize_t r = ::read(fd, p, n);
    if (r < 0 && errno == EINTR) continue;
    if (r <= 0) return false;
    p += r;
    n -= size_t(r);
  }
  return true;
}

// UTF-8 <-> the library's wide texts (UTF-32 here). A byte that is not UTF-8
// fails the decode: the caller then reads the file by its bytes.
bool Utf8ToWide(const std::string& s, String* out) {
  out->clear();
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = s[i];
    uint32_t cp;
    int more;
    if (c < 0x80) {
      cp = c;
      more = 0;
    } else if ((c & 0xE0) == 0xC0) {
      cp = c & 0x1F;
      more = 1;
    } else if ((c & 0xF0) == 0xE0) {
      cp = c & 0x0F;
      more = 2;
    } else if ((c & 0xF8) == 0xF0) {
      cp = c & 0x07;
      more = 3;
    } else return false;
    if (i + size_t(more) >= s.size() && more > 0) return false;
    for (int k = 1; k <= more; ++k) {
      const unsigned char d = s[i + size_t(k)];
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    i += size_t(more) + 1;
    out->push_back(wchar_t(cp));
  }
  return true;
}

std::string WideToUtf8(const String& s) {
  std::string out;
  out.reserve(s.size());
  for (wchar_t wc : s) {
    uint32_t c = uint32_t(wc);
    if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) c = 0xFFFD;
    if (c < 0x80) {
      out += char(c);
    } else if (c < 0x800) {
      out += char(0xC0 | (c >> 6));
      out += char(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      out += char(0xE0 | (c >> 12));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    } else {
      out += char(0xF0 | (c >> 18));
      out += char(0x80 | ((c >> 12) & 0x3F));
      out += char(0x80 | ((c >> 6) & 0x3F));
      out += char(0x80 | (c & 0x3F));
    }
  }
  return out;
}

String Wide(const std::string& s) {
  String w;
  Utf8ToWide(s, &w);
  return w;
}

// The library opens any file and describes it with a general part only: a
// media file is one whose container it recognised, or where it found a
// stream.
bool HoldsMedia(MediaInfo& mi) {
  if (mi.Count_Get(MediaInfoLib::Stream_General) == 0) return false;
  if (!mi.Get(MediaInfoLib::Stream_General, 0, __T("Format")).empty()) return true;
  for (auto kind : {MediaInfoLib::Stream_Video, MediaInfoLib::Stream_Audio, MediaInfoLib::Stream_Text,
                    MediaInfoLib::Stream_Image})
    if (mi.Count_Get(kind) > 0) return true;
  return false;
}

// The library turns wide names into bytes through the C locale, which can
// lose a name that is not UTF-8: then it is fed the file's bytes instead.
bool OpenByBytes(MediaInfo& mi, const std::string& path) {
  FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return false;
  std::fseek(f, 0, SEEK_END);
  const long size = std::ftell(f);
  std::fseek(f, 0, SEEK_SET);
  mi.Open_Buffer_Init(uint64_t(size < 0 ? 0 : size), 0);
  std::vector<char> buf(1 << 16);
  for (;;) {
    const size_t n = std::fread(buf.data(), 1, buf.size(), f);
    if (n == 0) break;
    const size_t st = mi.Open_Buffer_Continue(reinterpret_cast<const ZenLib::int8u*>(buf.data()), n);
    if (st & 0x08) break;  // finished
    const ZenLib::int64u go = mi.Open_Buffer_Continue_GoTo_Get();
    if (go != ZenLib::int64u(-1)) {
      if (std::fseek(f, long(go), SEEK_SET) != 0) break;
      mi.Open_Buffer_Init(uint64_t(size), go);
    }
  }
  std::fclose(f);
  mi.Open_Buffer_Finalize();
  return true;
}

bool Open(MediaInfo& mi, const std::string& path) {
  mi.Close();
  String wide;
  bool read = Utf8ToWide(path, &wide) && mi.Open(wide) > 0;
  if (!read) read = OpenByBytes(mi, path);
  if (read && HoldsMedia(mi)) return true;
  mi.Close();
  return false;
}

bool KindOk(uint32_t kind) { return kind < uint32_t(MediaInfoLib::Stream_Max); }

}  // namespace

int main() {
  // Names are UTF-8 whatever the caller's locale; numbers keep "." decimals.
  std::setlocale(LC_CTYPE, "C.UTF-8");
  // The reader ends when its program closes the socket, which the system
  // does when the program ends in any way. (A parent-death signal would come
  // when the thread that started the reader ends, not the program.)
  std::signal(SIGPIPE, SIG_IGN);

  auto mi = std::make_unique<MediaInfo>();
  bool open = false;
  std::string body;
  for (;;) {
    uint32_t len = 0;
    if (!ReadAll(0, reinterpret_cast<char*>(&len), 4) || len == 0 || len > w::kMaxFrame) return 0;
    body.resize(len);
    if (!ReadAll(0, body.data(), len)) return 0;
    w::TFieldReader in(body, 1);
    std::string answer;
    switch (body[0]) {
      case w::opOpen: {
        std::string path;
        if (!in.Text(&path)) return 1;
        open = Open(*mi, path);
        answer.assign(1, open ? '1' : '0');  // one character: "1" opened, "0" not
        break;
      }
      case w::opOption: {
        std::string option, value;
        if (!in.Text(&option) || !in.Text(&value)) return 1;
        answer = WideToUtf8(mi->Option(Wide(option), Wide(value)));
        break;
      }
      case w::opGet: {
        uint32_t kind, number, info, search;
        std::string parameter;
        if (!in.U32(&kind) || !in.U32(&number) || !in.Text(&parameter) || !in.U32(&info) || !in.U32(&search))
          return 1;
        if (open && KindOk(kind) && info < uint32_t(MediaInfoLib::Info_Max) &&
            search < uint32_t(MediaInfoLib::Info_Max))
          answer = WideToUtf8(mi->Get(MediaInfoLib::stream_t(kind), number, Wide(parameter),
                                      MediaInfoLib::info_t(info), MediaInfoLib::info_t(search)));
        break;
      }
      case w::opCount: {
        uint32_t kind;
        if (!in.U32(&kind)) return 1;
        answer = std::to_string(open && KindOk(kind) ? mi->Count_Get(MediaInfoLib::stream_t(kind)) : 0);
        break;
      }
      case w::opClose:
        if (open) mi->Close();
        open = false;
        continue;
      case w::opReset:
        mi = std::make_unique<MediaInfo>();
        open = false;
        continue;
      default: return 1;
    }
    if (!w::SendAll(1, w::Frame(answer))) return 0;
  }
}
