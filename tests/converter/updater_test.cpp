#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include "converter/core/Languages.h"
#include "converter/main/UpdateFrm.h"
#include "tests/common/loopback_http.h"

namespace zentor {
namespace {

// 1000 bytes that are a program of this machine: the head of the running
// test executable.
QByteArray ProgramBytes() {
  QFile f(QCoreApplication::applicationFilePath());
  EXPECT_TRUE(f.open(QIODevice::ReadOnly));
  return f.read(1000);
}

struct UpdaterRun {
  nvtest::TLoopbackHttp server;
  QTemporaryDir dir;
  QByteArray body = ProgramBytes();
  QByteArray digest = QCryptographicHash::hash(body, QCryptographicHash::Sha256);
  QString folder = dir.filePath("update");
  int productPages = 0;

  UpdaterRun() { server.Resources["/setup.run"].Body = body; }

  // Opens the window as the update check does.
  QStringList questions;
  std::unique_ptr<TfrmUpdate> Open(int parts) {
    TUpdateHost host;
    host.UpdateFolder = folder;
    host.OpenProductPage = [this] { ++productPages; };
    host.Ask = [this](const QString& q) {
      questions << q;
      return true;
    };
    auto w = std::make_unique<TfrmUpdate>(host);
    w->ThreadCount = parts;
    w->UpdateUrl = server.Url("/setup.run");
    w->UpdateSize = 1000;
    w->UpdateSha256 = digest;
    w->show();
    return w;
  }
  // Runs the window until it is finished or closed.
  std::unique_ptr<TfrmUpdate> Run(int parts = 3) {
    auto w = Open(parts);
    QElapsedTimer t;
    t.start();
    while (!w->btnFinish->isVisible() && w->isVisible() && t.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(w->btnFinish->isVisible() || !w->isVisible());
    return w;
  }
  QStringList Files() const { return QDir(folder).entryList(QDir::Files, QDir::Name); }
  QStringList Ranges() const {
    QStringList r = server.RangeHeaders;
    std::sort(r.begin(), r.end());
    return r;
  }
};

TEST(Updater, DownloadsThreePartsAndJoinsThem) {
  UpdaterRun run;
  auto w = run.Run();
  EXPECT_TRUE(w->UpdateReady) << w->Label1->text().toStdString();
  EXPECT_EQ(w->Label1->text(), lang::Update_Finished);
  EXPECT_EQ(run.Ranges(), QStringList({"bytes=0-332", "bytes=333-665", "bytes=666-999"}));
  EXPECT_EQ(run.Files(), QStringList{"Update"});
  QFile f(TUpdateDownload::ProgramFileName(run.folder));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), run.body);
  EXPECT_TRUE(f.permissions() & QFileDevice::ExeOwner);
  w->btnFinish->click();
  EXPECT_EQ(run.productPages, 0);

