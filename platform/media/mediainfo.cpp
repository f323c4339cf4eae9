#include "platform/media/mediainfo.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <mutex>
#include <string>
#include <vector>

#include "platform/media/mediainfo_wire.h"

extern char** environ;

// The library runs in nvmediainfo, a reader program beside ours: a file that
// crashes or stalls it ends only the reader. Readers are kept for the next
// file (starting one costs more than reading a small file) in a pool shared
// by every thread; a reader that failed is killed and never reused.

namespace nv {

// One running reader: its process and our end of its socket.
struct TMediaInfoReader {
  pid_t Pid = -1;
  int Fd = -1;
};

namespace {

namespace w = miwire;

constexpr int kOpenTimeLimitMs = 30000;  // the library reads a large file in parts
constexpr int kAskTimeLimitMs = 10000;
constexpr size_t kIdleReaders = 4;

struct TReaderSetup {
  std::mutex Lock;  // guards the fields below
  std::string Program;
  int OpenTimeLimitMs = kOpenTimeLimitMs;
  int AskTimeLimitMs = kAskTimeLimitMs;
};

TReaderSetup& Setup() {
  static TReaderSetup s;
  return s;
}

std::string DefaultProgram() {
  char buf[PATH_MAX];
  const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return "nvmediainfo";
  std::string self(buf, size_t(n));
  return self.substr(0, self.rfind('/') + 1) + "nvmediainfo";
}

void Discard(TMediaInfoReader& r);

// A waiting reader has nothing to say: a readable or hung-up socket means it
// has ended.
bool Idle(const TMediaInfoReader& r) {
  pollfd pfd{r.Fd, POLLIN, 0};
  return ::poll(&pfd, 1, 0) == 0;
}

// False when no reader could be started; *missing then tells that the
// program itself could not be run (rather than the system refusing a socket).
bool Start(TMediaInfoReader* r, bool* missing) {
  std::string program;
  {
    std::lock_guard<std::mutex> g(Setup().Lock);
    if (Setup().Program.empty()) Setup().Program = DefaultProgram();
    program = Setup().Program;
  }
  int sv[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sv) != 0) return false;
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attr;
  posix_spawn_file_actions_init(&actions);
  posix_spawnattr_init(&attr);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 0);
  posix_spawn_file_actions_adddup2(&actions, sv[1], 1);
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attr, &none);
  posix_spawnattr_setsigdefault(&attr, &all);
  posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  char* argv[] = {program.data(), nullptr};
  pid_t pid = -1;
  const int rc = ::posix_spawn(&pid, program.c_str(), &actions, &attr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attr);
  ::close(sv[1]);
  if (rc != 0) {
    ::close(sv[0]);
    *missing = true;
    return false;
  }
  r->Pid = pid;
  r->Fd = sv[0];
  return true;
}

class TReaderPool {
 public:
  ~TReaderPool() {
    // Readers end when their input closes.
    for (TMediaInfoReader& r : Idle_) ::close(r.Fd);
  }
  bool Take(TMediaInfoReader* r, bool* missing) {
    {
      std::lock_guard<std::mutex> g(Lock_);
      while (!Idle_.empty()) {
        *r = Idle_.back();
        Idle_.pop_back();
        if (Idle(*r)) return true;
        Discard(*r);  // ended while it waited: not this file's fault
      }
    }
    return Start(r, missing);
  }
  void Give(TMediaInfoReader& r) {
    std::lock_guard<std::mutex> g(Lock_);
    if (Idle_.size() < kIdleReaders) {
      Idle_.push_back(r);
      r = TMediaInfoReader();
      return;
    }
    ::close(r.Fd);
    int status = 0;
    while (::waitpid(r.Pid, &status, 0) < 0 && errno == EINTR) {
    }
    r = TMediaInfoReader();
  }
  void Forget() {
    std::lock_guard<std::mutex> g(Lock_);
    for (TMediaInfoReader& r : Idle_) Discard(r);
    Idle_.clear();
  }

