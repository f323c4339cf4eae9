/*
 * Sends GET and ranged GET requests through one QNetworkAccessManager owned by THttpClient, whose
 * proxy factory SetProxy replaces and which sends no request for this machine through a proxy. Get
 * gathers the body into a result shared by its handlers and fails it on a network error, a non-2xx
 * status, the deadline or the size cap. GetRange checks the 206 answer and its Content-Range
 * before writing to the device. Both answer an invalid request with a queued callback and an empty
 * handle; otherwise the reply's finished handler runs done and schedules the reply's deletion.
 */
#include "platform/net/http.h"

#include <QHostAddress>
#include <QIODevice>
#include <QNetworkAccessManager>
#include <QNetworkProxyFactory>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimer>
#include <memory>

namespace nv::net {

namespace {

bool IsLoopbackHost(const QString& host) {
  if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0) return true;
  const QHostAddress a(host);
  return !a.isNull() && a.isLoopback();
}

// The user's proxy when one is set, else the system's; never a proxy for
// this machine itself.
class TProxyFactory : public QNetworkProxyFactory {
 public:
  TProxySetting Setting;
  // Loopback is checked first, so even a user-set proxy is never used for this machine; after that
  // comes the user's setting, then the system's answer.
  QList<QNetworkProxy> queryProxy(const QNetworkProxyQuery& query) override {
    if (IsLoopbackHost(query.peerHostName())) return {QNetworkProxy(QNetworkProxy::NoProxy)};
    if (Setting.Use) return {QNetworkProxy(QNetworkProxy::HttpProxy, Setting.Host, Setting.Port)};
    return systemProxyForQuery(query);
  }
};

QNetworkRequest MakeRequest(const QUrl& url, int timeoutMs) {
  QNetworkRequest r(url);
  r.setTransferTimeout(timeoutMs);
  // Redirects are followed at most five times, and never from https to plain http.
  r.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
  r.setMaximumRedirectsAllowed(5);
  return r;
}

// With no HTTP answer the attribute is invalid and toInt gives 0, the "none came" status.
int StatusOf(QNetworkReply* r) { return r->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(); }

QString ErrorText(QNetworkReply* r) {
  // A cancelled reply reads as a time-out too, including one ended through Abort; the deadline and
  // size limit set their own Error first, so this text is not reached for them.
  if (r->error() == QNetworkReply::OperationCanceledError || r->error() == QNetworkReply::TimeoutError)
    return QStringLiteral("The server did not answer in time");
  return r->errorString();
}

}  // namespace

TProxySetting ParseProxySetting(bool enabled, const QString& server) {
  TProxySetting p;
  // Only the first colon splits: "proxy.local:8080" gives port 8080, "proxy.local:x" port 80, and
  // "proxy.local" with no colon returns the unset setting.
  const qsizetype colon = server.indexOf(':');
  if (!enabled || colon < 0) return p;
  p.Host = server.left(colon).remove(' ').remove('\t');
  bool ok = false;
  const uint port = server.mid(colon + 1).trimmed().toUInt(&ok);
  p.Port = ok && port > 0 && port <= 65535 ? quint16(port) : 80;
  p.Use = !p.Host.isEmpty();
  return p;
}

bool IsWebAddress(const QUrl& url) {
  return url.isValid() && !url.host().isEmpty() &&
         (url.scheme() == QLatin1String("http") || url.scheme() == QLatin1String("https"));
}

bool IsServiceAddress(const QUrl& url) {
  if (!IsWebAddress(url)) return false;
  return url.scheme() == QLatin1String("https") || IsLoopbackHost(url.host());
}

