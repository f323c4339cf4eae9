#pragma once
// The tools and helper programs the tests start, through posix_spawn, with
// the few QProcess calls the tests use. Qt starts a process with vfork and
// runs its own code in the child on this process's memory: under
// ThreadSanitizer the child enters the sanitizer's hooks as the thread that
// started it and never leaves them (it execs), so from then on that thread's
// locks go unseen and data it reads under a lock is reported as raced (a
// program that runs many tests fails in the tests after a tool was started).
// The C library's spawn runs none of the sanitizer's hooks in the child.
#include <QByteArray>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

class ToolProcess {
 public:
  ToolProcess() = default;
  ToolProcess(const ToolProcess&) = delete;
  ToolProcess& operator=(const ToolProcess&) = delete;
  ~ToolProcess() {
    kill();
    Reap(true);
    for (int& fd : fds_) Close(fd);
    Close(stdin_);
  }

  void setProcessEnvironment(const QProcessEnvironment& env) { env_ = env.toStringList(); }

  // Starts program (looked up in PATH). Its standard input stays open, with
  // nothing written, until this object goes (a helper may wait for its end).
  bool start(const QString& program, const QStringList& args) {
    int in[2], out[2], err[2];
    if (pipe2(in, O_CLOEXEC) != 0) return false;
    if (pipe2(out, O_CLOEXEC) != 0 || pipe2(err, O_CLOEXEC) != 0) return false;  // the test fails anyway
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_adddup2(&fa, out[1], 1);
    posix_spawn_file_actions_adddup2(&fa, err[1], 2);
    std::vector<std::string> argStore{program.toStdString()}, envStore;
    for (const QString& a : args) argStore.push_back(a.toStdString());
    for (const QString& e : env_) envStore.push_back(e.toStdString());
    std::vector<char*> argv, envp;
    for (std::string& a : argStore) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (std::string& e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    const int r = posix_spawnp(&pid_, argStore[0].c_str(), &fa, nullptr, argv.data(),
                               env_.isEmpty() ? environ : envp.data());
    posix_spawn_file_actions_destroy(&fa);
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    stdin_ = in[1];
    fds_[0] = out[0];
    fds_[1] = err[0];
    if (r != 0) {
      pid_ = -1;
      for (int& fd : fds_) Close(fd);
      Close(stdin_);
      return false;
    }
    return true;
  }
  bool waitForStarted() const { return pid_ > 0; }
  qint64 processId() const { return pid_ > 0 ? pid_ : 0; }

  // Reads both outputs until the program has ended, at most ms.
  bool waitForFinished(int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (fds_[0] >= 0 || fds_[1] >= 0) {
      const qint64 left = ms - t.elapsed();
      if (left <= 0 || !Pump(int(left), false)) break;
    }
    while (!Reap(false) && t.elapsed() < ms) usleep(1000);
    return done_;
  }
  // Whether standard output has something to read within ms.
  bool waitForReadyRead(int ms = 30000) {
    QElapsedTimer t;
    t.start();
    while (buffers_[0].isEmpty() && fds_[0] >= 0) {
      const qint64 left = ms - t.elapsed();
      if (left <= 0 || !Pump(int(left), true)) break;
    }
    return !buffers_[0].isEmpty();
  }
  QByteArray readLine() {
    const qsizetype end = buffers_[0].indexOf('\n');
    const QByteArray line = buffers_[0].left(end < 0 ? buffers_[0].size() : end + 1);
    buffers_[0].remove(0, line.size());
    return line;
  }
  QByteArray readAllStandardOutput() { return Take(0); }
  QByteArray readAllStandardError() { return Take(1); }

  void kill() {
    if (pid_ > 0 && !done_) ::kill(pid_, SIGKILL);
  }
  int exitCode() const { return done_ && WIFEXITED(status_) ? WEXITSTATUS(status_) : -1; }
  QProcess::ExitStatus exitStatus() const {
    return done_ && WIFEXITED(status_) ? QProcess::NormalExit : QProcess::CrashExit;
  }

 private:
  static void Close(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
  }
  // Waits up to ms for output, reads what came; false when nothing came.
  bool Pump(int ms, bool outOnly) {
    pollfd p[2];
    int n = 0;
    for (int i = 0; i < 2; ++i)
      if (fds_[i] >= 0 && (!outOnly || i == 0)) p[n++] = {fds_[i], POLLIN, 0};
    if (n == 0 || poll(p, nfds_t(n), ms) <= 0) return false;
    for (int k = 0; k < n; ++k) {
      if (p[k].revents == 0) continue;
      const int i = p[k].fd == fds_[0] ? 0 : 1;
      char chunk[65536];
      const ssize_t got = ::read(fds_[i], chunk, sizeof chunk);
      if (got > 0) buffers_[i].append(chunk, got);
      else Close(fds_[i]);
    }
    return true;
  }
  QByteArray Take(int i) {
    pollfd p{fds_[i], POLLIN, 0};
    while (fds_[i] >= 0 && poll(&p, 1, 0) > 0) {
      char chunk[65536];
      const ssize_t got = ::read(fds_[i], chunk, sizeof chunk);
      if (got <= 0) {
        Close(fds_[i]);
        break;
      }
      buffers_[i].append(chunk, got);
    }
    QByteArray all;
    all.swap(buffers_[i]);
    return all;
  }
  bool Reap(bool wait) {
    if (pid_ <= 0 || done_) return done_;
    if (waitpid(pid_, &status_, wait ? 0 : WNOHANG) == pid_) done_ = true;
    return done_;
  }

  pid_t pid_ = -1;
  int fds_[2] = {-1, -1};  // standard output, standard error
  int stdin_ = -1;
  QByteArray buffers_[2];
  QStringList env_;
  int status_ = 0;
  bool done_ = false;
};
