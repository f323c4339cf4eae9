// What the editor's preview shows is what the conversion makes: a text and a
// picture overlay put on a mirrored item, on a turned phone clip (with and
// without a crop), on a trimmed item whose clips are merged and on a wide clip
// given black bars or cut at the sides for a 16:9 profile, each set in
// the editor the Edit command opens and converted by a real run; a frame of
// the output is compared with the preview's frame at the same position. The
// same two choices on portrait, 4:3 and 2.35:1 clips give the picture the
// preview shows, at the display aspect it shows.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "converter/dialogs/OptionFrm.h"
#include "platform/media/player.h"
#include "tests/converter/commands_fixtures.h"
#include "tests/converter/editor_fixtures.h"
#include "tests/media/encoder_support_test.h"

using namespace zentor;
using namespace zentortest;

namespace {

bool Red(QRgb c) { return qRed(c) > 160 && qGreen(c) < 90 && qBlue(c) < 90; }
bool Green(QRgb c) { return qGreen(c) > 150 && qRed(c) < 90 && qBlue(c) < 90; }

// The pixels of one overlay's colour.
struct Mask {
  std::vector<bool> on;
  QRect box;
  int count = 0;
};
Mask MaskOf(const QImage& f, bool (*pred)(QRgb)) {
  Mask m;
  m.on.resize(size_t(f.width()) * f.height());
  for (int y = 0; y < f.height(); ++y)
    for (int x = 0; x < f.width(); ++x)
      if (pred(f.pixel(x, y))) {
        m.on[size_t(y) * f.width() + x] = true;
        m.box |= QRect(x, y, 1, 1);
        ++m.count;
      }
  return m;
}

// The output frame shows the overlay as the preview did: at the same place
// (within a few pixels) and with the same shape (not mirrored, not turned).
void ExpectSame(const QImage& preview, const QImage& output, bool (*pred)(QRgb), const char* what) {
  SCOPED_TRACE(what);
  ASSERT_EQ(preview.size(), output.size());
  const Mask a = MaskOf(preview, pred), b = MaskOf(output, pred);
  ASSERT_GT(a.count, 30) << "the preview shows it";
  ASSERT_GT(b.count, 0) << "the output shows it";
  EXPECT_LE((a.box.center() - b.box.center()).manhattanLength(), 6)
      << "preview " << a.box.x() << "," << a.box.y() << " output " << b.box.x() << "," << b.box.y();
  EXPECT_NEAR(a.box.width(), b.box.width(), 6);
  EXPECT_NEAR(a.box.height(), b.box.height(), 6);
  int both = 0, either = 0;
  for (size_t i = 0; i < a.on.size(); ++i) {
    both += a.on[i] && b.on[i];
    either += a.on[i] || b.on[i];
  }
  EXPECT_GT(double(both) / either, 0.4) << "the same shape";
}

// The overlay picture a user picks: green, 40 x 30.
QString GreenPicture(const QTemporaryDir& dir) {
  QImage p(40, 30, QImage::Format_RGB32);
  p.fill(qRgb(0, 220, 0));
  const QString file = dir.filePath("logo.png");
  EXPECT_TRUE(p.save(file));
  return file;
}

// Marks a clip of height h as stored turned a quarter clockwise, as phones
// write it: the track header's matrix.
void TurnClip(const QString& f, int h) {
  QFile file(f);
  EXPECT_TRUE(file.open(QIODevice::ReadWrite));
  QByteArray d = file.readAll();
  const qsizetype m = d.indexOf("tkhd") + 4 + 40;
  const quint32 matrix[9] = {0, 0x10000, 0, 0xFFFF0000u, 0, 0, quint32(h) << 16, 0, 0x40000000};
  for (int k = 0; k < 9; ++k)
    for (int b = 0; b < 4; ++b) d[m + 4 * k + b] = char(matrix[k] >> (24 - 8 * b));
  file.seek(0);
  file.write(d);
}

// A grey clip of w x h at 25 frames a second, stored turned when `turned`.
QString GreyClip(const QString& name, int w, int h, int seconds, bool turned = false) {
  const QString f = F().Make(
      name, {"-f", "lavfi", "-i",
             QStringLiteral("color=c=0x707070:size=%1x%2:rate=25:duration=%3").arg(w).arg(h).arg(seconds),
             "-f", "lavfi", "-i", QStringLiteral("sine=sample_rate=44100:duration=%1").arg(seconds), "-c:v",
             "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest"});
  if (turned) TurnClip(f, h);
  return f;
}

// The overlays as a user sets them: red bold text and the green picture,
// each with its window typed into its time fields.
struct Overlays {
  QPoint text, picture;
  QString textFrom, textTo, pictureFrom, pictureTo;
};
void SetOverlays(TfrmOption* e, const Overlays& v, const QString& picture) {
  e->TntPageControl1->setCurrentWidget(e->tabAddText);
  e->chkAddTxt->setChecked(true);
  e->edtHookTxt->setText("FLIP TEXT");
  TFontSpec font;
  font.Name = "DejaVu Sans", font.Size = 16, font.Color = 0x0000FF, font.Bold = true;
  e->SetTextFont(font);
  e->sEdAddTextLeft->setValue(v.text.x());
  e->sEdAddTextTop->setValue(v.text.y());
  Type(e->edtAddTextStartTime, v.textFrom);
  Type(e->edtAddTextEndTime, v.textTo);
  e->TntPageControl1->setCurrentWidget(e->tabImage);
  e->chkAddImage->setChecked(true);
  ASSERT_TRUE(e->LoadOverlayPicture(picture));
  e->edtAlphaBlendValue->setValue(255);
  e->sEdAddImageLeft->setValue(v.picture.x());
  e->sEdAddImageTop->setValue(v.picture.y());
  Type(e->edtAddImgStartTime, v.pictureFrom);
  Type(e->edtAddImgEndTime, v.pictureTo);
}

// The preview's picture at file time `us`, paused, once it shows what
// `ready` waits for.
QImage PreviewAt(TfrmOption* e, int64_t us, const std::function<bool(const QImage&)>& ready) {
  nv::TFFPlayer* p = e->FFPlayer1;
  if (p->State() == nv::TFFPlayer::psPlay) p->Pause();
  p->Seek(us);
  QImage shown;
  EXPECT_TRUE(WaitFor(
      [&] {
        shown = p->CurrentFrame();
        return std::abs(p->Position() - us) < 60000 && !shown.isNull() && ready(shown);
      },
      20000))
      << "the preview at " << us;
  return shown.convertToFormat(QImage::Format_RGB32);
}

bool Shows(const QImage& f, bool (*pred)(QRgb)) { return MaskOf(f, pred).count > 30; }

// Pixels in colour that are neither overlay.
int Coloured(const QImage& f) {
  int n = 0;
  for (int y = 0; y < f.height(); ++y)
    for (int x = 0; x < f.width(); ++x) {
      const QRgb c = f.pixel(x, y);
      if (Red(c) || Green(c)) continue;
      n += std::max({qRed(c), qGreen(c), qBlue(c)}) - std::min({qRed(c), qGreen(c), qBlue(c)}) > 40;
    }
  return n;
}

// The output's frame at `seconds` (25 frames a second from 0), scaled to `size`.
QImage OutputAt(const QString& file, double seconds, QSize size = {}) {
  const QImage f = enctest::DecodeFrame(file, int(std::lround(seconds * 25)));
  EXPECT_FALSE(f.isNull()) << file.toStdString() << " at " << seconds;
  if (f.isNull() || size.isEmpty() || f.size() == size) return f.convertToFormat(QImage::Format_RGB32);
  return f.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
      .convertToFormat(QImage::Format_RGB32);
}

// The profile a user picks in the main window's two lists, by its title.
bool ChooseProfile(TfrmMain& w, const QString& title) {
  for (int c = 0; c < w.cbxProfile1->count(); ++c) {
    w.cbxProfile1->setCurrentIndex(c);
    emit w.cbxProfile1->activated(c);
    const int p = w.cbxProfile2->findText(title);
    if (p < 0) continue;
    w.cbxProfile2->setCurrentIndex(p);
    emit w.cbxProfile2->activated(p);
    return true;
  }
  return false;
}

// Frame `index` of `file` as a player shows it: decoded by the ffmpeg tool
// and scaled by the stream's sample aspect ratio.
QImage ShownFrame(const QString& file, int index, const QString& png) {
  enctest::FfmpegMake(
      png,
      {"-i", file, "-vf", QStringLiteral("select=eq(n\\,%1),scale=trunc(iw*sar/2)*2:ih,setsar=1").arg(index),
       "-frames:v", "1"});
  return QImage(png).convertToFormat(QImage::Format_RGB32);
}

// Adds `clip` to a new window, profile MP4 with H.264 at 25 frames a second
// and the clip's own size (or `profile`), and runs `edit` in the editor the
// Edit command opens.
TTaskNode* AddAndEdit(Window& win, const QString& clip, const std::function<void(TfrmOption*)>& edit,
                      const QString& profile = "C||K||T||mp4||0&MP4@&h264&25&1500&44100&aac&2&128+") {
  TfrmMain& w = *win.w;
  win.Add({clip});
  EXPECT_EQ(w.List->TopCount(), 1) << w.FailedFiles().join('\n').toStdString();
  if (w.List->TopCount() != 1) return nullptr;
  TTaskNode* n = w.List->Top(0);
  SetProfile(w, n, profile);
  Select(w, {n});
  w.UpdateCommands();
  bool shown = false;
  w.DialogHook = EditThenOk(&shown, edit);
  w.menuEdit->trigger();
  EXPECT_TRUE(shown);
  return n;
}

}  // namespace

