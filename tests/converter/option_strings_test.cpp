// The option texts of a conversion task, built from an item's settings and
// its profile, and a few of them run through the real engine.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <functional>

#include "converter/core/OptionStrings.h"
#include "converter/core/Probe.h"
#include "converter/core/Profiles.h"

using namespace zentor;

namespace {

// Keeps the input's size and rate, with 1000 kbit/s video and 44100 Hz stereo AAC at 128 kbit/s.
// As the expected texts show, the fields after "@" are size, video codec, frame rate, video
// kbit/s, sample rate, audio codec, channels and audio kbit/s.
const QString kMp4 = "C||K||T||mp4||0&MP4@Original&h264&Original&1000&44100&aac&2&128+";
// Sound only: no video size, codec or rate, and 0 kbit/s video.
const QString kMp3 = "C||K||T||mp3||0&MP3@&&&0&44100&mp3&2&128+";

// A probed 640x480 25 fps stereo file with the built-in edit settings.
TOutFileSet Item(const QString& profile) {
  // Only the probed values are set; every edit setting keeps its default.
  TOutFileSet o;
  o.FileName = "/in/clip.avi";
  o.ProfileStr = profile;
  o.IFP_VideoWidth = 640;
  o.IFP_VideoHeight = 480;
  o.IFP_VideoFrameRate = 25;
  o.IFP_InputChannels = 2;
  o.IFP_FirstVideoStreamIndex = 0;
  o.IFP_FirstAudioStreamIndex = 1;
  return o;
}

// RunCall true builds a run's task; a context with RunCall false is a probe, as in the output-name
// test.
TOptionContext RunContext(const QString& folder = "/out/") {
  TOptionContext c;
  c.OutputFolder = folder;
  c.RunCall = true;
  return c;
}

// in and out are the expected input and output option texts; they stay empty in rows that only
// need to be refused.
struct Case {
  const char* name;
  QString profile;
  std::function<void(TOutFileSet&)> edit;
  QString in = {}, out = {};
};

}  // namespace

