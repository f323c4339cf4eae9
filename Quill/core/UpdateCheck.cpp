/*
 * Builds the update request, reads the reply and runs the check. Start marks the check running and
 * calls Request, whose completion handler parses the body. On the first invalid or failed reply,
 * the handler switches CurrentHost to the fallback for good and requests once more before emitting
 * Finished. Host values from the settings are kept only when they pass IsServiceAddress.
 */
#include "Quill/core/UpdateCheck.h"

#include <QRegularExpression>
#include <QUrlQuery>

#include "Quill/core/QuillState.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/net/http.h"

namespace quill {

namespace {
// The largest reply body the request accepts.
constexpr qint64 kMaxReplyBytes = 64 * 1024;

QString Host(const nv::IniFile& ini, const char* key, const char* def) {
  const QString v = ini.ReadString(QStringLiteral("Online"), QString::fromLatin1(key)).trimmed();
  // A trailing path delimiter is dropped, so appending "/update/getnewver.php" gives no doubled
  // slash.
  return !v.isEmpty() && nv::net::IsServiceAddress(QUrl(v)) ? nv::ExcludeTrailingPathDelimiter(v)
                                                            : QString::fromLatin1(def);
}
}  // namespace

TUpdateHosts ReadUpdateHosts(const QString& settingsFile) {
  nv::IniFile ini;
  if (!settingsFile.isEmpty()) ini.Load(settingsFile);  // unreadable: the defaults
  return {Host(ini, "ServiceHost", kServiceHost), Host(ini, "ServiceHost2", kFallbackServiceHost)};
}

QUrl UpdateRequestUrl(const QString& host, int version, const QString& os, int tid) {
  QUrl u(host + QStringLiteral("/update/getnewver.php"));
  QUrlQuery q;
  const QList<std::pair<QString, QString>> items = {{"id", QString::number(kQuillProductId)},
                                                    {"aid", "0"},
                                                    {"ver", QString::number(version)},
                                                    {"os", os},
                                                    {"refer", "client"},
                                                    {"tid", QString::number(tid)}};
  // Each value is percent-encoded here, so an os text holding spaces or "&" cannot split the
  // query.
  for (const auto& [k, v] : items) q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
  u.setQuery(q);
  return u;
}

TQuillUpdateReply ParseQuillUpdateReply(const QString& reply, int programVersion) {
  TQuillUpdateReply r;
  static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
  // Characters 3 to 10 must be exactly eight digits. For example, with programVersion 20150201,
  // "xx20150301&u=..." gives Version 20150301 and Newer true.
  const QString ver = reply.mid(2, 8);
  if (!digits.match(ver).hasMatch()) return r;
  r.Valid = true;
  r.Version = ver.toInt();
  r.Newer = r.Version > programVersion;
  // Everything up to and including the first "&u=" is cut (the first two
  // characters when there is none); the page runs to the next "&".
  const qsizetype u = reply.indexOf(QLatin1String("&u="));
  const QString rest = u < 0 ? reply.mid(2) : reply.mid(u + 3);
  const qsizetype amp = rest.indexOf('&');
  r.PageHint = amp < 0 ? rest : rest.left(amp);
  const QUrl page(r.PageHint.trimmed().toLower(), QUrl::StrictMode);
  if (nv::net::IsWebAddress(page)) r.Page = page;
  r.CloseProgram = rest.contains(QLatin1String("&j=1"));
  return r;
}

TUpdateCheck::TUpdateCheck(const TUpdateHosts& hosts, const QString& os, QObject* parent)
    : QObject(parent), hosts_(hosts), os_(os), http_(new nv::net::THttpClient(this)) {}

void TUpdateCheck::Start() {
  // A second Start during a check, including its retry, is ignored.
  if (running_) return;
  running_ = true;
  Request();
}

void TUpdateCheck::Request() {
  nv::net::TGetRequest req;
  req.Url = UpdateRequestUrl(CurrentHost(), kQuillProgramVersion, os_, 0);
  req.TimeoutMs = timeoutMs_;
  req.DeadlineMs = timeoutMs_;
  req.MaxBytes = kMaxReplyBytes;
  // secure is taken from the URL when each request is made, so the fallback request works out its
  // own.
  auto done = [this, secure = req.Url.scheme() == QLatin1String("https")](const nv::net::TGetResult& res) {
    const TQuillUpdateReply r = res.Ok
                                    ? ParseQuillUpdateReply(QString::fromUtf8(res.Body), kQuillProgramVersion)
                                    : TQuillUpdateReply{};
    if (!r.Valid && !fallbackUsed_) {
      // One silent retry on the fallback host, which stays for the run.
      fallbackUsed_ = true;
      Request();
      return;
    }
    running_ = false;
    emit Finished(r, secure && r.Valid);
  };
  // An address that fails the check is treated as a failed GET, so it still goes through the
  // fallback retry.
  if (!nv::net::IsServiceAddress(req.Url)) {
    done(nv::net::TGetResult{});
    return;
  }
  http_->Get(req, done);
}

}  // namespace quill