// Example: "bytes 0-332/1000" leaves rest "0-332/1000", dash 1, slash 5, so first 0, last 332,
// total 1000, and 332 < 1000 passes; dash <= 0 rejects an empty first, and slash <= dash + 1
// rejects an empty last or a missing slash.
bool ParseContentRange(const QByteArray& value, qint64* first, qint64* last, qint64* total) {
  const QByteArray v = value.trimmed();
  if (!v.startsWith("bytes ")) return false;
  const QByteArray rest = v.mid(6).trimmed();
  const qsizetype dash = rest.indexOf('-'), slash = rest.indexOf('/');
  if (dash <= 0 || slash <= dash + 1) return false;
  bool ok1 = false, ok2 = false, ok3 = true;
  *first = rest.left(dash).toLongLong(&ok1);
  *last = rest.mid(dash + 1, slash - dash - 1).toLongLong(&ok2);
  const QByteArray t = rest.mid(slash + 1);
  *total = t == "*" ? -1 : t.toLongLong(&ok3);
  return ok1 && ok2 && ok3 && *first >= 0 && *last >= *first && (*total < 0 || *last < *total);
}

// The manager is a child of the client and goes with it; the manager takes ownership of each
// factory it is given.
THttpClient::THttpClient(QObject* parent) : QObject(parent), nam_(new QNetworkAccessManager(this)) {
  nam_->setProxyFactory(new TProxyFactory);
}

THttpClient::~THttpClient() {
  // Running requests end without their callbacks.
  for (QNetworkReply* r : nam_->findChildren<QNetworkReply*>()) {
    // Dropping the connections made with this as context keeps the abort's finished signal from
    // running done.
    r->disconnect(this);
    r->abort();
  }
}

void THttpClient::SetProxy(const TProxySetting& proxy) {
  auto* f = new TProxyFactory;
  f->Setting = proxy;
  nam_->setProxyFactory(f);
}

void THttpClient::Abort(const Handle& h) {
  if (h) h->abort();
}

THttpClient::Handle THttpClient::Get(const TGetRequest& req, std::function<void(const TGetResult&)> done) {
  // Shared by the deadline, readyRead and finished handlers of this one request, which all write
  // into it.
  auto result = std::make_shared<TGetResult>();
  if (!IsWebAddress(req.Url)) {
    result->Error = QStringLiteral("Not a web address: %1").arg(req.Url.toDisplayString());
    // Queued, so done runs from the event loop after Get returns, as for a real request.
    QMetaObject::invokeMethod(
        this, [done, result] { done(*result); }, Qt::QueuedConnection);
    return {};
  }
  QNetworkRequest r = MakeRequest(req.Url, req.TimeoutMs);
  if (!req.UserAgent.isEmpty()) r.setHeader(QNetworkRequest::UserAgentHeader, req.UserAgent);
  if (!req.Referer.isEmpty()) r.setRawHeader("Referer", req.Referer);
  QNetworkReply* reply = nam_->get(r);
  if (req.DeadlineMs > 0) {
    // A child of the reply, so it is deleted with it.
    auto* deadline = new QTimer(reply);
    deadline->setSingleShot(true);
    connect(deadline, &QTimer::timeout, reply, [reply, result] {
      if (result->Error.isEmpty()) result->Error = QStringLiteral("The server did not answer in time");
      reply->abort();
    });
    deadline->start(req.DeadlineMs);
  }
  const qint64 max = req.MaxBytes;
  // The cap is checked after appending, so Body may pass it by one chunk before the abort;
  // finished then clears it. A negative max means no limit, 0 fails on any byte.
  connect(reply, &QNetworkReply::readyRead, this, [reply, result, max] {
    result->Body += reply->readAll();
    if (max >= 0 && result->Body.size() > max) {
      result->Error = QStringLiteral("The answer is larger than %1 bytes").arg(max);
      reply->abort();
    }
  });
  connect(reply, &QNetworkReply::finished, this, [reply, result, done] {
    reply->deleteLater();
    result->Status = StatusOf(reply);
    if (result->Error.isEmpty()) {
      if (reply->error() != QNetworkReply::NoError) result->Error = ErrorText(reply);
      else if (result->Status < 200 || result->Status > 299)
        result->Error = QStringLiteral("The server answered %1").arg(result->Status);
    }
    // Takes what readyRead has not yet drained.
    if (result->Error.isEmpty()) result->Body += reply->readAll();
    result->Ok = result->Error.isEmpty();
    // A failed request never hands over a partial body.
    if (!result->Ok) result->Body.clear();
    done(*result);
  });
  return reply;
}