  // The verified program already there: nothing is asked of the server and
  // the window closes by itself; a part left by another attempt goes.
  run.server.RangeHeaders.clear();
  QFile stale(QDir(run.folder).filePath("10002.tmp"));
  ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
  stale.close();
  auto again = run.Run();
  EXPECT_TRUE(again->UpdateReady);
  EXPECT_FALSE(again->isVisible());
  EXPECT_TRUE(run.server.RangeHeaders.isEmpty());
  EXPECT_EQ(run.Files(), QStringList{"Update"});
}

TEST(Updater, ResumesAfterACut) {
  UpdaterRun run;
  run.server.Resources["/setup.run"].CutAfter = 100;
  auto w = run.Run();
  EXPECT_FALSE(w->UpdateReady);
  EXPECT_NE(w->Label1->text(), lang::Update_Finished);
  EXPECT_EQ(run.Files(), QStringList({"10001.tmp", "10002.tmp", "10003.tmp", "Update.plan"}));
  for (const QString& f : run.Files().filter(".tmp"))
    EXPECT_EQ(QFileInfo(QDir(run.folder).filePath(f)).size(), 100);
  w->btnFinish->click();  // a failed download leads to the product page
  EXPECT_EQ(run.productPages, 1);

  run.server.Resources["/setup.run"].CutAfter = -1;
  run.server.RangeHeaders.clear();
  w = run.Run();
  EXPECT_TRUE(w->ResumeDown);
  EXPECT_TRUE(w->ProgressText(512000).endsWith("  - " + lang::Update_Resume + " [ 498 KB/s ]"))
      << w->ProgressText(512000).toStdString();
  // Each part from its start plus what it had, less one byte fetched again.
  EXPECT_EQ(run.Ranges(), QStringList({"bytes=432-665", "bytes=765-999", "bytes=99-332"}));
  EXPECT_TRUE(w->UpdateReady) << w->Label1->text().toStdString();
  QFile f(TUpdateDownload::ProgramFileName(run.folder));
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  EXPECT_EQ(f.readAll(), run.body);
}

// A download cancelled half-way, then offered again in another plan (five
// parts then three; another program of the same size): nothing of the old
// parts is resumed and none of them stays.
TEST(Updater, AnotherPlanStartsAfreshAndLeavesNoOldPart) {
  const struct {
    const char* name;
    int before;  // parts of the cancelled download; it is offered again in three
    bool otherProgram;
  } cases[] = {{"five parts, then three", 5, false}, {"another program of the same size", 3, true}};
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    UpdaterRun run;
    auto& res = run.server.Resources["/setup.run"];
    res.CutAfter = 100;
    res.HoldAfterCut = true;
    {
      auto w = run.Open(k.before);
      QElapsedTimer t;
      t.start();
      while ((!w->Download || w->Download->Received() < 100 * k.before) && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
      ASSERT_EQ(w->Download->Received(), 100 * k.before);
      w->btnCancel->click();
      EXPECT_FALSE(w->isVisible());
    }
    const QStringList parts = run.Files().filter(QRegularExpression("\\.tmp$"));
    ASSERT_EQ(parts.size(), k.before);
    for (const QString& f : parts) EXPECT_EQ(QFileInfo(QDir(run.folder).filePath(f)).size(), 100);

    if (k.otherProgram) {
      run.body[999] = char(run.body[999] ^ 0x5a);
      run.digest = QCryptographicHash::hash(run.body, QCryptographicHash::Sha256);
      res.Body = run.body;
    }
    res.CutAfter = -1;
    res.HoldAfterCut = false;
    run.server.RangeHeaders.clear();
    auto w = run.Run(3);
    EXPECT_FALSE(w->ResumeDown);
    // Every part from its start.
    EXPECT_EQ(run.Ranges(), QStringList({"bytes=0-332", "bytes=333-665", "bytes=666-999"}));
    EXPECT_TRUE(w->UpdateReady) << w->Label1->text().toStdString();
    QFile f(TUpdateDownload::ProgramFileName(run.folder));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray joined = f.readAll();
    EXPECT_EQ(joined, run.body);
    EXPECT_EQ(QCryptographicHash::hash(joined, QCryptographicHash::Sha256), run.digest);
    EXPECT_EQ(run.Files(), QStringList{"Update"});
  }
}

TEST(Updater, CancelAsksTwiceAndKeepsThePartsForLater) {
  UpdaterRun run;
  run.server.Resources["/setup.run"].Silent = true;
  TUpdateHost host;
  host.UpdateFolder = run.folder;
  host.OpenProductPage = [&] { ++run.productPages; };
  host.Ask = [&](const QString& q) {
    run.questions << q;
    return true;
  };
  TfrmUpdate w(host);
  w.ThreadCount = 2;
  w.UpdateUrl = run.server.Url("/setup.run");
  w.UpdateSize = 1000;
  w.UpdateSha256 = run.digest;
  w.show();
  QElapsedTimer t;
  t.start();
  while (run.server.Requests.size() < 2 && t.elapsed() < 60000)
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  w.btnCancel->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.UpdateReady);
  ASSERT_EQ(run.questions.size(), 2);
  EXPECT_EQ(run.questions[0], lang::Update_Confirmation);
  EXPECT_EQ(run.productPages, 1);  // Yes to the second question opens the product page
  EXPECT_EQ(run.Files(), QStringList({"10001.tmp", "10002.tmp", "Update.plan"}));
}

// The download ends while "really cancel?" is open; Yes, then No to the
// product page: the confirmed cancel keeps no program and starts nothing.
TEST(Updater, ADownloadThatEndsDuringTheCancelQuestionStaysCancelled) {
  UpdaterRun run;
  TUpdateHost host;
  host.UpdateFolder = run.folder;
  host.OpenProductPage = [&] { ++run.productPages; };
  TfrmUpdate* shown = nullptr;
  host.Ask = [&](const QString& q) {
    run.questions << q;
    if (q != lang::Update_Confirmation) return false;
    // The user reads the question while the last parts arrive.
    QElapsedTimer t;
    t.start();
    while (!shown->btnFinish->isVisible() && t.elapsed() < 60000)
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    EXPECT_TRUE(shown->UpdateReady) << "the download ended during the question";
    return true;
  };
  TfrmUpdate w(host);
  shown = &w;
  w.ThreadCount = 2;
  w.UpdateUrl = run.server.Url("/setup.run");
  w.UpdateSize = 1000;
  w.UpdateSha256 = run.digest;
  w.show();
  w.btnCancel->click();
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.UpdateReady);
  ASSERT_EQ(run.questions.size(), 2);
  EXPECT_EQ(run.productPages, 0);
  EXPECT_FALSE(run.Files().contains("Update")) << run.Files().join(' ').toStdString();
}

TEST(Updater, RefusedDownloadsKeepNoProgram) {
  struct Case {
    const char* name;
    bool ranges;
    bool badDigest;
    bool notAProgram;
    QStringList left;  // files left in the update folder
  };
  const Case cases[] = {
      // Nothing came to resume from: no part stays.
      {"server ignores ranges", false, false, false, {}},
      {"digest mismatch", true, true, false, {}},
      {"not a program", true, false, true, {}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    UpdaterRun run;
    run.server.Resources["/setup.run"].Ranges = k.ranges;
    if (k.notAProgram) {
      run.body = QByteArray(1000, 'x');
      run.server.Resources["/setup.run"].Body = run.body;
      run.digest = QCryptographicHash::hash(run.body, QCryptographicHash::Sha256);
    }
    if (k.badDigest) run.digest[0] = char(run.digest[0] ^ 1);
    auto w = run.Run();
    EXPECT_FALSE(w->UpdateReady);
    EXPECT_FALSE(w->Label1->text().isEmpty());
    EXPECT_NE(w->Label1->text(), lang::Update_Finished);
    EXPECT_EQ(run.Files(), k.left);
    for (const QString& f : run.Files()) EXPECT_EQ(QFileInfo(QDir(run.folder).filePath(f)).size(), 0);
  }
}

}  // namespace
}  // namespace zentor
