/*
 * Tests the hub's main window in this process: its layout and pictures, the picture buttons'
 * states, opening the product page, launching modules and following their messages and ends,
 * rejecting bad frames, and placing the frame on the desktop. Each test builds a fresh TfrmHome
 * over a temporary folder; modules are copies of the fake module, set up through NV_FAKE_DIR and
 * NV_FAKE_SEND_<Name> in this process's environment before launch. A test reads what a module did
 * with WaitForLog and lets it end with OpenGate. TearDown opens every remaining gate and waits
 * until each logged process is gone, so no module outlives its folder.
 */
#include "hub/HomeUnit.h"
#include "platform/suite/messages.h"
#include "platform/suite/runtime.h"
#include "platform/suite/window.h"
#include "platform/ui/skin.h"
#include "resources/hub/hubpictures.h"
#include "../suite/suite_env.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QScreen>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

using hub::TfrmHome;
using nv::ui::PngImageView;
namespace suite = nv::suite;

namespace {

// Catches what the hub hands to the desktop.
class UrlCatcher : public QObject {
  Q_OBJECT
 public:
  // Every URL handed over, in order; the product page test expects exactly one.
  QList<QUrl> urls;
 public slots:
  // The slot is found by the name "open" given to QDesktopServices::setUrlHandler, so the two must
  // match.
  void open(const QUrl& u) { urls << u; }
};

// Sends a synthetic mouse event at (10, 10) in w's coordinates straight to w, without the window
// system.
void Mouse(QWidget* w, QEvent::Type type, Qt::MouseButton button) {
  const QPointF p(10, 10);
  // Only a press reports its button as held; after a release, as after a move, no button is held.
  const Qt::MouseButtons held = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
  QMouseEvent e(type, p, w->mapToGlobal(p), type == QEvent::MouseMove ? Qt::NoButton : button, held,
                Qt::NoModifier);
  QCoreApplication::sendEvent(w, &e);
}

// A bare Leave event, as when the pointer exits the widget.
void Leave(QWidget* w) {
  QEvent e(QEvent::Leave);
  QCoreApplication::sendEvent(w, &e);
}

class HubWindowTest : public ::testing::Test {
 protected:
  // Runs once for the suite, before any window exists: an isolated runtime folder and the suite
  // skin, whose dark look the Screenshot test checks.
  static void SetUpTestSuite() {
    IsolatedRuntime();
    nv::ui::ApplySuiteSkin(*qApp);
  }
  void SetUp() override {
    // The modules' folder has blanks in its path.
    modules = tmp.path() + QStringLiteral("/Norvane Suite/program files");
    ASSERT_TRUE(QDir().mkpath(modules));
    // Set before the window is built, so every module launched afterwards writes its log and looks
    // for its gate in tmp.
    qputenv("NV_FAKE_DIR", tmp.path().toLocal8Bit());
    home = std::make_unique<TfrmHome>(modules);
    // Without the registered class, suite::SendMessage could not reach this window and the message
    // tests would fail.
    ASSERT_TRUE(home->WindowClassRegistered());
    home->show();
  }
  void TearDown() override {
    // Let any module still waiting go, and see it gone before its folder is.
    for (const char* n : {"Zentor", "Quillet", "Dormex"}) {
      const QString name = QString::fromLatin1(n);
      // Only modules that wrote a log were started; the others have no gate to open and no log to
      // wait for.
      if (!QFile::exists(LogOf(name))) continue;
      OpenGate(name);
      for (const QString& line : WaitForLog(name))
        if (line.startsWith(QStringLiteral("pid="))) {
          const pid_t pid = pid_t(line.mid(4).toLongLong());
          // Signal 0 only tests that the process exists, so a nonzero result means it is gone.
          EXPECT_TRUE(WaitUntil([pid] { return ::kill(pid, 0) != 0; })) << n;
        }
    }
  }
  void InstallModule(const QString& name, const QByteArray& sends = {}) {
    // QFile::copy does not overwrite, so each name can be installed only once per test; tmp is
    // fresh for every test.
    ASSERT_TRUE(QFile::copy(QStringLiteral(FAKE_MODULE), modules + u'/' + name));
    // Triples of hex id, wParam and lParam separated by ';'; empty means the module sends nothing.
    qputenv(("NV_FAKE_SEND_" + name).toLocal8Bit().constData(), sends);
  }
  QString LogOf(const QString& name) const { return tmp.path() + u'/' + name + QStringLiteral(".log"); }
  // The fake module writes <Name>.log.tmp and renames it, so once the .log exists it is complete;
  // an unreadable log yields an empty list.
  QStringList WaitForLog(const QString& name) {
    EXPECT_TRUE(WaitUntil([&] { return QFile::exists(LogOf(name)); })) << qPrintable(name);
    QFile f(LogOf(name));
    if (!f.open(QIODevice::ReadOnly)) return {};
    return QString::fromLocal8Bit(f.readAll()).split(u'\n', Qt::SkipEmptyParts);
  }
  // The fake module checks for this file every 20 ms for at most 3000 checks (60 s), then ends.
  void OpenGate(const QString& name) {
    QFile g(tmp.path() + u'/' + name + QStringLiteral(".gate"));
    g.open(QIODevice::WriteOnly);
  }