 private:
  std::mutex Lock_;  // guards Idle_
  std::vector<TMediaInfoReader> Idle_;
};

TReaderPool& Pool() {
  static TReaderPool p;
  return p;
}

void Discard(TMediaInfoReader& r) {
  if (r.Pid > 0) {
    ::kill(r.Pid, SIGKILL);
    int status = 0;
    while (::waitpid(r.Pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  if (r.Fd >= 0) ::close(r.Fd);
  r = TMediaInfoReader();
}

// Reads n bytes before the deadline; false on a closed socket, an error or
// the time running out.
bool ReceiveAll(int fd, char* p, size_t n, std::chrono::steady_clock::time_point deadline) {
  while (n > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
            .count();
    if (left <= 0) return false;
    pollfd pfd{fd, POLLIN, 0};
    const int pr = ::poll(&pfd, 1, int(std::min<long long>(left, INT_MAX)));
    if (pr < 0 && errno == EINTR) continue;
    if (pr <= 0) return false;
    const ssize_t k = ::recv(fd, p, n, 0);
    if (k < 0 && errno == EINTR) continue;
    if (k <= 0) return false;
    p += k;
    n -= size_t(k);
  }
  return true;
}

}  // namespace

struct TMediaInfo::TImpl {
  TMediaInfoReader Reader;
  // Since the last Open: a reader crashed, stalled or could not be started.
  // Its file is then known to no reader, so nothing more is asked.
  bool Failed = false;
  bool Missing = false;  // the reader program could not be started
  bool OpenFailed = false;  // the last Open did not open its file

  ~TImpl() {
    if (Reader.Pid <= 0) return;
    if (w::SendAll(Reader.Fd, w::Frame(std::string(1, w::opReset)))) Pool().Give(Reader);
    else Discard(Reader);
  }

  void Fail() {
    Discard(Reader);
    Failed = true;
  }

  // One request; its answer, or false when the reader is gone (it is then
  // killed: a reader that stalled once is not trusted with the next file).
  // Only a request that opens a file (or comes before one) may go to a new
  // reader: a new reader knows no file.
  bool Ask(const std::string& body, bool answered, int timeLimitMs, std::string* answer, bool mayStart) {
    if (Failed) return false;
    if (Reader.Pid <= 0) {
      bool missing = false;
      if (!mayStart || !Pool().Take(&Reader, &missing)) {
        Missing = missing;
        Fail();
        return false;
      }
    }
    if (!w::SendAll(Reader.Fd, w::Frame(body))) {
      Fail();
      return false;
    }
    if (!answered) return true;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeLimitMs);
    uint32_t len = 0;
    if (!ReceiveAll(Reader.Fd, reinterpret_cast<char*>(&len), 4, deadline) || len > w::kMaxFrame) {
      Fail();
      return false;
    }
    std::string a(len, '\0');
    if (!ReceiveAll(Reader.Fd, a.data(), len, deadline)) {
      Fail();
      return false;
    }
    if (answer) *answer = std::move(a);
    return true;
  }

  QString AskText(const std::string& body, bool mayStart = false) {
    int limit = kAskTimeLimitMs;
    {
      std::lock_guard<std::mutex> g(Setup().Lock);
      limit = Setup().AskTimeLimitMs;
    }
    std::string a;
    if (!Ask(body, true, limit, &a, mayStart)) return QString();
    return QString::fromUtf8(a.data(), qsizetype(a.size()));
  }
};

TMediaInfo::TMediaInfo() : F(std::make_unique<TImpl>()) {}

TMediaInfo::~TMediaInfo() = default;

bool TMediaInfo::Open(const QString& fileName) {
  Close();
  F->Failed = F->Missing = false;
  F->OpenFailed = true;
  QFileInfo fi(fileName);
  if (!fi.exists() || !fi.isFile()) return false;
  std::string body(1, w::opOpen);
  const QByteArray path = QFile::encodeName(fi.absoluteFilePath());
  w::PutText(body, std::string(path.constData(), size_t(path.size())));
  int limit = kOpenTimeLimitMs;
  {
    std::lock_guard<std::mutex> g(Setup().Lock);
    limit = Setup().OpenTimeLimitMs;
  }
  std::string answer;
  if (!F->Ask(body, true, limit, &answer, true)) return false;
  FOpen = answer == "1";
  F->OpenFailed = !FOpen;
  return FOpen;
}

bool TMediaInfo::ReaderFailed() const { return F->Failed; }

bool TMediaInfo::ReaderMissing() const { return F->Missing; }

QString TMediaInfo::Option(const QString& option, const QString& value) {
  if (F->OpenFailed) return QString();
  std::string body(1, w::opOption);
  w::PutText(body, option.toStdString());
  w::PutText(body, value.toStdString());
  return F->AskText(body, !FOpen);
}

QString TMediaInfo::Get(int streamKind, int streamNumber, const QString& parameter, int infoKind,
                        int searchKind) const {
  if (!FOpen || F->Failed || streamKind < 0 || streamKind > mskMenu || streamNumber < 0) return QString();
  if (infoKind < 0) infoKind = miInfoText;
  if (searchKind < 0) searchKind = miInfoName;
  std::string body(1, w::opGet);
  w::PutU32(body, uint32_t(streamKind));
  w::PutU32(body, uint32_t(streamNumber));
  w::PutText(body, parameter.toStdString());
  w::PutU32(body, uint32_t(infoKind));
  w::PutU32(body, uint32_t(searchKind));
  return F->AskText(body);
}

int TMediaInfo::Count(int streamKind) const {
  if (!FOpen || F->Failed || streamKind < 0 || streamKind > mskMenu) return 0;
  std::string body(1, w::opCount);
  w::PutU32(body, uint32_t(streamKind));
  return MediaInfoCount(F->AskText(body));
}

void TMediaInfo::Close() {
  if (FOpen && F->Reader.Pid > 0) F->Ask(std::string(1, w::opClose), false, 0, nullptr, false);
  FOpen = false;
  F->OpenFailed = false;
}

void SetMediaInfoReader(const QString& program, int openTimeLimitMs, int askTimeLimitMs) {
  {
    std::lock_guard<std::mutex> g(Setup().Lock);
    Setup().Program = program.isEmpty() ? DefaultProgram() : QFile::encodeName(program).toStdString();
    Setup().OpenTimeLimitMs = openTimeLimitMs > 0 ? openTimeLimitMs : kOpenTimeLimitMs;
    Setup().AskTimeLimitMs = askTimeLimitMs > 0 ? askTimeLimitMs : kAskTimeLimitMs;
  }
  Pool().Forget();
}

QString MediaInfoReaderProgram() {
  std::lock_guard<std::mutex> g(Setup().Lock);
  return QFile::decodeName(
      QByteArray::fromStdString(Setup().Program.empty() ? DefaultProgram() : Setup().Program));
}

int MediaInfoCount(const QString& text) {
  return std::clamp(MediaInfoInt(text, 0), 0, kMostMediaInfoStreams);
}

int MediaInfoInt(const QString& text, int def) {
  bool ok = false;
  int v = QLocale::c().toInt(text.trimmed(), &ok);
  return ok ? v : def;
}

int64_t MediaInfoInt64(const QString& text, int64_t def) {
  bool ok = false;
  qlonglong v = QLocale::c().toLongLong(text.trimmed(), &ok);
  return ok ? int64_t(v) : def;
}

double MediaInfoFloat(const QString& text, double def) {
  QString t = text.trimmed();
  if (!t.contains(QLatin1Char('.'))) t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  double v = QLocale::c().toDouble(t, &ok);
  return ok ? v : def;
}

}  // namespace nv
