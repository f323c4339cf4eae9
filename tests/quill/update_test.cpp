// The update check and the share dialog: the reply table, the request against a loopback server
// with the fallback host and the time-out, and the whole road from the
// options dialog's auto-update box to the message and the download page.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QSignalSpy>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTimer>
#include <QUrlQuery>

#include "../common/loopback_http.h"
#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/core/UpdateCheck.h"
#include "Quill/ui/OptionsFrm.h"
#include "Quill/ui/QuillDialogs.h"
#include "Quill/ui/ToolBand.h"
#include "Quill/ui/QuillMenus.h"
#include "platform/base/ini.h"
#include "platform/ui/pngimageview.h"
#include "quill_test_util.h"

using namespace quill;
using namespace quilltest;

namespace {

struct Prompts : FakePrompts {
  QStringList infos;
  void Information(const QString& text) override { infos << text; }
};

TUpdateHosts Hosts(const nvtest::TLoopbackHttp& a, const nvtest::TLoopbackHttp& b) {
  return {a.Url("").toString(), b.Url("").toString()};
}

}  // namespace

TEST(QuillUpdate, ReplyTable) {
  struct Case {
    const char* reply;
    bool valid, newer;
    const char* hint;
    const char* page;
    bool close;
  };
  // clang-format off
  const Case cases[] = {
    {"ok20150510&u=https://www.norvane.example/Down.html&x=1", true, true, "https://www.norvane.example/Down.html",
     "https://www.norvane.example/down.html", false},
    {"ok20150510&u=https://a.example/p&x=1&j=1", true, true, "https://a.example/p", "https://a.example/p", true},
    {"ok20150510&j=1&u=https://a.example/p", true, true, "https://a.example/p", "https://a.example/p", false},
    {"ok20150201&u=https://a.example/p", true, false, "https://a.example/p", "https://a.example/p", false},
    {"ok20150510&u=file:///etc/passwd", true, true, "file:///etc/passwd", "", false},
    {"ok20150510", true, true, "20150510", "", false},
    {"", false, false, "", "", false},
    {"ok2015x510&u=https://a.example/p", false, false, "", "", false},
    {"<html>error</html>", false, false, "", "", false},
  };
  // clang-format on
  for (const Case& c : cases) {
    const TQuillUpdateReply r = ParseQuillUpdateReply(QString::fromLatin1(c.reply), kQuillProgramVersion);
    EXPECT_EQ(r.Valid, c.valid) << c.reply;
    if (!c.valid) continue;
    EXPECT_EQ(r.Newer, c.newer) << c.reply;
    EXPECT_EQ(r.PageHint, QString::fromLatin1(c.hint)) << c.reply;
    EXPECT_EQ(r.Page.toString(), QString::fromLatin1(c.page)) << c.reply;
    EXPECT_EQ(r.CloseProgram, c.close) << c.reply;
  }
}

TEST(QuillUpdate, HostsFromTheSettingsOnlyWhenSafe) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/Settings.nvs";
  EXPECT_EQ(ReadUpdateHosts(file).Primary, QString::fromLatin1(kServiceHost));
  EXPECT_EQ(ReadUpdateHosts(file).Fallback, QString::fromLatin1(kFallbackServiceHost));
  {
    nv::IniFileDirect ini(file);
    ini.WriteString("Online", "ServiceHost", "http://updates.example.com");  // plain http elsewhere
    ini.WriteString("Online", "ServiceHost2", "https://mirror.example.com/");
  }
  EXPECT_EQ(ReadUpdateHosts(file).Primary, QString::fromLatin1(kServiceHost));
  EXPECT_EQ(ReadUpdateHosts(file).Fallback, "https://mirror.example.com");
  const QUrl u = UpdateRequestUrl("https://h.example", kQuillProgramVersion, "6.1 x", 0);
  EXPECT_EQ(u.toString(QUrl::FullyEncoded),
            "https://h.example/update/getnewver.php?id=201&aid=0&ver=20150201&os=6.1%20x&refer=client&tid=0");
}

