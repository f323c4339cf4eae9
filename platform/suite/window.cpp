/*
 * Carries window messages between processes over per-user Unix sockets, one per window class, with
 * the owning process id as the window handle. A sender connects, checks through SO_PEERCRED that
 * the listener is this user's and the expected process, writes one request frame and reads a
 * fixed-size reply. A WindowClass gathers each connection's bytes in socket properties until
 * ParseRequest yields a frame, then answers a rect at once or runs a handler from the event loop.
 * A registry makes sends to a window on the caller's own thread direct calls.
 */
#include "platform/suite/window.h"

#include "platform/suite/listener.h"
#include "platform/suite/mutex.h"
#include "platform/suite/runtime.h"

#include <QDebug>
#include <QLocalSocket>
#include <QLoggingCategory>
#include <QMutex>
#include <QMutexLocker>
#include <QPointer>
#include <QStringDecoder>
#include <QThread>
#include <QTimer>
#include <QVariant>
#include <QtEndian>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

Q_LOGGING_CATEGORY(lcSuite, "norvane.suite")

namespace nv::suite {

namespace {

enum ReplyStatus : quint16 { kHandled = 0, kRefused = 1, kNotThisWindow = 2 };

// Windows of this process, so a send from the receiver's own thread is a
// direct call (a socket round trip would wait for itself).
QMutex gRegistryLock;
// Built on first use; every access holds gRegistryLock.
QHash<QString, WindowClass*>& Registry() {
  static QHash<QString, WindowClass*> r;
  return r;
}

using Clock = std::chrono::steady_clock;

// A sender writes its whole frame at once (it fits the socket's buffer), so a
// frame not complete this long after the connection was taken never will be;
// its place goes to the next sender.
constexpr int kFrameDeadlineMs = 1000;

// Clamped at 0 because a negative poll timeout would block without limit; an expired deadline
// makes poll return at once.
int MsLeft(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
  return left < 0 ? 0 : int(left);
}

// A connected client socket and the owner of the listening end.
struct Peer {
  int fd = -1;
  qint64 pid = 0;
  ~Peer() {
    if (fd >= 0) ::close(fd);
  }
};

// Fills peer with the listener's pid; false when the class has no runtime path, the path does not
// fit sun_path, connecting fails, or the listener runs as another user.
bool Connect(const QString& cls, Clock::time_point deadline, Peer* peer) {
  const QByteArray path = RuntimePath(cls, QStringLiteral(".sock")).toLocal8Bit();
  sockaddr_un addr{};
  if (path.isEmpty() || size_t(path.size()) >= sizeof(addr.sun_path)) return false;
  addr.sun_family = AF_UNIX;
  std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
  peer->fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  if (peer->fd < 0) return false;
  for (;;) {
    if (::connect(peer->fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0) break;
    if (errno == EINTR) continue;
    // A full backlog means a busy receiver, not a missing one.
    if (errno == EAGAIN && MsLeft(deadline) > 0) {
      ::poll(nullptr, 0, 10);
      continue;
    }
    return false;
  }
  ucred cred{};
  socklen_t len = sizeof(cred);
  if (::getsockopt(peer->fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != ::getuid() ||
      cred.pid <= 0) {
    qCWarning(lcSuite) << "refusing window" << cls << "of another user";
    return false;
  }
  peer->pid = cred.pid;
  return true;
}

// Waits for writability between partial sends; MSG_NOSIGNAL turns a closed peer into an error
// instead of SIGPIPE.
bool WriteAll(int fd, const QByteArray& data, Clock::time_point deadline) {
  qsizetype done = 0;
  while (done < data.size()) {
    pollfd p{fd, POLLOUT, 0};
    const int rc = ::poll(&p, 1, MsLeft(deadline));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    const ssize_t n = ::send(fd, data.constData() + done, size_t(data.size() - done), MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += n;
  }
  return true;
}

bool ReadExactly(int fd, char* buf, int size, Clock::time_point deadline) {
  int done = 0;
  while (done < size) {
    pollfd p{fd, POLLIN, 0};
    const int rc = ::poll(&p, 1, MsLeft(deadline));
    if (rc < 0 && errno == EINTR) continue;
    if (rc <= 0) return false;
    const ssize_t n = ::recv(fd, buf + done, size_t(size - done), 0);
    if (n == 0) return false;
    if (n < 0) {
      if (errno == EINTR || errno == EAGAIN) continue;
      return false;
    }
    done += int(n);
  }
  return true;
}

struct Reply {
  quint16 status = kRefused;
  qint64 result = 0;
  QRect rect;
};

// Reply layout, little-endian: magic at 0, version 4, status 6, result 8, sender pid 16, then x,
// y, width and height as 32-bit values at 24, 28, 32 and 36.
QByteArray EncodeReply(quint16 status, qint64 result, const QRect& r) {
  QByteArray b(wire::kReplySize, '\0');
  char* p = b.data();
  qToLittleEndian<quint32>(wire::kReplyMagic, p);
  qToLittleEndian<quint16>(wire::kVersion, p + 4);
  qToLittleEndian<quint16>(status, p + 6);
  qToLittleEndian<qint64>(result, p + 8);
  qToLittleEndian<qint64>(qint64(::getpid()), p + 16);
  qToLittleEndian<qint32>(r.x(), p + 24);
  qToLittleEndian<qint32>(r.y(), p + 28);
  qToLittleEndian<qint32>(r.width(), p + 32);
  qToLittleEndian<qint32>(r.height(), p + 36);
  return b;
}

// One request to the window of class cls (owned by handle when not 0).
bool Transact(const QString& cls, WindowHandle handle, const QByteArray& frame, Reply* reply, int timeoutMs) {
  // Handles are process ids, so 0 or below means no window and nothing is sent.
  if (handle <= 0) return false;  // no window: the message goes nowhere
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  Peer peer;
  if (!Connect(cls, deadline, &peer)) return false;
  // The listener must be the very process the handle names; a message meant for one instance never
  // reaches another that has taken the class since.
  if (peer.pid != handle) return false;
  if (!WriteAll(peer.fd, frame, deadline)) return false;
  char buf[wire::kReplySize];
  if (!ReadExactly(peer.fd, buf, wire::kReplySize, deadline)) {
    qCWarning(lcSuite) << "no answer from window" << cls;
    return false;
  }
  if (qFromLittleEndian<quint32>(buf) != wire::kReplyMagic ||
      qFromLittleEndian<quint16>(buf + 4) != wire::kVersion)
    return false;
  reply->status = qFromLittleEndian<quint16>(buf + 6);
  reply->result = qFromLittleEndian<qint64>(buf + 8);
  reply->rect = QRect(qFromLittleEndian<qint32>(buf + 24), qFromLittleEndian<qint32>(buf + 28),
                      qFromLittleEndian<qint32>(buf + 32), qFromLittleEndian<qint32>(buf + 36));
  return true;
}

// The window of class cls when it lives on the calling thread of this process.
WindowClass* LocalWindowOnThisThread(const QString& cls, WindowHandle handle) {
  if (handle != qint64(::getpid())) return nullptr;
  QMutexLocker lock(&gRegistryLock);
  WindowClass* w = Registry().value(cls, nullptr);
  // A window on another thread of this process is reached through its socket, so its handler runs
  // on its own thread.
  if (w && w->thread() == QThread::currentThread()) return w;
  return nullptr;
}

}  // namespace

namespace wire {
// Header layout, little-endian: magic 0, version 4, kind 6, target 8, msg 16, wParam 20, lParam
// 24, text length 28; the UTF-8 text follows.
QByteArray EncodeRequest(Kind kind, WindowHandle target, int msg, qint32 wParam, qint32 lParam,
                         const QByteArray& utf8Text) {
  QByteArray b(kRequestHeaderSize, '\0');
  char* p = b.data();
  qToLittleEndian<quint32>(kRequestMagic, p);
  qToLittleEndian<quint16>(kVersion, p + 4);
  qToLittleEndian<quint16>(quint16(kind), p + 6);
  qToLittleEndian<qint64>(target, p + 8);
  qToLittleEndian<qint32>(msg, p + 16);
  qToLittleEndian<qint32>(wParam, p + 20);
  qToLittleEndian<qint32>(lParam, p + 24);
  qToLittleEndian<quint32>(quint32(utf8Text.size()), p + 28);
  return b + utf8Text;
}
ParseResult ParseRequest(QByteArrayView bytes, Request* out, QString* error) {
  if (bytes.size() < kRequestHeaderSize) return ParseResult::NeedMore;
  const char* p = bytes.data();
  const quint32 magic = qFromLittleEndian<quint32>(p);
  const quint16 version = qFromLittleEndian<quint16>(p + 4);
  const quint16 kind = qFromLittleEndian<quint16>(p + 6);
  const quint32 textBytes = qFromLittleEndian<quint32>(p + 28);
  // The header is checked before its length is trusted, so a bad frame is refused at once instead
  // of waiting for up to kMaxTextBytes that may never come; a rect request carries no text.
  if (magic != kRequestMagic || version != kVersion || (kind != kSendMessage && kind != kWindowRect) ||
      textBytes > quint32(kMaxTextBytes) || (kind == kWindowRect && textBytes != 0)) {
    *error = QStringLiteral("malformed frame");
    return ParseResult::Malformed;
  }
  // A 5-byte text makes the frame kRequestHeaderSize + 5 bytes: fewer waits for more, more is
  // malformed, since one connection carries one frame.
  const qsizetype total = kRequestHeaderSize + qsizetype(textBytes);
  if (bytes.size() < total) return ParseResult::NeedMore;
  if (bytes.size() > total) {
    *error = QStringLiteral("malformed frame (trailing bytes)");
    return ParseResult::Malformed;
  }
  Request r;
  r.kind = Kind(kind);
  r.target = qFromLittleEndian<qint64>(p + 8);
  r.msg = qFromLittleEndian<qint32>(p + 16);
  r.wParam = qFromLittleEndian<qint32>(p + 20);
  r.lParam = qFromLittleEndian<qint32>(p + 24);
  if (textBytes > 0) {
    // The text is taken whole: a leading U+FEFF is kept, not skipped as a byte-order mark.
    QStringDecoder dec(QStringDecoder::Utf8,
                       QStringDecoder::Flag::Stateless | QStringDecoder::Flag::ConvertInitialBom);
    r.text = dec.decode(bytes.sliced(kRequestHeaderSize));
    // Invalid UTF-8 makes the whole frame malformed instead of becoming replacement characters.
    if (dec.hasError()) {
      *error = QStringLiteral("malformed frame (text is not UTF-8)");
      return ParseResult::Malformed;
    }
  }
  *out = std::move(r);
  return ParseResult::Complete;
}

}  // namespace wire

// A window exists when its socket accepts a connection from a listener of this user; its handle is
// that listener's pid, 0 when none. The connection closes unused as peer goes out of scope.
WindowHandle FindWindow(const QString& cls, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs);
  Peer peer;
  return Connect(cls, deadline, &peer) ? peer.pid : 0;
}

bool SendMessageText(const QString& cls, WindowHandle handle, int msg, qint32 wParam, qint32 lParam,
                     const QString& text, qint64* result, int timeoutMs) {
  // Same-thread target: the handler is called directly with this pid as sender, because the
  // listener could read the request only after this call returned.
  if (WindowClass* local = LocalWindowOnThisThread(cls, handle)) {
    WindowMessage m{msg, wParam, lParam, text, qint64(::getpid())};
    qint64 r = 0;
    if (!local->Dispatch(m, &r)) return false;
    if (result) *result = r;
    return true;
  }
  const QByteArray utf8 = text.toUtf8();
  // Oversized text is refused before connecting, instead of being sent and refused by the
  // receiver's parser.
  if (utf8.size() > kMaxTextBytes) return false;
  Reply reply;
  if (!Transact(cls, handle, wire::EncodeRequest(wire::kSendMessage, handle, msg, wParam, lParam, utf8),
                &reply, timeoutMs))
    return false;
  // A refused or misdirected message fails the call and leaves *result unchanged.
  if (reply.status != kHandled) return false;
  if (result) *result = reply.result;
  return true;
}

bool SendMessage(const QString& cls, WindowHandle handle, int msg, qint32 wParam, qint32 lParam,
                 qint64* result, int timeoutMs) {
  return SendMessageText(cls, handle, msg, wParam, lParam, QString(), result, timeoutMs);
}

bool GetWindowRect(const QString& cls, WindowHandle handle, QRect* rect, int timeoutMs) {
  if (WindowClass* local = LocalWindowOnThisThread(cls, handle)) {
    *rect = local->CurrentRect();
    return true;
  }
  Reply reply;
  if (!Transact(cls, handle, wire::EncodeRequest(wire::kWindowRect, handle, 0, 0, 0, {}), &reply,
                timeoutMs) ||
      reply.status != kHandled)
    return false;
  *rect = reply.rect;
  return true;
}

WindowHandle ParseWindowHandle(const QString& arg) {
  // At most 10 digits, so toLongLong cannot overflow; the range check keeps handles positive and
  // within 32 bits: "2147483648" gives 0.
  if (arg.isEmpty() || arg.size() > 10) return 0;
  for (QChar c : arg)
    if (c < u'0' || c > u'9') return 0;
  const qint64 v = arg.toLongLong();
  return (v > 0 && v <= 0x7fffffff) ? v : 0;
}

// ---------------------------------------------------------------------------

WindowClass::WindowClass(QObject* parent) : QObject(parent) {}

WindowClass::~WindowClass() { Unregister(); }

// Takes the class's .wnd lock, then listens at its .sock path; each failure undoes what was taken
// and leaves the object unregistered.
bool WindowClass::Register(const QString& cls) {
  Unregister();
  const QString path = RuntimePath(cls, QStringLiteral(".sock"));
  if (path.isEmpty()) return false;
  // Holding the window lock makes the socket file ours, so a stale one left
  // by a crash may be removed.
  bool busy = false;
  windowLock_ = TryLockFile(RuntimePath(cls, QStringLiteral(".wnd")), &busy);
  // Another process holds the lock (a live window of this class), or the lock cannot be opened.
  if (windowLock_ < 0) return false;
  auto* server = new LocalListener(this);
  QString error;
  if (!server->Listen(path, &error)) {
    qCWarning(lcSuite) << "cannot serve window class" << cls << error;
    delete server;
    UnlockFile(windowLock_);
    windowLock_ = -1;
    return false;
  }
  server_ = server;
  cls_ = cls;
  connect(server_, &LocalListener::NewConnection, this, &WindowClass::OnNewConnection);
  QMutexLocker lock(&gRegistryLock);
  Registry().insert(cls_, this);
  return true;
}

void WindowClass::Unregister() {
  // Does nothing when not registered; because Register calls it first, registering again moves the
  // object to the new class.
  if (!server_) return;
  {
    QMutexLocker lock(&gRegistryLock);
    if (Registry().value(cls_) == this) Registry().remove(cls_);
  }
  // Close runs while the window lock is still held, so the socket file is gone before another
  // process can take the lock and listen there.
  server_->Close();  // removes the socket file
  delete server_;
  server_ = nullptr;
  UnlockFile(windowLock_);
  windowLock_ = -1;
}

void WindowClass::SetHandler(int msg, Handler handler) { handlers_.insert(msg, std::move(handler)); }

bool WindowClass::Dispatch(const WindowMessage& m, qint64* result) {
  const auto it = handlers_.constFind(m.msg);
  if (it == handlers_.constEnd()) {
    const QString reason = QStringLiteral("unknown message 0x%1").arg(m.msg, 0, 16);
    qCWarning(lcSuite) << cls_ << "dropped" << reason;
    emit MessageDropped(reason);
    return false;
  }
  // The copy keeps the running function alive if SetHandler replaces this entry during the call.
  const Handler handler = *it;  // a handler may replace itself
  *result = handler(m);
  return true;
}

QRect WindowClass::CurrentRect() const { return rectProvider_ ? rectProvider_() : QRect(); }

// Connection state lives in socket properties: nvPid the sender's pid, nvBuffer the bytes so far,
// nvDone set once a frame is parsed or the connection dropped.
void WindowClass::OnNewConnection(QLocalSocket* socket) {
  ucred cred{};
  socklen_t len = sizeof(cred);
  // Credentials are checked before any byte is read, so another user's data is never parsed.
  if (::getsockopt(int(socket->socketDescriptor()), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 ||
      cred.uid != ::getuid()) {
    Drop(socket, QStringLiteral("sender of another user"));
    return;
  }
  socket->setProperty("nvPid", qint64(cred.pid));
  connect(socket, &QLocalSocket::disconnected, this, [this, socket] {
    // A connection that ends with buffered bytes but no whole frame is reported once; nvDone stops
    // a second report.
    if (!socket->property("nvDone").toBool() && !socket->property("nvBuffer").toByteArray().isEmpty()) {
      socket->setProperty("nvDone", true);
      const QString reason = QStringLiteral("incomplete frame");
      qCWarning(lcSuite) << cls_ << "dropped a frame:" << reason;
      emit MessageDropped(reason);
    }
    socket->deleteLater();
  });
  connect(socket, &QLocalSocket::readyRead, this, [this, socket] { OnReadyRead(socket); });
  // A sender that stalls mid-frame is cut off.
  auto* timer = new QTimer(socket);
  timer->setSingleShot(true);
  connect(timer, &QTimer::timeout, this, [this, socket] {
    if (socket->property("nvDone").toBool()) return;
    // Bytes that came while this thread was busy are in time: they are read first.
    QPointer<QLocalSocket> guard(socket);
    // waitForReadyRead may emit readyRead and so parse the frame or free the socket; the guard and
    // nvDone tell whether it ended that way.
    if (socket->waitForReadyRead(0) && (!guard || socket->property("nvDone").toBool())) return;
    if (socket->property("nvBuffer").toByteArray().isEmpty()) {
      // A look-up that only connected: nothing to report.
      socket->abort();
      socket->deleteLater();
      return;
    }
    Drop(socket, QStringLiteral("incomplete frame"));
  });
  timer->start(kFrameDeadlineMs);
  // Bytes that arrived before readyRead was connected raise no new signal, so they are parsed now.
  if (socket->bytesAvailable() > 0) OnReadyRead(socket);
}

void WindowClass::Drop(QLocalSocket* socket, const QString& reason) {
  qCWarning(lcSuite) << cls_ << "dropped a frame:" << reason;
  // nvDone is set before abort so the disconnected signal abort may raise does not report the
  // frame again.
  socket->setProperty("nvDone", true);
  emit MessageDropped(reason);
  socket->abort();
  socket->deleteLater();
}

void WindowClass::OnReadyRead(QLocalSocket* socket) {
  if (socket->property("nvDone").toBool()) {
    socket->readAll();
    return;
  }
  // Each read appends to the stored bytes, and the whole buffer is parsed again from the start.
  QByteArray buf = socket->property("nvBuffer").toByteArray() + socket->readAll();
  wire::Request req;
  QString error;
  switch (wire::ParseRequest(buf, &req, &error)) {
    // A header split across two reads is kept and parsed after the second.
    case wire::ParseResult::NeedMore: socket->setProperty("nvBuffer", buf); return;
    case wire::ParseResult::Malformed: Drop(socket, error); return;
    case wire::ParseResult::Complete: break;
  }
  // Values are copied before the properties reset; nvDone set now makes later bytes and the timer
  // ignore this connection.
  const qint64 target = req.target;
  const quint16 kind = req.kind;
  WindowMessage m{req.msg, req.wParam, req.lParam, req.text, socket->property("nvPid").toLongLong()};
  socket->setProperty("nvBuffer", QByteArray());
  socket->setProperty("nvDone", true);

  quint16 status = kHandled;
  qint64 result = 0;
  QRect rect;
  // A frame for another pid is answered with kNotThisWindow, so the sender's call fails.
  if (target != qint64(::getpid())) {
    status = kNotThisWindow;
    const QString reason = QStringLiteral("message for another window");
    qCWarning(lcSuite) << cls_ << "dropped" << reason;
    emit MessageDropped(reason);
  } else if (kind == wire::kWindowRect) {
    rect = CurrentRect();
  } else {
    // Handlers never run inside the socket's read notification: one that
    // shows a box runs a nested loop, and the connection may end and its
    // socket be freed while the notification is still on the stack. The
    // handler runs from the event loop; its answer goes to the sender if
    // the sender is still there.
    QPointer<QLocalSocket> guard(socket);
    QMetaObject::invokeMethod(
        this,
        [this, guard, m] {
          qint64 handled = 0;
          const quint16 st = Dispatch(m, &handled) ? kHandled : kRefused;
          if (guard) Answer(guard, st, handled, {});
        },
        Qt::QueuedConnection);
    return;
  }
  Answer(socket, status, result, rect);
}

// Flushing before disconnecting lets the sender's ReadExactly get the whole reply; the
// disconnected handler then frees the socket.
void WindowClass::Answer(QLocalSocket* socket, quint16 status, qint64 result, const QRect& rect) {
  socket->write(EncodeReply(status, result, rect));
  socket->flush();
  socket->disconnectFromServer();
}

}  // namespace nv::suite
