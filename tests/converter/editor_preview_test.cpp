// Zentor's item editor, offscreen: its preview of the file or of the item's
// script, with the crop shading, a turned and flipped picture, seeking and
// playing again after the end.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QFile>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QSpinBox>
#include <QCheckBox>
#include <QColorDialog>
#include <QFileDialog>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QTabWidget>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QVariant>
#include <QTest>

#include "converter/core/Languages.h"
#include "converter/core/ScriptWriter.h"
#include "converter/dialogs/MainSetFrm.h"
#include "converter/dialogs/WelcomeFrm.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/core/OverlayWindows.h"
#include "converter/core/Probe.h"
#include "converter/core/SubtitleStyle.h"
#include "platform/media/decoder.h"
#include "converter/core/TaskHooks.h"
#include "platform/media/encoder.h"
#include <QGroupBox>
#include "platform/media/player.h"
#include "platform/media/player_view.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/ui/pngimageview.h"
#include "zentor_window.h"
#include "editor_fixtures.h"

using namespace zentor;
using zentortest::Shot;
using zentortest::Type;
using zentortest::Window;

// The preview plays the item's file with the crop shading drawn around the
// rectangle the crop values give; a damaged file leaves the window usable.
TEST(ZentorEditor, PreviewShadesAroundTheCropAndSurvivesADamagedFile) {
  const QString grey = zentortest::F().Make(
      "grey.mp4", {"-f", "lavfi", "-i", "color=c=0x646464:size=320x240:rate=25:duration=3", "-c:v", "libx264",
                   "-pix_fmt", "yuv420p"});
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = grey;
  d.InitOptions(o);
  d.show();
  // While the preview opens the window waits: no button, the "please wait" panel.
  EXPECT_TRUE(d.PanelBuffering->isVisible());
  EXPECT_FALSE(d.btnOk->isEnabled());
  EXPECT_FALSE(d.btnCancel->isEnabled());
  EXPECT_FALSE(d.btnPlay->isEnabled());
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && !d.FFPlayer1->CurrentFrame().isNull(); }));
  EXPECT_EQ(d.trcPreview->maximum(), 3);
  EXPECT_FALSE(d.PanelBuffering->isVisible());
  EXPECT_TRUE(d.btnOk->isEnabled());
  EXPECT_TRUE(d.btnSaveAsDefault->isEnabled());
  // The crop the user ticks and types on its tab.
  d.TntPageControl1->setCurrentWidget(d.tabCropPad);
  d.chkCrop->click();
  ASSERT_TRUE(d.edtCropTop->isEnabled());
  for (QSpinBox* e : {d.edtCropTop, d.edtCropBottom}) e->setValue(40);
  for (QSpinBox* e : {d.edtCropLeft, d.edtCropRight}) e->setValue(80);
  // A rotation reopens the preview turned; the shading stays on the part
  // the conversion keeps, which crops before it turns: the top and bottom
  // edges of the file are the right and left of the picture turned
  // clockwise, its top and bottom turned counter-clockwise.
  d.edtCropTop->setValue(10);
  d.cmbRotate->setCurrentIndex(1);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.FDuration > 0 && d.FFPlayer1->FrameSize() == QSize(240, 320); }, 10000));
  EXPECT_EQ(d.CropRect(), QRect(40, 80, 240 - 40 - 10, 160));
  d.cmbRotate->setCurrentIndex(2);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.FDuration > 0 && d.FFPlayer1->FrameSize() == QSize(240, 320); }, 10000));
  EXPECT_EQ(d.CropRect(), QRect(10, 80, 240 - 10 - 40, 160));
  d.edtCropTop->setValue(40);
  d.cmbRotate->setCurrentIndex(0);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.FDuration > 0 && d.FFPlayer1->FrameSize() == QSize(320, 240); }, 10000));
  EXPECT_EQ(d.CropRect(), QRect(80, 40, 160, 160));
  ASSERT_TRUE(zentortest::WaitFor(
      [&] {
        const QImage f = d.FFPlayer1->CurrentFrame();
        return !f.isNull() && qGray(f.pixel(20, 20)) > qGray(f.pixel(160, 120)) + 50;
      },
      10000));
  Shot(&d, "zentor_editor_crop.png");
  // The bottom-right handle dragged up-left by half the shown rectangle:
  // the right and bottom values follow.
  const QRect shown = d.FFPlayer1->DisplayRect();
  // The screen point of the crop rectangle's bottom-right handle.
  auto handle = [&] {
    const QRect c = d.CropRect();
    return QPointF(shown.left() + (c.left() + c.width()) * shown.width() / 320.0 - 2,
                   shown.top() + (c.top() + c.height()) * shown.height() / 240.0 - 2);
  };
  auto mouse = [&](QEvent::Type t, QPointF at, Qt::MouseButtons held) {
    QMouseEvent e(t, at, d.ScreenPreview->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
    QApplication::sendEvent(d.ScreenPreview, &e);
  };
  QPointF at = handle();
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, at - QPointF(shown.width() / 4.0, shown.height() / 6.0), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_NEAR(d.edtCropRight->value(), 160, 3);
  EXPECT_NEAR(d.edtCropBottom->value(), 80, 3);
  EXPECT_EQ(d.edtCropLeft->value(), 80);
  EXPECT_EQ(d.edtCropTop->value(), 40);
  // Dragged far past the top-left, it stops at the smallest size.
  at = handle();
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, QPointF(shown.left() - 50, shown.top() - 50), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, QPointF(0, 0), Qt::NoButton);
  EXPECT_NEAR(d.CropRect().width() * shown.width() / 320.0, 30, 1.5);
  EXPECT_NEAR(d.CropRect().height() * shown.height() / 240.0, 30, 1.5);
  EXPECT_EQ(d.edtCropLeft->value(), 80);
  d.edtCropRight->setValue(80);
  d.edtCropBottom->setValue(40);
  // Flipped upside down, the bottom edge on the screen is the file's top.
  d.chkVertFlip->setChecked(true);
  at = handle();
  mouse(QEvent::MouseButtonPress, at, Qt::LeftButton);
  mouse(QEvent::MouseMove, at - QPointF(0, shown.height() / 6.0), Qt::LeftButton);
  mouse(QEvent::MouseButtonRelease, at, Qt::NoButton);
  EXPECT_NEAR(d.edtCropTop->value(), 80, 3);
  EXPECT_EQ(d.edtCropBottom->value(), 40);
  d.chkVertFlip->setChecked(false);
  d.edtCropTop->setValue(40);
  d.edtCropRight->setValue(80);
  // Typed values move the rectangle at once; unticking the group ends the shading.
  d.edtCropLeft->setValue(100);
  EXPECT_EQ(d.CropRect(), QRect(100, 40, 140, 160));
  d.chkCrop->setChecked(false);
  EXPECT_TRUE(d.CropRect().isEmpty());
  // Trim markers: the end dragged to a third of the track, the start far
  // right stops one marker before it; both times on whole seconds.
  auto drag = [&](int from, int to) {
    for (auto [t, x, held] : {std::tuple{QEvent::MouseButtonPress, from, Qt::MouseButtons(Qt::LeftButton)},
                              std::tuple{QEvent::MouseMove, to, Qt::MouseButtons(Qt::LeftButton)},
                              std::tuple{QEvent::MouseButtonRelease, to, Qt::MouseButtons(Qt::NoButton)}}) {
      QMouseEvent e(t, QPointF(x, 4), d.pnlMarkers->mapToGlobal(QPointF(x, 4)), Qt::LeftButton, held,
                    Qt::NoModifier);
      QApplication::sendEvent(d.pnlMarkers, &e);
    }
  };
  ASSERT_EQ(d.EndMarker, 467);
  drag(470, 170);
  EXPECT_EQ(d.EndMarker, 167);
  EXPECT_EQ(d.edtEndTime->text(), "00:00:01.000");  // round(3 * 159 / 459) = 1 s
  EXPECT_EQ(d.Image5->x(), 156) << "the thumb follows the slider to 1 s of 3";
  drag(0, 600);
  EXPECT_EQ(d.StartMarker, 167 - 9);
  EXPECT_EQ(d.edtStartTime->text(), "00:00:01.000");
  EXPECT_FALSE(d.btnAddClip->isEnabled()) << "start and end on the same second";
  drag(160, 2);
  EXPECT_EQ(d.edtStartTime->text(), "00:00:00.000");
  EXPECT_TRUE(d.btnAddClip->isEnabled());
  d.btnCancel->click();
  EXPECT_FALSE(d.FFPlayer1->Opened()) << "the preview stops with the window";

  QTemporaryDir dir;
  QFile bad(dir.filePath("bad.mp4"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write(QByteArray(4096, 'x'));
  bad.close();
  o.FileName = bad.fileName();
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.EndMarker, 467) << "the markers of the last item do not stay";
  EXPECT_EQ(d.Image5->x(), 3) << "the thumb is home while the length is unknown";
  ASSERT_TRUE(
      zentortest::WaitFor([&] { return d.lblCurrentPTS->text() != "00:00:00.000/00:00:00.000"; }, 10000));
  // The file that cannot open still lets the window close.
  EXPECT_TRUE(d.btnOk->isEnabled());
  EXPECT_TRUE(d.btnCancel->isEnabled());
  EXPECT_FALSE(d.PanelBuffering->isVisible());
  d.btnOk->click();
  EXPECT_FALSE(d.isVisible());

  // A file removed since it was added: the preview says why it shows nothing.
  o.FileName = dir.filePath(QString::fromUtf8("gone é.mp4"));
  d.InitOptions(o);
  d.show();
  EXPECT_TRUE(zentortest::WaitFor([&] { return d.lblCurrentPTS->toolTip().contains(o.FileName); }, 10000))
      << d.lblCurrentPTS->text().toStdString();
  EXPECT_TRUE(d.btnCancel->isEnabled());
  d.btnCancel->click();
  EXPECT_FALSE(d.isVisible());
}

