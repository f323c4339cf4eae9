#include "platform/suite/messages.h"
#include "platform/suite/mutex.h"
#include "platform/suite/runtime.h"
#include "platform/suite/startup.h"
#include "platform/suite/window.h"
#include "suite_env.h"
#include "tests/common/tool_process.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QThread>
#include <QTimer>
#include <QEventLoop>
#include <QtEndian>

#include <gtest/gtest.h>
#include <chrono>
#include <future>
#include <vector>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using namespace nv::suite;

namespace {

const QString kClass = QStringLiteral("NvSuiteTest_Class");

WindowHandle Self() { return WindowHandle(::getpid()); }

struct Received {
  int count = 0;
  WindowMessage last;
  QThread* thread = nullptr;
};

class SuiteWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    IsolatedRuntime();
    ASSERT_TRUE(window.Register(kClass));
    window.SetHandler(0x869, [this](const WindowMessage& m) {
      ++got.count;
      got.last = m;
      got.thread = QThread::currentThread();
      return qint64(m.wParam) * 1000 + m.lParam;
    });
    window.SetRectProvider([] { return QRect(-20, 5, 786, 456); });
  }
  WindowClass window;
  Received got;
};

}  // namespace

TEST(SuiteRuntime, NamesAndFolder) {
  const QString dir = IsolatedRuntime();
  EXPECT_EQ(RuntimeFolder(), dir);
  for (const char* bad : {"", "../x", "a/b", ".hidden", "a b", "x\n"})
    EXPECT_FALSE(IsValidObjectName(QString::fromLatin1(bad))) << bad;
  EXPECT_TRUE(IsValidObjectName(kHubWindowClass));
  EXPECT_EQ(RuntimePath(QStringLiteral("a/b"), QStringLiteral(".lock")), QString());
}

TEST(SuiteRuntime, RefusesFolderOthersMayWrite) {
  QTemporaryDir open;
  ::chmod(open.path().toLocal8Bit().constData(), 0777);
  const QByteArray saved = qgetenv("NORVANE_RUNTIME_DIR");
  qputenv("NORVANE_RUNTIME_DIR", open.path().toLocal8Bit());
  EXPECT_EQ(RuntimeFolder(), QString());
  NamedMutex m;
  EXPECT_FALSE(m.Create(QStringLiteral("Any_Class")));
  EXPECT_FALSE(m.AlreadyExists());
  qputenv("NORVANE_RUNTIME_DIR", saved);
}

