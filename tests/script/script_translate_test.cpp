// The script reader without media: the tree the parser builds, the graph
// text the evaluator makes from faked sources, and the scripts it refuses.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "platform/script/script.h"
#include "platform/script/script_graph.h"
#include "platform/script/script_syntax.h"

namespace {

// Sources by name: "*.wav" sound only, "*6ch*" six channels, "*noaudio*"
// a picture only, "*missing*" cannot be opened.
bool FakeProbe(const QString& path, nv::ScriptSourceInfo* info, QString* err) {
  // Any path containing "missing" fails the probe with the message that the refusal tests look
  // for.
  if (path.contains("missing")) {
    *err = path + ": no such file";
    return false;
  }
  info->hasVideo = !path.endsWith(".wav");
  info->width = 1920;
  info->height = 1080;
  info->fps = 25;
  info->yv12 = true;
  info->seconds = 20;
  // Unless the name says "noaudio", there are two sound tracks, numbered 1 and 2. Track 1 has 6
  // channels for "6ch" names and 2 otherwise.
  if (!path.contains("noaudio")) info->audio = {{1, path.contains("6ch") ? 6 : 2, 48000}, {2, 2, 44100}};
  // "*subs*": a picture track, then two text tracks, the second marked;
  // "*dvdsub*": picture subtitles only.
  if (path.contains("subs")) info->subtitles = {{0, false, false}, {1, true, false}, {2, true, true}};
  if (path.contains("dvdsub")) info->subtitles = {{0, false, true}};
  return true;
}

// Relative names resolve under "/media", as the expected "file:/media/a.mp4" filenames show. An
// empty result stands for a refusal, and the reason is returned through err when it is asked for.
QString Graph(const QString& script, QString* err = nullptr) {
  QString g, e;
  if (!nv::TranslateScript(script, "/media", FakeProbe, &g, &e)) {
    if (err) *err = e;
    return {};
  }
  return g;
}

TEST(ScriptSyntax, ParsesTheForms) {
  // clang-format off
  const char* const ok[] = {
    "x = 1 + 2 * 3 % 4 - -5",
    "y = (1 < 2 && 2 >= 2) || !(3 <> 3) ? \"a\" : \"b\"",
    "function F(clip A, int n)\n{return A}\nreturn 1",
    "try{SetMemoryMax(32)\n}Catch(err_msg){Blackness.Subtitle(\"x\",text_color=$FF0000,size=23).FlipVertical()}",
    "a = \"\"\"with \"quotes\" inside\"\"\"\n# comment\n/* block\ncomment */ b = 2",
    "c = e\"tab\\there \\\"quoted\\\"\"",
    "d = f(1,\n 2)\ne = 1 \\\n + 2",
    "x = .5 + 1.25",
  };
  const char* const bad[] = {
    "x = ", "x = (1", "f(1,,2)", "\"open text", "/* open comment", "x = 1 2", "a.5",
    "function (clip a) {}", "try{ x = 1 }", "x = @", "e\"bad \\q escape\"", "}",
  };
  // clang-format on
  for (const char* s : ok) {
    QString err;
    // The accepted forms cover precedence, the ternary, functions, try/Catch, triple-quoted text,
    // both comment styles, e-strings with escapes, continued lines and numbers that start with a
    // dot.
    EXPECT_TRUE(nv::script::Parse(s, &err)) << s << ": " << err.toStdString();
  }
  for (const char* s : bad) {
    QString err;
    EXPECT_FALSE(nv::script::Parse(s, &err)) << s;
    // Every refusal must say which line failed.
    EXPECT_TRUE(err.startsWith("line ")) << s << ": " << err.toStdString();
  }
  QString err;
  // Nesting is limited, so 5000 open brackets are refused with a "deeply" message instead of
  // recursing without bound.
  EXPECT_FALSE(nv::script::Parse(QString(5000, '('), &err));
  EXPECT_NE(err.indexOf("deeply"), -1);
}

TEST(ScriptGraph, EscapesValuesForBothParsers) {
  // Each special character gets one backslash per parser that reads it.
  EXPECT_EQ(nv::script::EscapeOptionValue("a:b"), "a\\\\:b");
  EXPECT_EQ(nv::script::EscapeOptionValue("a,b[c];d"), "a\\,b\\[c\\]\\;d");
  EXPECT_EQ(nv::script::EscapeOptionValue("it's"), "it\\\\\\'s");
  EXPECT_EQ(nv::script::EscapeOptionValue(" x\n"), "\\\\\\ x\\\\\\\n");
}

// Trim(c,62,250) keeps frames 62..250 inclusive, so the filter's exclusive end is 251. At 25 fps
// the sound is trimmed from 62/25 = 2.48 s to 251/25 = 10.04 s. A clip used twice is first split
// (split=2 and asplit=2) and then joined with concat.
TEST(ScriptTranslate, SourcesAndClipFunctionsBecomeFilters) {
  struct Case {
    const char* script;
    std::vector<const char*> contains;
  };
  // clang-format off
  const Case cases[] = {
    {"DirectShowSource(\"a.mp4\",fps=29.970,convertfps=true,timeout = 30000)",
     {"movie=filename=file\\\\:/media/a.mp4:s=dv", "fps=fps=29.97", "amovie=filename=file\\\\:/media/a.mp4:s=1"}},
    {"V = FFVideoSource(\"a.mp4\")\nA = FFAudioSource(\"a.mp4\",track=2)\nreturn AudioDub(V, A)",
     {"amovie=filename=file\\\\:/media/a.mp4:s=2"}},
    {"c = FFVideoSource(\"a.mp4\")\nc.crop(4,6,1912,1068).AddBorders(3,5,3,5)",
     {"crop=w=1912:h=1068:x=4:y=6", "pad=w=1918:h=1078:x=3:y=5:color=black"}},
    {"c = FFVideoSource(\"a.mp4\")\nc.DisplayRatio(1.778).DisplayRatio(\"16:9\")", {"setdar=dar=1.778", "setdar=dar=1.777778"}},
    {"c = DirectShowSource(\"a.mp4\")\nreturn Trim(c,62,250)",
     {"trim=start_frame=62:end_frame=251", "atrim=start=2.48:end=10.04"}},
    {"c = DirectShowSource(\"a.mp4\")\nc2 = Trim(c,0,24)\nc3 = c2 + Trim(c,50,74)\nreturn c3",
     {"split=2", "asplit=2", "concat=n=2:v=1:a=1"}},
    {"FFVideoSource(\"a.mp4\").lanczosresize(640,360).changefps(30).ConvertToYV12()",
     {"scale=w=640:h=360:flags=lanczos", "fps=fps=30", "format=pix_fmts=yuv420p"}},
    {"A = FFAudioSource(\"b.6ch.wav\")\nFL=GetChannel(A, 1)\nSL = GetChannel(A, 5)\n"
     "l = MixAudio(FL, SL, 0.2929, 0.2929)\nreturn mergechannels(l,l).Amplify(2)",
     {"asplit=2", "pan=mono|c0=c0", "pan=mono|c0=c4", "pan=mono|c0=0.2929*c0+0.2929*c1", "amerge=inputs=2", "volume=volume=2"}},
    // No function of its own: the standard down-mix.
    {"A = FFAudioSource(\"b.6ch.wav\")\nMiltChannels(A)", {"aformat=channel_layouts=stereo"}},
    {"SetMemoryMax(32)\nSetWorkingDir(\"/opt/x/Plugins/\")\nimport(\"DPF.pat\")\nLoadPlugin(\"/x/ffms2.dll\")\n"
     "FFIndex(\"a.mp4\",cachefile=\"/tmp/a.ffindex\")\nFFVideoSource(\"a.mp4\")", {"movie="}},
  };
  // clang-format on
  for (const Case& c : cases) {
    QString err;
    const QString g = Graph(c.script, &err);
    ASSERT_FALSE(g.isEmpty()) << c.script << ": " << err.toStdString();
    // GetChannel counts channels from 1, so channel 5 becomes c4. MixAudio's weights then apply to
    // the two mono inputs c0 and c1 of its pan. Crop 1912x1068 plus borders of 3+3 and 5+5 gives
    // the 1918x1078 pad.
    for (const char* part : c.contains)
      EXPECT_NE(g.indexOf(part), -1) << c.script << "\nmissing " << part << " in\n" << g.toStdString();
    // Every graph must end in the labelled output [out0].
    EXPECT_NE(g.indexOf("[out0]"), -1);
  }
}

TEST(ScriptTranslate, ConditionsReadProbedFacts) {
  // The converter's own test: DirectShow with no picture falls back.
  const QString s =
      "files = \"%1\"\nclip=DirectShowSource(files,fps=25.000,convertfps=true,timeout = 30000)\n"
      "clip=(AudioChannels(clip)<>6)? clip:Eval(\"\"\"\nA=DirectShowSource(files,fps=25.000,convertfps=true,"
      "Video=false,timeout = 30000)\nA=MiltChannels(A)\nreturn AudioDub(clip, A)\n\"\"\")\n"
      "clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval(\"\"\"\nV = FFVideoSource(files)\nreturn V\n\"\"\")\n"
      "return clip";
  // With six channels, the first condition takes the Eval branch, whose MiltChannels adds the
  // stereo down-mix. With two channels, the clip is kept as it is, with no aformat.
  const QString six = Graph(s.arg("m.6ch.mp4"));
  EXPECT_NE(six.indexOf("aformat=channel_layouts=stereo"), -1) << six.toStdString();
  const QString two = Graph(s.arg("m.mp4"));
  EXPECT_EQ(two.indexOf("aformat"), -1) << two.toStdString();
  // A sound file: DirectShow gives no picture and the fallback finds none either.
  QString err;
  // For a .wav the probe reports no picture, so Height is 0 and the fallback runs. FFVideoSource
  // finds no picture either, and the script is refused.
  EXPECT_TRUE(Graph(s.arg("m.wav"), &err).isEmpty());
  EXPECT_NE(err.indexOf("has no picture"), -1) << err.toStdString();
}

// Examples of the limits: crop(1900,0,40,100) reaches x = 1940, past the 1920 width.
// Trim(c,600,700) starts after the 500 frames of a 20-second source at 25 fps. The first case
// shows that Catch does not hide a source that cannot be opened.
TEST(ScriptTranslate, RefusesWithAMessage) {
  struct Case {
    const char* script;
    const char* message;
  };
  // clang-format off
  const Case cases[] = {
    {"try{\nc = DirectShowSource(\"missing.mp4\")\nreturn c\n}Catch(e){Blackness}", "missing.mp4: no such file"},
    {"x = 1", "gives no clip"},
    {"Frobnicate(1)", "no function named"},
    {"c = FFVideoSource(\"a.mp4\")\nc.crop(0,0,1920,0-1080)", "not inside"},
    {"c = FFVideoSource(\"a.mp4\")\nc.crop(1900,0,40,100)", "not inside"},
    {"c = FFVideoSource(\"a.mp4\")\nc.AddBorders(0,-2,0,0)", "borders"},
    {"c = DirectShowSource(\"a.mp4\")\nTrim(c,600,700)", "keep nothing"},
    {"A = FFAudioSource(\"a.mp4\", track=7)", "no sound track 7"},
    {"A = FFAudioSource(\"a.mp4\")\nGetChannel(A, 3)", "channel 3 of a clip with 2"},
    {"a = FFVideoSource(\"a.mp4\")\nb = a.lanczosresize(640,360)\na + b", "cannot be joined"},
    {"a = DirectShowSource(\"a.mp4\")\nb = FFVideoSource(\"a.mp4\")\na + b", "picture or sound"},
    {"c = FFVideoSource(\"a.mp4\")\nc.DisplayRatio(\"wide\")", "display ratio"},
    {"function F(x) {return F(x)}\nF(1)", "too deeply"},
    {"s = \"Eval(s)\"\nEval(s)", "too deeply"},
    {"x = 1 / 0", "division by zero"},
    {"c = FFVideoSource(\"a.mp4\")\nVobSub(c, \"/media/subs\")", "/media/subs.idx: no such subtitle file"},
    {"c = FFVideoSource(\"a.mp4\")\nTextSub(c, \"/nowhere/x.srt\")", "no such subtitle file"},
  };
  // clang-format on
  for (const Case& c : cases) {
    QString err;
    EXPECT_TRUE(Graph(c.script, &err).isEmpty()) << c.script;
    EXPECT_NE(err.indexOf(c.message), -1) << c.script << ": " << err.toStdString();
  }
}

// DirectShow draws the marked text track a file carries, on the file's own
// time line; the sources that read files by their streams draw none, and
// neither does DirectShow once the user hid such subtitles.
TEST(ScriptTranslate, DirectShowDrawsTheFilesOwnSubtitles) {
  // si=2 picks the marked text track. The order checks require the subtitles filter to sit after
  // the source and before setpts.
  const QString own = "subtitles=filename=file\\\\:/media/m.subs.mkv:si=2[";
  const QString drawn = Graph("DirectShowSource(\"m.subs.mkv\")");
  EXPECT_NE(drawn.indexOf(own), -1) << drawn.toStdString();
  EXPECT_LT(drawn.indexOf("movie="), drawn.indexOf("subtitles="));
  EXPECT_LT(drawn.indexOf("subtitles="), drawn.indexOf("setpts"));
  EXPECT_EQ(Graph("FFVideoSource(\"m.subs.mkv\")").indexOf("subtitles="), -1);
  EXPECT_EQ(Graph("DirectShowSource(\"m.dvdsub.mkv\")").indexOf("subtitles="), -1);
  nv::SetScriptDrawsOwnSubtitles(false);
  const QString hidden = Graph("DirectShowSource(\"m.subs.mkv\")");
  // The switch is global and is set back to true, so later tests see the default again.
  nv::SetScriptDrawsOwnSubtitles(true);
  EXPECT_EQ(hidden.indexOf("subtitles="), -1) << hidden.toStdString();
}

// A source that is a script is read in place: its filters join the graph.
TEST(ScriptTranslate, ScriptSourcesAreReadInPlace) {
  QTemporaryDir dir;
  auto write = [&](const QString& name, const QString& text) {
    QFile f(dir.filePath(name));
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(text.toUtf8());
  };
  // inner.avs gives 640x360, and the outer borders add 60+60 rows, which yields the pad of
  // 640x480. self.avs names itself and must be refused.
  write("inner.avs", "c = DirectShowSource(\"/media/a.mp4\")\nreturn c.lanczosresize(640,360)");
  write("self.avs", "DirectShowSource(\"self.avs\")");
  const QString outer =
      "clip=DirectShowSource(\"inner.avs\",fps=25.000,convertfps=true,timeout = 30000)\n"
      "FFIndex(\"inner.avs\")\n"
      "clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval(\"\"\"\nreturn BlankClip\n\"\"\")\n"
      "return clip.AddBorders(0,60,0,60)";
  QString g, err;
  ASSERT_TRUE(nv::TranslateScript(outer, dir.path(), FakeProbe, &g, &err)) << err.toStdString();
  for (const char* part : {"movie=filename=file\\\\:/media/a.mp4", "scale=w=640:h=360", "pad=w=640:h=480"})
    EXPECT_NE(g.indexOf(part), -1) << part << " missing in\n" << g.toStdString();
  EXPECT_FALSE(nv::TranslateScript("DirectShowSource(\"self.avs\")", dir.path(), FakeProbe, &g, &err));
  EXPECT_NE(err.indexOf("reads itself"), -1) << err.toStdString();
}

// A script of many sources is refused before its graph opens them all (or
// its sources are all probed).
TEST(ScriptTranslate, TooManySourcesAreRefused) {
  int probes = 0;
  // The probe counts its calls, so the test can check that the refusal comes before most sources
  // are probed.
  auto counting = [&](const QString& path, nv::ScriptSourceInfo* info, QString* err) {
    ++probes;
    return FakeProbe(path, info, err);
  };
  // A repeated file and FFIndex lines also count toward the limit, not only distinct sources.
  for (const QString& line :
       {QStringLiteral("c = c + DirectShowSource(\"p%1.mp4\")"),
        QStringLiteral("c = c + DirectShowSource(\"same.mp4\")"), QStringLiteral("FFIndex(\"p%1.mp4\")")}) {
    SCOPED_TRACE(line.toStdString());
    QString script = "c = DirectShowSource(\"p0.mp4\")\n";
    for (int i = 1; i <= 300; ++i) script += line.arg(i) + "\n";
    script += "return c";
    // The counter restarts for each form of line.
    probes = 0;
    QString g, err;
    EXPECT_FALSE(nv::TranslateScript(script, "/media", counting, &g, &err));
    EXPECT_NE(err.indexOf("more than 128 media sources"), -1) << err.toStdString();
    EXPECT_LE(probes, 128);
  }
  // As many parts as a merge of 60 files opens are fine.
  QString script = "c = DirectShowSource(\"p0.mp4\")\n";
  // Sixty sources, p0 to p59, stay within the limit and must translate.
  for (int i = 1; i < 60; ++i) script += QStringLiteral("c = c + DirectShowSource(\"p%1.mp4\")\n").arg(i);
  EXPECT_FALSE(Graph(script + "return c").isEmpty());
}

}  // namespace
