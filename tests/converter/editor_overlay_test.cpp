// Zentor's item editor, offscreen: the overlay windows typed in its tabs and
// dragged over its preview, as the preview and the conversion draw them.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QMouseEvent>
#include <QFile>
#include <QFileInfo>
#include <functional>
#include <sys/stat.h>
#include <QSlider>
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

namespace {

// The overlay picture a user picks: green, 40 x 30.
QString OverlayPicture(const QTemporaryDir& dir) {
  QImage p(40, 30, QImage::Format_RGB32);
  p.fill(qRgb(0, 200, 0));
  const QString file = dir.filePath("logo [1], it's: x.png");
  EXPECT_TRUE(p.save(file));
  return file;
}

bool Green(QRgb c) { return qGreen(c) > 150 && qRed(c) < 80 && qBlue(c) < 80; }

int Count(const QImage& f, const QRect& area, bool (*pred)(QRgb)) {
  int n = 0;
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x)
      if (pred(f.pixel(x, y))) ++n;
  return n;
}

}  // namespace

// The overlay windows typed in the tabs: the preview and the conversion draw
// strictly inside them. The picture and its name always agree, after Cancel
// and after a picture that cannot be read.
TEST(ZentorEditor, OverlayWindowsPictureAndCancel) {
  QTemporaryDir dir;
  const QString picture = OverlayPicture(dir);
  const QString notPicture = dir.filePath("notes.png");
  QFile bad(notPicture);
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  TfrmOption d(nullptr);
  QStringList messages;
  d.MessageHook = [&](const QString& m) { messages << m; };
  TOutFileSet o;
  o.FileName = "/v/none.mp4";
  o.IFP_IOFileDuration = 20000000;
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.edtAddTextEndTime->text(), "00:00:20.000") << "a window without an end lasts the file";

  // A file that is no picture changes nothing; a picture goes into the item
  // with its name at once, and Cancel keeps both.
  EXPECT_FALSE(d.LoadOverlayPicture(notPicture));
  ASSERT_EQ(messages.size(), 1);
  EXPECT_TRUE(messages[0].contains("notes.png"));
  EXPECT_TRUE(d.edtImageFile->text().isEmpty());
  EXPECT_TRUE(o.AddBitmap.isEmpty());
  ASSERT_TRUE(d.LoadOverlayPicture(picture));
  d.btnCancel->click();
  QFile pic(picture);
  ASSERT_TRUE(pic.open(QIODevice::ReadOnly));
  EXPECT_EQ(o.AddBitmap, pic.readAll());
  EXPECT_EQ(o.edtImageFileText, picture);
  EXPECT_FALSE(o.chkAddImageChecked) << "Cancel keeps the group as it was";
  d.InitOptions(o);
  d.show();
  EXPECT_EQ(d.edtImageFile->text(), picture);
  EXPECT_FALSE(d.LoadOverlayPicture(notPicture));
  EXPECT_EQ(d.edtImageFile->text(), picture);
  EXPECT_EQ(o.edtImageFileText, picture);
  EXPECT_EQ(QImage::fromData(o.AddBitmap).size(), QSize(40, 30));

  // Both overlays from 5 s to 10 s, typed as a user types them.
  d.TntPageControl1->setCurrentWidget(d.tabAddText);
  d.chkAddTxt->setChecked(true);
  d.edtHookTxt->setText("XXXX");
  TFontSpec font;
  font.Name = "DejaVu Sans", font.Size = 20, font.Color = 0x0000FF;
  d.SetTextFont(font);
  d.sEdAddTextLeft->setValue(10);
  d.sEdAddTextTop->setValue(10);
  Type(d.edtAddTextStartTime, "00:00:05.000");
  Type(d.edtAddTextEndTime, "00:00:10.000");
  messages.clear();
  Type(d.edtAddTextEndTime, "00:00:1");
  EXPECT_EQ(messages.size(), 1) << "a partly typed time is said";
  EXPECT_EQ(d.edtAddTextEndTime->text(), "00:00:10.000");
  // Hours typed before a time's own (a caret at the field's start) put it
  // past the file's end: it is brought back to the file's length, and said;
  // the trim fields alike.
  for (QLineEdit* f : {d.edtAddTextEndTime, d.edtEndTime}) {
    const bool trim = f == d.edtEndTime;
    SCOPED_TRACE(trim ? "trim end" : "text window end");
    d.TntPageControl1->setCurrentWidget(trim ? d.tabTrim : d.tabAddText);
    const QString typed = "3000" + f->text();
    messages.clear();
    f->setFocus();
    f->setCursorPosition(0);
    QTest::keyClicks(f, "3000");
    QTest::keyClick(f, Qt::Key_Return);
    EXPECT_EQ(f->text(), "00:00:20.000");
    ASSERT_EQ(messages.size(), 1);
    EXPECT_EQ(messages[0], nv::Format(lang::OutputSettings_TimePastEnd, typed, QString("00:00:20.000")));
  }
  Type(d.edtAddTextEndTime, "00:00:10.000");
  EXPECT_EQ(d.edtAddTextEndTime->text(), "00:00:10.000");
  d.TntPageControl1->setCurrentWidget(d.tabImage);
  d.chkAddImage->setChecked(true);
  d.sEdAddImageLeft->setValue(200);
  d.sEdAddImageTop->setValue(150);
  d.edtAlphaBlendValue->setValue(255);
  Type(d.edtAddImgStartTime, "00:00:05.000");
  Type(d.edtAddImgEndTime, "00:00:10.000");
  const nv::TOverlayFields preview = d.PreviewOverlays();
  d.btnOk->click();
  EXPECT_EQ(o.AddTextStartTimeValue, 5000000);
  EXPECT_EQ(o.AddTextEndTimeValue, 10000000);
  EXPECT_EQ(o.AddImgEndTimeValue, 10000000);
  nv::TOverlayFields conversionFields;
  OverlayFieldsOf(o, QImage::fromData(o.AddBitmap), &conversionFields);
  const nv::TOverlayFields& conversion = conversionFields;
  struct Case {
    int64_t pts;
    bool shown;
  };
  for (const nv::TOverlayFields* f : {&preview, &conversion})
    for (const Case c :
         {Case{5000000, false}, Case{5001000, true}, Case{9999999, true}, Case{10000000, false}}) {
      QImage frame(320, 240, QImage::Format_RGB32);
      frame.fill(Qt::black);
      DrawOverlays(*f, frame, c.pts);
      SCOPED_TRACE(c.pts);
      EXPECT_EQ(Count(frame, QRect(0, 0, 160, 60), [](QRgb p) { return qRed(p) > 150; }) > 20, c.shown);
      EXPECT_EQ(Count(frame, QRect(200, 150, 40, 30), Green) == 40 * 30, c.shown);
    }
}