// The conversion flips the picture before it turns it; the turned preview
// shows the same picture: a red band on top, flipped to the bottom and
// turned clockwise, ends on the left (only mirrored, on the right).
TEST(ZentorEditor, TurnedAndFlippedPreviewShowsWhatTheConversionMakes) {
  const QString band = zentortest::F().Make(
      "band.mp4", {"-f", "lavfi", "-i",
                   "color=c=blue:size=320x240:rate=25:duration=2,drawbox=x=0:y=0:w=320:h=60:color=red:t=fill",
                   "-c:v", "libx264", "-pix_fmt", "yuv420p"});
  auto red = [](QRgb c) { return qRed(c) > 150 && qBlue(c) < 100; };
  struct Case {
    bool vertical, horizontal;
    bool redLeft;
  };
  for (const Case c : {Case{true, false, true}, Case{false, true, false}, Case{true, true, true}}) {
    SCOPED_TRACE(c.vertical * 2 + c.horizontal);
    TfrmOption d(nullptr);
    TOutFileSet o;
    o.FileName = band;
    d.InitOptions(o);
    d.show();
    ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && d.btnOk->isEnabled(); }));
    // Flipped and turned on the filter tab, as the user does.
    d.TntPageControl1->setCurrentWidget(d.tabFilter);
    if (c.vertical) d.chkVertFlip->click();
    if (c.horizontal) d.chkHoriFlip->click();
    d.cmbRotate->setCurrentIndex(1);
    QImage f;
    ASSERT_TRUE(zentortest::WaitFor([&] {
      f = d.FFPlayer1->CurrentFrame();
      return d.FDuration > 0 && f.size() == QSize(240, 320);
    }));
    EXPECT_EQ(red(f.pixel(10, 160)), c.redLeft);
    EXPECT_EQ(red(f.pixel(229, 160)), !c.redLeft);
    d.btnCancel->click();
  }
}

