#pragma once
// The listening end of a window class: a local socket that keeps listening.
//
// It accepts on the thread it lives on (the UI thread) and hands each new
// connection on. It never holds more than kMaxConnections at once: to make
// room it drops the connection that has waited longest without sending a
// byte, and a connection that sends nothing for kIdleTimeoutMs is dropped
// too. When accepting fails for lack of descriptors it makes room the same
// way, or pauses briefly; when the listening socket itself fails, or its file
// is removed or replaced, it listens again at the same path.
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalSocket;
class QSocketNotifier;
class QTimer;

namespace nv::suite {

class LocalListener : public QObject {
  Q_OBJECT
 public:
  static constexpr int kMaxConnections = 64;
  static constexpr int kIdleTimeoutMs = 2000;

  explicit LocalListener(QObject* parent = nullptr);
  ~LocalListener() override;

  // Listens at path (user-only access), replacing a file left there: the
  // caller makes sure no live listener owns it. *error says why not.
  bool Listen(const QString& path, QString* error);
  // Stops listening, removes the socket file and drops every connection.
  void Close();
  bool IsListening() const { return fd_ >= 0; }
  // How many connections are open now.
  int ConnectionCount();

 signals:
  // A new connection (a child of this object); the receiver reads and ends it.
  void NewConnection(QLocalSocket* socket);

 private:
  void OnReadable();
  bool OpenSocket(QString* error);
  void CloseSocket();
  // Drops the connection that has waited longest without sending anything.
  bool DropOldestIdle();
  void Relisten();
  void CheckSocketFile();

  QString path_;
  int fd_ = -1;
  quint64 inode_ = 0;
  QSocketNotifier* notifier_ = nullptr;
  QTimer* retry_ = nullptr;  // a paused accept, or a listen to try again
  QTimer* health_ = nullptr;  // the socket file is still ours
  QList<QPointer<QLocalSocket>> open_;  // in the order they came
};

}  // namespace nv::suite