// The overlay rectangles over the preview: shown on their own tab only,
// dragged with the mouse, the fields taking the place in video pixels, and
// the picture drawn in the preview's frames.
TEST(ZentorEditor, OverlayRectangleDraggedOverThePreview) {
  QTemporaryDir dir;
  const QString picture = OverlayPicture(dir);
  const QString grey = zentortest::F().Make(
      "grey8.mp4", {"-f", "lavfi", "-i", "color=c=0x646464:size=320x240:rate=25:duration=8", "-c:v",
                    "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p"});
  TfrmOption d(nullptr);
  TOutFileSet o;
  o.FileName = grey;
  d.InitOptions(o);
  d.show();
  d.TntPageControl1->setCurrentWidget(d.tabImage);
  d.chkAddImage->setChecked(true);
  ASSERT_TRUE(d.LoadOverlayPicture(picture));
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.FDuration > 0; }));
  EXPECT_EQ(d.edtAddImgEndTime->text(), "00:00:08.000") << "the end waits for the file's length";
  ASSERT_TRUE(zentortest::WaitFor([&] {
    const QImage f = d.FFPlayer1->CurrentFrame();
    return !f.isNull() && Count(f, QRect(10, 10, 40, 30), Green) > 1000;
  }));
  ASSERT_TRUE(zentortest::WaitFor([&] { return d.ImageAddImageRect->isVisible(); }));
  d.TntPageControl1->setCurrentWidget(d.tabFilter);
  EXPECT_FALSE(d.ImageAddImageRect->isVisible()) << "hidden on the filter tab";
  EXPECT_FALSE(d.ImageAddTextRect->isVisible());
  d.TntPageControl1->setCurrentWidget(d.tabImage);
  ASSERT_TRUE(d.ImageAddImageRect->isVisible());
  const QRect video = d.FFPlayer1->DisplayRect();
  QWidget* r = d.ImageAddImageRect;
  EXPECT_EQ(r->pos(), OverlayScreenPos(video, QSize(320, 240), 10, 10));
  auto drag = [&](QPoint to) {
    const QPoint grip(5, 5);
    auto send = [&](QEvent::Type t, QPoint at, Qt::MouseButtons held) {
      QMouseEvent e(t, QPointF(at), QPointF(r->mapToGlobal(at)), Qt::LeftButton, held, Qt::NoModifier);
      QApplication::sendEvent(r, &e);
    };
    send(QEvent::MouseButtonPress, grip, Qt::LeftButton);
    send(QEvent::MouseMove, grip + (to - r->pos()), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, grip, Qt::NoButton);
  };
  // To the video's top-left corner: 0, 0; beyond it the fields stop at 0.
  drag(video.topLeft());
  EXPECT_EQ(d.sEdAddImageLeft->value(), 0);
  EXPECT_EQ(d.sEdAddImageTop->value(), 0);
  // To the middle of the picture.
  drag(OverlayScreenPos(video, QSize(320, 240), 160, 120));
  EXPECT_NEAR(d.sEdAddImageLeft->value(), 160, 1);
  EXPECT_NEAR(d.sEdAddImageTop->value(), 120, 1);
  Shot(&d, "zentor_editor_image_overlay.png");
  if (d.FFPlayer1->State() != nv::TFFPlayer::psPlay) d.btnPlay->click();
  ASSERT_TRUE(zentortest::WaitFor([&] {
    const QImage f = d.FFPlayer1->CurrentFrame();
    return !f.isNull() &&
           Count(f, QRect(d.sEdAddImageLeft->value(), d.sEdAddImageTop->value(), 40, 30), Green) > 1000 &&
           Count(f, QRect(10, 10, 40, 30), Green) == 0;
  }));
  d.btnOk->click();
  EXPECT_EQ(o.sEdAddImageLeftValue, d.sEdAddImageLeft->value());
  EXPECT_EQ(o.AddImgEndTimeValue, 8000000);
}

