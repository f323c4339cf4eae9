// Probing real files made by the ffmpeg tool: a video with two audio
// tracks, an audio file, a picture and a broken file; the number helpers.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include <QTemporaryDir>

#include "converter/core/Languages.h"
#include "converter/core/Probe.h"
#include "platform/base/format.h"
#include "tests/common/fake_mediainfo_reader.h"
#include "zentor_fixtures.h"

using namespace zentor;

using zentortest::F;

TEST(ZentorProbe, VideoWithTwoAudioTracks) {
  // ProbeFile puts the stream facts into r.Set and the track labels into AudioList. When it fails,
  // Ok is false and Error holds a text, which every assertion here prints.
  const TProbeResult r = ProbeFile(F().video);
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  EXPECT_EQ(r.FileType, 1);
  EXPECT_EQ(r.Set.IFP_VideoWidth, 320);
  EXPECT_EQ(r.Set.IFP_VideoHeight, 240);
  EXPECT_NEAR(r.Set.IFP_VideoFrameRate, 25, 0.01);
  // Both durations are in microseconds: 2e6 is two seconds, with a tenth of a second of slack.
  EXPECT_NEAR(double(r.Set.IFP_IOFileDuration), 2e6, 0.1e6);
  EXPECT_NEAR(r.LengthUs, 2e6, 0.1e6);
  EXPECT_EQ(r.Set.IFP_AudioCount, 2);
  EXPECT_EQ(r.Set.IFP_AudioSampleRate, 44100);
  EXPECT_EQ(r.Set.IFP_InputChannels, 1);
  // A stream index is -1 when that kind of stream is absent, as the audio-only case shows; here
  // only presence is checked.
  EXPECT_GE(r.Set.IFP_FirstVideoStreamIndex, 0);
  EXPECT_GE(r.Set.IFP_FirstAudioStreamIndex, 0);
  ASSERT_EQ(r.AudioList.size(), 2);
  // Each label starts with the track's language, and the second one also carries its title after "
  // - ".
  EXPECT_TRUE(r.AudioList[0].startsWith("English")) << r.AudioList[0].toStdString();
  EXPECT_TRUE(r.AudioList[1].startsWith("French - Commentary")) << r.AudioList[1].toStdString();

  // Section titles and line labels come from the loaded language strings, so these are loaded
  // before any section list is built.
  LoadLanguageStrings(QString());
  const QList<TInfoSection> s = MediaInfoSections(F().video);
  ASSERT_EQ(s.size(), 4);  // general, one video, two audio
  EXPECT_EQ(s[0].Title, "General");
  EXPECT_TRUE(s[0].Lines.contains("Type Video"));
  EXPECT_EQ(s[1].Title, "Video");
  // The first line of the video section gives the size first, then the display aspect ratio.
  EXPECT_TRUE(s[1].Lines[0].startsWith("Resolution: 320 x 240 ( DAR: 4:3")) << s[1].Lines[0].toStdString();
  EXPECT_EQ(s[2].Title, "Audio 1");
  EXPECT_EQ(s[3].Title, "Audio 2");
  // For this file the decoder view has the same four sections as MediaInfoSections: section 1 is
  // video and section 2 is the first audio track. Its frame rate is printed with three decimals.
  const QList<TInfoSection> d = DecoderInfoSections(F().video, 25);
  ASSERT_EQ(d.size(), 4);
  EXPECT_TRUE(d[1].Lines[0].contains("320 x 240 ( SAR 4 : 3 , DAR 4 : 3 )")) << d[1].Lines[0].toStdString();
  EXPECT_EQ(d[1].Lines[1], "FrameRate: 25.000 fps");
  EXPECT_TRUE(d[2].Lines.contains("SampleRate: 44100 Hz"));
}

