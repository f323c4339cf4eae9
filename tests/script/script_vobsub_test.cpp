// Picture subtitles (VobSub .idx/.sub pairs) burnt in by a script: drawn
// where and when the chosen track says, stretched from their canvas to the
// clip, and a missing or damaged pair fails the script with a message.
#include "tests/script/script_suite.h"
#include "tests/script/vobsub_fixture.h"

namespace {

class VobSubScript : public scripttest::ScriptSuite {
 protected:
  // A faked 160x120 source: the subtitle pair itself is read for real.
  static bool FakeProbe(const QString&, nv::ScriptSourceInfo* info, QString*) {
    *info = {};
    info->hasVideo = true;
    info->width = 160;
    info->height = 120;
    info->fps = 25;
    info->seconds = 2;
    return true;
  }
  static bool Translate(const QString& base, QString* graph, QString* err) {
    const QString sub = base.isEmpty() ? QString() : "c=VobSub(c," + Lit(base) + ")\n";
    return nv::TranslateScript("c=FFVideoSource(\"a.mp4\")\n" + sub + "return c", "/media", FakeProbe, graph,
                               err);
  }
  // Pixels of `b` that differ clearly from `a` inside the rectangle.
  static int Changed(const QImage& a, const QImage& b, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
        n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) >
             60;
      }
    return n;
  }
  static int White(const QImage& b, const QRect& r) {
    int n = 0;
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int x = r.left(); x <= r.right(); ++x) n += qGray(b.pixel(x, y)) > 220;
    return n;
  }
};

TEST_F(VobSubScript, DrawsTheChosenTrackOnlyWhileItsSubtitleLasts) {
  // The name holds characters of the script, option and graph syntax. The
  // .idx chooses its second track; the first, drawn over the top half of the
  // canvas all the time, must not show. The chosen track's box covers the
  // lower right quarter of a 720x480 canvas from 0.2 s, moved on by the
  // .idx's delay of 0.4 s, to 1.0 s (+0.4).
  const QString base = Out("it's, a: [sub]");
  vobtest::Pair p;
  p.headerLines = "langidx: 1\n";
  p.delayLine = "delay: 00:00:00:400\n";
  p.boxes = {{0, 2000, QRect(0, 0, 720, 240), 0}, {200, 1000, QRect(360, 240, 360, 240), 1}};
  ASSERT_TRUE(vobtest::WritePair(base, p));

  const QString plain = Out("plain.mkv"), subbed = Out("subbed.mkv");
  enctest::Convert({WriteScript("p.avs", "FFVideoSource(" + Lit(src) + ")")}, {""}, plain, "-c:v ffv1");
  enctest::Convert(
      {WriteScript("s.avs", "c=FFVideoSource(" + Lit(src) + ")\nc=VobSub(c," + Lit(base) + ")\nreturn c")},
      {""}, subbed, "-c:v ffv1");
  const QRect box(84, 64, 72, 52), top(0, 0, 160, 58), left(0, 64, 76, 56);
  const int area = box.width() * box.height();
  for (const auto& [frame, shown] : std::vector<std::pair<int, bool>>{
           {5, false}, {14, false}, {16, true}, {25, true}, {34, true}, {36, false}, {45, false}}) {
    const QImage a = enctest::DecodeFrame(plain, frame), b = enctest::DecodeFrame(subbed, frame);
    ASSERT_FALSE(a.isNull());
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(Changed(a, b, top), 0) << "frame " << frame;
    EXPECT_EQ(Changed(a, b, left), 0) << "frame " << frame;
    if (shown) EXPECT_GT(White(b, box), area * 95 / 100) << "frame " << frame;
    else EXPECT_EQ(Changed(a, b, box), 0) << "frame " << frame;
  }
}

TEST_F(VobSubScript, MissingOrDamagedPairFailsWithAMessage) {
  vobtest::Pair p;
  p.boxes = {{100, 900, QRect(10, 10, 300, 60), 0}, {1000, 1500, QRect(10, 300, 300, 60), 0}};
  struct Case {
    const char* name;
    std::function<void(const QString& sub)> harm;
    const char* message;
  };
  const std::vector<Case> cases = {
      {"nosub", [](const QString& sub) { QFile::remove(sub); }, "missing"},
      {"cut", [](const QString& sub) { QFile::resize(sub, QFileInfo(sub).size() - 40); }, "damaged"},
      {"noise",
       [](const QString& sub) {
         QFile f(sub);
         ASSERT_TRUE(f.open(QIODevice::ReadWrite));
         const qint64 n = f.size();
         f.seek(0);
         f.write(QByteArray(int(n), '\x5a'));
       },
       "damaged"},
  };
  for (const Case& c : cases) {
    const QString base = Out(c.name);
    ASSERT_TRUE(vobtest::WritePair(base, p));
    c.harm(base + ".sub");
    QString graph, err;
    EXPECT_FALSE(Translate(base, &graph, &err)) << c.name;
    EXPECT_NE(err.indexOf(c.message), -1) << c.name << ": " << err.toStdString();
    EXPECT_NE(err.indexOf(base), -1) << c.name << ": " << err.toStdString();
  }
  QString graph, err;
  EXPECT_FALSE(Translate(Out("nowhere"), &graph, &err));
  EXPECT_NE(err.indexOf("no such subtitle file"), -1) << err.toStdString();
}

TEST_F(VobSubScript, PairWithoutSubtitlesLeavesTheClipAsItIs) {
  const QString base = Out("empty");
  ASSERT_TRUE(vobtest::WritePair(base, {}));
  QString graph, plain, err;
  ASSERT_TRUE(Translate(base, &graph, &err)) << err.toStdString();
  ASSERT_TRUE(Translate(QString(), &plain, &err)) << err.toStdString();
  EXPECT_EQ(graph, plain);
}

}  // namespace
