#pragma once
// Window classes and suite messages between the programs of one user.
//
// A window class is a per-user local socket named after the class, in the
// private runtime folder. "A window of that class exists" means the socket
// accepts a connection; the window's handle is the process id of its owner
// (taken from the socket's peer credentials, never from the message).
// SendMessage is synchronous: it returns once the receiver's UI thread has
// handled the message, or false after a time-out so a hung receiver never
// hangs the sender. The client side needs no event loop and may run before
// the application object exists.
#include <QByteArray>
#include <QByteArrayView>
#include <QHash>
#include <QObject>
#include <QRect>
#include <QString>

#include <functional>

class QLocalSocket;

namespace nv::suite {

class LocalListener;

// A window handle: the owning process id; 0 is "no window".
using WindowHandle = qint64;

constexpr int kDefaultTimeoutMs = 5000;
// Texts carried in place of global atoms are limited like any other frame.
constexpr int kMaxTextBytes = 32 * 1024;

// The handle of the window of class cls, or 0 when none exists.
WindowHandle FindWindow(const QString& cls, int timeoutMs = kDefaultTimeoutMs);
inline bool WindowExists(const QString& cls) { return FindWindow(cls) != 0; }

// Sends msg to the window of class cls owned by process handle (as found by
// FindWindow or given on a command line). Handle 0 is no window: nothing is
// sent. True when the receiver accepted and handled the message; *result gets
// the handler's answer. Unknown ids are refused by the receiver (false).
bool SendMessage(const QString& cls, WindowHandle handle, int msg, qint32 wParam, qint32 lParam,
                 qint64* result = nullptr, int timeoutMs = kDefaultTimeoutMs);
// The same with a text in place of a global atom (for example a document path).
bool SendMessageText(const QString& cls, WindowHandle handle, int msg, qint32 wParam, qint32 lParam,
                     const QString& text, qint64* result = nullptr, int timeoutMs = kDefaultTimeoutMs);

// The screen rectangle (frame included) of the window of class cls owned by
// handle. False when there is no such window.
bool GetWindowRect(const QString& cls, WindowHandle handle, QRect* rect, int timeoutMs = kDefaultTimeoutMs);

// A window handle given on a command line: a positive decimal number; 0 when
// the text is anything else.
WindowHandle ParseWindowHandle(const QString& arg);

// One message as the receiving window sees it.
struct WindowMessage {
  int msg = 0;
  qint32 wParam = 0;
  qint32 lParam = 0;
  QString text;  // empty unless sent with SendMessageText
  qint64 senderPid = 0;  // from the socket's credentials
};

// The receiving side: the window class of one main window. It lives on the UI
// thread, and every handler runs there.
class WindowClass : public QObject {
  Q_OBJECT
 public:
  using Handler = std::function<qint64(const WindowMessage&)>;

  explicit WindowClass(QObject* parent = nullptr);
  ~WindowClass() override;

  // Starts serving cls. False when a window of that class already exists or
  // the socket cannot be made.
  bool Register(const QString& cls);
  void Unregister();
  bool IsRegistered() const { return server_ != nullptr; }
  QString ClassName() const { return cls_; }

  // Only messages with a handler are accepted; the others are dropped.
  void SetHandler(int msg, Handler handler);
  void SetRectProvider(std::function<QRect()> provider) { rectProvider_ = std::move(provider); }

  // Runs msg's handler on the calling (UI) thread; false when there is none.
  bool Dispatch(const WindowMessage& m, qint64* result);
  // The rectangle GetWindowRect reports for this window.
  QRect CurrentRect() const;

 signals:
  // A frame or message was refused (logged as well); tests watch it.
  void MessageDropped(const QString& reason);

 private:
  void OnNewConnection(QLocalSocket* socket);
  void OnReadyRead(QLocalSocket* socket);
  void Drop(QLocalSocket* socket, const QString& reason);
  void Answer(QLocalSocket* socket, quint16 status, qint64 result, const QRect& rect);

  QString cls_;
  LocalListener* server_ = nullptr;
  int windowLock_ = -1;
  QHash<int, Handler> handlers_;
  std::function<QRect()> rectProvider_;
};

namespace wire {
// The frame a sender writes; exposed so tests can build bad ones.
enum Kind : quint16 { kSendMessage = 1, kWindowRect = 2 };
constexpr quint32 kRequestMagic = 0x4D57564E;  // "NVWM"
constexpr quint32 kReplyMagic = 0x5257564E;  // "NVWR"
constexpr quint16 kVersion = 1;
constexpr int kRequestHeaderSize = 32;
constexpr int kReplySize = 40;
QByteArray EncodeRequest(Kind kind, WindowHandle target, int msg, qint32 wParam, qint32 lParam,
                         const QByteArray& utf8Text);

struct Request {
  Kind kind = kSendMessage;
  WindowHandle target = 0;
  int msg = 0;
  qint32 wParam = 0;
  qint32 lParam = 0;
  QString text;
};
enum class ParseResult { NeedMore, Complete, Malformed };
// Reads one whole request from the bytes received so far; *error says why a
// frame is malformed.
ParseResult ParseRequest(QByteArrayView bytes, Request* out, QString* error);
}  // namespace wire

}  // namespace nv::suite
