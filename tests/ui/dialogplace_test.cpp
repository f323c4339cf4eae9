// Dialogs placed by their frames: Qt places a dialog by its inner area before
// the window manager frames it, so the caption bar of a dialog centred on a
// window at the top of the screen went above the screen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QTimer>
#include <QWindow>

#include "platform/ui/dialogplace.h"
#include "platform/ui/filedialog.h"
#include "tests/common/fake_frames.h"
#include "tests/common/wait_for.h"

using nv::ui::FrameInsideArea;
using nvtest::FakeFrames;
using nvtest::WaitFor;

namespace {

QRect Screen() { return QGuiApplication::primaryScreen()->availableGeometry(); }

// A main window whose frame is at the screen's top-left corner, as a new
// user's is; low, so that what is centred on it reaches the top edge.
void AtTheTop(QWidget& main, const FakeFrames& frames, int height = 60) {
  main.setGeometry(
      QRect(Screen().topLeft() + QPoint(frames.margins.left(), frames.margins.top()), QSize(500, height)));
  main.show();
}

}  // namespace

TEST(DialogPlacement, TheFrameIsKeptInsideTheAvailableArea) {
  const QMargins m(1, 20, 1, 1);
  const QRect desk(0, 0, 1600, 1000);
  struct Case {
    const char* what;
    QRect inner;
    QMargins margins;
    QRect available;
    QPoint at;
  } cases[] = {
      {"inside", {100, 100, 400, 300}, m, desk, {100, 100}},
      {"caption bar above the top", {34, 0, 400, 300}, m, desk, {34, 20}},
      {"left border off", {0, 100, 400, 300}, m, desk, {1, 100}},
      {"off the right edge", {1300, 100, 400, 300}, m, desk, {1199, 100}},
      {"off the bottom", {100, 800, 400, 300}, m, desk, {100, 699}},
      {"off the bottom-right corner", {1500, 950, 400, 300}, m, desk, {1199, 699}},
      {"larger than the area: the caption bar inside", {-50, -50, 1700, 1100}, m, desk, {1, 20}},
      {"a second screen below a panel", {1700, 10, 400, 300}, m, {1600, 30, 1280, 994}, {1700, 50}},
      {"frameless at the corner", {0, 0, 400, 300}, QMargins(), desk, {0, 0}},
      {"no screen", {34, -500, 400, 300}, m, QRect(), {34, -500}},
  };
  for (const Case& c : cases) {
    const QPoint at = FrameInsideArea(c.inner, c.margins, c.available);
    EXPECT_EQ(at, c.at) << c.what;
    if (c.available.isEmpty() || c.inner.width() > c.available.width()) continue;
    EXPECT_TRUE(c.available.contains(QRect(at, c.inner.size()).marginsAdded(c.margins))) << c.what;
  }
}

// The dialog is placed before it is framed, by its parent's frame; once the
// window manager has framed it, by its own, once; then it is the user's.
TEST(DialogPlacement, ByTheParentsFrameThenOnceByItsOwnThenLeftToTheUser) {
  FakeFrames frames;
  QWidget main;
  AtTheTop(main, frames, 200);
  QDialog d(&main);
  d.setFixedSize(300, 400);
  frames.unframed << &d;
  d.show();
  // Qt centred it on the window, up to the top edge by its inner area.
  EXPECT_EQ(d.geometry().top(), Screen().top() + 20);
  EXPECT_TRUE(Screen().contains(frames.FrameOf(d)));
  EXPECT_FALSE(d.testAttribute(Qt::WA_Moved)) << "placed, not asked for";
  EXPECT_TRUE(frames.placement.WaitsForFrames());

  // Framed, with a thicker caption bar than its parent's.
  frames.own[&d] = QMargins(3, 30, 3, 3);
  frames.unframed.remove(&d);
  ASSERT_TRUE(WaitFor([&] { return !frames.placement.WaitsForFrames(); }));
  EXPECT_EQ(d.geometry().top(), Screen().top() + 30);
  EXPECT_TRUE(Screen().contains(frames.FrameOf(d)));

  // The user drags it partly above the screen: it stays there.
  d.windowHandle()->setFramePosition(QPoint(d.x(), Screen().top() - 10));
  ASSERT_TRUE(WaitFor([&] { return d.geometry().top() < Screen().top(); }));
  const QRect dragged = d.geometry();
  QCoreApplication::processEvents();
  EXPECT_EQ(d.geometry(), dragged);
  EXPECT_FALSE(frames.placement.WaitsForFrames());

  // Shown again over the window moved to the right: Qt centres it on the
  // window again, and its frame is placed as it was last framed.
  d.hide();
  main.move(main.x() + 250, main.y());
  d.show();
  EXPECT_NEAR(d.geometry().center().x(), main.geometry().center().x(), 10);
  EXPECT_EQ(d.geometry().top(), Screen().top() + 30);
}