namespace {

// A clip whose every picture differs (a counter runs in it), with a tone.
QString CountingClip(const QString& name, int seconds) {
  return zentortest::F().Make(
      name, {"-f", "lavfi", "-i", QString("testsrc=size=320x240:rate=25:duration=%1").arg(seconds), "-f",
             "lavfi", "-i", QString("sine=frequency=440:duration=%1").arg(seconds), "-c:v", "libx264",
             "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
}

// The item as the main window fills it for that clip.
TOutFileSet CountingItem(const QString& file) {
  TOutFileSet o;
  o.FileName = file;
  o.IFP_VideoWidth = 320, o.IFP_VideoHeight = 240, o.IFP_VideoFrameRate = 25;
  o.IFP_DisplayAspectRatio = "1.333";
  o.IFP_InputChannels = 2;
  o.ProfileStr = "C||K||T||mp4||0&MP4@320*240&libx264&25&1000&44100&aac&2&128+";
  return o;
}

// Mean grey-level difference of two pictures of one size.
double Difference(const QImage& a, const QImage& b) {
  if (a.size() != b.size()) return 255;
  double sum = 0;
  int n = 0;
  for (int y = 0; y < a.height(); y += 3)
    for (int x = 0; x < a.width(); x += 3, ++n) sum += std::abs(qGray(a.pixel(x, y)) - qGray(b.pixel(x, y)));
  return n ? sum / n : 255;
}

}  // namespace

// A preview through a script (here: the user ticks the external decoder)
// has the clip's length on its track and its label, and typed times and the
// track move it as they move the file's preview.
TEST(ZentorEditor, PreviewThroughAScriptHasTheClipsLengthAndSeeks) {
  QTemporaryDir temp;
  const QString clip = CountingClip("count6.mp4", 6);
  TfrmOption d(nullptr);
  d.PreviewContext.TempFolder = temp.path() + "/";
  TOutFileSet o = CountingItem(clip);
  d.InitOptions(o);
  d.show();
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && d.btnOk->isEnabled(); }));
  d.TntPageControl1->setCurrentWidget(d.tabOthers);
  d.chbUseExternaDecoder->click();
  ASSERT_TRUE(zentortest::WaitFor([&] {
    return d.FFPlayer1->FileName().endsWith(".avs") && d.FDuration > 0 && d.btnOk->isEnabled();
  })) << d.lblCurrentPTS->text().toStdString();
  EXPECT_NEAR(double(d.FDuration), 6000000, 50000);
  EXPECT_EQ(d.trcPreview->maximum(), 6);
  ASSERT_TRUE(zentortest::WaitFor(
      [&] { return d.lblCurrentPTS->text().endsWith("/" + FormatTimestamp(d.FDuration)); }, 5000))
      << d.lblCurrentPTS->text().toStdString();
  d.btnPlay->click();  // pause
  ASSERT_EQ(d.FFPlayer1->State(), nv::TFFPlayer::psPause);

  nv::TFFDecoder file;
  ASSERT_TRUE(file.LoadFile(clip));
  auto frameAt = [&](int64_t us) {
    QImage f;
    EXPECT_TRUE(file.Seek(us) && file.Decode() && file.CopyToBitmap(f));
    return f;
  };
  const QImage at4 = frameAt(4000000), at1 = frameAt(1000000);
  // The shown picture is that of the file at `at` (the other one differs).
  auto shows = [&](const QImage& at, const QImage& other) {
    const QImage f = d.FFPlayer1->CurrentFrame();
    return Difference(f, at) * 4 < Difference(f, other);
  };
  // A typed start time shows the picture of 4 s, with the track and thumb
  // there (a script reads its way to a time, from its start when the time
  // lies behind: on a busy machine that takes a while).
  d.TntPageControl1->setCurrentWidget(d.tabTrim);
  Type(d.edtEndTime, "00:00:05.000");
  Type(d.edtStartTime, "00:00:04.000");
  ASSERT_TRUE(zentortest::WaitFor([&] { return shows(at4, at1); })) << "at " << d.FFPlayer1->Position();
  EXPECT_EQ(d.FFPlayer1->Position(), 4000000);
  EXPECT_EQ(d.trcPreview->value(), 4);
  EXPECT_EQ(d.Image5->x(), ThumbMarkerLeft(4, 6));
  EXPECT_TRUE(d.lblCurrentPTS->text().startsWith("00:00:04.000/")) << d.lblCurrentPTS->text().toStdString();
  // The track moved back to 1 s shows that picture again.
  d.trcPreview->setValue(1);
  emit d.trcPreview->sliderReleased();
  ASSERT_TRUE(zentortest::WaitFor([&] { return shows(at1, at4); }));
  EXPECT_EQ(d.FFPlayer1->Position(), 1000000);
  d.btnCancel->click();
}

