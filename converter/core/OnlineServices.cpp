/*
 * Reads the service addresses from the options file, builds the request and page addresses on
 * them, and parses the update and banner servers' text replies into TUpdateReply and TBannerReply.
 * Update reply fields are found by their "&key=" markers through Field. The settings-file readers
 * load the file themselves, and CheckFirstRun also writes today's date back into it.
 * MakeDownloadPlan splits a checked update size into byte ranges. IsProgramForThisSystem matches a
 * downloaded file's ELF header against this build's class, byte order and machine.
 */
#include "converter/core/OnlineServices.h"

#include <QRegularExpression>
#include <QUrlQuery>
#include <elf.h>

#include "converter/core/Languages.h"
#include "platform/base/codepage.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"

namespace zentor {

namespace {

// The upper bound on an update's size. The first factor is qint64, so the product is computed
// without int overflow.
constexpr qint64 kMaxUpdateSize = qint64(2) * 1024 * 1024 * 1024;

// A trimmed value is used only when it is non-empty and passes IsServiceAddress. It loses its
// trailing delimiter, so appending a path that starts with "/" gives no double slash. Anything
// else yields def.
QString ServiceHost(const nv::IniFile& ini, const char* key, const QString& def) {
  const QString v = ini.ReadString(QStringLiteral("Online"), QString::fromLatin1(key)).trimmed();
  const QUrl u(v);
  return !v.isEmpty() && nv::net::IsServiceAddress(u) ? nv::ExcludeTrailingPathDelimiter(v) : def;
}

// Each value is percent-encoded before it is added, so an "&" or "=" inside it cannot start a new
// query item.
QUrl WithQuery(const QString& host, const QString& path, const QList<std::pair<QString, QString>>& items) {
  QUrl u(host + path);
  QUrlQuery q;
  for (const auto& [k, v] : items) q.addQueryItem(k, QString::fromLatin1(QUrl::toPercentEncoding(v)));
  u.setQuery(q);
  return u;
}

// The text after key up to the next "&" (or the end).
QString Field(const QString& reply, const QString& key) {
  // Only the first occurrence counts. For "&s=12&tc=3" with key "&tc=" the result is "3". A
  // missing key gives an empty string, which the callers' number conversions reject.
  const qsizetype at = reply.indexOf(key);
  if (at < 0) return {};
  const qsizetype from = at + key.size();
  const qsizetype end = reply.indexOf('&', from);
  return (end < 0 ? reply.mid(from) : reply.mid(from, end - from)).trimmed();
}

// The ELF machine code of the architecture this is built for, or 0 when none of the listed ones
// applies. IsProgramForThisSystem never accepts 0.
uint16_t ThisMachine() {
#if defined(__x86_64__)
  return EM_X86_64;
#elif defined(__aarch64__)
  return EM_AARCH64;
#elif defined(__i386__)
  return EM_386;
#elif defined(__arm__)
  return EM_ARM;
#elif defined(__riscv)
  return EM_RISCV;
#elif defined(__powerpc64__)
  return EM_PPC64;
#elif defined(__s390x__)
  return EM_S390;
#else
  return 0;
#endif
}

}  // namespace

// A missing or unloadable options file leaves every default. Each key falls back to its own
// default on its own.
TServiceHosts ReadServiceHosts(const QString& optionsFile) {
  TServiceHosts h;
  nv::IniFile ini;
  if (optionsFile.isEmpty() || !ini.Load(optionsFile)) return h;
  h.UpdateHost = ServiceHost(ini, "UpdateHost", h.UpdateHost);
  h.UpdateHost2 = ServiceHost(ini, "UpdateHost2", h.UpdateHost2);
  h.WebSite = ServiceHost(ini, "WebSite", h.WebSite);
  h.ClientHost = ServiceHost(ini, "ClientHost", h.ClientHost);
  return h;
}

QUrl UpdateRequestUrl(const QString& host, int version, const QString& os, int tid) {
  return WithQuery(host, QStringLiteral("/update/index.php"),
                   {{"id", QString::number(kServiceId)},
                    {"aid", "0"},
                    {"ver", QString::number(version)},
                    {"os", os},
                    {"tid", QString::number(tid)}});
}

QUrl BannerRequestUrl(const QString& webSite, int version, const QString& os) {
  return WithQuery(
      webSite, QStringLiteral("/myad/product.php"),
      {{"soid", QString::number(kServiceId)}, {"aid", "0"}, {"ver", QString::number(version)}, {"os", os}});
}

QUrl BannerPageUrl(const QString& webSite, int version, const QString& os) {
  return WithQuery(
      webSite, QStringLiteral("/myad/index.php"),
      {{"soid", QString::number(kServiceId)}, {"aid", "0"}, {"ver", QString::number(version)}, {"os", os}});
}

QUrl ProductPageUrl(const QString& webSite) {
  return QUrl((webSite + QStringLiteral("/norvane-video-converter-cobalt.html")).toLower());
}

QUrl HelpContentUrl(const QString& webSite) {
  return QUrl((webSite + QStringLiteral("/help/?id=50")).toLower());
}

QUrl InstallPageUrl(const QString& clientHost) {
  return QUrl((clientHost + QStringLiteral("/install/index.php?id=50&aid=0")).toLower());
}

// Out-of-range counts are returned as they are; ParseUpdateReply rejects those outside 1 to 10.
int GetUpdateThreadCount(const QString& reply) {
  bool ok = false;
  const int n = Field(reply, QStringLiteral("&tc=")).toInt(&ok);
  return ok ? n : 5;
}

// The error checks run only for a newer version. The first failing check sets Error, so a reply
// with both a bad address and a bad size reports only the address.
TUpdateReply ParseUpdateReply(const QString& reply, int programVersion) {
  TUpdateReply r;
  static const QRegularExpression digits(QStringLiteral("^\\d{8}$"));
  // Characters 3 to 10 must be exactly eight digits, so a reply shorter than ten characters gives
  // no version and an invalid reply.
  const QString ver = reply.mid(2, 8);
  if (!digits.match(ver).hasMatch()) {
    r.Error = lang::Messages_UpdateNoVersion;
    return r;
  }
  r.Valid = true;
  r.Version = ver.toInt();
  r.Newer = r.Version > programVersion;
  r.CloseProgram = reply.contains(QLatin1String("&j=1"));
  if (!r.Newer) return r;
  // The address lies between "&u=" and "&s=", so "&s=" must come after "&u="; otherwise Url stays
  // empty and fails the web-address check.
  const qsizetype u = reply.indexOf(QLatin1String("&u=")), s = reply.indexOf(QLatin1String("&s="));
  if (u >= 0 && s > u) r.Url = QUrl(reply.mid(u + 3, s - u - 3).trimmed(), QUrl::StrictMode);
  bool sizeOk = false;
  r.Size = Field(reply, QStringLiteral("&s=")).toLongLong(&sizeOk);
  r.ThreadCount = GetUpdateThreadCount(reply);
  const QString hex = Field(reply, QStringLiteral("&sha256="));
  static const QRegularExpression hex64(QStringLiteral("^[0-9a-fA-F]{64}$"));
  if (hex64.match(hex).hasMatch()) r.Sha256 = QByteArray::fromHex(hex.toLatin1());
  if (!nv::net::IsWebAddress(r.Url)) r.Error = lang::Messages_UpdateNoWebAddress;
  else if (!sizeOk || r.Size < 1 || r.Size > kMaxUpdateSize) r.Error = lang::Messages_UpdateSizeInvalid;
  else if (r.ThreadCount < 1 || r.ThreadCount > 10) r.Error = lang::Messages_UpdatePartCount;
  else if (r.Sha256.size() != 32) r.Error = lang::Messages_UpdateNoDigest;
  return r;
}

TBannerReply ParseBannerReply(const QByteArray& bytes) {
  TBannerReply b;
  const QString text = nv::DecodeCodePage(bytes, 936);
  // "|OK|" and replies of four characters or fewer keep NoBanner set.
  if (text.startsWith(QLatin1String("|OK|")) || text.size() <= 4) return b;
  const QString rest = text.mid(4);
  const qsizetype bar = rest.indexOf('|');
  if (bar < 0) return b;
  b.Caption = rest.left(bar);
  // One fixed caption marks the banner as hidden, without counting as a missing banner.
  if (b.Caption == QString::fromUtf8("不显示")) {
    b.NoBanner = false;
    b.Hidden = true;
    return b;
  }
  const qsizetype bar2 = rest.indexOf('|', bar + 1);
  // Without a second bar the address runs to the end of the text.
  const QUrl url(rest.mid(bar + 1, bar2 < 0 ? -1 : bar2 - bar - 1).trimmed(), QUrl::StrictMode);
  if (!nv::net::IsWebAddress(url)) return b;
  b.NoBanner = false;
  b.PictureUrl = url;
  // Only the last segment of the address, and only a plain name.
  const QString name = url.path().section('/', -1);
  if (nv::IsSafeLeafName(name) && !name.startsWith('.')) b.FileName = name;
  return b;
}

// An unloadable settings file returns at once, with FirstRun true and nothing written.
TFirstRun CheckFirstRun(const QString& settingsFile, const QDate& today) {
  TFirstRun f;
  const QString section = QStringLiteral("Software\\Norvane\\%1").arg(kServiceId);
  nv::IniFile ini;
  if (settingsFile.isEmpty() || !ini.Load(settingsFile)) return f;
  // The first run is decided by whether the program's section already exists, before any date is
  // written.
  f.FirstRun = !ini.SectionExists(section);
  const QDate last = QDate::fromString(ini.ReadString(section, QStringLiteral("Date")), Qt::ISODate);
  // Already run today: nothing is written, and FirstRun still reflects the section's presence.
  if (last.isValid() && last == today) {
    f.RanToday = 1;
    return f;
  }
  ini.WriteString(section, QStringLiteral("Date"), today.toString(Qt::ISODate));
  // A date that cannot be saved makes this a first run, even when the section existed.
  if (!ini.Save()) f.FirstRun = true;
  return f;
}

nv::net::TProxySetting ReadProxySettings(const QString& settingsFile) {
  nv::IniFile ini;
  // An unreadable file gives a default-constructed setting. Only a ProxyEnable of exactly 1
  // enables the proxy.
  if (settingsFile.isEmpty() || !ini.Load(settingsFile)) return {};
  const QString section = QStringLiteral("Internet Settings");
  return nv::net::ParseProxySetting(ini.ReadInteger(section, QStringLiteral("ProxyEnable"), 0) == 1,
                                    ini.ReadString(section, QStringLiteral("ProxyServer")));
}

// For a size of 10 and a count of 3, P is 3, giving bytes 0-2, 3-5 and 6-9. Part 1 is named
// "101.tmp" in the folder.
QList<TDownloadPart> MakeDownloadPlan(const QString& folder, qint64 size, int count) {
  QList<TDownloadPart> plan;
  if (size < 1 || count < 1 || count > 10) return plan;
  const qint64 p = size / count;
  for (int n = 1; n <= count; ++n) {
    TDownloadPart part;
    part.Number = n;
    part.First = (n - 1) * p;
    part.Last = n == count ? size - 1 : n * p - 1;
    part.FileName =
        nv::IncludeTrailingPathDelimiter(folder) + QString::number(size) + QString::number(n) + ".tmp";
    // A part is empty when the size is smaller than the count and P is 0. For a size of 2 and a
    // count of 3, only part 3 (bytes 0-1) is kept, so the count check below returns no plan.
    if (part.Last >= part.First) plan << part;
  }
  return plan.size() == count ? plan : QList<TDownloadPart>{};
}

// Integer division for KB: 102700 gives "100 KB/s" and 10270 gives " 10 KB/s", padded to three
// characters. From the threshold on, two decimals are shown in MB.
QString SpeedText(qint64 d) {
  if (d < 1054729) return QStringLiteral("%1 KB/s").arg(d / 1027, 3);
  return QStringLiteral("%1 MB/s").arg(double(d) / 1054729.0, 0, 'f', 2);
}

// Twenty bytes reach e_type at offset 16 and e_machine at offset 18. The class and byte order must
// equal the running build's, and both fields are read in that byte order.
bool IsProgramForThisSystem(const QByteArray& head) {
  if (head.size() < 20 || !head.startsWith("\x7f"
                                           "ELF"))
    return false;
  const auto u = [&](int i) { return uint8_t(head[i]); };
  const bool is64 = sizeof(void*) == 8;
  if (u(EI_CLASS) != (is64 ? ELFCLASS64 : ELFCLASS32)) return false;
  const bool little = Q_BYTE_ORDER == Q_LITTLE_ENDIAN;
  if (u(EI_DATA) != (little ? ELFDATA2LSB : ELFDATA2MSB)) return false;
  const auto half = [&](int i) { return uint16_t(little ? u(i) | u(i + 1) << 8 : u(i) << 8 | u(i + 1)); };
  const uint16_t type = half(16), machine = half(18);
  return (type == ET_EXEC || type == ET_DYN) && machine != 0 && machine == ThisMachine();
}

}  // namespace zentor