  QTemporaryDir tmp;
  QString modules;
  std::unique_ptr<TfrmHome> home;
};

}  // namespace

TEST_F(HubWindowTest, LayoutAndPictures) {
  // The inner size without the frame; the process test expects at least this with the frame.
  EXPECT_EQ(home->size(), QSize(786, 456));
  EXPECT_EQ(home->minimumSize(), home->maximumSize());  // not sizeable
  EXPECT_EQ(home->windowTitle(), QStringLiteral("Halvik(Cobalt)"));
  EXPECT_FALSE(home->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_TRUE(home->windowFlags() & Qt::WindowMinimizeButtonHint);
  EXPECT_TRUE(home->ProgramFolder.endsWith(QStringLiteral("/program files/")));
  // Centred on the desktop when first shown (give or take the frame).
  const QSize frame = home->frameGeometry().size() - home->size();
  // Offset of the frame's centre from the desktop's; the tolerance of the frame size plus one
  // covers window-manager placement and rounding.
  const QPoint off = home->frameGeometry().center() - home->screen()->availableGeometry().center();
  EXPECT_LE(qAbs(off.x()), frame.width() + 1);
  EXPECT_LE(qAbs(off.y()), frame.height() + 1);
  const struct {
    const char* name;
    QWidget* w;
    QRect want;
  } table[] = {
      {"ImageLoge", home->ImageLoge, {24, 9, 324, 71}},
      {"BevelImage", home->BevelImage, {34, 89, 756, 3}},
      {"BtnBGImage1", home->BtnBGImage1, {38, 110, 228, 305}},
      {"BtnBGImage2", home->BtnBGImage2, {283, 110, 228, 305}},
      {"BtnBGImage3", home->BtnBGImage3, {528, 110, 228, 305}},
      {"btnVideoConverter", home->btnVideoConverter, {83, 130, 136, 136}},
      {"btnDVDConverter", home->btnDVDConverter, {328, 130, 136, 136}},
      {"btnMTVConverter", home->btnMTVConverter, {573, 130, 136, 136}},
      {"btnHome", home->btnHome, {689, 17, 72, 63}},
  };
  for (const auto& row : table) EXPECT_EQ(row.w->geometry(), row.want) << row.name;
  EXPECT_EQ(home->Label2->pos(), QPoint(647, 431));
  EXPECT_EQ(home->Label1->pos(), QPoint(439, 431));
  EXPECT_EQ(home->Label2->text(), QString::fromUtf8("当前版本：4.00.509"));
  EXPECT_FALSE(home->Label1->text().isEmpty());

  // Every picture is there, and each button shows its own normal picture.
  EXPECT_EQ(home->spPngImageListLargeBtn->Count(), 9);
  // Each large button has three pictures from its Tag onward (normal, hover, pressed): 9 for three
  // buttons at 0, 3 and 6; btnHome has the 3 small ones.
  EXPECT_EQ(home->spPngImageListLargeBtn->Size(), QSize(136, 136));
  EXPECT_EQ(home->spPngImageListSmallBtn->Count(), 3);
  EXPECT_EQ(home->spPngImageListSmallBtn->Size(), QSize(72, 63));
  EXPECT_EQ(home->btnVideoConverter->ImageIndex(), 0);
  EXPECT_EQ(home->btnDVDConverter->ImageIndex(), 3);
  EXPECT_EQ(home->btnMTVConverter->ImageIndex(), 6);
  EXPECT_EQ(home->btnHome->ImageIndex(), 0);
  for (const char* n :
       {"Logoimage", "BevelImage", "Bg1image", "Videoimage3", "MTVimage1", "Homeimage2", "ICOimage"})
    EXPECT_FALSE(nv::res::HubPicture(QString::fromLatin1(n)).isNull()) << n;
  // The list may store another pixel format, so the resource picture is converted to the list's
  // format before comparing.
  EXPECT_EQ(home->spPngImageListLargeBtn->Picture(0).toImage(),
            nv::res::HubPicture(QStringLiteral("Videoimage1"))
                .convertToFormat(home->spPngImageListLargeBtn->Picture(0).toImage().format()));
}

TEST_F(HubWindowTest, PictureButtonStates) {
  for (PngImageView* b :
       {home->btnVideoConverter, home->btnDVDConverter, home->btnMTVConverter, home->btnHome}) {
    // Tag is the index of the button's normal picture; hover is Tag + 1, pressed Tag + 2.
    const int tag = b->Tag;
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(b->ImageIndex(), tag + 1) << "hover";
    // Right button: no pressed picture; release returns to normal.
    Mouse(b, QEvent::MouseButtonPress, Qt::RightButton);
    EXPECT_EQ(b->ImageIndex(), tag + 1) << "right press";
    Mouse(b, QEvent::MouseButtonRelease, Qt::RightButton);
    EXPECT_EQ(b->ImageIndex(), tag) << "right release";
    // Left press shows pressed and stays pressed while the mouse moves.
    Mouse(b, QEvent::MouseButtonPress, Qt::LeftButton);
    EXPECT_EQ(b->ImageIndex(), tag + 2);
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    EXPECT_EQ(b->ImageIndex(), tag + 2);
    // Leaving while still pressed drops back to the normal picture, not the hover one.
    Leave(b);
    EXPECT_EQ(b->ImageIndex(), tag) << "leave";
    // A fresh hover after the leave must also return to normal on the next leave.
    Mouse(b, QEvent::MouseMove, Qt::NoButton);
    Leave(b);
    EXPECT_EQ(b->ImageIndex(), tag);
  }
}

TEST_F(HubWindowTest, ProductPageOpensThroughTheDesktop) {
  UrlCatcher catcher;
  // https URLs go to catcher.open instead of a browser; the handler is removed right after the
  // click so it does not outlive this test.
  QDesktopServices::setUrlHandler(QStringLiteral("https"), &catcher, "open");
  QTest::mouseClick(home->btnHome, Qt::LeftButton);
  QDesktopServices::unsetUrlHandler(QStringLiteral("https"));
  ASSERT_EQ(catcher.urls.size(), 1);
  const QString url = catcher.urls[0].toString();
  // The whole URL must already be lower case.
  EXPECT_EQ(url, url.toLower());
  EXPECT_TRUE(url.endsWith(QStringLiteral("/norvane-video-converter-cobalt.html"))) << qPrintable(url);
  // After a full click the button shows its normal picture again.
  EXPECT_EQ(home->btnHome->ImageIndex(), home->btnHome->Tag);
}

TEST_F(HubWindowTest, ModuleGetsTheHubHandleAndTheHubFollowsIt) {
  // The module hides the hub, then hands back a position left of the screen.
  InstallModule(QStringLiteral("Zentor"), "869,1,1;86A,-20,5;868,1,1");
  QSignalSpy ended(home.get(), &TfrmHome::ModuleEnded);
  QTest::mouseClick(home->btnVideoConverter, Qt::LeftButton);
  const QStringList log = WaitForLog(QStringLiteral("Zentor"));
  // Lines: 0 program path, 1 hub handle, 2 folder, 3 pid, 4 to 6 the send results.
  ASSERT_GE(log.size(), 7);
  EXPECT_EQ(log[0], modules + QStringLiteral("/Zentor"));
  // The hub handle is this test's own pid, since the window lives in this process.
  EXPECT_EQ(log[1], QString::number(::getpid()));
  // The module starts in the test's current folder, not in the modules folder.
  EXPECT_EQ(log[2], QStringLiteral("cwd=") + QDir::currentPath());
  EXPECT_EQ(log[4], QStringLiteral("sent 869,1,1 ok"));
  EXPECT_EQ(log[5], QStringLiteral("sent 86A,-20,5 ok"));
  EXPECT_EQ(log[6], QStringLiteral("sent 868,1,1 ok"));
  // Its frame moved to (0, 5), still hidden, also after the activation of a
  // second hub start.
  EXPECT_FALSE(home->isVisible());
  EXPECT_EQ(home->pos(), QPoint(0, 5));
  EXPECT_EQ(ended.count(), 0);
  OpenGate(QStringLiteral("Zentor"));
  // Once the gate lets the module end, ModuleEnded fires and the hub shows itself at the stored
  // place.
  ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(home->frameGeometry().topLeft(), QPoint(0, 5));
  EXPECT_GT(home->geometry().top(), 5);  // the caption bar above the inner area, on the screen
}

TEST_F(HubWindowTest, TwoLaunchesEachShowTheHubWhenTheirProcessEnds) {
  InstallModule(QStringLiteral("Zentor"));
  InstallModule(QStringLiteral("Quillet"));
  QSignalSpy ended(home.get(), &TfrmHome::ModuleEnded);
  // The click slots are called directly, so both modules run at the same time.
  home->btnVideoConverterClick();
  home->btnMTVConverterClick();
  WaitForLog(QStringLiteral("Zentor"));
  WaitForLog(QStringLiteral("Quillet"));
  // Hidden before each end, so each end is seen to show the hub again; Quillet ending first shows
  // it although Zentor still runs.
  home->WMHideWin();
  OpenGate(QStringLiteral("Quillet"));
  ASSERT_TRUE(WaitUntil([&] { return ended.count() == 1; }));
  EXPECT_TRUE(home->isVisible());
  home->WMHideWin();
  OpenGate(QStringLiteral("Zentor"));
  ASSERT_TRUE(WaitUntil([&] { return ended.count() == 2; }));
  EXPECT_TRUE(home->isVisible());
}

TEST_F(HubWindowTest, MissingModuleChangesNothing) {
  InstallModule(QStringLiteral("Zentor"));  // others are there, Dormex is not
  const QPoint before = home->pos();
  QSignalSpy ended(home.get(), &TfrmHome::ModuleEnded);
  QTest::mouseClick(home->btnDVDConverter, Qt::LeftButton);
  // A missing executable makes StartModule return false, and the button click above has the same
  // lack of effect.
  EXPECT_FALSE(home->StartModule(QStringLiteral("Dormex")));
  // Lets any queued reaction to the failed start run before the checks.
  QCoreApplication::processEvents();
  EXPECT_TRUE(home->isVisible());
  EXPECT_EQ(home->pos(), before);
  EXPECT_EQ(home->btnDVDConverter->ImageIndex(), home->btnDVDConverter->Tag);
  EXPECT_FALSE(QFile::exists(LogOf(QStringLiteral("Dormex"))));
  EXPECT_EQ(ended.count(), 0);
}

TEST_F(HubWindowTest, MalformedFrameIsIgnored) {
  // A hide message in a frame of the wrong version.
  QByteArray frame =
      suite::wire::EncodeRequest(suite::wire::kSendMessage, ::getpid(), suite::WM_HIDEWIN, 1, 1, {});
  frame[4] = 9;
  EXPECT_TRUE(RawExchange(suite::kHubWindowClass, frame));
  EXPECT_TRUE(home->isVisible());
  // The same message in a good frame is obeyed; an id the hub does not handle is not.
  EXPECT_FALSE(OffThread([] { return suite::SendMessage(suite::kHubWindowClass, ::getpid(), 0x804, 1, 1); }));
  EXPECT_TRUE(home->isVisible());
  EXPECT_TRUE(OffThread(
      [] { return suite::SendMessage(suite::kHubWindowClass, ::getpid(), suite::WM_HIDEWIN, 1, 1); }));
  EXPECT_FALSE(home->isVisible());
}

// A place from a module is the place of the hub's frame, caption bar
// included, and keeps the whole frame on the desktop. The module sends it
// while the hub is hidden; the hub shows itself there when the module ends.
TEST_F(HubWindowTest, MovesPlaceTheFrameOnTheDesktop) {
  // The whole desktop across screens, without panels.
  const QRect desk = home->screen()->availableVirtualGeometry();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(home.get()));
  const QSize frame = home->frameGeometry().size();
  // Offset of the inner area from the frame's corner; y is the caption bar's height.
  const QPoint inner = home->geometry().topLeft() - home->frameGeometry().topLeft();
  ASSERT_GT(inner.y(), 0) << "the platform frames its windows";
  // Worked values: (-20, 5) becomes (0, 5), (3, -7) becomes (3, 0), and INT32_MAX puts the frame's
  // right and bottom edges on the desktop's, e.g. x = desk.right() + 1 - frame.width().
  const struct {
    qint32 x, y;
    QPoint want;
  } cases[] = {
      {-20, 5, {0, 5}},
      {3, -7, {3, 0}},
      {INT32_MAX, INT32_MAX, {desk.right() + 1 - frame.width(), desk.bottom() + 1 - frame.height()}},
      {INT32_MIN, 100000, {0, desk.bottom() + 1 - frame.height()}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
    home->WMHideWin();
    // While hidden, the place is applied to the geometry at once, but the window stays hidden
    // until show().
    home->WMShowWin(c.x, c.y);
    EXPECT_EQ(home->geometry().topLeft(), c.want + inner);
    home->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(home.get()));
    EXPECT_EQ(home->frameGeometry().topLeft(), c.want);
    EXPECT_EQ(home->geometry().topLeft(), c.want + inner);
    EXPECT_TRUE(desk.contains(home->frameGeometry()));
  }
  // Shown, the hub is the user's to move: it stays where it was dragged.
  home->move(40, 60);
  QCoreApplication::processEvents();
  EXPECT_EQ(home->frameGeometry().topLeft(), QPoint(40, 60));
}

