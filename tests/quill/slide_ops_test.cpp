/*
 * Tests the list operations and the media probing: frame-rate and size texts, slides built from
 * templates, totals over picture and music lists, fitting picture times to the music, missing-file
 * checks, and reading real sound and video files made with ffmpeg. Records live in a QList<TMyRec>
 * and are handed over as TRecPtrs built by Ptrs, so the operations change the list in place.
 * Random draws come from nv::RandomGenerator with a fixed seed. Where a template draws at random,
 * the checks test ranges, not exact values.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLocale>
#include <QSet>
#include <QTemporaryDir>
#include <clocale>

#include "Quill/core/Languages.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/lists/SlideOps.h"
#include "platform/base/random.h"
#include "tests/quill/quill_media_util.h"

using namespace quill;

namespace {

// Each record gets the given show and transition times in microseconds and an empty identifier.
// Three slides of 3 s + 1 s total 12000000 in GetPictruePara.
QList<TMyRec> Pictures(int n, int64_t show, int64_t transition) {
  QList<TMyRec> list;
  for (int i = 0; i < n; ++i) {
    TMyRec r = NewSlideRec(QString("/p/%1.jpg").arg(i), {});
    r.PictureDelay = show;
    r.TransitionDelay = transition;
    list << r;
  }
  return list;
}

// The pointers stay valid only while the list is not reassigned or resized, which is why each call
// rebuilds them with Ptrs.
TRecPtrs Ptrs(QList<TMyRec>& list) {
  TRecPtrs out;
  for (TMyRec& r : list) out << &r;
  return out;
}

// Frame rates as media information writes them, also when the user's
// locale writes numbers with a comma.
TEST(QuillProbe, FrameRateTextsUnderEveryLocale) {
  struct Case {
    const char* text;
    int rate;
    bool empty;
  };
  // Rates round to the nearest whole number: 29.970 gives 30 and 23.976 gives 24. An empty text
  // sets the empty flag and gives 15, while unparsable text also gives 15 but leaves the flag
  // clear.
  const Case cases[] = {{"29.970", 30, false}, {"23.976", 24, false}, {"25.000", 25, false},
                        {"30", 30, false},     {"59.940", 60, false}, {"", 15, true},
                        {"n/a", 15, false}};
  // Both the C numeric locale and Qt's default locale change below. The Qt default is saved here,
  // and both are restored after the loop; failed EXPECTs do not return early, so the restore is
  // always reached.
  const QLocale saved;
  for (const char* locale : {"C", "de_DE.UTF-8"}) {
    std::setlocale(LC_NUMERIC, locale);
    // Qt gets the part before the dot, so de_DE.UTF-8 becomes de_DE, whose numbers use a decimal
    // comma.
    QLocale::setDefault(QLocale(QString::fromLatin1(locale).section('.', 0, 0)));
    for (const Case& c : cases) {
      bool empty = false;
      EXPECT_EQ(VideoFrameRateFromText(QString::fromLatin1(c.text), &empty), c.rate)
          << locale << " " << c.text;
      EXPECT_EQ(empty, c.empty) << c.text;
    }
  }
  std::setlocale(LC_NUMERIC, "C");
  QLocale::setDefault(saved);
}

TEST(QuillSlideOps, SizeTextsAndNewSlides) {
  struct Case {
    const char* text;
    int w, h;
  };
  for (const Case& c :
       {Case{"4000*12000", 4000, 12000}, Case{"", 0, 0}, Case{"640*x", 640, 0}, Case{"*480", 0, 480}}) {
    // The size text is W*H. A missing or non-numeric side gives 0 for that side alone, as with
    // 640*x and *480.
    const TMyRec r = SlideFromFile("/p/a.jpg", QString::fromLatin1(c.text));
    EXPECT_EQ(r.ImageSizeW, c.w) << c.text;
    EXPECT_EQ(r.ImageSizeH, c.h) << c.text;
    EXPECT_EQ(r.CutImageMode, -1);
  }
  // Identifiers only grow; the in-turn templates count the pictures before.
  TIdCounter ids(kPictureIdPrefix);
  nv::RandomGenerator rng(7);
  const TMyRec d = SlideFromFile("/p/a.jpg", "800*600");
  // Template 10 takes its transition from the picture's position i, running 139 to 142 and back to
  // 139 at the fifth.
  const int book[] = {139, 140, 141, 142, 139};
  for (int i = 0; i < 5; ++i) {
    // Each call takes the next identifier from ids, so the five slides are numbered 1 to 5, and
    // copies the size and the 3 s delay from d.
    const TMyRec r = BuildSlideRec(d, ids, 10, i, rng);
    EXPECT_EQ(r.Id, QString("Pictrues%1").arg(i + 1));
    EXPECT_EQ(r.TransitionID, book[i]);
    EXPECT_EQ(r.PictureDelay, 3000000);
    EXPECT_EQ(r.ImageSizeW, 800);
    EXPECT_TRUE(r.VideoShowLogo);
  }
  // Template 1: a random motion, transition 119, 5 s + 1.6 s; pans go 1 to 8.
  for (int i = 0; i < 50; ++i) {
    const TMyRec r = BuildSlideRec(d, ids, 1, 0, rng);
    EXPECT_EQ(r.TransitionID, 119);
    EXPECT_EQ(r.TransitionDelay, 1600000);
    // The seed makes the fifty draws repeatable, but the checks stay on ranges, so a different
    // sequence from the generator still passes.
    ASSERT_GE(r.PushPullLen, 1);
    ASSERT_LE(r.PushPullLen, 3);
    EXPECT_LE(r.LenDirection, 8);
    if (r.PushPullLen == 3) {
      EXPECT_GE(r.LenDirection, 1);
    }
  }
  EXPECT_EQ(BuildSlideRec(d, ids, 14, 0, rng).TransitionID, 0);  // no template
}

// GetPictruePara returns the picture count, sums the durations and fills the table with one row
// per slide and END in the row after the last. The reference size is not simply the first
// picture's: 600*800, 800*600 and 1024*768 give 800*600, and two portraits give 480*640.
TEST(QuillSlideOps, ScansGiveCountsTotalsAndTheReferenceSize) {
  struct Case {
    QList<QPair<int, int>> sizes;
    int w, h;
  };
  const Case cases[] = {{{{600, 800}, {800, 600}, {1024, 768}}, 800, 600},
                        {{{600, 800}, {480, 640}}, 480, 640}};
  for (const Case& c : cases) {
    QList<TMyRec> list = Pictures(int(c.sizes.size()), 3000000, 1000000);
    for (int i = 0; i < c.sizes.size(); ++i) {
      list[i].ImageSizeW = c.sizes[i].first;
      list[i].ImageSizeH = c.sizes[i].second;
    }
    TListTotals t;
    TPicPram pram;
    EXPECT_EQ(GetPictruePara(Ptrs(list), t, &pram), c.sizes.size());
    EXPECT_EQ(t.ImageWidth, c.w);
    EXPECT_EQ(t.ImageHeight, c.h);
    EXPECT_EQ(t.VideoDuration, 4000000 * c.sizes.size());
    EXPECT_EQ(pram.Cell(TPicPram::colSlideFile, int(c.sizes.size())), "END");
    EXPECT_EQ(pram.Cell(TPicPram::colPictureDelay, 0), "3000000");
  }
  QList<TMyRec> music;
  // Both records name the same path, yet files holds two entries, so duplicates are kept. The
  // total is 90 s + 65.4 s = 155.4 s.
  for (int64_t us : {90000000, 65400000}) {
    TMyRec m = NewMusicRec("/m/a.mp3", {});
    m.MusicDuration = us;
    music << m;
  }
  TListTotals t;
  QStringList files;
  EXPECT_EQ(GetMusicPara(Ptrs(music), t, nullptr, &files), 2);
  EXPECT_EQ(t.AudioDuration, 155400000);
  EXPECT_EQ(files.size(), 2);
  // DurationWords leaves out a zero hour and keeps tenths of a second: 65400000 µs is 1 minute 5.4
  // seconds. DurationClock drops the fraction, so 3723.5 s gives 01:02:03.
  EXPECT_EQ(DurationWords(65400000), QString::fromUtf8("1 分 5.4 秒"));
  EXPECT_EQ(DurationWords(3723500000), QString::fromUtf8("1 时 2 分 3.5 秒"));
  EXPECT_EQ(DurationClock(3723500000), "01:02:03");
}

TEST(QuillSlideOps, FittingPicturesToTheMusic) {
  // Ten pictures of 3 s + 1 s shortened to 30 s of music: each loses 1 s.
  QList<TMyRec> list = Pictures(10, 3000000, 1000000);
  TListTotals t;
  GetPictruePara(Ptrs(list), t, nullptr);
  // AudioDuration is set by hand in place of a music list, and false asks for shortening.
  t.AudioDuration = 30000000;
  ASSERT_TRUE(AutoChangeVideoDuration(Ptrs(list), t, false));
  for (const TMyRec& r : list) {
    EXPECT_EQ(r.PictureDelay, 2000000);
    EXPECT_EQ(r.TransitionDelay, 1000000);
  }
  // The recomputed total, 30200000, is 0.2 s more than the 30 s of ten slides of 2 s + 1 s.
  EXPECT_EQ(t.VideoDuration, 30200000);

  // Music too short for 0.4 s a picture: refused, nothing changed.
  list = Pictures(10, 3000000, 1000000);
  GetPictruePara(Ptrs(list), t, nullptr);
  t.AudioDuration = 2000000;
  // 2 s over ten pictures is 0.2 s each, below 0.4 s, so the call returns false. The list keeps
  // its times, and the totals keep the 40 s from GetPictruePara.
  EXPECT_FALSE(AutoChangeVideoDuration(Ptrs(list), t, false));
  EXPECT_EQ(t.VideoDuration, 40000000);
  for (const TMyRec& r : list) EXPECT_EQ(r.PictureDelay, 3000000);

  // Lengthening: rounds of 0.2 s until the slides last as long as the music.
  list = Pictures(3, 3000000, 1000000);
  GetPictruePara(Ptrs(list), t, nullptr);
  t.AudioDuration = 13000000;
  // Three slides of 3 s + 1 s give 12 s against 13 s of music. The rounds add to the picture times
  // only until the total reaches the music, which here ends with the three picture times summing
  // to 10 s.
  ASSERT_TRUE(AutoChangeVideoDuration(Ptrs(list), t, true));
  EXPECT_GE(t.VideoDuration, t.AudioDuration);
  EXPECT_EQ(list[0].PictureDelay + list[1].PictureDelay + list[2].PictureDelay, 10000000);
  // Nothing to lengthen.
  QList<TMyRec> none;
  TListTotals empty;
  empty.AudioDuration = 1;
  // With no slides there is nothing to lengthen, so the call returns false even though there is
  // music.
  EXPECT_FALSE(AutoChangeVideoDuration(Ptrs(none), empty, true));
}

// Slide 0's work picture is missing but its original exists, so it goes into repairs. Slide 1's
// files exist. Slide 2's path was never created, so only it is reported missing.
TEST(QuillSlideOps, MissingFilesAndDescriptions) {
  QTemporaryDir dir;
  const QString original = dir.filePath("a.jpg");
  ASSERT_TRUE(quilltest::MakePicture(original, 8, 8));
  QList<TMyRec> list = Pictures(3, 3000000, 1000000);
  list[0].OriginalImageFileName = original;
  list[0].ImageFileName = dir.filePath("Temp/Pictrues1.jpg");  // the work picture is gone
  list[1].OriginalImageFileName = list[1].ImageFileName = original;
  QList<int> repairs;
  EXPECT_EQ(MissingSlides(Ptrs(list), &repairs), QList<int>{2});
  EXPECT_EQ(repairs, QList<int>{0});
  // From this text SlideDescription returns Harbour at dawn and passes over the entry that begins
  // with 0. A record with no added texts gives an empty description.
  list[1].VideoAddTexts = "|%|0&hidden|&|x|%|1&Harbour at dawn|&|Tahoma";
  EXPECT_EQ(SlideDescription(list[1]), "Harbour at dawn");
  EXPECT_TRUE(CheckDescription(Ptrs(list)));
  EXPECT_EQ(SlideDescription(list[0]), "");
}

class QuillMusicProbe : public ::testing::Test {
 protected:
  // The messages are the language file's English defaults.
  void SetUp() override { LoadLanguage(QString()); }
  // Names a file inside the fixture's own temporary folder, which is removed with the fixture.
  QString Path(const QString& name) const { return dir_.filePath(name); }
  QTemporaryDir dir_;
};

// Probing gives the duration in microseconds within 0.1 s of the made length and the codec name at
// the start of MusicFormat. It picks up a lyric file with the same base name next to the song.
// AutoAddLRC is on by default, so the lyric style text and the output width are filled in; the
// width is filled in even for tune.ogg, which has no lyric file.
TEST_F(QuillMusicProbe, MusicItemsCarryLengthCodecAndTheirLyrics) {
  quilltest::MakeTone(Path("song.mp3"), 3);
  quilltest::MakeTone(Path("tune.ogg"), 2);
  ASSERT_TRUE(quilltest::WriteBytes(Path("song.lrc"), "[00:01.00]la\n"));
  TMusicAddContext cx;
  cx.LrcStyle = LrcStyleText(TLrcStyleSetting());
  cx.OutputWidthText = "1280";
  const TMusicBatch b = ProbeMusicFiles({Path("song.mp3"), Path("tune.ogg")}, cx);
  ASSERT_TRUE(b.Error.isEmpty()) << b.Error.toStdString();
  ASSERT_EQ(b.Items.size(), 2);
  const TMyRec& song = b.Items[0];
  EXPECT_NEAR(double(song.MusicDuration), 3e6, 0.1e6);
  EXPECT_TRUE(song.MusicFormat.startsWith("mp3 (")) << song.MusicFormat.toStdString();
  EXPECT_EQ(song.LrcFileName, Path("song.lrc"));
  EXPECT_EQ(song.LrcTextProperty, QString::fromUtf8("0-黑体|40|1|0|3|255|128|0|100|1"));
  EXPECT_EQ(song.LrcFrameWidth, "1280");
  EXPECT_EQ(song.Text, "song.mp3");
  const TMyRec& tune = b.Items[1];
  EXPECT_NEAR(double(tune.MusicDuration), 2e6, 0.1e6);
  EXPECT_TRUE(tune.MusicFormat.startsWith("vorbis")) << tune.MusicFormat.toStdString();
  EXPECT_TRUE(tune.LrcFileName.isEmpty());
  EXPECT_EQ(tune.LrcFrameWidth, "1280");
  // Without automatic lyrics neither the file nor the width is taken.
  cx.AutoAddLRC = false;
  const TMusicProbe p = ProbeMusicFile(Path("song.mp3"), cx);
  EXPECT_TRUE(p.Rec.LrcFileName.isEmpty());
  EXPECT_TRUE(p.Rec.LrcFrameWidth.isEmpty());
}

// The batch stops at the first file it cannot use and returns the items before it, the failed path
// and an error text. b.wav is never probed. A video without sound gives the no-audio message, a
// file that is not music gives some other error, and a missing file gives a text beginning with
// Error : plus a log line.
TEST_F(QuillMusicProbe, TheFirstBadFileStopsTheBatch) {
  quilltest::MakeTone(Path("a.wav"), 1);
  quilltest::MakeMedia(Path("silent.mp4"), "testsrc=size=64x48:rate=10:duration=1", {"-pix_fmt", "yuv420p"});
  quilltest::MakeTone(Path("b.wav"), 1);
  ASSERT_TRUE(quilltest::WriteBytes(Path("junk.mp3"), "this is not music"));
  const TMusicAddContext cx;
  TMusicBatch b = ProbeMusicFiles({Path("a.wav"), Path("silent.mp4"), Path("b.wav")}, cx);
  ASSERT_EQ(b.Items.size(), 1);
  EXPECT_EQ(b.Items[0].Text, "a.wav");
  EXPECT_EQ(b.FailedFile, Path("silent.mp4"));
  EXPECT_EQ(b.Error, "No audio stream in the input file !");
  b = ProbeMusicFiles({Path("a.wav"), Path("junk.mp3"), Path("b.wav")}, cx);
  ASSERT_EQ(b.Items.size(), 1);
  EXPECT_EQ(b.FailedFile, Path("junk.mp3"));
  EXPECT_FALSE(b.Error.isEmpty());
  // A file the decoder cannot open at all: its own text, for the log too.
  b = ProbeMusicFiles({Path("a.wav"), Path("missing.mp3")}, cx);
  ASSERT_EQ(b.Items.size(), 1);
  EXPECT_TRUE(b.Error.startsWith("Error : ")) << b.Error.toStdString();
  EXPECT_FALSE(b.LogLine.isEmpty());
}

TEST_F(QuillMusicProbe, VideoInfoFromMediaInformation) {
  // A second lavfi input adds a sine track, and -shortest ends the file with the shorter stream,
  // so the clip has both video and sound of about 2 s.
  quilltest::MakeMedia(Path("clip.mp4"), "testsrc=size=160x90:rate=30000/1001:duration=2",
                       {"-f", "lavfi", "-i", "sine=duration=2", "-shortest", "-pix_fmt", "yuv420p"});
  TMyRec d = NewSlideRec(Path("clip.mp4"), {});
  QString warning;
  // The 30000/1001 rate rounds to 30, and the clip's length becomes its PictureDelay. On a missing
  // file nothing changes, so the 3000000 from NewSlideRec stays.
  GetVideoInfo(d, &warning);
  EXPECT_TRUE(warning.isEmpty());
  EXPECT_EQ(d.VideoFrameRate, 30);
  EXPECT_TRUE(d.hasAudio);
  EXPECT_NEAR(d.AspectRatio, 160.0 / 90, 0.01);
  EXPECT_NEAR(double(d.PictureDelay), 2e6, 0.15e6);
  EXPECT_GT(d.VideoAudioDuration, 0);
  // A missing file leaves the record alone.
  TMyRec gone = NewSlideRec(Path("gone.mp4"), {});
  GetVideoInfo(gone, &warning);
  EXPECT_EQ(gone.PictureDelay, 3000000);
}

}  // namespace

// The template command on a list: pictures only, in-turn templates counting
// the pictures alone, the draws of one command within their ranges.
TEST(QuillSlideOps, TemplatesChangeThePictureSlidesOnly) {
  nv::RandomGenerator rng(11);
  // Each call builds four fresh slides, the second marked as video, all at transition 1 and
  // direction 6, so every change a template makes shows against known values.
  const auto list = [] {
    QList<TMyRec> l = Pictures(4, 3000000, 1000000);
    l[1].isVideo = true;
    for (TMyRec& r : l) {
      r.TransitionID = 1;
      r.LenDirection = 6;
    }
    return l;
  };
  // Template 9 on picture, video, picture, picture: 144, 145, 144; the
  // video keeps everything; a still template keeps the motion direction.
  QList<TMyRec> l = list();
  double picture = 0, transition = 0;
  // Template 9 counts pictures only: slides 0, 2 and 3 are pictures 1 to 3 and get 144, 145 and
  // 144. The video keeps transition 1 and its 3 s. picture and transition report the template's
  // times, here 3 s and 1 s.
  ASSERT_TRUE(ApplyTemplateToSlides(Ptrs(l), 9, rng, &picture, &transition));
  EXPECT_EQ(l[0].TransitionID, 144);
  EXPECT_EQ(l[2].TransitionID, 145);
  EXPECT_EQ(l[3].TransitionID, 144);
  EXPECT_EQ(l[1].TransitionID, 1);
  EXPECT_EQ(l[1].PictureDelay, 3000000);
  EXPECT_EQ(l[0].PushPullLen, 0);
  EXPECT_EQ(l[0].LenDirection, 6);
  EXPECT_EQ(picture, 3000000);
  EXPECT_EQ(transition, 1000000);
  // Template 0 sets the direction to 0.
  l = list();
  ApplyTemplateToSlides(Ptrs(l), 0, rng, nullptr, nullptr);
  EXPECT_EQ(l[0].LenDirection, 0);
  // Template 13: always a zoom or a pan, 5 s and 1 s (new slides 3 s).
  // Template 4: pull or push, directions 0 to 3, transition 168.
  for (int round = 0; round < 30; ++round) {
    l = list();
    // Template 13 sets picture to 5000000. Template 4 gets nullptr, so the value checked after the
    // loop is still the one from template 13.
    ApplyTemplateToSlides(Ptrs(l), 13, rng, &picture, nullptr);
    for (int i : {0, 2, 3}) {
      EXPECT_GE(l[i].PushPullLen, 1);
      EXPECT_EQ(l[i].PictureDelay, 5000000);
      EXPECT_EQ(l[i].TransitionDelay, 1000000);
    }
    l = list();
    ApplyTemplateToSlides(Ptrs(l), 4, rng, nullptr, nullptr);
    for (int i : {0, 2, 3}) {
      EXPECT_TRUE(l[i].PushPullLen == 1 || l[i].PushPullLen == 2);
      EXPECT_LE(l[i].LenDirection, 3);
      EXPECT_EQ(l[i].TransitionID, 168);
    }
  }
  EXPECT_EQ(picture, 5000000);
  // One command's random draws differ from slide to slide.
  QList<TMyRec> many = Pictures(12, 3000000, 1000000);
  ApplyTemplateToSlides(Ptrs(many), 0, rng, nullptr, nullptr);
  QSet<int64_t> styles;
  for (const TMyRec& r : many) styles << r.TransitionID;
  // Twelve slides must show more than six distinct transitions. This fails if one draw is shared
  // by the whole command.
  EXPECT_GT(styles.size(), 6);
  l = list();
  // Template 14 is refused: the call returns false and the slides keep transition 1.
  EXPECT_FALSE(ApplyTemplateToSlides(Ptrs(l), 14, rng, nullptr, nullptr));
  EXPECT_EQ(l[0].TransitionID, 1);
  // The menu: every template once, each on its own item.
  QList<int> tags = TemplateMenuOrder();
  tags.removeAll(-1);
  std::sort(tags.begin(), tags.end());
  QList<int> items;
  for (int t : tags) items << TemplateMenuItem(t);
  std::sort(items.begin(), items.end());
  for (int i = 0; i < kTemplateCount; ++i) {
    EXPECT_EQ(tags[i], i);
    EXPECT_EQ(items[i], i);
  }
  EXPECT_EQ(TemplateMenuItem(4), 2);  // "点阵幻影" is item menuTemplate2
}
