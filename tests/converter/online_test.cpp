/*
 * Checks the online-service helpers without a network. The update and banner replies are parsed
 * from text. Service addresses, the first-run count and the proxy are read from a settings file
 * written by the test. A download is split into ranged part files, and the speed texts are
 * checked. Each test either builds its input as a table of rows or writes a settings file into a
 * temporary folder, so the tests share no state.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "converter/core/OnlineServices.h"
#include "platform/base/codepage.h"
#include "platform/base/ini.h"

namespace zentor {
namespace {

constexpr int kVer = 20150509;
// 64 hex digits 'a', which decode to the 32 bytes of 0xaa checked at the end of the test.
const QString kDigest = QString(64, 'a');

TEST(UpdateReply, Table) {
  // Each row gives a reply text and the expected Valid, Newer, CloseProgram, ThreadCount and Size,
  // plus whether Error stays empty, which means the update may be downloaded.
  struct Case {
    QString reply;
    bool valid, newer;
    int parts;
    qint64 size;
    bool close;
    bool downloadable;
  };
  // The download address and size appended to the newer replies.
  const QString u = "&u=https://dl.example.com/setup.run&s=1234567";
  // clang-format off
  const Case cases[] = {
      {"0120150509",                                   true,  false, 5, 0,       false, false},
      {"0120150509&j=1",                               true,  false, 5, 0,       true,  false},
      {"0120160101" + u + "&tc=3&sha256=" + kDigest,   true,  true,  3, 1234567, false, true},
      {"0120160101" + u + "&sha256=" + kDigest,        true,  true,  5, 1234567, false, true},
      {"0120160101" + u + " &tc=x&sha256=" + kDigest,  true,  true,  5, 1234567, false, true},
      {"0120160101" + u + "&tc=11&sha256=" + kDigest,  true,  true,  11, 1234567, false, false},
      {"0120160101" + u + "&tc=0&sha256=" + kDigest,   true,  true,  0, 1234567, false, false},
      {"0120160101" + u + "&tc=3",                     true,  true,  3, 1234567, false, false},
      {"0120160101&u=file:///bin/sh&s=10&sha256=" + kDigest, true, true, 5, 10, false, false},
      {"0120160101&u=https://a.b/x&s=-5&sha256=" + kDigest,  true, true, 5, -5, false, false},
      {"0120160101&u=https://a.b/x&s=big&sha256=" + kDigest, true, true, 5, 0,  false, false},
      {"<html>error</html>",                           false, false, 5, 0,       false, false},
      {"",                                             false, false, 5, 0,       false, false},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reply.toStdString());
    // The first two rows carry kVer's own value, so they are valid but not newer; "&j=1" sets
    // CloseProgram.
    const TUpdateReply r = ParseUpdateReply(k.reply, kVer);
    EXPECT_EQ(r.Valid, k.valid);
    EXPECT_EQ(r.Newer, k.newer);
    EXPECT_EQ(r.CloseProgram, k.close);
    // Parts, size and error are compared only for newer replies. Without "tc", or with an
    // unreadable one, the part count stays 5. A missing sha256, a count of 0 or 11, a file
    // address, a negative size or an unreadable size (read as 0) each leave an error.
    if (!k.newer) continue;
    EXPECT_EQ(r.ThreadCount, k.parts);
    EXPECT_EQ(r.Size, k.size);
    EXPECT_EQ(r.Error.isEmpty(), k.downloadable) << r.Error.toStdString();
  }
  const TUpdateReply ok = ParseUpdateReply("0120160101" + u + "&tc=3&sha256=" + kDigest, kVer);
  EXPECT_EQ(ok.Url, QUrl("https://dl.example.com/setup.run"));
  EXPECT_EQ(ok.Sha256, QByteArray(32, char(0xaa)));
}

TEST(BannerReply, Table) {
  // "|OK|" means no banner. The file name is the last path segment of the picture address; it is
  // empty when that segment is "..", and an encoded "../" is normalised before the segment is
  // taken. A file address, or a reply without its closing bar, gives no banner.
  struct Case {
    QString reply;
    bool none, hidden;
    QString caption, url, file;
  };
  // clang-format off
  const Case cases[] = {
      {"|OK|",                                              true,  false, "",      "", ""},
      {"|AD|New editor|https://img.example.com/ad/b1.gif|", false, false, "New editor", "https://img.example.com/ad/b1.gif", "b1.gif"},
      {QString::fromUtf8("|AD|不显示|https://img.example.com/x.png|"), false, true, QString::fromUtf8("不显示"), "", ""},
      {"|AD|Caption|https://img.example.com/a/..|",         false, false, "Caption", "https://img.example.com/a/..", ""},
      {"|AD|Caption|https://img.example.com/%2e%2e%2fetc|", false, false, "Caption", "https://img.example.com/..%2Fetc", "etc"},
      {"|AD|Caption|file:///etc/passwd|",                   true,  false, "Caption", "", ""},
      {"|AD|no second bar",                                 true,  false, "",      "", ""},
  };
  // clang-format on
  for (const Case& k : cases) {
    SCOPED_TRACE(k.reply.toStdString());
    // Replies arrive in code page 936, so each row is encoded that way before parsing, which
    // matters for the Chinese captions.
    const TBannerReply b = ParseBannerReply(nv::EncodeCodePage(k.reply, 936));
    EXPECT_EQ(b.NoBanner, k.none);
    EXPECT_EQ(b.Hidden, k.hidden);
    EXPECT_EQ(b.Caption, k.caption);
    EXPECT_EQ(b.PictureUrl.toString(QUrl::FullyEncoded), k.url);
    EXPECT_EQ(b.FileName, k.file);
  }
}

TEST(OnlineServices, AddressesFromSettings) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Options.nvs");
  nv::IniFile ini;
  ini.SetFileName(file);
  ini.WriteString("Online", "UpdateHost", "http://127.0.0.1:8080/");
  ini.WriteString("Online", "WebSite", "http://www.example.com");  // plain http elsewhere: refused
  ASSERT_TRUE(ini.Save());
  const TServiceHosts h = ReadServiceHosts(file);
  // The trailing slash of the written host is expected to be dropped.
  EXPECT_EQ(h.UpdateHost, "http://127.0.0.1:8080");
  // A plain-http web site on a host other than this machine is refused, and the default is kept.
  EXPECT_EQ(h.WebSite, TServiceHosts().WebSite);
  EXPECT_EQ(UpdateRequestUrl(h.UpdateHost, kVer, "6.1", 1).toString(),
            "http://127.0.0.1:8080/update/index.php?id=50&aid=0&ver=20150509&os=6.1&tid=1");
  // The OS text is percent-encoded, so its & and = cannot add query items.
  EXPECT_EQ(BannerRequestUrl("https://w.example.com", kVer, "a&b=c").toString(QUrl::FullyEncoded),
            "https://w.example.com/myad/product.php?soid=50&aid=0&ver=20150509&os=a%26b%3Dc");
  // Capitals in the host are lowered in the product page address.
  EXPECT_EQ(ProductPageUrl("https://W.Example.com").toString(),
            "https://w.example.com/norvane-video-converter-cobalt.html");
  EXPECT_EQ(InstallPageUrl("https://c.example.com").toString(),
            "https://c.example.com/install/index.php?id=50&aid=0");
}

TEST(OnlineServices, FirstRunAndProxyFromSettings) {
  QTemporaryDir dir;
  const QString file = dir.filePath("Options.nvs");
  nv::IniFile ini;
  ini.SetFileName(file);
  ini.WriteString("Options", "MTE", "1");
  ini.WriteString("Internet Settings", "ProxyEnable", "1");
  ini.WriteString("Internet Settings", "ProxyServer", "proxy.lan:8080");
  ASSERT_TRUE(ini.Save());
  const QDate day(2026, 12, 14);
  // The first call on a day reports a first run with no earlier run counted. A second call on the
  // same day counts 1, and a new day starts again at 0.
  TFirstRun f = CheckFirstRun(file, day);
  EXPECT_TRUE(f.FirstRun);
  EXPECT_EQ(f.RanToday, 0);
  f = CheckFirstRun(file, day);
  EXPECT_FALSE(f.FirstRun);
  EXPECT_EQ(f.RanToday, 1);
  f = CheckFirstRun(file, day.addDays(1));
  EXPECT_FALSE(f.FirstRun);
  EXPECT_EQ(f.RanToday, 0);
  // A settings file in a folder that does not exist still counts as a first run.
  EXPECT_TRUE(CheckFirstRun(dir.filePath("missing/Options.nvs"), day).FirstRun);
  const auto p = ReadProxySettings(file);
  EXPECT_TRUE(p.Use);
  // ProxyServer is split at the colon into host and port.
  EXPECT_EQ(p.Host, "proxy.lan");
  EXPECT_EQ(p.Port, 8080);
  EXPECT_EQ(nv::IniFile(file).ReadString("Options", "MTE"), "1");  // the rest of the file stays
}

TEST(DownloadPlan, RangesNamesAndSpeedTexts) {
  // 1000 bytes in 3 parts: 1000/3 = 333 bytes each for the first two, 0-332 and 333-665, and the
  // last part runs on to byte 999.
  const QList<TDownloadPart> plan = MakeDownloadPlan("/data/update", 1000, 3);
  ASSERT_EQ(plan.size(), 3);
  const qint64 ranges[3][2] = {{0, 332}, {333, 665}, {666, 999}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(plan[i].First, ranges[i][0]);
    EXPECT_EQ(plan[i].Last, ranges[i][1]);
    // Part files are named by the total size followed by the part number, e.g. "10001.tmp".
    EXPECT_EQ(plan[i].FileName, QString("/data/update/1000%1.tmp").arg(i + 1));
  }
  // Eleven parts, or none, give no plan.
  EXPECT_TRUE(MakeDownloadPlan("/d", 1000, 11).isEmpty());
  EXPECT_TRUE(MakeDownloadPlan("/d", 1000, 0).isEmpty());
  EXPECT_TRUE(MakeDownloadPlan("/d", 2, 3).isEmpty());  // a part of no bytes
  EXPECT_EQ(SpeedText(512000), "498 KB/s");
  EXPECT_EQ(SpeedText(2097152), "1.99 MB/s");
  // Kilobyte speeds are padded to three places, as in "  4".
  EXPECT_EQ(SpeedText(5000), "  4 KB/s");
}

}  // namespace
}  // namespace zentor