TEST(ZentorOptionStrings, TableOfItemsAndProfiles) {
  // Every item ends with yadif and the default saturation filter, then -sn.
  const QString tail = " -vf \"yadif,hue=s=1\"  -sn";
  // The shared mp4 part: with "Original" in the profile, size and rate come from the 640x480, 25
  // fps input, and the rate is printed with three decimals.
  const QString mp4 =
      " -s 640x480 -f mp4 -ac 2 -ar 44100 -r 25.000 -c:a aac -astrict experimental"
      " -c:v libx264";
  // In the vcd row, grpNormItemIndex 2 picks the ntsc target, which takes the place of -f. In the
  // flv row, the profile's 48000 Hz becomes 22050.
  const std::vector<Case> cases = {
      {"plain item keeps the input's size and rate", kMp4, nullptr, "", " -b:v 1000k -b:a 128k" + mp4 + tail},
      {"ipod4 profile and level, format ipod", "C||K||T||ipod4||0&MP4@320*240&h264&25&768&44100&aac&2&128+",
       nullptr, "",
       " -b:v 768k -b:a 128k -vprofile main  -level 31 -s 320x240 -f ipod -ac 2 -ar 44100 -r "
       "25"
       " -c:a aac -astrict experimental -c:v libx264" +
           tail},
      {"flv forces 22050 Hz", "C||K||T||flv||0&FLV@320*240&flv video&25&500&48000&mp3&2&64+", nullptr, "",
       " -b:v 500k -b:a 64k -s 320x240 -f flv -ac 2 -ar 22050 -r 25 -c:a libmp3lame -c:v "
       "flv" +
           tail},
      {"vcd target by norm, no format", "C||K||T||vcd||0&MPG@352*240&mpeg1video&29.97&1150&44100&mp2&2&224+",
       [](TOutFileSet& o) { o.grpNormItemIndex = 2; }, "",
       " -b:v 1150k -b:a 224k -target ntsc-vcd -s 352x240 -ac 2 -ar 44100 -r 29.97 -c:a mp2"
       " -c:v mpeg1video" +
           tail},
      {"trim", kMp4,
       [](TOutFileSet& o) {
         o.chkCutClipChecked = true;
         // The 1.5 s start goes to the input as -ss, and the length 4.0 - 1.5 = 2.5 s goes to the
         // output as -t with -async 1.
         o.trcPreviewSelStart = 1500000;
         o.trcPreviewSelEnd = 4000000;
       },
       " -ss 00:00:01.500", " -b:v 1000k -b:a 128k -t 00:00:02.500 -async 1" + mp4 + tail},
      {"crop with bars", kMp4,
       [](TOutFileSet& o) {
         o.chkCropChecked = true;
         o.edtCropTopText = o.edtCropBottomText = "10";
         // The crop is 640-20-20 = 600 by 480-10-10 = 460 from offset 20:10, then padded with
         // black back to 640x480 at the same offset.
         o.edtCropLeftText = o.edtCropRightText = "20";
       },
       "",
       " -b:v 1000k -b:a 128k" + mp4 +
           " -vf \"yadif,crop=600:460:20:10,pad=640:480:20:10:black,hue=s=1\"  -sn"},
      {"flips, negate, rotation and hue", kMp4,
       [](TOutFileSet& o) {
         o.chkVertFlipChecked = o.chkHoriFlipChecked = o.chkNegateChecked = true;
         o.RotateDegree = 1;
         o.trbBrightnessPosition = 5;
         o.trbSaturationPosition = 0;
         // Brightness 5 gives b=0.5, saturation 0 gives s=0 and hue 50 gives H of pi/2 radians;
         // rotation 1 adds transpose=1 after the flips and negate.
         o.trbHuePosition = 50;
       },
       "",
       " -b:v 1000k -b:a 128k" + mp4 +
           " -vf \"yadif,vflip,hflip,negate,transpose=1,hue=b=0.5:s=0:H=1.5707963267949\"  -sn"},
      {"saturation 0 converts grey, as the preview shows it", kMp4,
       [](TOutFileSet& o) { o.trbSaturationPosition = 0; }, "",
       " -b:v 1000k -b:a 128k" + mp4 + " -vf \"yadif,hue=s=0\"  -sn"},
      {"volume, aspect, copied time stamps, rgb32", kMp4,
       [](TOutFileSet& o) {
         o.chkAudioVolumeChecked = true;
         o.edtAudioVolumeText = "512";
         o.grpAspectRatioItemIndex = 2;
         o.chkCopyTimestampChecked = true;
         // Volume comes before the bitrates, aspect index 2 gives 16:9, and rgb32 adds -pix_fmt at
         // the very end.
         o.chkConvertToRGB32 = true;
       },
       "",
       " -vol 512 -b:v 1000k -b:a 128k -async 1 " + mp4 +
           " -vf \"yadif,hue=s=1\"  -aspect 16:9 -sn  -pix_fmt rgb32"},
      {"display aspect turned with the picture", kMp4,
       [](TOutFileSet& o) {
         o.IFP_DisplayAspectRatio = o.ChangeToDisplayAspectRatio = "1.25";
         // Rotation 2 turns the picture, so the display aspect of 1.25 becomes 1/1.25 = 0.8.
         o.RotateDegree = 2;
       },
       "", " -b:v 1000k -b:a 128k" + mp4 + " -vf \"yadif,transpose=2,hue=s=1\"  -aspect 0.8 -sn"},
      {"audio track and right channel muted", kMp3,
       [](TOutFileSet& o) {
         o.MyExtOptions = "-map 0:a:1";
         // The item's extra options follow the filters; muting one channel adds -sample_fmt s16p
         // at the end.
         o.AudioFilterChennls = 1;
       },
       "",
       " -b:a 128k -s 640x480 -vn -f mp3 -ac 2 -ar 44100 -r 25.000 -c:a libmp3lame"
       " -vf \"yadif,hue=s=1\" -map 0:a:1 -sn -sample_fmt s16p"},
      {"no video in the input", kMp3,
       [](TOutFileSet& o) {
         o.IFP_FirstVideoStreamIndex = -1;
         o.IFP_VideoFrameRate = 0;
         // Without video, size and rate are left out, and so is -ac, with one input channel.
         o.IFP_InputChannels = 1;
       },
       "", " -b:a 128k -vn -f mp3 -ar 44100 -c:a libmp3lame" + tail},
      {"forced input format and codec marks", "C||K||T||fix||0&AVI@Original&xvid&Original&800&44100&&2&0+",
       [](TOutFileSet& o) {
         o.IFP_ForceFormat = "mpegts";
         o.IFP_ACodecIslibfaad = o.IFP_ACodecIswmalossless = true;
         // The input side gets the forced format and an AAC decoder; CBR adds equal minimum and
         // maximum rates with a buffer size.
         o.EnabledCBR = true;
       },
       " -f mpegts -c:a aac -strict experimental",
       " -b:v 800k -s 640x480 -ac 2 -ar 44100 -r 25.000 -c:v libxvid" + tail +
           " -minrate 800k -maxrate 800k -bufsize 367k"},
  };
  // Each row builds both texts from a fresh Item and compares them whole, so every space counts.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutFileSet o = Item(c.profile);
    if (c.edit) c.edit(o);
    nv::TInputOptions io;
    nv::TOutputOptions oo;
    QString error;
    ASSERT_TRUE(SetInputOptions(io, o, &error)) << error.toStdString();
    ASSERT_TRUE(SetOutputOptions(oo, o, RunContext(), &error)) << error.toStdString();
    EXPECT_EQ(io.FileName, "/in/clip.avi");
    // Compared as std::string so that a failing row prints both texts.
    EXPECT_EQ(io.Options.toStdString(), c.in.toStdString());
    EXPECT_EQ(oo.Options.toStdString(), c.out.toStdString());
  }
}

