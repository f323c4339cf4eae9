#pragma once
// Every suite test binary keeps its locks and sockets in its own folder.
#include <QByteArray>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>

#include "platform/suite/runtime.h"

#include <chrono>
#include <cstring>
#include <functional>
#include <future>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

inline const QString& IsolatedRuntime() {
  static QTemporaryDir dir(QStringLiteral("/tmp/nvrt-XXXXXX"));
  static const bool set = [] {
    QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    qputenv("NORVANE_RUNTIME_DIR", dir.path().toLocal8Bit());
    return true;
  }();
  (void)set;
  static const QString path = dir.path();
  return path;
}

// Runs the event loop until pred holds or the time is up.
inline bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 20000) {
  QDeadlineTimer deadline(timeoutMs);
  while (!pred()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  }
  return true;
}

// Runs f on another thread while this (UI) thread keeps handling events.
template <typename F>
auto OffThread(F f) {
  auto fut = std::async(std::launch::async, f);
  EXPECT_TRUE(WaitUntil([&] { return fut.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return fut.get();
}

// Writes raw bytes to the socket of window class cls from another thread and
// answers whether the receiver closed the connection without an answer.
inline bool RawExchange(const QString& cls, const QByteArray& bytes) {
  return OffThread([cls, bytes] {
    const QByteArray path = nv::suite::RuntimePath(cls, QStringLiteral(".sock")).toLocal8Bit();
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un a{};
    a.sun_family = AF_UNIX;
    std::memcpy(a.sun_path, path.constData(), size_t(path.size()));
    if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
      ::close(fd);
      return false;
    }
    ::send(fd, bytes.constData(), size_t(bytes.size()), MSG_NOSIGNAL);
    ::shutdown(fd, SHUT_WR);
    char buf[64];
    timeval tv{20, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ssize_t n;
    ssize_t total = 0;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0) total += n;
    ::close(fd);
    return n == 0 && total == 0;
  });
}