TEST_F(HubWindowTest, ActivationRestoresAVisibleHub) {
  // Activation restores a minimized hub but does not show a hidden one.
  home->showMinimized();
  home->WMActivateMe();
  EXPECT_FALSE(home->isMinimized());
  EXPECT_TRUE(home->isVisible());
  home->WMHideWin();
  home->WMActivateMe();
  EXPECT_FALSE(home->isVisible());
}

TEST_F(HubWindowTest, Screenshot) {
  ASSERT_TRUE(QTest::qWaitForWindowExposed(home.get()));
  Mouse(home->btnMTVConverter, QEvent::MouseMove, Qt::NoButton);  // one button in its hover state
  const QImage shot = home->grab().toImage();
  // grab() scales with the device pixel ratio, so the expected size does too.
  EXPECT_EQ(shot.size(), QSize(786, 456) * shot.devicePixelRatio());
  // Saved into the build tree, where the picture can be looked at after the run.
  const QString dir = QStringLiteral(NORVANE_BINARY_DIR "/screenshots");
  ASSERT_TRUE(QDir().mkpath(dir));
  EXPECT_TRUE(shot.save(dir + QStringLiteral("/halvik.png")));
  // The skin is dark: the corner of the window is near black.
  EXPECT_LT(qGray(shot.pixel(2, shot.height() - 3)), 60);
}

#include "hub_window_test.moc"