// After the preview has played to its end it waits on its first picture, and
// one Play plays it again, for a file and for a script alike.
TEST(ZentorEditor, OnePlayAfterTheEndPlaysAgain) {
  QTemporaryDir temp;
  const QString clip = CountingClip("count2.mp4", 2);
  for (const bool script : {false, true}) {
    SCOPED_TRACE(script ? "script" : "file");
    TfrmOption d(nullptr);
    d.PreviewContext.TempFolder = temp.path() + "/";
    TOutFileSet o = CountingItem(clip);
    d.InitOptions(o);
    // The external decoder ticked on its tab before the preview opens.
    if (script) d.chbUseExternaDecoder->click();
    std::vector<int> states;
    QObject::connect(d.FFPlayer1, &nv::TFFPlayer::StateChanged, [&](int s) { states.push_back(s); });
    d.show();
    ASSERT_TRUE(zentortest::WaitFor(
        [&] { return std::count(states.begin(), states.end(), int(nv::TFFPlayer::psEnd)) == 1; }));
    EXPECT_EQ(d.FFPlayer1->FileName().endsWith(".avs"), script);
    ASSERT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() == 0; }, 5000));
    EXPECT_EQ(d.trcPreview->value(), 0);
    EXPECT_TRUE(d.lblCurrentPTS->text().startsWith("00:00:00.000/")) << d.lblCurrentPTS->text().toStdString();
    EXPECT_EQ(d.btnPlay->text(), QString::fromUtf8("▶"));
    ASSERT_TRUE(d.btnPlay->isEnabled());
    d.btnPlay->click();
    EXPECT_TRUE(d.FFPlayer1->State() == nv::TFFPlayer::psResume ||
                d.FFPlayer1->State() == nv::TFFPlayer::psPlay)
        << "state " << d.FFPlayer1->State();
    ASSERT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() > 500000; }, 5000));
    EXPECT_EQ(d.btnPlay->text(), QString::fromUtf8("❚❚"));
    d.btnCancel->click();
  }
}