// A failing first host: the fallback once, silently, and it stays for later
// checks; a silent host ends by the time-out; a malformed reply counts as
// failed; both failing gives no reply.
TEST(QuillUpdate, FallbackOnceAndTimeout) {
  struct Case {
    const char* name;
    nvtest::TLoopbackHttp::Resource first;
  };
  nvtest::TLoopbackHttp::Resource silent;
  silent.Silent = true;
  nvtest::TLoopbackHttp::Resource error;
  error.Status = 500;
  error.Body = "ok20150510";
  nvtest::TLoopbackHttp::Resource malformed;
  malformed.Body = "<html>maintenance</html>";
  for (const Case& c : {Case{"silent", silent}, Case{"error", error}, Case{"malformed", malformed}}) {
    nvtest::TLoopbackHttp a, b;
    a.Resources["/update/getnewver.php"] = c.first;
    b.Resources["/update/getnewver.php"].Body = "ok20150510&u=https://www.norvane.example/new.html";
    TUpdateCheck check(Hosts(a, b), "6.1");
    check.SetTimeoutMs(500);
    QSignalSpy spy(&check, &TUpdateCheck::Finished);
    check.Start();
    check.Start();  // ignored while one runs
    ASSERT_TRUE(spy.wait(10000)) << c.name;
    const auto r = spy.at(0).at(0).value<TQuillUpdateReply>();
    EXPECT_TRUE(r.Valid) << c.name;
    EXPECT_TRUE(r.Newer) << c.name;
    EXPECT_FALSE(spy.at(0).at(1).toBool()) << c.name;  // plain http: not a verified reply
    EXPECT_EQ(a.Requests.size(), 1) << c.name;
    ASSERT_EQ(b.Requests.size(), 1) << c.name;
    EXPECT_EQ(b.Requests[0], "/update/getnewver.php?id=201&aid=0&ver=20150201&os=6.1&refer=client&tid=0");
    EXPECT_TRUE(check.FallbackUsed());
    // Both fail now: one request to the fallback only, and no reply.
    b.Resources["/update/getnewver.php"].Status = 404;
    check.Start();
    ASSERT_TRUE(spy.wait(10000)) << c.name;
    EXPECT_FALSE(spy.at(1).at(0).value<TQuillUpdateReply>().Valid) << c.name;
    EXPECT_EQ(a.Requests.size(), 1) << c.name;
    EXPECT_EQ(b.Requests.size(), 2) << c.name;
  }
}

// As a user: the options dialog confirmed with the box ticked starts one
// check a second later; a newer version is said and its page opened; the
// reply's "&j=1" over plain http does not end the program; the help page
// follows the fallback host.
TEST(QuillUpdate, OptionsBoxArmsTheCheck) {
  WindowEnv env;
  Prompts prompts;
  nvtest::TLoopbackHttp a, b;
  a.Resources["/update/getnewver.php"].Status = 503;
  b.Resources["/update/getnewver.php"].Body = "ok20150510&u=http://127.0.0.1/Get/Quillet.html&j=1&x=2";
  {
    nv::IniFileDirect ini(env.data.path() + "/" + kSettingsFileName);
    ini.WriteString("Options", "Dummy", "0");
    ini.WriteString("Online", "ServiceHost", a.Url("").toString());
    ini.WriteString("Online", "ServiceHost2", b.Url("").toString());
  }
  TfrmQuill w(env.Startup());
  w.SetPrompts(&prompts);
  w.show();
  EXPECT_FALSE(w.Menus->menuCheckforupdates->isVisible());
  // Nothing is checked before the box is ticked.
  QCoreApplication::processEvents();
  EXPECT_TRUE(a.Requests.isEmpty());
  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfrmOptions*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->chbAutoUpdate->setChecked(true);
    dlg->btnOKClick();
  });
  w.btnOptionsClick();
  EXPECT_TRUE(w.TimerUpdate->isActive());
  ASSERT_TRUE(WaitFor([&] { return prompts.infos.size() == 1; }, 20000));
  EXPECT_EQ(prompts.infos[0], lang::Dialog_FindNewVer);
  EXPECT_EQ(a.Requests.size(), 1);
  EXPECT_EQ(b.Requests.size(), 1);
  EXPECT_EQ(w.OpenedAddress(), "http://127.0.0.1/get/quillet.html");
  EXPECT_FALSE(w.UpdateCheck()->Running());
  EXPECT_EQ(w.TimerUpdate->property("Tag").toInt(), 0);
  QCoreApplication::processEvents();
  EXPECT_TRUE(w.isVisible());  // "&j=1" over plain http is not obeyed
  w.menuHelpContentClick();
  EXPECT_TRUE(w.OpenedAddress().startsWith(b.Url("").toString().toLower()));
  prompts.answers = {TAnswer::No};
  w.close();
}