TEST(ZentorProbe, AudioOnlyPicturePortraitAndBroken) {
  const TProbeResult a = ProbeFile(F().audio);
  ASSERT_TRUE(a.Ok) << a.Error.toStdString();
  EXPECT_EQ(a.Set.IFP_FirstVideoStreamIndex, -1);
  EXPECT_EQ(a.Set.IFP_VideoWidth, 640);  // the defaults of a file without video
  EXPECT_EQ(a.Set.IFP_VideoHeight, 480);
  EXPECT_EQ(a.Set.IFP_AudioBitRate, 128000);
  // The audio file lasts about three seconds: 3e6 microseconds, with 0.1 s of slack.
  EXPECT_NEAR(a.LengthUs, 3e6, 0.1e6);
  const QList<TInfoSection> as = MediaInfoSections(F().audio);
  ASSERT_EQ(as.size(), 2);
  EXPECT_TRUE(as[0].Lines.contains("Type Audio"));
  EXPECT_EQ(as[1].Title, "Audio");
  EXPECT_TRUE(as[1].Lines.contains("Encoder: MP3"));

  const TProbeResult p = ProbeFile(F().picture);
  ASSERT_TRUE(p.Ok) << p.Error.toStdString();
  EXPECT_EQ(p.FileType, 2);
  // A still picture is opened with the image2 format forced, and the decoder view gives only one
  // section for it.
  EXPECT_EQ(p.Set.IFP_ForceFormat, "image2");
  EXPECT_EQ(p.Set.IFP_VideoWidth, 200);
  EXPECT_EQ(p.Set.IFP_VideoHeight, 150);
  EXPECT_EQ(DecoderInfoSections(F().picture, 25).size(), 1);

  // The portrait fixture checks that width and height are not swapped: it is 180 wide and 320
  // tall.
  const TProbeResult q = ProbeFile(F().portrait);
  ASSERT_TRUE(q.Ok) << q.Error.toStdString();
  EXPECT_EQ(q.Set.IFP_VideoWidth, 180);
  EXPECT_EQ(q.Set.IFP_VideoHeight, 320);
  EXPECT_NEAR(q.Set.IFP_VideoFrameRate, 30, 0.01);

  // The broken file and the missing one both fail to probe. Only the broken one is checked for a
  // message, and each gives an empty section list from one of the two views.
  const TProbeResult b = ProbeFile(F().broken);
  EXPECT_FALSE(b.Ok);
  EXPECT_FALSE(b.Error.isEmpty());
  const TProbeResult m = ProbeFile(F().dir.path() + "/missing.avi");
  EXPECT_FALSE(m.Ok);
  EXPECT_TRUE(MediaInfoSections(F().dir.path() + "/missing.avi").isEmpty());
  EXPECT_TRUE(DecoderInfoSections(F().broken, 25).isEmpty());
  // A missing file leaves the fields as they were.
  TOutFileSet o;
  // 77 is a marker value, unlike the 640 default of a file without video, so any write to the
  // field would show.
  o.IFP_VideoWidth = 77;
  GetMediaInfo(F().dir.path() + "/missing.avi", &o);
  EXPECT_EQ(o.IFP_VideoWidth, 77);
}

// A reader that fails on the questions after it opened the file (a crash or
// a stall of the library) names the file as one that cannot be read, as a
// crash at the opening does: a fresh reader would know no file and give
// empty values. A reader program that cannot be started is named instead.
TEST(ZentorProbe, AReaderThatFailsAfterOpeningOrIsMissingRefusesTheFile) {
  LoadLanguageStrings(QString());
  QTemporaryDir dir;
  const QString unreadable = nv::Format(lang::Messages_Unreadable, F().video);
  // Both failure modes of the fake reader must give the same unreadable-file message, and neither
  // may be taken as a missing reader.
  for (const char* mode : {"die", "stop"}) {
    SCOPED_TRACE(mode);
    const nv::test::TFakeReader fake(dir, mode, 300);
    const TProbeResult r = ProbeFile(F().video);
    EXPECT_FALSE(r.Ok);
    EXPECT_EQ(r.Error, unreadable);
    EXPECT_FALSE(r.ReaderMissing);
    QString error;
    // MediaInfoSections reports the same message through its optional error out-parameter while
    // returning no sections.
    EXPECT_TRUE(MediaInfoSections(F().video, &error).isEmpty());
    EXPECT_EQ(error, unreadable);
  }
  const QString reader = dir.filePath("nvmediainfo");
  // A reader path is set by hand. The test expects it to count as a program that cannot be
  // started, which sets ReaderMissing and names this path in the error.
  nv::SetMediaInfoReader(reader, 0);
  const TProbeResult r = ProbeFile(F().video);
  // The default reader is restored before any check, so later tests do not inherit this path.
  nv::SetMediaInfoReader(QString(), 0);
  EXPECT_FALSE(r.Ok);
  EXPECT_TRUE(r.ReaderMissing);
  EXPECT_EQ(r.Error, nv::Format(lang::Messages_InfoReaderMissing, reader));
}