// Message boxes (modal), progress and file dialogs, and windows made as
// dialogs, each by the window at the top or at the bottom-right corner.
TEST(DialogPlacement, EveryKindOfDialogKeepsItsFrameOnTheScreen) {
  FakeFrames frames;
  QWidget main;
  AtTheTop(main, frames);

  bool checked = false;
  QTimer::singleShot(0, [&] {
    ASSERT_TRUE(WaitFor([] { return QApplication::activeModalWidget() != nullptr; }));
    QWidget* box = QApplication::activeModalWidget();
    EXPECT_TRUE(Screen().contains(frames.FrameOf(*box))) << frames.FrameOf(*box).y();
    checked = true;
    box->close();
  });
  QMessageBox::information(&main, "Quillet", "A text of three\nlines\nat the top");
  EXPECT_TRUE(checked);

  QProgressDialog progress("Working", "Stop", 0, 10, &main);
  progress.setMinimumSize(300, 200);
  progress.show();
  EXPECT_TRUE(Screen().contains(frames.FrameOf(progress))) << frames.FrameOf(progress).y();

  QFileDialog files(&main);
  nv::ui::PrepareFileDialog(files, QDir::tempPath());
  files.resize(600, 420);
  files.show();
  EXPECT_TRUE(Screen().contains(frames.FrameOf(files))) << frames.FrameOf(files).y();
  files.hide();

  // Placed by its program where its frame meets the bottom-right corner.
  QWidget window(&main, Qt::Dialog);
  window.resize(300, 200);
  window.move(Screen().bottomRight() - QPoint(250, 150));
  window.show();
  EXPECT_TRUE(Screen().contains(frames.FrameOf(window)));
  EXPECT_EQ(window.geometry().bottomRight(), Screen().bottomRight() - QPoint(1, 1));
}

TEST(DialogPlacement, AWindowManagersPlacesFramelessWindowsAndMainWindowsAreLeftAlone) {
  FakeFrames frames;
  // Given no place, the window manager places it: looked at only once framed.
  QWidget unplaced(nullptr, Qt::Dialog);
  unplaced.resize(300, 200);
  frames.unframed << &unplaced;
  unplaced.show();
  const QRect shown = unplaced.geometry();
  ASSERT_FALSE(Screen().contains(frames.FrameOf(unplaced))) << "placed in the corner";
  QCoreApplication::processEvents();
  EXPECT_EQ(unplaced.geometry(), shown);
  frames.unframed.remove(&unplaced);
  ASSERT_TRUE(WaitFor([&] { return !frames.placement.WaitsForFrames(); }));
  EXPECT_TRUE(Screen().contains(frames.FrameOf(unplaced))) << frames.FrameOf(unplaced).y();

  // Frameless: nothing to keep on the screen but itself, no frame to wait for.
  QDialog splash(nullptr, Qt::Dialog | Qt::FramelessWindowHint);
  splash.setFixedSize(200, 100);
  splash.move(Screen().topLeft());
  splash.show();
  EXPECT_EQ(splash.geometry().topLeft(), Screen().topLeft());
  EXPECT_FALSE(frames.placement.WaitsForFrames());

  // Main windows place themselves.
  QWidget main;
  main.setGeometry(QRect(Screen().topLeft(), QSize(300, 200)));
  main.show();
  EXPECT_FALSE(Screen().contains(frames.FrameOf(main)));
  EXPECT_FALSE(frames.placement.WaitsForFrames());
}

// With no window manager nothing is ever framed: the dialog stays where it
// was placed and is not waited for for ever.
TEST(DialogPlacement, NeverFramedStaysWherePlaced) {
  FakeFrames frames;
  QWidget main;
  AtTheTop(main, frames);
  QDialog d(&main);
  d.setFixedSize(300, 200);
  frames.unframed << &d;
  d.show();
  const QRect placed = d.geometry();
  EXPECT_EQ(placed.top(), Screen().top() + 20);
  ASSERT_TRUE(WaitFor([&] { return !frames.placement.WaitsForFrames(); }));
  EXPECT_EQ(d.geometry(), placed);
}

TEST(DialogPlacement, InstalledOnceOnTheApplication) {
  auto& app = *qobject_cast<QApplication*>(QCoreApplication::instance());
  nv::ui::InstallDialogPlacement(app);
  nv::ui::InstallDialogPlacement(app);
  const auto installed = app.findChildren<nv::ui::TDialogPlacement*>(QString(), Qt::FindDirectChildrenOnly);
  EXPECT_EQ(installed.size(), 1);
  qDeleteAll(installed);  // the other tests' frames are their own
}
