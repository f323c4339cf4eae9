#pragma once
// Zentor's online services without a window: the service addresses (kept
// in the options file, defaulting to the maker's hosts), the request
// addresses, the parsing of the update and banner replies, the first-run
// date, the proxy setting, and the plan and texts of the multi-part update
// download.
#include <QByteArray>
#include <QDate>
#include <QList>
#include <QString>
#include <QUrl>

#include "platform/net/http.h"

namespace zentor {

inline constexpr int kServiceId = 50;

// [Online] of the options file. Only https addresses (or plain http to
// this machine) are used; any other value falls back to the default.
struct TServiceHosts {
  QString UpdateHost = QStringLiteral("https://update.norvane.com");
  QString UpdateHost2 = QStringLiteral("https://update2.norvane.com");
  QString WebSite = QStringLiteral("https://www.norvane.com");
  QString ClientHost = QStringLiteral("https://client.norvane.com");
};
TServiceHosts ReadServiceHosts(const QString& optionsFile);

// The update check on a host: /update/index.php?id=50&aid=0&ver=..&os=..&tid=..
QUrl UpdateRequestUrl(const QString& host, int version, const QString& os, int tid);
// The banner request and the banner's click-through page on the web site.
QUrl BannerRequestUrl(const QString& webSite, int version, const QString& os);
QUrl BannerPageUrl(const QString& webSite, int version, const QString& os);
// The pages opened in the browser (lower-cased addresses).
QUrl ProductPageUrl(const QString& webSite);
QUrl HelpContentUrl(const QString& webSite);
QUrl InstallPageUrl(const QString& clientHost);

// The update server's answer.
struct TUpdateReply {
  bool Valid = false;  // the version could be read
  int Version = 0;  // yyyymmdd from characters 3 to 10
  bool Newer = false;  // Version > the running program's
  QUrl Url;  // "&u=": the update program (http or https)
  qint64 Size = 0;  // "&s=": its size in bytes
  int ThreadCount = 5;  // "&tc=": parts of the download, 1 to 10
  QByteArray Sha256;  // "&sha256=": 32 bytes of the program's digest
  bool CloseProgram = false;  // "&j=1"
  QString Error;  // why a newer version cannot be downloaded
};
// "&tc=" as a count; 5 when absent or not a number.
int GetUpdateThreadCount(const QString& reply);
// A newer version is downloadable only when its address is http(s), its
// size 1 byte to 2 GiB, its part count 1 to 10 and its digest 64 hex digits.
TUpdateReply ParseUpdateReply(const QString& reply, int programVersion);

// The banner server's answer (code page 936).
struct TBannerReply {
  bool NoBanner = true;  // "|OK|", or nothing usable
  QString Caption;
  bool Hidden = false;  // the caption asks to show no banner
  QUrl PictureUrl;  // http(s)
  QString FileName;  // a plain file name for the picture; empty when the address gives none
};
TBannerReply ParseBannerReply(const QByteArray& reply);

// The first run of the day and of the program, from the date kept in the
// settings file (section [Software\Norvane\50], key "Date"). Today's date
// is written when it is not there yet. A settings file that cannot be read
// or written counts as a first run.
struct TFirstRun {
  bool FirstRun = true;  // the program never ran for this user
  int RanToday = 0;  // 1 when it already ran today
};
TFirstRun CheckFirstRun(const QString& settingsFile, const QDate& today);

// [Internet Settings] ProxyEnable and ProxyServer of the settings file.
nv::net::TProxySetting ReadProxySettings(const QString& settingsFile);

// The plan of a multi-part download: part n (1..N) holds bytes
// (n-1)*P to n*P-1, the last part up to the end; P = size / N.
struct TDownloadPart {
  int Number = 0;
  qint64 First = 0, Last = 0;
  QString FileName;  // folder + size + number + ".tmp"
};
QList<TDownloadPart> MakeDownloadPlan(const QString& folder, qint64 size, int count);

// The speed part of the progress text for d bytes in one second:
// "498 KB/s" below 1054729 bytes, else "1.99 MB/s".
QString SpeedText(qint64 bytesPerSecond);

// True when data starts like a program of this machine (an ELF executable
// of the running architecture and byte order).
bool IsProgramForThisSystem(const QByteArray& head);

}  // namespace zentor
