#pragma once
// HTTP GET and ranged GET for the programs, over QNetworkAccessManager on the
// calling thread: every request is asynchronous and ends with one callback on
// that thread, so no worker thread is needed. Each request has a transfer
// time-out (no data for that long ends it) and goes through the proxy the
// program chose (the system's by default).
#include <QByteArray>
#include <QNetworkProxy>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <functional>

class QIODevice;
class QNetworkAccessManager;
class QNetworkReply;

namespace nv::net {

// A proxy the user set ("host:port"); Use is false when there is none.
struct TProxySetting {
  bool Use = false;
  QString Host;
  quint16 Port = 0;
};

// The proxy of a setting made of an enable flag and "host:port": the host
// is the text before the first ":" without blanks, the port the number
// after it (80 when missing or not a port). An empty host switches it off.
TProxySetting ParseProxySetting(bool enabled, const QString& server);

// Only http and https addresses are ever requested.
bool IsWebAddress(const QUrl& url);
// An address a program may use for its own services: https, or plain http
// to this machine (a stand-in server).
bool IsServiceAddress(const QUrl& url);

struct TGetRequest {
  QUrl Url;
  int TimeoutMs = 30000;
  // The whole request's limit, 0 for none: the transfer time-out restarts
  // on every byte, so a server that trickles would hold a request forever.
  int DeadlineMs = 0;
  qint64 MaxBytes = 8 * 1024 * 1024;  // a larger body fails the request
  QByteArray UserAgent;
  QByteArray Referer;
};

struct TGetResult {
  bool Ok = false;  // a 2xx answer with the whole body
  int Status = 0;  // HTTP status; 0 when none came
  QByteArray Body;
  QString Error;  // what went wrong, for the user
};

// One byte range of a resource written to a device as it arrives.
struct TRangeRequest {
  QUrl Url;
  qint64 First = 0, Last = 0;  // inclusive
  qint64 TotalSize = -1;  // the size the answer must announce; -1: any
  int TimeoutMs = 30000;
};

struct TRangeResult {
  bool Ok = false;  // a 206 answer for exactly the range, every byte written
  int Status = 0;
  qint64 Written = 0;  // bytes written to the device
  QString Error;
};

class THttpClient : public QObject {
  Q_OBJECT
 public:
  explicit THttpClient(QObject* parent = nullptr);
  ~THttpClient() override;

  // The proxy of later requests: the given one, or the system's when unset.
  void SetProxy(const TProxySetting& proxy);

  // A handle of a running request; Abort ends it with a failure (its
  // callback still runs once, unless the client is gone).
  using Handle = QPointer<QNetworkReply>;
  static void Abort(const Handle& h);

  // GET into memory. done runs on this object's thread.
  Handle Get(const TGetRequest& req, std::function<void(const TGetResult&)> done);

  // GET of one byte range into dev, from its current position. Bytes are
  // written only after the answer proved to be the range asked for; progress
  // gets the bytes written so far.
  Handle GetRange(const TRangeRequest& req, QIODevice* dev, std::function<void(qint64 written)> progress,
                  std::function<void(const TRangeResult&)> done);

  QNetworkAccessManager* Manager() const { return nam_; }

 private:
  QNetworkAccessManager* nam_;
};

// "bytes 0-332/1000" -> first, last, total (total -1 for "*"); false when
// malformed.
bool ParseContentRange(const QByteArray& value, qint64* first, qint64* last, qint64* total);

}  // namespace nv::net
