/*
 * Tests the HTTP client against a loopback test server: plain gets with their headers and
 * refusals, time-outs from a silent and a trickling server, ranged gets written into a buffer, and
 * the parsing of proxy settings and address checks. The client answers through callbacks, so Get
 * turns a request into a blocking call by running the Qt event loop in WaitFor until its callback
 * sets a flag. Each test builds its own server and client, so no state is shared between tests.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include "platform/net/http.h"
#include "tests/common/loopback_http.h"

namespace {

using nv::net::THttpClient;

// Runs the event loop until flag is set (or a minute passed).
void WaitFor(const bool& flag) {
  // If the flag never comes, the failed ASSERT returns only from WaitFor, and the caller goes on
  // with the result it has.
  QElapsedTimer t;
  t.start();
  while (!flag && t.elapsed() < 60000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  ASSERT_TRUE(flag);
}

// The callback copies the result and sets done; WaitFor keeps this frame alive until then.
nv::net::TGetResult Get(THttpClient& c, const nv::net::TGetRequest& req) {
  nv::net::TGetResult out;
  bool done = false;
  c.Get(req, [&](const nv::net::TGetResult& r) {
    out = r;
    done = true;
  });
  WaitFor(done);
  return out;
}

TEST(Http, GetAnswersBodyHeadersAndRefusals) {
  nvtest::TLoopbackHttp server;
  server.Resources["/reply"].Body = "0120991231&u=x";
  server.Resources["/big"].Body = QByteArray(5000, 'x');
  server.Resources["/gone"] = {"missing", 500};
  THttpClient c;
  nv::net::TGetRequest req;
  req.Url = server.Url("/reply?id=50&aid=0");
  req.UserAgent = "Agent/1";
  req.Referer = "https://example.org/";
  auto r = Get(c, req);
  EXPECT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.Body, "0120991231&u=x");
  EXPECT_EQ(server.Requests.last(), "/reply?id=50&aid=0");
  EXPECT_EQ(server.LastHeaders.value("user-agent"), "Agent/1");
  EXPECT_EQ(server.LastHeaders.value("referer"), "https://example.org/");

  // Failures: a server error, a body over the limit, a missing path, an
  // address that is not a web address. None hands back a body.
  struct Case {
    QUrl url;
    qint64 max;
  };
  // Each case allows 1000 bytes, so the 5000-byte /big body is over the limit, while /gone fails
  // with its status of 500.
  for (const Case& k : {Case{server.Url("/gone"), 1000}, Case{server.Url("/big"), 1000},
                        Case{server.Url("/nothing"), 1000}, Case{QUrl("file:///etc/passwd"), 1000}}) {
    req.Url = k.url;
    req.MaxBytes = k.max;
    r = Get(c, req);
    EXPECT_FALSE(r.Ok) << k.url.toString().toStdString();
    EXPECT_TRUE(r.Body.isEmpty());
    EXPECT_FALSE(r.Error.isEmpty());
  }
}

TEST(Http, SilentServerEndsWithTimeOut) {
  nvtest::TLoopbackHttp server;
  server.Resources["/slow"].Silent = true;
  THttpClient c;
  nv::net::TGetRequest req;
  req.Url = server.Url("/slow");
  req.TimeoutMs = 300;
  const auto r = Get(c, req);
  EXPECT_FALSE(r.Ok);
  EXPECT_EQ(r.Error, "The server did not answer in time");
}

// A server that sends a byte now and then restarts the transfer time-out
// each time: the request's deadline ends it all the same.
TEST(Http, TricklingServerEndsAtTheDeadline) {
  nvtest::TLoopbackHttp server;
  server.Resources["/trickle"].Body = QByteArray(200, 'x');
  // With 200 bytes at one every 50 ms, the gap never reaches the 1000 ms time-out, so only the 500
  // ms deadline can end the request.
  server.Resources["/trickle"].TrickleMs = 50;  // 10 s for the whole body
  THttpClient c;
  nv::net::TGetRequest req;
  req.Url = server.Url("/trickle");
  req.TimeoutMs = 1000;
  req.DeadlineMs = 500;
  const auto r = Get(c, req);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.Body.isEmpty());
  EXPECT_EQ(r.Error, "The server did not answer in time");
}

TEST(Http, RangedGetWritesOnlyTheRangeAskedFor) {
  QByteArray body(1000, '\0');
  for (int i = 0; i < body.size(); ++i) body[i] = char(i * 7);
  struct Case {
    const char* name;
    bool ranges;
    qint64 cut, total;
    bool ok;
    qint64 written;
  };
  // clang-format off
  const Case cases[] = {
      {"range",          true,  -1, 1000, true,  334},
      {"ignores ranges", false, -1, 1000, false, 0},
      {"cut short",      true,  100, 1000, false, 100},
      {"other size",     true,  -1, 999,  false, 0},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    nvtest::TLoopbackHttp server;
    server.Resources["/f"] = {body, 200, k.ranges, k.cut, false};
    THttpClient c;
    QBuffer dev;
    dev.open(QIODevice::WriteOnly);
    nv::net::TRangeRequest req{server.Url("/f"), 333, 666, k.total, 30000};
    nv::net::TRangeResult res;
    bool done = false;
    qint64 lastProgress = 0;
    c.GetRange(
        req, &dev, [&](qint64 n) { lastProgress = n; },
        [&](const nv::net::TRangeResult& r) {
          res = r;
          done = true;
        });
    WaitFor(done);
    EXPECT_EQ(server.RangeHeaders.last(), "bytes=333-666");
    EXPECT_EQ(res.Ok, k.ok) << res.Error.toStdString();
    EXPECT_EQ(res.Written, k.written);
    // Whatever was written must be the start of the asked range, and the last progress report
    // equals that count.
    EXPECT_EQ(dev.data(), body.mid(333, k.written));
    EXPECT_EQ(lastProgress, k.written);
  }
}

TEST(Http, ProxySettingAndServiceAddresses) {
  struct P {
    bool enabled;
    const char* server;
    bool use;
    const char* host;
    int port;
  };
  // clang-format off
  const P proxies[] = {
      {true,  "proxy.lan:8080",   true,  "proxy.lan", 8080},
      {true,  " proxy .lan :3128", true, "proxy.lan", 3128},
      {true,  "proxy.lan",        false, "",          0},
      {true,  ":8080",            false, "",          8080},
      {false, "proxy.lan:8080",   false, "",          0},
  };
  // clang-format on
  for (const P& p : proxies) {
    // The cases show that spaces are dropped from host and port, that a host needs a port and a
    // port needs a host, and that a disabled setting is never used.
    const auto s = nv::net::ParseProxySetting(p.enabled, p.server);
    EXPECT_EQ(s.Use, p.use) << p.server;
    if (p.use) {
      EXPECT_EQ(s.Host, p.host);
      EXPECT_EQ(s.Port, p.port);
    }
  }
  // The same host counts over https with a path but not over plain http at its root; loopback
  // hosts count over http but not over ftp.
  EXPECT_TRUE(nv::net::IsServiceAddress(QUrl("https://update.example.com/update/index.php")));
  EXPECT_TRUE(nv::net::IsServiceAddress(QUrl("http://127.0.0.1:8080/x")));
  EXPECT_TRUE(nv::net::IsServiceAddress(QUrl("http://localhost/x")));
  EXPECT_FALSE(nv::net::IsServiceAddress(QUrl("http://update.example.com/")));
  EXPECT_FALSE(nv::net::IsServiceAddress(QUrl("ftp://127.0.0.1/")));
  EXPECT_FALSE(nv::net::IsWebAddress(QUrl("javascript:alert(1)")));
}

}  // namespace