// Without a session runtime folder the locks live in the user's cache folder,
// in a folder that must be this user's and closed to others.
TEST(SuiteRuntime, FallbackInTheUsersCacheFolder) {
  const char* vars[] = {"NORVANE_RUNTIME_DIR", "XDG_RUNTIME_DIR", "XDG_CACHE_HOME", "HOME"};
  QByteArray saved[4];
  for (int i = 0; i < 4; ++i) saved[i] = qgetenv(vars[i]);
  QTemporaryDir home;
  qunsetenv("NORVANE_RUNTIME_DIR");
  qunsetenv("XDG_RUNTIME_DIR");
  qunsetenv("XDG_CACHE_HOME");
  qputenv("HOME", home.path().toLocal8Bit());
  const QString want = home.path() + "/.cache/norvane/run";
  EXPECT_EQ(RuntimeFolder(), want);
  struct stat st {};
  ASSERT_EQ(::lstat(QFile::encodeName(want).constData(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(st.st_uid, ::getuid());
  qputenv("XDG_CACHE_HOME", (home.path() + "/cache").toLocal8Bit());
  EXPECT_EQ(RuntimeFolder(), home.path() + "/cache/norvane/run");

  // Opened to others, or a link to somewhere else: refused.
  ::chmod(QFile::encodeName(want).constData(), 0755);
  qunsetenv("XDG_CACHE_HOME");
  EXPECT_EQ(RuntimeFolder(), QString());
  QDir(want).removeRecursively();
  QTemporaryDir elsewhere;
  ::chmod(QFile::encodeName(elsewhere.path()).constData(), 0700);
  ASSERT_TRUE(QFile::link(elsewhere.path(), want));
  EXPECT_EQ(RuntimeFolder(), QString());
  // No home at all: no folder, and no lock.
  qunsetenv("HOME");
  EXPECT_EQ(RuntimeFolder(), QString());
  for (int i = 0; i < 4; ++i) saved[i].isNull() ? qunsetenv(vars[i]) : qputenv(vars[i], saved[i]);
}

TEST(SuiteMutex, OneOwnerAndReleasedOnCrash) {
  IsolatedRuntime();
  const QString name = QStringLiteral("NvMutexTest_Class");
  {
    NamedMutex a, b;
    ASSERT_TRUE(a.Create(name));
    EXPECT_FALSE(a.AlreadyExists());
    EXPECT_FALSE(b.Create(name));
    EXPECT_TRUE(b.AlreadyExists());
    a.Release();
    EXPECT_TRUE(b.Create(name));
  }
  // Another process holds it, then dies without cleaning up.
  ToolProcess child;
  child.start(QStringLiteral(SUITE_CHILD), {QStringLiteral("lock"), name});
  ASSERT_TRUE(child.waitForReadyRead(20000));
  ASSERT_EQ(child.readLine().trimmed(), QByteArray("locked"));
  NamedMutex c;
  EXPECT_FALSE(c.Create(name));
  EXPECT_TRUE(c.AlreadyExists());
  child.kill();
  ASSERT_TRUE(child.waitForFinished(20000));
  EXPECT_TRUE(c.Create(name));
}

TEST_F(SuiteWindowTest, SendIsHandledOnTheUiThreadWithSignedParameters) {
  qint64 result = 0;
  EXPECT_TRUE(OffThread([&] { return SendMessage(kClass, Self(), 0x869, -20, 5, &result); }));
  EXPECT_EQ(got.count, 1);
  EXPECT_EQ(got.last.wParam, -20);
  EXPECT_EQ(got.last.lParam, 5);
  EXPECT_EQ(got.last.senderPid, Self());
  EXPECT_EQ(got.thread, QThread::currentThread());
  EXPECT_EQ(result, -20 * 1000 + 5);

  // Extremes of the 32-bit range survive the trip.
  EXPECT_TRUE(OffThread([&] { return SendMessage(kClass, Self(), 0x869, INT32_MIN, INT32_MAX); }));
  EXPECT_EQ(got.last.wParam, INT32_MIN);
  EXPECT_EQ(got.last.lParam, INT32_MAX);
}

TEST_F(SuiteWindowTest, TextTakesThePlaceOfAnAtom) {
  const QString path = QString::fromUtf8("/home/用户/My Shows/a b.pad");
  EXPECT_TRUE(OffThread([&] { return SendMessageText(kClass, Self(), 0x869, 0, 0, path); }));
  EXPECT_EQ(got.last.text, path);
  // Too long for a frame: refused at the sender, nothing arrives.
  EXPECT_FALSE(OffThread(
      [&] { return SendMessageText(kClass, Self(), 0x869, 0, 0, QString(kMaxTextBytes + 1, u'x')); }));
  EXPECT_EQ(got.count, 1);
}

// A handler that shows a box runs a nested loop: meanwhile the sender gives
// up and ends its connection, and another message arrives and is answered.
// The window goes on and answers the next one.
TEST_F(SuiteWindowTest, HandlerWithANestedLoopOutlivesItsSender) {
  bool handled = false;
  qint64 inner = 0;
  window.SetHandler(0x870, [&](const WindowMessage&) {
    QEventLoop box;
    QTimer::singleShot(500, &box, [&] {
      inner = OffThread([] {
        qint64 r = 0;
        return SendMessage(kClass, Self(), 0x869, 3, 4, &r) ? r : -1;
      });
      box.quit();
    });
    box.exec();
    handled = true;
    return qint64(7);
  });
  auto gaveUp =
      std::async(std::launch::async, [] { return SendMessage(kClass, Self(), 0x870, 0, 0, nullptr, 300); });
  EXPECT_TRUE(WaitUntil([&] { return handled; }));
  EXPECT_FALSE(gaveUp.get());
  EXPECT_EQ(inner, 3004);
  qint64 result = 0;
  EXPECT_TRUE(OffThread([&] { return SendMessage(kClass, Self(), 0x869, 1, 2, &result); }));
  EXPECT_EQ(result, 1002);
}

TEST_F(SuiteWindowTest, SameThreadSendIsADirectCall) {
  qint64 result = 0;
  EXPECT_TRUE(SendMessage(kClass, Self(), 0x869, 2, 3, &result));
  EXPECT_EQ(result, 2003);
  EXPECT_EQ(got.count, 1);
  // Asking for the rectangle of a window of this thread must not wait on itself.
  QRect r;
  EXPECT_TRUE(GetWindowRect(kClass, Self(), &r, 300));
  EXPECT_EQ(r, QRect(-20, 5, 786, 456));
}

TEST_F(SuiteWindowTest, UnknownMessageAndOtherWindowAreRefused) {
  QSignalSpy dropped(&window, &WindowClass::MessageDropped);
  EXPECT_FALSE(OffThread([] { return SendMessage(kClass, Self(), 0x86B, 1, 1); }));
  EXPECT_FALSE(OffThread([] { return SendMessage(kClass, Self() + 100000, 0x869, 1, 1); }));
  EXPECT_FALSE(SendMessage(kClass, Self(), 0x7777, 1, 1));
  // No window: the message goes nowhere.
  EXPECT_FALSE(OffThread([] { return SendMessage(kClass, 0, 0x869, 1, 1); }));
  EXPECT_FALSE(SendMessage(kClass, 0, 0x869, 1, 1));
  QRect r;
  EXPECT_FALSE(GetWindowRect(kClass, 0, &r));
  EXPECT_EQ(got.count, 0);
  EXPECT_GE(dropped.count(), 2);
}

TEST_F(SuiteWindowTest, MalformedFramesAreDroppedAndTheWindowGoesOn) {
  const QByteArray good = wire::EncodeRequest(wire::kSendMessage, Self(), 0x869, 1, 1, {});
  auto patched = [&](int offset, QByteArray bytes) {
    QByteArray b = good;
    b.replace(offset, bytes.size(), bytes);
    return b;
  };
  QByteArray hugeLength = good;
  qToLittleEndian<quint32>(quint32(kMaxTextBytes + 1), hugeLength.data() + 28);
  const QByteArray badUtf8 =
      wire::EncodeRequest(wire::kSendMessage, Self(), 0x869, 1, 1, QByteArray("\xff\xfe\x80", 3));
  const QByteArray rectWithText = wire::EncodeRequest(wire::kWindowRect, Self(), 0, 0, 0, "x");
  const struct {
    const char* what;
    QByteArray bytes;
  } cases[] = {
      {"bad magic", patched(0, "XXXX")},
      {"bad version", patched(4, QByteArray("\x09\x00", 2))},
      {"unknown kind", patched(6, QByteArray("\x07\x00", 2))},
      {"text length beyond the limit", hugeLength},
      {"text shorter than announced",
       wire::EncodeRequest(wire::kSendMessage, Self(), 0x869, 1, 1, "abc").chopped(1)},
      {"trailing bytes", good + "zz"},
      {"text not UTF-8", badUtf8},
      {"rectangle request with text", rectWithText},
      {"short header", good.left(10)},
  };
  QSignalSpy dropped(&window, &WindowClass::MessageDropped);
  for (const auto& c : cases) {
    const int before = int(dropped.count());
    EXPECT_TRUE(RawExchange(kClass, c.bytes)) << c.what;
    EXPECT_TRUE(WaitUntil([&] { return dropped.count() > before; })) << c.what;
  }
  EXPECT_EQ(got.count, 0);
  EXPECT_TRUE(OffThread([] { return SendMessage(kClass, Self(), 0x869, 7, 8); }));
  EXPECT_EQ(got.count, 1);
}

TEST_F(SuiteWindowTest, HalfSentFramesDoNotHoldOffAProperRequest) {
  // More senders than the window takes at once, each stopping mid-header and
  // keeping its connection open.
  const QByteArray path = RuntimePath(kClass, QStringLiteral(".sock")).toLocal8Bit();
  const QByteArray half = wire::EncodeRequest(wire::kSendMessage, Self(), 0x869, 1, 1, {}).left(10);
  std::vector<int> flood;
  for (int i = 0; i < 100; ++i) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    ::send(fd, half.constData(), size_t(half.size()), MSG_NOSIGNAL);
    flood.push_back(fd);
  }
  QSignalSpy dropped(&window, &WindowClass::MessageDropped);
  // A proper sender tries again until it is answered; it gets in long before
  // its own time-out would have run out.
  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(OffThread([] {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(kDefaultTimeoutMs);
    while (std::chrono::steady_clock::now() < until)
      if (SendMessage(kClass, Self(), 0x869, 3, 4, nullptr, 500)) return true;
    return false;
  }));
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(kDefaultTimeoutMs / 2));
  EXPECT_EQ(got.count, 1);
  EXPECT_GT(dropped.count(), 0);  // the half-sent frames, each reported
  for (int fd : flood) ::close(fd);
}

TEST(SuiteWire, FramesRoundTripAndPrefixesWait) {
  const QString text = QString::fromUtf8("D:\\相册\\a b.padx");
  const QByteArray frame = wire::EncodeRequest(wire::kSendMessage, 4242, 0x805, -1, INT32_MIN, text.toUtf8());
  wire::Request r;
  QString error;
  for (qsizetype n = 0; n < frame.size(); ++n)
    ASSERT_EQ(wire::ParseRequest(QByteArrayView(frame).first(n), &r, &error), wire::ParseResult::NeedMore)
        << n;
  ASSERT_EQ(wire::ParseRequest(frame, &r, &error), wire::ParseResult::Complete);
  EXPECT_EQ(r.kind, wire::kSendMessage);
  EXPECT_EQ(r.target, 4242);
  EXPECT_EQ(r.msg, 0x805);
  EXPECT_EQ(r.wParam, -1);
  EXPECT_EQ(r.lParam, INT32_MIN);
  EXPECT_EQ(r.text, text);

  // A leading byte-order mark is part of the text, not a marker to drop.
  const QString marked = QChar(0xFEFF) + QStringLiteral("a.pad");
  ASSERT_EQ(wire::ParseRequest(wire::EncodeRequest(wire::kSendMessage, 1, 0x805, 0, 0, marked.toUtf8()), &r,
                               &error),
            wire::ParseResult::Complete);
  EXPECT_EQ(r.text, marked);
}

TEST_F(SuiteWindowTest, FindAndRectAndGone) {
  EXPECT_EQ(FindWindow(kClass), Self());
  QRect r;
  EXPECT_TRUE(OffThread([&] { return GetWindowRect(kClass, Self(), &r); }));
  EXPECT_EQ(r, QRect(-20, 5, 786, 456));
  // A second window of the same class cannot be made.
  WindowClass twin;
  EXPECT_FALSE(twin.Register(kClass));
  window.Unregister();
  EXPECT_EQ(FindWindow(kClass), 0);
  EXPECT_FALSE(SendMessage(kClass, Self(), 0x869, 1, 1));
  EXPECT_TRUE(twin.Register(kClass));
}

TEST(SuiteWindow, StaleSocketFileAndSilentReceiver) {
  IsolatedRuntime();
  const QString cls = QStringLiteral("NvSilent_Class");
  const QByteArray path = RuntimePath(cls, QStringLiteral(".sock")).toLocal8Bit();
  // A listener that never answers stands for a hung window.
  const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_un a{};
  a.sun_family = AF_UNIX;
  std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
  ASSERT_EQ(::listen(fd, 4), 0);
  EXPECT_EQ(FindWindow(cls), Self());
  EXPECT_FALSE(SendMessage(cls, Self(), 0x869, 1, 1, nullptr, 300));
  ::close(fd);
  // The socket file stays behind like after a crash: no window, and a new one may serve.
  EXPECT_TRUE(QFile::exists(QString::fromLocal8Bit(path)));
  EXPECT_EQ(FindWindow(cls), 0);
  WindowClass w;
  EXPECT_TRUE(w.Register(cls));
  EXPECT_EQ(FindWindow(cls), Self());
}

// A window whose socket file was taken away listens again at its place.
TEST_F(SuiteWindowTest, RemovedSocketIsMadeAgain) {
  const QString path = RuntimePath(kClass, QStringLiteral(".sock"));
  ASSERT_TRUE(QFile::remove(path));
  EXPECT_TRUE(WaitUntil([&] { return QFile::exists(path); }));
  EXPECT_TRUE(OffThread([] { return SendMessage(kClass, Self(), 0x869, 1, 2); }));
  EXPECT_EQ(got.count, 1);
}

TEST(SuiteWindow, ParseWindowHandle) {
  const struct {
    const char* arg;
    WindowHandle want;
  } cases[] = {{"4242", 4242},
               {"0", 0},
               {"", 0},
               {"-5", 0},
               {"12ab", 0},
               {" 12", 0},
               {"2147483647", 2147483647},
               {"2147483648", 0},
               {"99999999999", 0},
               {"/ReLoad", 0},
               {"/home/u/show.pad", 0}};
  for (const auto& c : cases) EXPECT_EQ(ParseWindowHandle(QString::fromLatin1(c.arg)), c.want) << c.arg;
}

TEST(SuiteStartup, SecondInstanceNotifiesTheRunningOne) {
  IsolatedRuntime();
  const QString cls = QStringLiteral("NvStartup_Class");
  NamedMutex first;
  ASSERT_TRUE(ClaimSingleInstance(first, {QStringLiteral("prog")}, cls, 0, {}));
  WindowClass w;
  ASSERT_TRUE(w.Register(cls));

  NamedMutex second;
  WindowHandle notified = 0;
  EXPECT_FALSE(ClaimSingleInstance(second, {QStringLiteral("prog"), QStringLiteral("/x")}, cls, 0,
                                   [&](WindowHandle h) { notified = h; }));
  EXPECT_EQ(notified, Self());

  // Without a window nothing is notified, and the start still ends.
  w.Unregister();
  notified = 0;
  EXPECT_FALSE(
      ClaimSingleInstance(second, {QStringLiteral("prog")}, cls, 0, [&](WindowHandle h) { notified = h; }));
  EXPECT_EQ(notified, 0);

  // "/ReLoad" with no window left: the new instance owns the mutex once the old one released it.
  first.Release();
  EXPECT_TRUE(ClaimSingleInstance(second, {QStringLiteral("prog"), QStringLiteral("1"), kReloadArgument}, cls,
                                  0, {}));
  EXPECT_TRUE(second.Owned());
}

// "/ReLoad" with a window that does not go: the wait ends and says why.
TEST(SuiteStartup, ReloadWaitIsBounded) {
  IsolatedRuntime();
  const QString cls = QStringLiteral("NvReloadStuck_Class");
  NamedMutex first;
  ASSERT_TRUE(first.Create(cls));
  WindowClass w;
  ASSERT_TRUE(w.Register(cls));
  static QStringList warnings;
  warnings.clear();
  const QtMessageHandler old =
      qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& m) { warnings << m; });
  NamedMutex second;
  WindowHandle notified = 0;
  // Off this thread: the window lives here and must keep accepting.
  const bool claimed = OffThread([&] {
    return ClaimSingleInstance(
        second, {QStringLiteral("prog"), QStringLiteral("1"), kReloadArgument}, cls, 0,
        [&](WindowHandle h) { notified = h; }, 300);
  });
  qInstallMessageHandler(old);
  EXPECT_FALSE(claimed);
  EXPECT_EQ(notified, Self());  // the running one is woken instead
  ASSERT_FALSE(warnings.filter(QStringLiteral("did not close within 1 s")).isEmpty())
      << warnings.join('\n').toStdString();
}