// The share dialog from the tool bar: no check box, its buttons change
// picture under the mouse and open the share pages (the network's query
// encoded, its case kept); nothing is stored. Opened with mode 0 it is
// skipped once "Showed" holds a value, and a ticked box stores it.
TEST(QuillShare, ToolBarButtonAndRememberedDialog) {
  WindowEnv env;
  TfrmQuill w(env.Startup());
  w.show();
  QStringList seen;
  const auto answer = [&seen](const std::function<void(TfrmShare&)>& act) {
    QTimer::singleShot(0, [&seen, act] {
      auto* dlg = qobject_cast<TfrmShare*>(QApplication::activeModalWidget());
      if (!dlg) return;
      seen << dlg->windowTitle();
      act(*dlg);
      dlg->btnOK->click();
    });
  };
  QStringList opened;
  answer([&](TfrmShare& dlg) {
    EXPECT_FALSE(dlg.chbNoShowAgain->isVisible());
    const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots");
    QDir().mkpath(dir);
    EXPECT_TRUE(dlg.grab().toImage().save(dir + "/quill_share.png"));
    nv::ui::PngImageView* b = dlg.btnQQKJ;
    EXPECT_EQ(b->ImageIndex(), 6);
    QTest::mouseMove(b, QPoint(10, 10));
    QCoreApplication::processEvents();
    EXPECT_EQ(b->ImageIndex(), 7);
    QTest::mousePress(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->ImageIndex(), 8);
    QTest::mouseRelease(b, Qt::LeftButton, {}, QPoint(10, 10));
    EXPECT_EQ(b->ImageIndex(), 6);
    opened << w.OpenedAddress();
    QTest::mouseClick(dlg.btnSinaWB, Qt::LeftButton, {}, QPoint(10, 10));
    opened << w.OpenedAddress();
  });
  w.ToolBand->btnShare->click();
  ASSERT_EQ(seen, QStringList{QString::fromUtf8("Quillet - 分享")});
  ASSERT_EQ(opened.size(), 2);
  const QUrl social(opened[0]);
  EXPECT_EQ(social.path(), "/cgi-bin/qzshare/cgi_qzshare_onekey");
  const QUrlQuery q(social);
  EXPECT_EQ(q.queryItemValue("title", QUrl::FullyDecoded), QString::fromUtf8("Quillet 音乐相册制作"));
  EXPECT_TRUE(q.queryItemValue("pics", QUrl::FullyDecoded).endsWith("/images/Quillet-share.jpg"));
  EXPECT_TRUE(opened[0].contains("title=Quillet%20%E9%9F%B3"));
  EXPECT_TRUE(opened[1].endsWith("/share/go.php?sid=201&id=1"));
  EXPECT_EQ(opened[1], opened[1].toLower());
  const QString settings = w.State().SettingsFileName;
  EXPECT_FALSE(nv::IniFileDirect(settings).ValueExists("Share", "Showed"));

  answer([](TfrmShare& dlg) { dlg.chbNoShowAgain->setChecked(true); });
  w.ShowShareDialog("t", "Share", "Showed", 0);
  EXPECT_EQ(seen.size(), 2);
  EXPECT_EQ(nv::IniFileDirect(settings).ReadString("Share", "Showed"), "1");
  answer([](TfrmShare&) {});
  w.ShowShareDialog("t", "Share", "Showed", 0);
  QCoreApplication::processEvents();
  EXPECT_EQ(seen.size(), 2);  // remembered: not shown
}