// Mirrored and at saturation 0: the picture converts grey, the text and the
// picture come out upright where the preview showed them.
TEST(ZentorOverlayOutput, MirroredItemAtSaturationZero) {
  QTemporaryDir dir;
  const QString picture = GreenPicture(dir);
  const QString clip =
      Clip("mirror.mp4", "testsrc=size=320x240:rate=25", 4,
           {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
  Window win;
  QImage preview;
  TTaskNode* n = AddAndEdit(win, clip, [&](TfrmOption* e) {
    e->TntPageControl1->setCurrentWidget(e->tabFilter);
    e->chkHoriFlip->setChecked(true);
    e->trbSaturation->setValue(0);
    SetOverlays(e, {{20, 20}, {200, 150}, "00:00:00.000", "00:00:04.000", "00:00:00.000", "00:00:04.000"},
                picture);
    // The test picture's own colours are gone once the saturation acts, and
    // the picture stands where it was put (a frame drawn before the move may
    // still show).
    preview = PreviewAt(e, 2000000, [](const QImage& f) {
      return Shows(f, Red) && Shows(f, Green) && Coloured(f) < f.width() * f.height() / 50 &&
             MaskOf(f, Green).box.top() >= 140;
    });
    Shot(e, "zentor_overlay_mirrored_editor.png");
  });
  ASSERT_TRUE(n);
  EXPECT_EQ(n->Rec.OutFileSet->trbSaturationPosition, 0);
  Convert(win);
  ASSERT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QImage out = OutputAt(n->Rec.OutputFileName, 2.0);
  out.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/zentor_overlay_mirrored_output.png"));
  ASSERT_EQ(out.size(), QSize(320, 240));
  ExpectSame(preview, out, Red, "text");
  ExpectSame(preview, out, Green, "picture");
  // The picture itself is grey, as in the preview.
  const int coloured = Coloured(out);
  EXPECT_LT(coloured, out.width() * out.height() / 50) << "saturation 0 converts grey";
}

// A phone clip stored 320x180 and turned a quarter: the overlays come out
// upright where the preview showed them; with a crop and its bars they move
// with the picture the crop keeps.
TEST(ZentorOverlayOutput, TurnedPhoneClipWithAndWithoutCrop) {
  QTemporaryDir dir;
  const QString picture = GreenPicture(dir);
  const QString clip = GreyClip("phone_turned.mp4", 320, 180, 8, true);
  const Overlays v{{20, 250}, {20, 100}, "00:00:01.000", "00:00:07.000", "00:00:01.000", "00:00:07.000"};
  for (const bool crop : {false, true}) {
    SCOPED_TRACE(crop ? "cropped" : "whole");
    Window win;
    QImage preview;
    TTaskNode* n = AddAndEdit(win, clip, [&](TfrmOption* e) {
      EXPECT_EQ(e->FFPlayer1->FrameSize(), QSize(180, 320));
      if (crop) {
        // 40 off the top and 20 off the left; the bars keep the size.
        e->TntPageControl1->setCurrentWidget(e->tabCropPad);
        e->chkCrop->setChecked(true);
        e->edtCropTop->setValue(40);
        e->edtCropBottom->setValue(0);
        e->edtCropLeft->setValue(20);
        e->edtCropRight->setValue(0);
        ASSERT_TRUE(e->chkCropAddBar->isChecked());
      }
      SetOverlays(e, v, picture);
      preview = PreviewAt(e, 4000000, [](const QImage& f) { return Shows(f, Red) && Shows(f, Green); });
      Shot(e, crop ? "zentor_overlay_turned_crop_editor.png" : "zentor_overlay_turned_editor.png");
    });
    ASSERT_TRUE(n);
    Convert(win);
    ASSERT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
    const QImage out = OutputAt(n->Rec.OutputFileName, 4.0);
    out.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/zentor_overlay_turned%1_output.png")
                 .arg(crop ? "_crop" : ""));
    ASSERT_EQ(out.size(), QSize(180, 320));
    // What the output shows of the preview's picture: all of it, or what
    // the crop keeps with bars of 20 above and below and 10 beside it.
    const QRect view = crop ? QRect(20 - 10, 40 - 20, 180, 320) : QRect(0, 0, 180, 320);
    ExpectSame(preview.copy(view), out, Red, "text");
    ExpectSame(preview.copy(view), out, Green, "picture");
  }
}

// Clips 2-6 s and 10-15.5 s merged into one output; the text's window is
// 3-5 s and the picture's 12-14 s of the file, as the preview's position
// shows them: the output shows each on the frames taken from those times.
TEST(ZentorOverlayOutput, TimeWindowsOfATrimmedMergedItem) {
  QTemporaryDir dir;
  const QString picture = GreenPicture(dir);
  const QString clip = GreyClip("trim16.mp4", 320, 240, 16);
  Window win;
  QImage textPreview, picturePreview;
  TTaskNode* n = AddAndEdit(win, clip, [&](TfrmOption* e) {
    e->TntPageControl1->setCurrentWidget(e->tabTrim);
    Type(e->edtEndTime, "00:00:06.000");
    Type(e->edtStartTime, "00:00:02.000");
    e->btnAddClip->click();
    Type(e->edtEndTime, "00:00:15.500");
    Type(e->edtStartTime, "00:00:10.000");
    e->btnAddClip->click();
    ASSERT_EQ(e->ClipCaptions(), QStringList({"00:00:02.000-00:00:06.000", "00:00:10.000-00:00:15.500"}));
    e->chbMergeOneFile->setChecked(true);
    SetOverlays(e, {{30, 30}, {200, 150}, "00:00:03.000", "00:00:05.000", "00:00:12.000", "00:00:14.000"},
                picture);
    textPreview = PreviewAt(e, 4000000, [](const QImage& f) { return Shows(f, Red) && !Shows(f, Green); });
    picturePreview =
        PreviewAt(e, 13000000, [](const QImage& f) { return Shows(f, Green) && !Shows(f, Red); });
  });
  ASSERT_TRUE(n);
  ASSERT_EQ(n->Rec.ImageIndex, nkTrimmed);
  Convert(win);
  ASSERT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
  const QString out = n->Rec.OutputFileName;
  // The first clip is 4.04 s long (frames 50 to 150), the second follows.
  ExpectSame(textPreview, OutputAt(out, 2.0), Red, "text at 4 s of the file");
  ExpectSame(picturePreview, OutputAt(out, 4.04 + 3.0), Green, "picture at 13 s of the file");
  struct Case {
    double output, file;
    bool text, picture;
  } cases[] = {
      {0.4, 2.4, false, false},    {1.4, 3.4, true, false},   {3.4, 5.4, false, false},
      {4.56, 10.52, false, false}, {6.6, 12.56, false, true}, {7.6, 13.56, false, true},
      {9.0, 14.96, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(QStringLiteral("output %1 s, file %2 s").arg(c.output).arg(c.file).toStdString());
    const QImage f = OutputAt(out, c.output);
    EXPECT_EQ(Shows(f, Red), c.text);
    EXPECT_EQ(Shows(f, Green), c.picture);
  }
}

// A 2.35:1 clip into a 1280x720 profile, with black bars above and below
// (88 of the output's lines each) or cut at the sides (206 pixels of the
// file each): the preview shows the picture at the output's shape, and the
// overlays come out where it shows them, at the size it shows.
TEST(ZentorOverlayOutput, AutomaticBarsAndSideCrop) {
  QTemporaryDir dir;
  const QString picture = GreenPicture(dir);
  const QString clip = GreyClip("wide235.mp4", 1692, 720, 4);
  const Overlays v{{300, 100}, {60, 200}, "00:00:00.000", "00:00:03.000", "00:00:00.000", "00:00:03.000"};
  struct Case {
    int choice;  // of the aspect-change combo
    QSize previewFrame;
    const char* name;
  } cases[] = {{1, {1692, 952}, "bars"}, {2, {1280, 720}, "side_crop"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Window win;
    QImage preview;
    TTaskNode* n = AddAndEdit(
        win, clip,
        [&](TfrmOption* e) {
          // Chosen with the keyboard on the Others tab, as a user does.
          e->TntPageControl1->setCurrentWidget(e->tabOthers);
          QComboBox* choice = e->cboAutoPadBlackBarOrCropLeftRight;
          choice->setFocus();
          for (int k = 0; k < c.choice; ++k) QTest::keyClick(choice, Qt::Key_Down);
          ASSERT_EQ(choice->currentIndex(), c.choice);
          ASSERT_TRUE(WaitFor(
              [&] {
                return e->FFPlayer1->FileName().endsWith(".avs") &&
                       e->FFPlayer1->FrameSize() == c.previewFrame && e->btnOk->isEnabled();
              },
              20000))
              << e->FFPlayer1->FrameSize().width() << "x" << e->FFPlayer1->FrameSize().height();
          SetOverlays(e, v, picture);
          // Strokes thick enough to keep their red through the encoder at 1280x720.
          TFontSpec font = e->TextFontDalog;
          font.Size = 36;
          e->SetTextFont(font);
          preview = PreviewAt(e, 2000000, [](const QImage& f) { return Shows(f, Red) && Shows(f, Green); });
          // The picture shows at the output's shape, 16:9.
          const QRect shown = e->FFPlayer1->DisplayRect();
          EXPECT_NEAR(double(shown.width()) / shown.height(), 1280.0 / 720, 0.03)
              << shown.width() << "x" << shown.height();
          Shot(e, QStringLiteral("zentor_overlay_%1_editor.png").arg(c.name));
        },
        "C||K||T||mp4||0&MP4@1280*720&h264&25&1500&44100&aac&2&128+");
    ASSERT_TRUE(n);
    EXPECT_EQ(n->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight, c.choice);
    Convert(win);
    ASSERT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
    const QImage out = OutputAt(n->Rec.OutputFileName, 2.0);
    out.save(QStringLiteral(NORVANE_BINARY_DIR "/screenshots/zentor_overlay_%1_output.png").arg(c.name));
    ASSERT_EQ(out.size(), QSize(1280, 720));
    ASSERT_EQ(preview.size(), c.previewFrame);
    // The output is the preview's picture at 1280x720.
    const QImage seen = preview.scaled(out.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ExpectSame(seen, out, Red, "text");
    ExpectSame(seen, out, Green, "picture");
  }
}

// Portrait (stored upright, or turned as phones write it), 4:3 and 2.35:1
// clips into the 1280x720 profile, with black bars above and below or cut at
// the sides (chosen on the Others tab): the output,
// as a player shows it with its display aspect, is the picture the editor's
// preview showed. A side cut cannot widen a picture narrower than 16:9: it
// keeps its shape, as the bars do for one they cannot pad.
TEST(ZentorOverlayOutput, AspectChoicesOutputThePreviewsPicture) {
  struct Case {
    const char* name;
    int w, h;  // as stored
    bool turned;  // a phone's quarter turn in the file
    int choice;  // of the aspect-change combo
    double shown;  // the display aspect both show
  } cases[] = {
      {"portrait_bars", 720, 1280, false, 1, 720.0 / 1280},
      {"portrait_side_crop", 720, 1280, false, 2, 720.0 / 1280},
      {"phone_turned_bars", 1280, 720, true, 1, 720.0 / 1280},
      {"phone_turned_side_crop", 1280, 720, true, 2, 720.0 / 1280},
      {"four_three_bars", 960, 720, false, 1, 4.0 / 3},
      {"four_three_side_crop", 960, 720, false, 2, 4.0 / 3},
      {"wide235_bars", 1692, 720, false, 1, 16.0 / 9},
      {"wide235_side_crop", 1692, 720, false, 2, 16.0 / 9},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QString clip =
        Clip(QStringLiteral("%1bars%2x%3.mp4").arg(c.turned ? "turned" : "").arg(c.w).arg(c.h),
             QStringLiteral("smptebars=size=%1x%2:rate=25").arg(c.w).arg(c.h), 2,
             {"-c:v", "libx264", "-preset", "ultrafast", "-pix_fmt", "yuv420p", "-c:a", "aac"});
    if (c.turned) TurnClip(clip, c.h);
    Window win;
    TfrmMain& w = *win.w;
    ASSERT_TRUE(ChooseProfile(w, QString::fromUtf8("MP4 - H.264 720p 高清视频")));
    win.Add({clip});
    ASSERT_EQ(w.List->TopCount(), 1) << w.FailedFiles().join('\n').toStdString();
    TTaskNode* n = w.List->Top(0);
    Select(w, {n});
    w.UpdateCommands();
    QImage preview;
    double previewAspect = 0;
    bool shown = false;
    w.DialogHook = EditThenOk(&shown, [&](TfrmOption* e) {
      e->TntPageControl1->setCurrentWidget(e->tabOthers);
      QComboBox* choice = e->cboAutoPadBlackBarOrCropLeftRight;
      choice->setFocus();
      for (int k = 0; k < c.choice; ++k) QTest::keyClick(choice, Qt::Key_Down);
      ASSERT_EQ(choice->currentText(),
                c.choice == 1 ? lang::OutputSettings_AspChanged2 : lang::OutputSettings_AspChanged3);
      ASSERT_TRUE(WaitFor(
          [&] {
            return e->FFPlayer1->FileName().endsWith(".avs") && e->btnOk->isEnabled() && e->FDuration > 0;
          },
          20000));
      const QImage frame = PreviewAt(e, 1000000, [](const QImage& f) { return !f.isNull(); });
      const QRect on = e->FFPlayer1->DisplayRect();
      ASSERT_FALSE(on.isEmpty());
      previewAspect = double(on.width()) / on.height();
      preview = frame.scaled(on.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
      Shot(e, QStringLiteral("zentor_aspect_%1_editor.png").arg(c.name));
    });
    w.menuEdit->trigger();
    ASSERT_TRUE(shown);
    EXPECT_EQ(n->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight, c.choice);
    Convert(win, false);  // the profile's own frame, not the clip's
    ASSERT_TRUE(win.messages.isEmpty()) << win.messages.join('\n').toStdString();
    const QImage out =
        ShownFrame(n->Rec.OutputFileName, 25,
                   QStringLiteral(NORVANE_BINARY_DIR "/screenshots/zentor_aspect_%1_output.png").arg(c.name));
    ASSERT_FALSE(out.isNull());
    const double outAspect = double(out.width()) / out.height();
    EXPECT_NEAR(previewAspect, c.shown, 0.03 * c.shown);
    EXPECT_NEAR(outAspect, previewAspect, 0.03 * previewAspect)
        << "output shown " << out.width() << "x" << out.height();
    EXPECT_LT(
        enctest::Apart(out.scaled(preview.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), preview),
        12);
  }
}