// Typing a trim time is done against a still picture, the position slider
// seeks while its thumb is dragged, and a start typed after the end (the
// next clip's start while the end is still the last clip's) is moved as
// before, but the user is told what it became.
TEST(ZentorEditor, TrimFieldPausesSliderDragSeeksAndAMovedStartIsSaid) {
  const QString clip = CountingClip("count6.mp4", 6);
  TfrmOption d(nullptr);
  QStringList messages;
  d.MessageHook = [&](const QString& text) { messages << text; };
  TOutFileSet o = CountingItem(clip);
  d.InitOptions(o);
  d.show();
  d.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && d.btnOk->isEnabled(); }));
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() > 200000; }, 5000));
  d.TntPageControl1->setCurrentWidget(d.tabTrim);
  QTest::mouseClick(d.edtStartTime, Qt::LeftButton);
  EXPECT_TRUE(d.edtStartTime->hasFocus());
  EXPECT_EQ(d.FFPlayer1->State(), nv::TFFPlayer::psPause);

  // Paused, the crop ticked on its tab shows its shading on the still picture.
  const auto topBand = [](const QImage& f) {
    double sum = 0;
    for (int y = 0; y < 40; ++y)
      for (int x = 0; x < f.width(); ++x) sum += qGray(f.pixel(x, y));
    return sum / (40.0 * f.width());
  };
  const QImage still = d.FFPlayer1->CurrentFrame();
  ASSERT_FALSE(still.isNull());
  d.TntPageControl1->setCurrentWidget(d.tabCropPad);
  for (QSpinBox* e : {d.edtCropTop, d.edtCropBottom, d.edtCropLeft, d.edtCropRight}) e->setValue(60);
  d.chkCrop->click();
  EXPECT_TRUE(
      zentortest::WaitFor([&] { return topBand(d.FFPlayer1->CurrentFrame()) > topBand(still) + 40; }, 5000))
      << topBand(d.FFPlayer1->CurrentFrame()) << " against " << topBand(still);
  EXPECT_EQ(d.FFPlayer1->State(), nv::TFFPlayer::psPause);
  d.chkCrop->click();
  d.TntPageControl1->setCurrentWidget(d.tabTrim);

  // The thumb pressed and moved: the picture follows before the release.
  QStyleOptionSlider opt;
  opt.initFrom(d.trcPreview);
  opt.orientation = Qt::Horizontal;
  opt.minimum = d.trcPreview->minimum(), opt.maximum = d.trcPreview->maximum();
  opt.sliderPosition = opt.sliderValue = d.trcPreview->value();
  const QRect handle =
      d.trcPreview->style()->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, d.trcPreview);
  QTest::mousePress(d.trcPreview, Qt::LeftButton, {}, handle.center());
  const QPoint to(d.trcPreview->width() * 3 / 4, handle.center().y());
  QMouseEvent move(QEvent::MouseMove, to, d.trcPreview->mapToGlobal(to), Qt::NoButton, Qt::LeftButton, {});
  QApplication::sendEvent(d.trcPreview, &move);
  ASSERT_TRUE(d.trcPreview->isSliderDown());
  ASSERT_GE(d.trcPreview->value(), 3);
  const int64_t target = d.FDuration * d.trcPreview->value() / d.trcPreview->maximum();
  EXPECT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() == target; }, 5000))
      << d.FFPlayer1->Position() << " for " << target;
  QTest::mouseRelease(d.trcPreview, Qt::LeftButton, {}, to);

  Type(d.edtEndTime, "00:00:02.000");
  EXPECT_TRUE(messages.isEmpty());
  Type(d.edtStartTime, "00:00:04.000");
  EXPECT_EQ(d.edtStartTime->text(), "00:00:01.000");
  ASSERT_EQ(messages.size(), 1);
  EXPECT_EQ(messages[0],
            nv::Format(lang::OutputSettings_TrimStartMoved, "00:00:04.000", "00:00:02.000", "00:00:01.000"));
  Type(d.edtEndTime, "00:00:00.500");
  EXPECT_EQ(d.edtEndTime->text(), "00:00:02.000");
  ASSERT_EQ(messages.size(), 2);
  EXPECT_EQ(messages[1],
            nv::Format(lang::OutputSettings_TrimEndMoved, "00:00:00.500", "00:00:01.000", "00:00:02.000"));
  d.btnCancel->click();
}