namespace {

// Answers the editor's next file dialog with `path`, as a user picks it.
std::function<int(QDialog&)> PickInFileDialog(const QString& path, int* shown) {
  return [path, shown](QDialog& d) {
    auto* f = qobject_cast<QFileDialog*>(&d);
    EXPECT_TRUE(f);
    if (!f) return int(QDialog::Rejected);
    ++*shown;
    f->setDirectory(QFileInfo(path).absolutePath());
    f->selectFile(path);
    return int(QDialog::Accepted);
  };
}

}  // namespace

// A device or a FIFO picked in the "..." dialog of the picture or the
// subtitle: refused at once with a message (it would be read without end or
// block the window), and the item keeps what it had.
TEST(ZentorEditor, DevicesAndFifosAreNoPictureOrSubtitle) {
  QTemporaryDir dir;
  const QString fifo = dir.filePath("pipe.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
  TfrmOption d(nullptr);
  QStringList messages;
  d.MessageHook = [&](const QString& m) { messages << m; };
  TOutFileSet o;
  o.FileName = "/v/none.mp4";
  d.InitOptions(o);
  d.show();
  for (const QString& path : {QStringLiteral("/dev/zero"), fifo}) {
    SCOPED_TRACE(path.toStdString());
    int shown = 0;
    messages.clear();
    d.TntPageControl1->setCurrentWidget(d.tabImage);
    d.chkAddImage->setChecked(true);
    d.DialogHook = PickInFileDialog(path, &shown);
    d.btnAddImageBrower->click();
    EXPECT_EQ(shown, 1);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QFileInfo(path).fileName())) << messages[0].toStdString();
    EXPECT_TRUE(d.edtImageFile->text().isEmpty());
    EXPECT_TRUE(o.AddBitmap.isEmpty());

    messages.clear();
    d.TntPageControl1->setCurrentWidget(d.tabSutitle);
    d.chkEnableSubtitle->setChecked(true);
    d.DialogHook = PickInFileDialog(path, &shown);
    d.btnOpenSubtitleFile->click();
    EXPECT_EQ(shown, 2);
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages[0].contains(QFileInfo(path).fileName())) << messages[0].toStdString();
    EXPECT_TRUE(d.edtSubtitleFile->text().isEmpty());
    EXPECT_TRUE(o.SubtitleFile.isEmpty());
  }
}

// A font size of 2147483647 stored as the default: a new item takes it
// clamped to the font dialog's range, and the conversion draws its text
// without overflowing (this ran into undefined behaviour before).
TEST(ZentorEditor, AStoredHugeFontSizeIsDrawnClamped) {
  QTemporaryDir dir;
  const QString options = dir.filePath("Options.nvs");
  nv::IniFileDirect(options).WriteString(kEditDefaultSection, "509", "2147483647");
  const TEditDefaults keep = EditDefaults();
  EditDefaults() = ReadEditDefaults(options);
  TOutFileSet o;
  EditDefaults() = keep;
  EXPECT_EQ(o.TextFontDalog.Size, kMaxOverlayFontSize);
  o.chkAddTextChecked = true;
  o.edtAddTextText = "X";
  o.AddTextEndTimeValue = 10000000;
  nv::TOverlayFields f;
  OverlayFieldsOf(o, QImage(), &f);
  QImage frame(320, 240, QImage::Format_RGB32);
  frame.fill(Qt::black);
  EXPECT_TRUE(DrawOverlays(f, frame, 1000000));
}