THttpClient::Handle THttpClient::GetRange(const TRangeRequest& req, QIODevice* dev,
                                          std::function<void(qint64)> progress,
                                          std::function<void(const TRangeResult&)> done) {
  auto result = std::make_shared<TRangeResult>();
  if (!IsWebAddress(req.Url) || req.First < 0 || req.Last < req.First) {
    result->Error = QStringLiteral("Not a valid request: %1").arg(req.Url.toDisplayString());
    QMetaObject::invokeMethod(
        this, [done, result] { done(*result); }, Qt::QueuedConnection);
    return {};
  }
  QNetworkRequest r = MakeRequest(req.Url, req.TimeoutMs);
  r.setRawHeader("Range", QStringLiteral("bytes=%1-%2").arg(req.First).arg(req.Last).toLatin1());
  // A compressed answer would not be the bytes of the range.
  r.setRawHeader("Accept-Encoding", "identity");
  QNetworkReply* reply = nam_->get(r);
  // Example: First 100, Last 199 give want 100.
  const qint64 want = req.Last - req.First + 1;
  // Shared by onData and the finished handler so the answer is checked exactly once.
  auto checked = std::make_shared<bool>(false);
  // The answer must be exactly the range asked for; anything else (a server
  // that ignores ranges and sends the whole file, another range) is refused
  // before a byte is written.
  auto check = [reply, result, req]() -> bool {
    result->Status = StatusOf(reply);
    qint64 f = 0, l = 0, t = 0;
    if (result->Status != 206)
      result->Error =
          QStringLiteral("The server does not send parts of the file (answer %1)").arg(result->Status);
    else if (!ParseContentRange(reply->rawHeader("Content-Range"), &f, &l, &t) || f != req.First ||
             l != req.Last || (req.TotalSize >= 0 && t != req.TotalSize))
      result->Error = QStringLiteral("The server sent another part of the file (%1)")
                          .arg(QString::fromLatin1(reply->rawHeader("Content-Range")));
    return result->Error.isEmpty();
  };
  auto onData = [=] {
    if (!*checked) {
      *checked = true;
      if (!check()) {
        reply->abort();
        return;
      }
    }
    if (!result->Error.isEmpty()) return;
    const QByteArray data = reply->readAll();
    // Example: want 100, Written 90 and a chunk of 20 make 110, refused before any of it is
    // written.
    if (result->Written + data.size() > want) {
      result->Error = QStringLiteral("The server sent more than the part");
      reply->abort();
      return;
    }
    // A short write counts as a failure too.
    if (dev->write(data) != data.size()) {
      result->Error = QStringLiteral("The part cannot be written: %1").arg(dev->errorString());
      reply->abort();
      return;
    }
    result->Written += data.size();
    if (progress) progress(result->Written);
  };
  connect(reply, &QNetworkReply::readyRead, this, onData);
  connect(reply, &QNetworkReply::finished, this, [=] {
    reply->deleteLater();
    // Data still unread when finished arrives goes through onData first, so it is checked and
    // written.
    if (result->Error.isEmpty() && reply->error() == QNetworkReply::NoError && reply->bytesAvailable() > 0)
      onData();
    if (result->Error.isEmpty()) {
      if (reply->error() != QNetworkReply::NoError) result->Error = ErrorText(reply);
      else if (!*checked && !check()) {
      } else if (result->Written != want)
        result->Error = QStringLiteral("The part ended after %1 of %2 bytes").arg(result->Written).arg(want);
    }
    // Keeps the status check() read; otherwise, as for a reply that failed before any data, it is
    // read here.
    if (result->Status == 0) result->Status = StatusOf(reply);
    result->Ok = result->Error.isEmpty();
    done(*result);
  });
  return reply;
}

}  // namespace nv::net