// Paused, the time label names the picture shown, however long ago the
// position last ticked while it played (here once a second).
TEST(ZentorEditor, PausedPreviewLabelNamesThePictureShown) {
  QTemporaryDir temp;
  // Every picture of a second and a fifth has its own grey.
  const QString clip = zentortest::F().Make(
      "grey_steps.mp4",
      {"-f", "lavfi", "-i", "nullsrc=size=64x48:rate=25:duration=6,geq=lum='16+7*mod(N,30)':cb=128:cr=128",
       "-c:v", "libx264", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "yuv420p"});
  nv::TFFDecoder file;
  ASSERT_TRUE(file.LoadFile(clip));
  auto greyAt = [&](int64_t us) {
    QImage f;
    EXPECT_TRUE(file.Seek(us) && file.Decode() && file.CopyToBitmap(f));
    return f.isNull() ? -1 : qGray(f.pixel(32, 24));
  };
  TfrmOption d(nullptr);
  d.PreviewContext.TempFolder = temp.path() + "/";
  TOutFileSet o = CountingItem(clip);
  o.IFP_VideoWidth = 64, o.IFP_VideoHeight = 48;
  d.InitOptions(o);
  d.FFPlayer1->SetPositionInterval(1000);
  d.show();
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0 && d.btnOk->isEnabled(); }));
  int64_t labelled = -1;
  auto namesShown = [&] {
    const QImage shown = d.FFPlayer1->CurrentFrame();
    if (shown.isNull() || !ReadTimeField(d.lblCurrentPTS->text().left(12), &labelled)) return false;
    return std::abs(qGray(shown.pixel(32, 24)) - greyAt(labelled)) <= 2;
  };
  for (const int64_t from : {1300000, 2500000, 3700000}) {
    SCOPED_TRACE(from);
    if (d.FFPlayer1->State() != nv::TFFPlayer::psPlay && d.FFPlayer1->State() != nv::TFFPlayer::psResume)
      d.btnPlay->click();
    ASSERT_TRUE(zentortest::WaitFor([&] { return d.FFPlayer1->Position() > from; }, 10000));
    d.btnPlay->click();  // pause
    ASSERT_EQ(d.FFPlayer1->State(), nv::TFFPlayer::psPause);
    EXPECT_TRUE(zentortest::WaitFor(namesShown, 3000))
        << "label " << labelled << ", clock " << d.FFPlayer1->Position();
  }
  d.btnCancel->click();
}