// A profile's stored bitrates beyond their range reach the task clamped,
// never multiplied as they stand (2147483647 kbit/s overflowed to bit/s).
TEST(ZentorOptionStrings, StoredBitratesBeyondTheirRangeAreClamped) {
  // 2147483647 kbit/s of video and 1e12 of audio, far past their limits.
  TOutFileSet o = Item("C||K||T||mp4||0&MP4@Original&h264&Original&2147483647&44100&aac&2&1e12+");
  nv::TOutputOptions oo;
  QString error;
  ASSERT_TRUE(SetOutputOptions(oo, o, RunContext(), &error)) << error.toStdString();
  // The task holds bitrates in bit/s: the clamped kbit/s times 1000, in 64 bits.
  EXPECT_EQ(oo.mVideoBitrate, int64_t(kMaxVideoKbps) * 1000);
  EXPECT_EQ(oo.mAudioBitrate, int64_t(kMaxAudioKbps) * 1000);
  // The clamped video limit shows in the text as 2000000k.
  EXPECT_TRUE(oo.Options.contains(" -b:v 2000000k ")) << oo.Options.toStdString();
}

TEST(ZentorOptionStrings, DeviceLevelsContainersAndRecordFields) {
  // Builds the output options of an Item with an optional edit and returns them together with the
  // edited item, since the builder may change the item's fields.
  const auto out = [](const QString& profile, const std::function<void(TOutFileSet&)>& edit = nullptr) {
    TOutFileSet o = Item(profile);
    if (edit) edit(o);
    nv::TOutputOptions oo;
    QString error;
    EXPECT_TRUE(SetOutputOptions(oo, o, RunContext(), &error)) << error.toStdString();
    return std::make_pair(oo, o);
  };
  // For ipod profiles the expected x264 profile and level follow the digits: 130 gives main 30,
  // and 299 gives high 99.
  EXPECT_TRUE(
      out("C||K||T||ipod130||0&MP4@&h264&&0&0&&0&0+").first.Options.contains(" -vprofile main -level 30 "));
  EXPECT_TRUE(
      out("C||K||T||ipod299||0&MP4@&h264&&0&0&&0&0+").first.Options.contains(" -vprofile high -level 99 "));
  // ipad2 also writes the ipod format.
  EXPECT_TRUE(out("C||K||T||ipad2||0&MP4@&x264&&0&0&&0&0+").first.Options.contains(" -f ipod "));
  const auto psp = out("C||K||T||psp||0&PSP@&x264&&0&0&aac&0&0+").first;
  EXPECT_TRUE(psp.Options.contains(" -subq 6 -trellis 0 -bf 0 -refs 1 -vprofile main -level 30 "));
  // PSP output gets 24000 Hz sound, a 15000/1001 rate and mpeg4 video, even though the profile
  // names x264.
  EXPECT_TRUE(psp.Options.contains(" -ar 24000 -r 15000/1001 -c:a aac -astrict experimental -c:v mpeg4 "));
  // The PSP task writes to a temporary name in the output folder.
  EXPECT_EQ(psp.FileName, "/out/~temp_psp.mp4");
  const auto ndvd = out("C||K||T||ndvd||0&VOB@720*480&mpeg2video&&6000&48000&ac3&2&192+").first;
  // The DVD target takes maxrate and bufsize from the profile's 6000 kbit/s, sets 29.97 fps, has
  // no -f and ends with -bf 2.
  EXPECT_TRUE(ndvd.Options.contains(" -target ntsc-dvd -maxrate 6000k -bufsize 6000k "));
  EXPECT_TRUE(ndvd.Options.contains(" -r 29.97 "));
  EXPECT_FALSE(ndvd.Options.contains(" -f "));
  EXPECT_TRUE(ndvd.Options.endsWith(" -sn -bf 2"));
  const auto dv = out("C||K||T||dv||0&DV@720*576&dvvideo&25&0&48000&mp2&1&0+").first;
  EXPECT_TRUE(dv.Options.contains(" -target pal-dv "));
  // DV gets two channels although the profile asks for one, and PCM sound.
  EXPECT_TRUE(dv.Options.contains(" -ac 2 -ar 48000 -r 25 -c:a pcm_s16le -c:v dvvideo "));
  // For webm, aac becomes vorbis and vp8 becomes libvpx.
  EXPECT_TRUE(
      out("C||K||T||webm||0&WEBM@&vp8&&0&0&aac&0&0+").first.Options.contains(" -c:a libvorbis -c:v libvpx "));
  EXPECT_TRUE(out("C||K||T||m4a||0&M4A@&&&0&0&aac&0&0+").first.mDisableVideo);
  // Threads for x264 on a run's task when asked.
  {
    TOutFileSet o = Item(kMp4);
    TOptionContext c = RunContext();
    // Threads are added only when both the thread count and multi-threaded encoding are set.
    c.CPUThreadsCount = 4;
    c.MultiThreadingEncoding = true;
    nv::TOutputOptions oo;
    ASSERT_TRUE(SetOutputOptions(oo, o, c));
    EXPECT_TRUE(oo.Options.contains(" -c:v libx264 -vf \"yadif,hue=s=1\" -threads 4 "));
  }
  // Automatic black bars for a 640*360 profile on a wider 640x300 input.
  {
    // A 640x300 input in a 640*360 frame gets (360-300)/2 = 30 rows of black above and below, and
    // an aspect of 640/360 = 1.778.
    const auto [oo, o] = out("C||K||T||mp4||0&MP4@640*360&h264&25&1000&44100&aac&2&128+", [](TOutFileSet& s) {
      s.AutoPadBlackBarOrCropLeftRight = 1;
      s.IFP_VideoWidth = 640;
      s.IFP_VideoHeight = 300;
    });
    EXPECT_TRUE(oo.Options.contains("-vf \"yadif,pad=640:360:0:30:black,hue=s=1\""))
        << oo.Options.toStdString();
    EXPECT_TRUE(oo.Options.contains(" -aspect 1.778")) << oo.Options.toStdString();
    // The item's own pad-top text stays "0"; the automatic bars are not written back into it.
    EXPECT_EQ(o.edtPadTopText, "0");
  }
  // Record fields beside the text.
  {
    const auto [oo, o] = out(kMp4, [](TOutFileSet& s) {
      s.chkAddTextChecked = true;
      s.edtAddTextText = "Hi";
      s.AddTextEndTimeValue = 5000000;
      s.chkAddImageChecked = true;
      s.edtImageFileText = "/in/missing.png";  // no picture bytes: the overlay is switched off
      s.chkCutClipChecked = true;
      s.trcPreviewSelEnd = 2000000;
    });
    // Added text sets only the output hook, not the input hook.
    EXPECT_TRUE(oo.VideoOutputHook);
    EXPECT_FALSE(oo.VideoInputHook);
    EXPECT_TRUE(oo.AddTxetEnabled);
    EXPECT_EQ(oo.AddTxet, "Hi");
    EXPECT_EQ(oo.AddTextEndTime, 5000000);
    EXPECT_FALSE(oo.AddImgEnabled);
    EXPECT_FALSE(o.chkAddImageChecked);
    EXPECT_TRUE(o.edtImageFileText.isEmpty());
    EXPECT_TRUE(oo.EnableCliped);
    // A trim from 0 to 2 s gives 2000000 microseconds.
    EXPECT_EQ(oo.mTimeLength, 2000000);
    // 1000 and 128 kbit/s times 1000, in bit/s.
    EXPECT_EQ(oo.mVideoBitrate, 1000000);
    EXPECT_EQ(oo.mAudioBitrate, 128000);
    EXPECT_EQ(oo.VideoHookBitsPixel, 32);
  }
}

