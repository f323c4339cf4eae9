// A video slide as its dialog set it, in the made video's pictures and sound.
#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QSpinBox>
#include <QComboBox>
#include <cmath>

#include "Quill/editors/EditVideoFrm.h"
#include "Quill/editors/VideoCrop.h"

#include "Quill/editors/ImageListUnit.h"
#include "tests/quill/making_window_fixture.h"

using namespace quill;
using namespace quilltest;
using namespace makingtest;

namespace {

// Zero crossings per second of the first channel over [from, to) seconds.
double Crossings(const std::vector<int16_t>& left, double from, double to) {
  const size_t a = size_t(from * 44100), b = std::min(left.size(), size_t(to * 44100));
  int n = 0;
  for (size_t i = a + 1; i < b; ++i) n += (left[i - 1] < 0) != (left[i] < 0);
  return b > a ? n / (double(b - a) / 44100) : 0;
}

double Rms(const std::vector<int16_t>& left, double from, double to) {
  const size_t a = size_t(from * 44100), b = std::min(left.size(), size_t(to * 44100));
  double sum = 0;
  for (size_t i = a; i < b; ++i) sum += double(left[i]) * left[i];
  return b > a ? std::sqrt(sum / double(b - a)) : 0;
}

}  // namespace

// A phone clip handed over in a clip batch by the grid, cropped and turned in its
// dialog, with its sound kept at half and the music off meanwhile: the made
// video shows the slide's picture so, and plays the clip's sound in the
// slide's time at that volume.
TEST(MakingWindow, AVideoSlideIsMadeAsItsDialogSetIt) {
  UserWindow env;
  TfrmQuill& w = env.w;
  QTemporaryDir media;
  // Stored landscape (red top left, green bottom left, blue right half) with
  // a quarter turn in the metadata: it plays upright (as the ffmpeg tool
  // shows it), blue above, red and green below.
  const QString stored = media.filePath("stored.mp4"), phone = media.filePath("phone.mp4");
  MakeMedia(stored,
            "color=c=red:s=1280x720:r=30:d=2,drawbox=x=640:y=0:w=640:h=720:c=blue:t=fill,"
            "drawbox=x=0:y=360:w=640:h=360:c=green:t=fill",
            {"-f", "lavfi", "-i", "sine=frequency=1000:duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  QProcess ff;
  ff.start("ffmpeg",
           {"-v", "error", "-y", "-i", stored, "-c", "copy", "-metadata:s:v:0", "rotate=90", phone});
  ASSERT_TRUE(ff.waitForFinished(60000) && ff.exitCode() == 0);
  const QString picture = media.filePath("picture.png"), song = media.filePath("song.mp3");
  ASSERT_TRUE(MakePicture(picture, 640, 360));
  MakeTone(song, 440, 44100, 2, 8);

  w.MutableSettings().OutputPath = media.path();
  w.MutableSettings().TensileID = 100;
  w.MutableSettings().EnlargeSmallPictures = true;
  const auto slides = [&w] { return w.PanelList->vsttree->topLevelItemCount(); };
  env.files.answers << QStringList{picture} << QStringList{song};
  w.btnAddImageFileClick();
  ASSERT_TRUE(WaitFor([&] { return !w.Opening && slides() == 1; }));
  w.AddImageFiles({phone}, true);  // a clip batch, as the grid hands it over
  ASSERT_TRUE(WaitFor([&] { return !w.Opening && slides() == 2; }));
  w.btnAddAudioFileClick();

  QTimer::singleShot(0, [] {
    auto* dlg = qobject_cast<TfrmEditVideo*>(QApplication::activeModalWidget());
    ASSERT_NE(dlg, nullptr);
    dlg->cboCutMode->setCurrentIndex(vcFree);
    dlg->edtH->setValue(640);
    dlg->edtY->setValue(640);  // the lower half: red left, green right
    dlg->spSkinComboBox1->setCurrentIndex(1);  // turned right
    dlg->spSkinSpinEdit1->setValue(50);
    dlg->spSkinSpinEdit2->setValue(0);
    dlg->btnOK->click();
  });
  emit w.frmImageList->EditRequested(1);
  ASSERT_EQ(w.Slides()[1]->CutImageMode, vcFree);

  const QString out = media.filePath("made.mp4");
  w.Making()->OutputSource = [] { return Mp4(); };
  w.Making()->ChooseOutput = [](const TOutputChoiceRequest&) {
    return TOutputChoice{omEndWithPictures, QStringLiteral("made.mp4")};
  };
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  EXPECT_TRUE(env.prompts.errors.isEmpty()) << env.prompts.errors.join("\n").toStdString();

  // The picture slide takes 1 + 3 s, then the video slide its 2 s; the
  // profile writes 25 frames a second.
  const std::vector<QImage> frames = DecodeAll(out);
  ASSERT_EQ(frames.size(), 150u);
  // The lower half turned right stands 640 x 720: fitted into 640 x 360 it is
  // 320 wide in the middle, red above green.
  const QImage& f = frames[125];
  EXPECT_TRUE(Near(f.pixel(320, 80), qRgb(255, 0, 0))) << QColor(f.pixel(320, 80)).name().toStdString();
  EXPECT_TRUE(Near(f.pixel(320, 280), qRgb(0, 128, 0))) << QColor(f.pixel(320, 280)).name().toStdString();
  EXPECT_TRUE(Near(f.pixel(60, 180), qRgb(0, 0, 0)));
  EXPECT_TRUE(Near(f.pixel(580, 180), qRgb(0, 0, 0)));
  QDir().mkpath(NORVANE_BINARY_DIR "/screenshots");
  f.save(NORVANE_BINARY_DIR "/screenshots/making_video_slide_frame.png");

  nv::TFFDecoder d;
  d.DesireAudioChannels = 2;
  d.DesireAudioSampleRate = 44100;
  d.DesireAudioSampleFormat = 1;
  ASSERT_TRUE(d.LoadFile(out));
  std::vector<int16_t> left;
  nv::TWaveInfo wave;
  while (d.DecodeAudio(wave)) {
    const auto* p = reinterpret_cast<const int16_t*>(wave.Buffer);
    for (int i = 0; i < wave.Samples; ++i) left.push_back(p[2 * i]);
  }
  // The music (440 Hz) under the picture, the clip (1000 Hz) at half under
  // the video slide, the music silent there.
  const double music = Rms(left, 0.5, 3.5), clip = Rms(left, 4.3, 5.7);
  EXPECT_NEAR(Crossings(left, 0.5, 3.5), 880, 40);
  EXPECT_NEAR(Crossings(left, 4.3, 5.7), 2000, 60);
  EXPECT_GT(music, 1500);
  EXPECT_NEAR(clip / music, 0.5, 0.08) << clip << " / " << music;
}
