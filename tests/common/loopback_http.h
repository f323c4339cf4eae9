#pragma once
// A tiny HTTP/1.1 server on 127.0.0.1 for tests of the network code: serves
// bodies by path, answers byte ranges (or ignores them), can cut a body
// short, trickle it or stay silent, and records the requests it got. GUI thread only.
#include <QHash>
#include <QRegularExpression>
#include <QStringList>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>
#include <memory>
#include <QUrl>

namespace nvtest {

class TLoopbackHttp : public QObject {
 public:
  struct Resource {
    QByteArray Body;
    int Status = 200;
    bool Ranges = true;  // answer a Range header with 206
    qint64 CutAfter = -1;  // send only this many body bytes, then close
    bool HoldAfterCut = false;  // after CutAfter bytes keep the connection open, silent
    bool Silent = false;  // never answer
    int TrickleMs = 0;  // > 0: one body byte each this many ms
  };
  QHash<QString, Resource> Resources;  // by path, without the query
  QStringList Requests;  // "path?query" of each request
  QStringList RangeHeaders;  // the Range header of each request ("" when none)
  QHash<QString, QByteArray> LastHeaders;  // lower-case names of the last request

  TLoopbackHttp() {
    connect(&server_, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* s = server_.nextPendingConnection()) {
        connect(s, &QTcpSocket::readyRead, this, [this, s] { OnRead(s); });
        connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
      }
    });
    server_.listen(QHostAddress::LocalHost);
  }
  QUrl Url(const QString& pathAndQuery) const {
    return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(server_.serverPort()).arg(pathAndQuery));
  }

 private:
  void OnRead(QTcpSocket* s) {
    QByteArray& buf = buffers_[s];
    buf += s->readAll();
    const qsizetype end = buf.indexOf("\r\n\r\n");
    if (end < 0) return;
    const QList<QByteArray> lines = buf.left(end).split('\n');
    buffers_.remove(s);
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    const QString target = QString::fromLatin1(first.value(1));
    LastHeaders.clear();
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const qsizetype c = lines[i].indexOf(':');
      if (c > 0)
        LastHeaders[QString::fromLatin1(lines[i].left(c).trimmed().toLower())] =
            lines[i].mid(c + 1).trimmed();
    }
    Requests << target;
    const QByteArray range = LastHeaders.value("range");
    RangeHeaders << QString::fromLatin1(range);
    const QString path = target.section('?', 0, 0);
    if (!Resources.contains(path)) {
      Send(s, 404, "Not Found", {}, {}, -1);
      return;
    }
    const Resource& r = Resources[path];
    if (r.Silent) return;
    static const QRegularExpression re(QStringLiteral("^bytes=(\\d+)-(\\d+)$"));
    const auto m = re.match(QString::fromLatin1(range));
    if (r.Status == 200 && r.Ranges && m.hasMatch()) {
      const qint64 a = m.captured(1).toLongLong(),
                   b = std::min<qint64>(m.captured(2).toLongLong(), r.Body.size() - 1);
      if (a > b) {
        Send(s, 416, "Range Not Satisfiable", {}, {}, -1);
        return;
      }
      const QByteArray cr =
          QStringLiteral("Content-Range: bytes %1-%2/%3\r\n").arg(a).arg(b).arg(r.Body.size()).toLatin1();
      Send(s, 206, "Partial Content", cr, r.Body.mid(a, b - a + 1), r.CutAfter, r.HoldAfterCut);
      return;
    }
    if (r.TrickleMs > 0) {
      Trickle(s, r.Body, r.TrickleMs);
      return;
    }
    Send(s, r.Status, r.Status == 200 ? "OK" : "Error", {}, r.Body, r.CutAfter);
  }
  void Trickle(QTcpSocket* s, const QByteArray& body, int everyMs) {
    s->write("HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(body.size()) +
             "\r\nConnection: close\r\n\r\n");
    auto* t = new QTimer(s);
    auto sent = std::make_shared<qsizetype>(0);
    connect(t, &QTimer::timeout, s, [s, t, body, sent] {
      s->write(body.mid((*sent)++, 1));
      if (*sent >= body.size()) {
        t->stop();
        s->disconnectFromHost();
      }
    });
    t->start(everyMs);
  }
  static void Send(QTcpSocket* s, int status, const QByteArray& reason, const QByteArray& extra,
                   const QByteArray& body, qint64 cutAfter, bool hold = false) {
    QByteArray head = "HTTP/1.1 " + QByteArray::number(status) + " " + reason + "\r\n" + extra +
                      "Content-Length: " + QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n";
    s->write(head);
    s->write(cutAfter >= 0 ? body.left(cutAfter) : body);
    s->flush();
    if (!(hold && cutAfter >= 0)) s->disconnectFromHost();
  }
  QTcpServer server_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

}  // namespace nvtest
