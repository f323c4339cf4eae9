// A -target preset and the rate options written before and after it: the
// parser keeps what the ffmpeg tool keeps, read from the tool's own report of
// the encoder it set up for the same option text.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "platform/media/options.h"
#include "tests/common/tool_process.h"

using namespace nv;

namespace {

// Video average, maximum, minimum and buffer, audio average (bit/s); 0 when unset.
struct Rates {
  int64_t avg = 0, max = 0, min = 0, buf = 0, audio = 0;
  bool operator==(const Rates& o) const {
    return avg == o.avg && max == o.max && min == o.min && buf == o.buf && audio == o.audio;
  }
};

std::ostream& operator<<(std::ostream& s, const Rates& r) {
  return s << "avg " << r.avg << " max " << r.max << " min " << r.min << " buf " << r.buf << " audio "
           << r.audio;
}

int64_t Opt(std::map<std::string, std::string>& m, const char* name) {
  return m.count(name) ? std::stoll(m[name]) : 0;
}

Rates Ours(const std::string& text) {
  ParsedOutput o;
  EXPECT_EQ(ParseOutputOptions(text, o), "");
  return {Opt(o.videoOpts, "b"), Opt(o.videoOpts, "maxrate"), Opt(o.videoOpts, "minrate"),
          Opt(o.videoOpts, "bufsize"), Opt(o.audioOpts, "b")};
}

// The tool's report of the streams it opened; false when it refused them.
bool Tool(const QString& text, const QString& folder, Rates* r, QString* report) {
  ToolProcess p;
  QStringList args = {"-hide_banner",
                      "-nostdin",
                      "-y",
                      "-f",
                      "lavfi",
                      "-i",
                      "testsrc=size=160x120:rate=25",
                      "-f",
                      "lavfi",
                      "-i",
                      "sine=sample_rate=48000",
                      "-t",
                      "0.2"};
  args << text.split(' ', Qt::SkipEmptyParts) << folder + "/out.mpg";
  p.start("ffmpeg", args);
  p.waitForFinished(60000);
  *report = QString::fromLocal8Bit(p.readAllStandardError());
  static const QRegularExpression cpb("cpb: bitrate max/min/avg: (\\d+)/(\\d+)/(\\d+) buffer size: (\\d+)");
  static const QRegularExpression audio("Stream #0:1: Audio: [^\\n]*, (\\d+) kb/s");
  const auto c = cpb.match(*report);
  if (p.exitCode() != 0 || !c.hasMatch()) return false;
  r->max = c.captured(1).toLongLong();
  r->min = c.captured(2).toLongLong();
  r->avg = c.captured(3).toLongLong();
  r->buf = c.captured(4).toLongLong();
  r->audio = audio.match(*report).captured(1).toLongLong() * 1000;
  return true;
}

}  // namespace

TEST(TargetPreset, KeepsTheRatesTheFfmpegToolKeeps) {
  if (QStandardPaths::findExecutable("ffmpeg").isEmpty()) GTEST_SKIP() << "no ffmpeg tool";
  QTemporaryDir dir;
  const char* texts[] = {
      "-target pal-dvd",
      // The converter's DVD NTSC profile: its own bit rate stays, the preset's
      // rate limits stay over the unkeyed ones that follow it.
      "-b:v 5000k -target ntsc-dvd -maxrate 5000k -bufsize 5000k",
      "-target ntsc-dvd -b:v 5000k",
      "-b 3000k -target pal-svcd",
      "-ab 128k -target pal-dvd",
      "-target pal-dvd -b:a 128k",
      "-target pal-vcd -minrate:v 1000k",
      "-minrate 1000k -target pal-vcd",
      "-target pal-vcd -bufsize:v 200k -maxrate 2000k",
      // Refused by the tool: a maximum below the preset's average.
      "-maxrate:v 5000k -target ntsc-dvd",
  };
  for (const char* text : texts) {
    SCOPED_TRACE(text);
    const Rates ours = Ours(text);
    Rates tool;
    QString report;
    if (Tool(text, dir.path(), &tool, &report)) {
      EXPECT_EQ(ours, tool);
    } else {
      EXPECT_TRUE(report.contains("bitrate above max bitrate")) << report.toStdString();
      EXPECT_LT(ours.max, ours.avg);
    }
  }
}