TEST(ZentorProbe, RatioGcdAndTimeTexts) {
  struct Case {
    double x;
    const char* text;
  } cases[] = {{1.7777778, "16 : 9"},
               {2.35, "47 : 20"},
               {0.5625, "9 : 16"},
               {2.0, "2"},
               {1.3333333, "4 : 3"},
               {1.85, "37 : 20"},
               {0, "0"},
               {-0.5, "-1 : 2"},
               {-2.5, "-5 : 2"},
               {std::nan(""), "-"},
               {std::numeric_limits<double>::infinity(), "-"},
               {-std::numeric_limits<double>::infinity(), "-"}};
  // Ratios print in lowest terms: 2.35 gives 47 : 20 and 0.5625 gives 9 : 16. A whole number
  // prints alone, so 2.0 gives "2". The sign goes on the first term, and NaN or either infinity
  // prints "-".
  for (const Case& c : cases) EXPECT_EQ(FloatToRatioText(c.x), c.text) << c.x;
  // Gcd(1920, 1080) is 120, which reduces 1920 x 1080 to 16 : 9. The other cases pin how zero and
  // negative inputs come out.
  EXPECT_EQ(Gcd(1920, 1080), 120);
  EXPECT_EQ(Gcd(7, 0), 0);
  EXPECT_EQ(Gcd(0, 0), 0);
  EXPECT_EQ(Gcd(5, -3), -3);
  EXPECT_EQ(Gcd(0, 6), 6);
  EXPECT_EQ(Gcd(-4, 6), 6);
  int64_t us = 0;
  // 01:02:03.456 is 3600 + 120 + 3 = 3723 seconds plus 0.456, so 3,723,456,000 microseconds. A
  // single decimal, as in 02.5, means tenths and gives 2,500,000.
  EXPECT_TRUE(TimeTextToTimestamp("01:02:03.456", &us));
  EXPECT_EQ(us, 3723456000LL);
  EXPECT_TRUE(TimeTextToTimestamp("00:00:02.5", &us));
  EXPECT_EQ(us, 2500000);
  // Empty text and text not in hh:mm:ss form return false.
  EXPECT_FALSE(TimeTextToTimestamp("", &us));
  EXPECT_FALSE(TimeTextToTimestamp("2 s", &us));
  // FormatTimestamp turns the same number back into the same text.
  EXPECT_EQ(FormatTimestamp(3723456000LL), "01:02:03.456");
  // Each case pins which of the four texts leads and which goes in parentheses. The id 2000 never
  // appears, while A_VORBIS and V_MPEG4 lead their texts.
  EXPECT_EQ(CodecText("2000", "", "AC-3", "Audio Coding 3"), "AC-3 ( Audio Coding 3 )");
  EXPECT_EQ(CodecText("2000", "X", "AC-3", ""), "X ( AC-3 )");
  EXPECT_EQ(CodecText("A_VORBIS", "", "Vorbis", ""), "A_VORBIS ( Vorbis )");
  EXPECT_EQ(CodecText("V_MPEG4", "MPEG4 ASP", "MPEG-4 Visual", ""), "V_MPEG4 ( MPEG4 ASP )");
}
