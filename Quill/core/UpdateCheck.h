#pragma once
// Quillet's update check without a window: the service addresses (settings
// whose defaults are the maker's hosts), the request address, the reading
// of the reply, and the check itself on the program's HTTP client: one GET
// with a 30-second time-out, then the fallback host once for the rest of the
// run. The request runs on the calling thread's event loop; Finished is
// emitted on that thread.
#include <QObject>
#include <QString>
#include <QUrl>

namespace nv::net {
class THttpClient;
}

namespace quill {

inline constexpr int kQuillProgramVersion = 20150201;
inline constexpr int kQuillProductId = 201;

// [Online] ServiceHost and ServiceHost2 of the settings file. Only https
// (or plain http to this machine, for stand-in servers) is used; any other
// value falls back to the default.
struct TUpdateHosts {
  QString Primary, Fallback;
};
TUpdateHosts ReadUpdateHosts(const QString& settingsFile);

// host + /update/getnewver.php?id=201&aid=0&ver=..&os=..&refer=client&tid=..
QUrl UpdateRequestUrl(const QString& host, int version, const QString& os, int tid);

struct TQuillUpdateReply {
  bool Valid = false;  // characters 3 to 10 are a version number
  int Version = 0;
  bool Newer = false;  // Version > the running program's
  QString PageHint;  // the text after "&u=" up to the next "&"
  QUrl Page;  // PageHint lower-cased, only when it is an http(s) address
  bool CloseProgram = false;  // "&j=1" after the "&u=" field
};
TQuillUpdateReply ParseQuillUpdateReply(const QString& reply, int programVersion);

// One check, with the silent retry on the fallback host after a failure.
class TUpdateCheck : public QObject {
  Q_OBJECT
 public:
  TUpdateCheck(const TUpdateHosts& hosts, const QString& os, QObject* parent = nullptr);
  void SetTimeoutMs(int ms) { timeoutMs_ = ms; }
  bool Running() const { return running_; }
  bool FallbackUsed() const { return fallbackUsed_; }
  // The host checks go to now (the fallback once a check failed).
  QString CurrentHost() const { return fallbackUsed_ ? hosts_.Fallback : hosts_.Primary; }
  // Starts a check; does nothing while one runs.
  void Start();

 signals:
  // A reply was read (Valid), or both hosts failed (not Valid). secure:
  // the reply came over https, whose certificate the client verified.
  void Finished(const TQuillUpdateReply& reply, bool secure);

 private:
  void Request();
  TUpdateHosts hosts_;
  QString os_;
  int timeoutMs_ = 30000;
  bool running_ = false;
  bool fallbackUsed_ = false;
  nv::net::THttpClient* http_;
};

}  // namespace quill
