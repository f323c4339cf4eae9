// The option interpreter: tokens, every option the programs write, and refusals.
#include <gtest/gtest.h>

#include "platform/media/options.h"

extern "C" {
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

using namespace nv;

namespace {

// Tokens are split at runs of spaces and tabs. Double quotes group text that contains spaces and
// are dropped, and quoted text joins with text next to it: "a b"c gives a bc. An empty pair of
// quotes gives an empty token, and an unclosed quote runs to the end. Blank text gives no tokens.
TEST(Options, Tokens) {
  struct Case {
    const char* text;
    std::vector<std::string> tokens;
  };
  const Case cases[] = {
      {"", {}},
      {"   ", {}},
      {" -f  frameinput\t-r 25/1 ", {"-f", "frameinput", "-r", "25/1"}},
      {"-vf \"scale=640:480\"", {"-vf", "scale=640:480"}},
      {"-vf \"crop=600:460:20:10,pad=640:480:20:10:black\" -sn",
       {"-vf", "crop=600:460:20:10,pad=640:480:20:10:black", "-sn"}},
      {"-vf \"a b\"c", {"-vf", "a bc"}},
      {"-x \"\"", {"-x", ""}},
      {"-x \"open", {"-x", "open"}},
  };
  for (const Case& c : cases) EXPECT_EQ(TokenizeOptions(c.text), c.tokens) << c.text;
}

// Three kinds of input are covered: a frame input, a wave input and a file input. -s accepts * as
// the separator, just like x.
TEST(Options, InputOptionsOfTheMakingRun) {
  ParsedInput in;
  ASSERT_EQ(ParseInputOptions(" -f frameinput -input_type canvas -pix_fmt bgra -r 30/1 -s 1280*720 -re", in),
            "");
  EXPECT_EQ(in.format, "frameinput");
  EXPECT_EQ(in.inputType, "canvas");
  EXPECT_EQ(in.pixFmt, AV_PIX_FMT_BGRA);
  EXPECT_EQ(in.rateNum, 30);
  EXPECT_EQ(in.rateDen, 1);
  EXPECT_EQ(in.width, 1280);
  EXPECT_EQ(in.height, 720);
  EXPECT_TRUE(in.realtime);
  ParsedInput w;
  ASSERT_EQ(ParseInputOptions("-f waveinput -ar 44100  -ac 2 -sample_fmt s16 -re", w), "");
  EXPECT_EQ(w.sampleRate, 44100);
  EXPECT_EQ(w.channels, 2);
  EXPECT_EQ(w.sampleFmt, AV_SAMPLE_FMT_S16);
  ParsedInput c;
  ASSERT_EQ(ParseInputOptions(" -f mpeg -c:a aac -strict experimental -ss 00:01:02.500 -t 3", c), "");
  EXPECT_EQ(c.audioDecoder, "aac");
  // -ss 00:01:02.500 is 1 × 60 + 2.5 = 62.5 s, kept in microseconds; -t 3 likewise becomes
  // 3000000.
  EXPECT_EQ(c.start, 62500000);
  EXPECT_EQ(c.duration, 3000000);
}

// Rates need not be reduced, so they are compared by cross-multiplication. 29.97 gives 2997/100,
// and 23.976 gives 23976/1000, which reduces by 8 to 2997/125.
TEST(Options, RatesSizesAndBitRates) {
  struct Rate {
    const char* text;
    int num, den;
  };
  for (const Rate& r : {Rate{"25", 25, 1}, Rate{"30000/1001", 30000, 1001}, Rate{"29.97", 2997, 100},
                        Rate{"15000/1001", 15000, 1001}, Rate{"23.976", 2997, 125}}) {
    ParsedOutput o;
    ASSERT_EQ(ParseOutputOptions(std::string("-r ") + r.text, o), "") << r.text;
    // Widened to 64 bits so that the products cannot overflow.
    EXPECT_EQ(o.rateNum * int64_t(r.den), int64_t(r.num) * o.rateDen) << r.text;
  }
  ParsedOutput o;
  // A later option of the same meaning replaces an earlier one: the second -s wins, and -ab 96.5k
  // replaces -b:a 128k. The suffix k multiplies by 1000 and M by 1000000, so 2M becomes 2000000.
  ASSERT_EQ(
      ParseOutputOptions("-s 720x576 -s 320*240 -b:v 1500k -b:a 128k -ab 96.5k -maxrate 2M -bufsize 917k", o),
      "");
  EXPECT_EQ(o.width, 320);
  EXPECT_EQ(o.height, 240);
  EXPECT_EQ(o.videoOpts["b"], "1500000");
  EXPECT_EQ(o.audioOpts["b"], "96500");
  EXPECT_EQ(o.videoOpts["maxrate"], "2000000");
  EXPECT_EQ(o.videoOpts["bufsize"], "917000");
  // A suffix with no number before it, or a negative number, gives -1.
  EXPECT_EQ(ParseBitRate("12.2k"), 12200);
  EXPECT_EQ(ParseBitRate("k"), -1);
  EXPECT_EQ(ParseBitRate("-5k"), -1);
}

// Options without a stream letter land in videoOpts (g, mbd, crf, level). -threads goes to both
// streams, and -vstrict and -astrict become strict for their own stream.
TEST(Options, OutputOptionsOfBothPrograms) {
  ParsedOutput o;
  const char* text =
      " -vol 512 -b:v 1200k -b:a 128k -c:v mpeg4 -tag:v DIVX -vstrict unofficial -g 300 -mbd rd"
      " -filter:v yadif -vn -f ipod -ac 2 -ar 44100 -r 25 -c:a aac -astrict experimental"
      " -vf \"crop=600:460:20:10,pad=640:480:20:10:black\" -threads 4  -map 0 -aspect 16:9 -sn -bf 2"
      " -minrate 1200k -pix_fmt rgb32 -sample_fmt s16p -subq 6 -trellis 0 -refs 1 -vprofile main -level 30"
      " -async 1 -t 00:00:10.000 -q:v 3 -crf 25 -preset veryfast -x265-params crf=25 -profile:v high";
  ASSERT_EQ(ParseOutputOptions(text, o), "");
  EXPECT_EQ(o.volume, 512);
  EXPECT_EQ(o.videoCodec, "mpeg4");
  EXPECT_EQ(o.audioCodec, "aac");
  EXPECT_EQ(o.videoOpts["codec_tag"], "DIVX");
  EXPECT_EQ(o.videoOpts["strict"], "unofficial");
  EXPECT_EQ(o.audioOpts["strict"], "experimental");
  EXPECT_EQ(o.videoOpts["g"], "300");
  EXPECT_EQ(o.videoOpts["mbd"], "rd");
  // -filter:v yadif comes earlier in the text than -vf.
  EXPECT_EQ(o.vf, "crop=600:460:20:10,pad=640:480:20:10:black");  // the later filter wins
  EXPECT_TRUE(o.noVideo);
  EXPECT_TRUE(o.noSubtitle);
  EXPECT_EQ(o.format, "ipod");
  // Compared by cross-product, so the aspect may be stored unreduced.
  EXPECT_EQ(o.aspectNum * 9, o.aspectDen * 16);
  EXPECT_EQ(o.pixFmt, AV_PIX_FMT_BGRA);  // rgb32 is the native 32-bit layout
  EXPECT_EQ(o.sampleFmt, AV_SAMPLE_FMT_S16P);
  EXPECT_EQ(o.async, 1);
  // 00:00:10.000 is 10 s, that is 10000000 µs.
  EXPECT_EQ(o.duration, 10000000);
  EXPECT_EQ(o.qscale, 3);
  EXPECT_EQ(o.videoOpts["crf"], "25");
  EXPECT_EQ(o.videoOpts["x265-params"], "crf=25");
  EXPECT_EQ(o.videoOpts["profile"], "high");
  EXPECT_EQ(o.videoOpts["level"], "30");
  EXPECT_EQ(o.videoOpts["threads"], "4");
  EXPECT_EQ(o.audioOpts["threads"], "4");
  ASSERT_EQ(o.maps.size(), 1u);
  // -map 0 has no type letter and gives kind 0. 0:v gives kind 'v' with index -1, and 0:a:1 gives
  // kind 'a' with index 1.
  EXPECT_EQ(o.maps[0].kind, 0);
  ParsedOutput m;
  // -vcodec, -acodec and -b are older spellings that fill the same fields as -c:v, -c:a and -b:v.
  ASSERT_EQ(ParseOutputOptions("-map 0:v -map 0:a:1 -vcodec libx264 -acodec libmp3lame -b 800k", m), "");
  ASSERT_EQ(m.maps.size(), 2u);
  EXPECT_EQ(m.maps[0].kind, 'v');
  EXPECT_EQ(m.maps[0].index, -1);
  EXPECT_EQ(m.maps[1].kind, 'a');
  EXPECT_EQ(m.maps[1].index, 1);
  EXPECT_EQ(m.videoCodec, "libx264");
  EXPECT_EQ(m.audioCodec, "libmp3lame");
  EXPECT_EQ(m.videoOpts["b"], "800000");
  // How picture times are kept, by name (any case) or number, as the ffmpeg
  // tool reads them; the tool's rule unless asked.
  using VSync = ParsedOutput::VideoSync;
  EXPECT_EQ(m.vsync, VSync::Auto);
  // Names are read in any case. Numbers are read in several forms: 0x1, 01 and 1.0 all count as 1.
  // 1 means constant, 2 and drop mean variable, 0 means passthrough and -1 means auto. Per the
  // refusals below, the name auto, the number 3, 1.5 and 1x are all refused.
  const std::pair<const char*, VSync> syncs[] = {
      {"cfr", VSync::Constant},  {"CFR", VSync::Constant},  {"1", VSync::Constant},
      {"0x1", VSync::Constant},  {"01", VSync::Constant},   {"1.0", VSync::Constant},
      {"vfr", VSync::Variable},  {"Vfr", VSync::Variable},  {"2", VSync::Variable},
      {"drop", VSync::Variable}, {"0", VSync::Passthrough}, {"PassThrough", VSync::Passthrough},
      {"-1", VSync::Auto}};
  for (const auto& [arg, want] : syncs) {
    ParsedOutput v;
    ASSERT_EQ(ParseOutputOptions(std::string("-vsync ") + arg, v), "") << arg;
    EXPECT_EQ(v.vsync, want) << arg;
  }
}

// Each -target sets codecs, format, size and rate for its TV standard. PAL targets use 25/1 with
// 576 lines (288 for VCD), and NTSC targets use 30000/1001 with 480 lines (240 for VCD). The DV
// targets set no codecs and no video bit rate.
TEST(Options, TargetPresets) {
  struct Case {
    const char* target;
    const char* vcodec;
    const char* acodec;
    const char* fmt;
    int w, h, rn, rd;
    const char* vb;
  };
  const Case cases[] = {
      {"pal-vcd", "mpeg1video", "mp2", "vcd", 352, 288, 25, 1, "1150000"},
      {"ntsc-vcd", "mpeg1video", "mp2", "vcd", 352, 240, 30000, 1001, "1150000"},
      {"pal-svcd", "mpeg2video", "mp2", "svcd", 480, 576, 25, 1, "2040000"},
      {"ntsc-svcd", "mpeg2video", "mp2", "svcd", 480, 480, 30000, 1001, "2040000"},
      {"pal-dvd", "mpeg2video", "ac3", "dvd", 720, 576, 25, 1, "6000000"},
      {"ntsc-dvd", "mpeg2video", "ac3", "dvd", 720, 480, 30000, 1001, "6000000"},
      {"pal-dv", "", "", "dv", 720, 576, 25, 1, ""},
      {"ntsc-dv", "", "", "dv", 720, 480, 30000, 1001, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.target);
    ParsedOutput o;
    ASSERT_EQ(ParseOutputOptions(std::string("-target ") + c.target, o), "");
    EXPECT_EQ(o.videoCodec, c.vcodec);
    EXPECT_EQ(o.audioCodec, c.acodec);
    EXPECT_EQ(o.format, c.fmt);
    EXPECT_EQ(o.width, c.w);
    EXPECT_EQ(o.height, c.h);
    EXPECT_EQ(o.rateNum, c.rn);
    EXPECT_EQ(o.rateDen, c.rd);
    // An empty vb marks a target that sets no video bit rate to check.
    if (*c.vb) {
      EXPECT_EQ(o.videoOpts["b"], c.vb);
    }
  }
  ParsedOutput dvd;
  ASSERT_EQ(ParseOutputOptions("-target pal-dvd", dvd), "");
  EXPECT_EQ(dvd.sampleRate, 48000);
  EXPECT_EQ(dvd.audioOpts["b"], "448000");
  EXPECT_EQ(dvd.videoOpts["maxrate"], "9000000");
  EXPECT_EQ(dvd.videoOpts["bufsize"], "1835008");
  EXPECT_EQ(dvd.videoOpts["g"], "15");
  EXPECT_EQ(dvd.formatOpts["muxrate"], "10080000");
  EXPECT_EQ(dvd.formatOpts["packetsize"], "2048");
  ParsedOutput ntscDv;
  ASSERT_EQ(ParseOutputOptions("-target ntsc-dv", ntscDv), "");
  // ntsc-dv also picks the 4:1:1 planar pixel format.
  EXPECT_EQ(ntscDv.pixFmt, AV_PIX_FMT_YUV411P);
  // Stream options after the target override it; its codec options yield
  // only to the same option written under the same key, before or after it
  // (the ffmpeg tool's rule, compared with the tool in options_target_test).
  ParsedOutput later;
  // -b:v 5000k comes before the target but under the target's key, so it keeps 5000000. The plain
  // -maxrate is not the target's key, so 9000000 stays. -g 12 replaces the target's g, while -g:v
  // 30 does not.
  ASSERT_EQ(ParseOutputOptions("-b:v 5000k -target ntsc-dvd -maxrate 5000k -g:v 30 -r 29.97 -g 12", later),
            "");
  // -r 29.97 after the target gives 2997/100 and replaces the target's 30000/1001.
  EXPECT_EQ(later.rateNum, 2997);
  EXPECT_EQ(later.videoOpts["b"], "5000000");
  EXPECT_EQ(later.videoOpts["maxrate"], "9000000");
  EXPECT_EQ(later.videoOpts["g"], "12");
}

// Each bad text must be refused with a message rather than parsed. The cases cover an unknown
// option, a missing argument, stray text and an option used on the wrong side. They also cover a
// bad stream letter, out-of-range or malformed values, and -c without :v or :a.
TEST(Options, Refusals) {
  struct Case {
    bool input;
    const char* text;
    const char* words;
  };
  const Case cases[] = {
      {false, "-frobnicate 1", "Unrecognized option 'frobnicate'"},
      {false, "-b:v", "Missing argument for option 'b:v'"},
      {false, "scale", "Unexpected text 'scale'"},
      {false, "-re", "cannot be applied to an output"},
      {true, "-vol 256", "cannot be applied to an input"},
      {false, "-b:x 100k", "Invalid stream specifier"},
      {false, "-s 0x0", "Invalid value '0x0' for option 's'"},
      {false, "-s 1280*", "Invalid value"},
      {false, "-r 0", "Invalid value"},
      {false, "-r fast", "Invalid value"},
      {false, "-ar -44100", "Invalid value"},
      {false, "-ac 99", "Invalid value"},
      {false, "-b:a 12q", "Invalid value"},
      {false, "-pix_fmt rgb99", "Invalid value"},
      {false, "-sample_fmt s17", "Invalid value"},
      {false, "-c:v lib/x264", "Invalid value"},
      {false, "-f \"mp4;rm\"", "Invalid value"},
      {false, "-target pal-laserdisc", "Invalid value"},
      {false, "-map x", "Invalid value"},
      {false, "-map 0:s:1", "Invalid value"},
      {false, "-vsync sometimes", "Invalid value 'sometimes' for option 'vsync'"},
      {false, "-vsync auto", "Invalid value 'auto' for option 'vsync'"},
      {false, "-vsync 3", "Invalid value"},
      {false, "-vsync 1.5", "Invalid value"},
      {false, "-vsync 1x", "Invalid value"},
      {false, "-vol loud", "Invalid value"},
      {false, "-t -5", "Invalid value"},
      {false, "-aspect 16:0", "Invalid value"},
      {false, "-strict lax", "Invalid value"},
      {false, "-mbd fast", "Invalid value"},
      {false, "-tag:v D!VX", "Invalid value"},
      {false, "-preset \"very fast\"", "Invalid value"},
      {false, "-c aac", "needs :v or :a"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    std::string err;
    if (c.input) {
      ParsedInput in;
      err = ParseInputOptions(c.text, in);
    } else {
      ParsedOutput out;
      err = ParseOutputOptions(c.text, out);
    }
    // Only a substring is checked, so a message may carry more around the expected words.
    EXPECT_NE(err.find(c.words), std::string::npos) << err;
  }
}

}  // namespace
