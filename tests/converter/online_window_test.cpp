// Zentor's online services through the main window, against stand-in
// servers on this machine: the start-up check, its banner in the progress
// window, the second host, and an update downloaded and started at close.
#include <gtest/gtest.h>

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QBuffer>
#include <QCryptographicHash>
#include <QTest>
#include <QUrlQuery>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QListWidget>
#include <QProcess>
#include <QProgressBar>
#include <QTabWidget>

#include "converter/core/Languages.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/main/FinishedFrm.h"
#include "converter/main/ProgressFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/UpdateFrm.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/codepage.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/desktop/power.h"
#include "tests/common/loopback_http.h"
#include "tests/converter/fake_pool_encoder.h"
#include "tests/converter/zentor_fixtures.h"

#include "tests/converter/run_window_fixture.h"

using namespace zentor;
using zentortest::RunWindow;
using zentortest::WaitFor;

// The online services against stand-in servers on this machine, their
// addresses in the settings file as a user or packager would set them.
namespace {

void Shot(QWidget* w, const QString& name) {
  QDir().mkpath(QStringLiteral(NORVANE_BINARY_DIR "/screenshots"));
  w->grab().save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/") + name);
}

struct OnlineServers {
  nvtest::TLoopbackHttp update, update2, web;
  QImage banner{310, 114, QImage::Format_RGB32};
  OnlineServers() {
    banner.fill(Qt::darkMagenta);
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    banner.save(&b, "PNG");
    web.Resources["/ad/banner.png"].Body = png;
    web.Resources["/myad/product.php"].Body = nv::EncodeCodePage(
        QString::fromUtf8("|AD|试试新编辑器|") + web.Url("/ad/banner.png").toString() + "|", 936);
  }
  // Not a first run: the date of an earlier day is kept.
  std::function<void(const QString&)> Settings() {
    return [this](const QString& file) {
      nv::IniFile ini;
      ini.SetFileName(file);
      ini.WriteString("Online", "UpdateHost", update.Url("").toString());
      ini.WriteString("Online", "UpdateHost2", update2.Url("").toString());
      ini.WriteString("Online", "WebSite", web.Url("").toString());
      ini.WriteString("Software\\Norvane\\50", "Date", "2020-01-01");
      ASSERT_TRUE(ini.Save());
    };
  }
};

TEST(ZentorOnline, StartUpCheckBannerAndItsPageInTheProgressWindow) {
  OnlineServers srv;
  srv.update.Resources["/update/index.php"].Body = "0120150509";
  RunWindow rw(true, srv.Settings());
  TfrmMain& w = *rw.w;
  QList<QUrl> opened;
  w.OpenUrlHook = [&](const QUrl& u) { opened << u; };
  ASSERT_TRUE(WaitFor([&] { return !srv.update.Requests.isEmpty() && w.menuCheckforupdates->isEnabled(); }));
  ASSERT_TRUE(WaitFor([&] { return !w.BannerFile.isEmpty(); }));
  // The automatic check of an up-to-date program says nothing.
  EXPECT_EQ(srv.update.Requests.first(),
            "/update/index.php?id=50&aid=0&ver=20150509&os=" + w.OSVersion + "&tid=0");
  EXPECT_TRUE(rw.messages.isEmpty());
  EXPECT_EQ(w.BannerFile, w.DataFolder + "banner/banner.png");
  EXPECT_EQ(w.BannerCaption, QString::fromUtf8("试试新编辑器"));

  // A run shows the banner with its caption; a click opens its page.
  w.Options.ShowRTPreview = true;
  rw.AddItem("a");
  w.btnStartClick();
  rw.Settle();
  ASSERT_TRUE(w.frmProgress);
  TfrmProgress& p = *w.frmProgress;
  EXPECT_EQ(p.height(), 615);
  EXPECT_TRUE(p.gbAD->isVisibleTo(&p));
  EXPECT_EQ(p.gbAD->title(), w.BannerCaption);
  EXPECT_EQ(p.Image1->pixmap().toImage().pixel(5, 5), srv.banner.pixel(5, 5));
  p.show();
  Shot(&p, "zentor-progress-banner.png");
  QTest::mouseClick(p.Image1, Qt::LeftButton);
  ASSERT_EQ(opened.size(), 1);
  EXPECT_EQ(opened[0].path(), "/myad/index.php");
  EXPECT_EQ(QUrlQuery(opened[0]).queryItemValue("soid"), "50");
}

TEST(ZentorOnline, FailedCheckSaysSoOnceAndTriesTheSecondHostSilently) {
  OnlineServers srv;
  srv.update.Resources["/update/index.php"] = {"busy", 500};
  srv.update2.Resources["/update/index.php"].Body = "0120150509";
  srv.web.Resources["/myad/product.php"].Body = nv::EncodeCodePage(QString::fromUtf8("|AD|不显示|x|"), 936);
  RunWindow rw(true, srv.Settings());
  TfrmMain& w = *rw.w;
  // The start-up check fails on the first host and is retried on the
  // second, both without a message.
  ASSERT_TRUE(WaitFor([&] { return !srv.update2.Requests.isEmpty() && w.menuCheckforupdates->isEnabled(); }));
  ASSERT_TRUE(WaitFor([&] { return w.BannerHidden; }));
  EXPECT_EQ(srv.update.Requests.size(), 1);
  EXPECT_TRUE(rw.messages.isEmpty());
  // From the menu, now on the second host: the answer is shown. Parts of
  // an update never finished are spent with it, and the folder goes.
  ASSERT_TRUE(QDir().mkpath(w.UpdateFolder));
  for (const char* name : {"10001.tmp", "10002.tmp", "Update.plan"}) {
    QFile part(w.UpdateFolder + name);
    ASSERT_TRUE(part.open(QIODevice::WriteOnly));
  }
  w.menuCheckforupdates->trigger();
  ASSERT_TRUE(WaitFor([&] { return !rw.messages.isEmpty(); }));
  EXPECT_EQ(rw.messages, QStringList{lang::Dialog_LasterVer});
  EXPECT_EQ(srv.update2.Requests.size(), 2);
  EXPECT_FALSE(QFileInfo::exists(w.UpdateFolder)) << QDir(w.UpdateFolder).entryList().join(' ').toStdString();
  // With the banner hidden, the progress window has no banner row.
  w.Options.ShowRTPreview = true;
  rw.AddItem("a");
  w.btnStartClick();
  rw.Settle();
  ASSERT_TRUE(w.frmProgress);
  EXPECT_EQ(w.frmProgress->height(), 615 - 138);
}

// A newer version announced without its digest cannot be verified: the
// user's check says so, not that the network failed, and nothing is asked
// or downloaded.
TEST(ZentorOnline, ANewVersionWithoutItsDigestSaysItCannotBeVerified) {
  OnlineServers srv;
  const QByteArray reply =
      "0120990101&u=" + srv.web.Url("/dl/setup.run").toString().toUtf8() + "&s=1000&tc=3";
  srv.update.Resources["/update/index.php"].Body = reply;
  srv.update2.Resources["/update/index.php"].Body = reply;
  RunWindow rw(true, srv.Settings());
  TfrmMain& w = *rw.w;
  // The automatic check tries both hosts without a word.
  ASSERT_TRUE(WaitFor([&] { return !srv.update2.Requests.isEmpty() && w.menuCheckforupdates->isEnabled(); }));
  EXPECT_TRUE(rw.messages.isEmpty());
  w.menuCheckforupdates->trigger();
  ASSERT_TRUE(WaitFor([&] { return !rw.messages.isEmpty() && w.menuCheckforupdates->isEnabled(); }));
  ASSERT_EQ(rw.messages.size(), 1);
  EXPECT_EQ(rw.messages[0], lang::Messages_UpdateNotVerified.arg(lang::Messages_UpdateNoDigest));
  EXPECT_NE(rw.messages[0], nv::Format(lang::Dialog_NetworkErr, QStringLiteral("\n\n")));
  EXPECT_TRUE(rw.questions.isEmpty());
  EXPECT_TRUE(srv.web.RangeHeaders.filter("bytes=").isEmpty());
}

TEST(ZentorOnline, NewVersionDownloadsAndStartsTheUpdateAtClose) {
  OnlineServers srv;
  QFile prog("/bin/true");
  ASSERT_TRUE(prog.open(QIODevice::ReadOnly));
  const QByteArray body = prog.readAll();
  srv.web.Resources["/dl/setup.run"].Body = body;
  const QString digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256).toHex();
  srv.update.Resources["/update/index.php"].Body =
      ("0120990101&u=" + srv.web.Url("/dl/setup.run").toString() + "&s=" + QString::number(body.size()) +
       "&tc=3&sha256=" + digest)
          .toUtf8();
  RunWindow rw(true, srv.Settings());
  TfrmMain& w = *rw.w;
  // Yes to the question; the updater window runs until its OK.
  w.DialogHook = [&](QDialog& d) {
    auto* u = qobject_cast<TfrmUpdate*>(&d);
    if (!u) return int(QDialog::Rejected);
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, u, [u] {
      if (u->btnFinish->isVisible()) {
        Shot(u, "zentor-updater-finished.png");
        u->btnFinish->click();
      }
    });
    poll.start(20);
    return d.exec();
  };
  ASSERT_TRUE(WaitFor([&] { return !w.isVisible(); }));
  ASSERT_EQ(rw.questions.size(), 1);
  EXPECT_EQ(rw.questions[0], nv::Format(lang::Dialog_NewVer, kApplicationTitle));
  EXPECT_EQ(srv.web.RangeHeaders.filter("bytes=").size(), 3);
  // The close started the verified program and left no message.
  EXPECT_TRUE(rw.messages.isEmpty()) << rw.messages.join('\n').toStdString();
  QFile f(w.UpdateFolder + "Update");
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), body);
}

}  // namespace