TEST(ZentorOptionStrings, OutputNameFollowsTheFolderAndTheProbeAvoidsExistingFiles) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  // a.mp4 and a_1.mp4 exist, so the probe has to go on to a_2.mp4.
  for (const char* n : {"a.mp4", "a_1.mp4"}) {
    QFile f(folder + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  TOutFileSet o = Item(kMp4);
  // The folder of the stored name is replaced by the context's folder.
  o.OutputFileName = "/elsewhere/a.mp4";
  nv::TOutputOptions oo;
  TOptionContext probe = RunContext(folder);
  // A probe (RunCall false) picks a name no file has yet and writes it back into the item.
  probe.RunCall = false;
  ASSERT_TRUE(SetOutputOptions(oo, o, probe));
  EXPECT_EQ(oo.FileName, folder + "a_2.mp4");
  EXPECT_EQ(o.OutputFileName, folder + "a_2.mp4");
  o.OutputFileName = "/elsewhere/a.mp4";
  ASSERT_TRUE(SetOutputOptions(oo, o, RunContext(folder)));
  EXPECT_EQ(oo.FileName, folder + "a.mp4");  // a run's task writes over its own output
  EXPECT_TRUE(QFileInfo::exists(folder + "a.mp4"));  // the builder deletes nothing
}

TEST(ZentorOptionStrings, BadValuesRefuseTheItem) {
  // Each row carries one value that is malformed or holds extra words, such as a size written with
  // "x", a 320 crop from each side of a 640 width, or a width of -1; each must be refused with a
  // message.
  const std::vector<Case> cases = {
      {"volume", kMp4,
       [](TOutFileSet& o) {
         o.chkAudioVolumeChecked = true;
         o.edtAudioVolumeText = "256 -f null";
       }},
      {"size", "C||K||T||mp4||0&MP4@640x480&h264&25&1000&44100&aac&2&128+", nullptr},
      {"rate", "C||K||T||mp4||0&MP4@640*480&h264&fast&1000&44100&aac&2&128+", nullptr},
      {"video codec", "C||K||T||mp4||0&MP4@640*480&x264 -y&25&1000&44100&aac&2&128+", nullptr},
      {"audio codec", "C||K||T||mp4||0&MP4@640*480&h264&25&1000&44100&AAC;rm&2&128+", nullptr},
      {"format", "C||K||T||mp 4||0&MP4@640*480&h264&25&1000&44100&aac&2&128+", nullptr},
      {"device level", "C||K||T||ipod1x||0&MP4@640*480&h264&25&1000&44100&aac&2&128+", nullptr},
      {"aspect", kMp4,
       [](TOutFileSet& o) {
         o.IFP_DisplayAspectRatio = "1.3";
         o.ChangeToDisplayAspectRatio = "1.3 -i x";
       }},
      {"negative crop", kMp4,
       [](TOutFileSet& o) {
         o.chkCropChecked = true;
         o.edtCropTopText = "-4";
       }},
      {"crop larger than the picture", kMp4,
       [](TOutFileSet& o) {
         o.chkCropChecked = true;
         o.edtCropLeftText = o.edtCropRightText = "320";
       }},
      {"unknown picture size", kMp4, [](TOutFileSet& o) { o.IFP_VideoWidth = -1; }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TOutFileSet o = Item(c.profile);
    if (c.edit) c.edit(o);
    nv::TOutputOptions oo;
    QString error;
    EXPECT_FALSE(SetOutputOptions(oo, o, RunContext(), &error));
    EXPECT_FALSE(error.isEmpty());
  }
  TOutFileSet o = Item(kMp4);
  // The forced input format is checked by SetInputOptions, and the message quotes the refused
  // text.
  o.IFP_ForceFormat = "mpegts -i /etc/passwd";
  nv::TInputOptions io;
  QString error;
  EXPECT_FALSE(SetInputOptions(io, o, &error));
  EXPECT_TRUE(error.contains("mpegts -i /etc/passwd"));
}

TEST(ZentorTaskSetUp, ItemsThatNeedTheirOwnScriptAreNamed) {
  struct Row {
    const char* name;
    std::function<void(TOutFileSet&)> edit;
    bool hideOwnSubtitle;
    QString reason;
  };
  // An item needs its own script for an external decoder, automatic bars or side crop, an mkv's
  // own subtitles or a subtitle file, or a WMV image stream. Keeping every stream with -map 0,
  // hiding the mkv's subtitles or choosing an audio track gives no reason.
  const std::vector<Row> rows = {
      {"plain file", nullptr, false, ""},
      {"external decoder", [](TOutFileSet& o) { o.chbUseExternaDecoderChecked = true; }, false,
       "decoding by an external decoder"},
      {"every stream kept wins over the decoder",
       [](TOutFileSet& o) {
         o.chbUseExternaDecoderChecked = true;
         o.MyExtOptions = " -map 0";
       },
       false, ""},
      {"automatic pad", [](TOutFileSet& o) { o.AutoPadBlackBarOrCropLeftRight = 1; }, false,
       "automatic black bars or side crop"},
      {"mkv with own subtitles",
       [](TOutFileSet& o) {
         o.IFP_IsMKVVideo = true;
         o.AVSFile.SubTitleCount = 1;
       },
       false, "subtitles"},
      {"mkv with own subtitles hidden",
       [](TOutFileSet& o) {
         o.IFP_IsMKVVideo = true;
         o.AVSFile.SubTitleCount = 1;
       },
       true, ""},
      {"mkv with an audio track chosen",
       [](TOutFileSet& o) {
         o.IFP_IsMKVVideo = true;
         o.AVSFile.SubTitleCount = 1;
         o.MyExtOptions = " -map 0:v:0 -map 0:a:1";
       },
       false, ""},
      {"subtitle file", [](TOutFileSet& o) { o.SubtitleEnabled = true; }, false, "subtitles"},
      {"wmv image stream", [](TOutFileSet& o) { o.IFP_IsAsfWVP2Video = true; }, false, "a WMV image stream"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.name);
    TOutFileSet o = Item(kMp4);
    if (r.edit) r.edit(o);
    EXPECT_EQ(ItemScriptReason(o, r.hideOwnSubtitle), r.reason);
  }
}

TEST(ZentorTaskSetUp, ErrorLinesAreNumberedByItem) {
  QStringList lines;
  AddErrorLines(&lines, "/in/a.avi", "File open error! bad header");
  AddErrorLines(&lines, "/in/b.mkv", "Cannot convert, error: no encoder");
  // Numbering counts the items added, not the lines: the second item is "2." although two lines
  // come before it, and each message line is indented by four spaces.
  EXPECT_EQ(lines, QStringList({"1. /in/a.avi", "    File open error! bad header", "2. /in/b.mkv",
                                "    Cannot convert, error: no encoder"}));
}
