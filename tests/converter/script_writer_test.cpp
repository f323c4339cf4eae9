// The converter's scripts: exact lines for the cases the design fixes, the
// file naming, the clean-up, and every script read back by the reader.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "converter/core/PreviewScript.h"
#include "converter/core/ScriptWriter.h"
#include "platform/script/script.h"

namespace {

using namespace zentor;

// A 1280x720 mp4 profile at 30 fps and 44100 Hz, the size the merge script and the ratio checks
// are measured against.
const QString kProfile720 = "C||K||T||mp4||0&MP4@1280*720&libx264&30&2000&44100&aac&2&192+";

struct Env {
  QTemporaryDir dir;
  TScriptContext ctx;
  Env() {
    ctx.ProgramFolder = "/opt/zentor/";
    // A fresh temporary folder per Env, so name counting and clean-up never see another test's
    // files.
    ctx.TempFolder = dir.path() + "/tmp/";
    ctx.AVSMemoryMax = 32;
    // Returns the subtitle path with ".copy" for mode 0 and ".copy1" otherwise, so the script
    // lines show which mode the writer asked for.
    ctx.SetStyleFile = [](const TOutFileSet& o, int mode) {
      return o.SubtitleFile + (mode == 0 ? ".copy" : ".copy1");
    };
  }
};

// Defaults describe a 1920x1080, 25 fps, stereo file; track -1 leaves the audio choice open.
TOutFileSet Item(int w = 1920, int h = 1080, int channels = 2, int track = -1) {
  TOutFileSet o;
  o.FileName = "/media/in.mp4";
  o.IFP_VideoWidth = w;
  o.IFP_VideoHeight = h;
  o.IFP_VideoFrameRate = 25;
  o.IFP_InputChannels = uint8_t(channels);
  o.IFP_AudioTrackIndex = track;
  o.IFP_DisplayAspectRatio = "1.778";
  o.IFP_AudioSampleRate = 44100;
  o.ProfileStr = kProfile720;
  return o;
}

// Answers every source path alike: 1920x1080 YV12 video at 25 fps running 60 s, with two audio
// entries.
bool FakeProbe(const QString&, nv::ScriptSourceInfo* info, QString*) {
  info->hasVideo = true;
  info->width = 1920;
  info->height = 1080;
  info->fps = 25;
  info->yv12 = true;
  info->seconds = 60;
  info->audio = {{1, 6, 48000}, {2, 2, 48000}};
  return true;
}

// The script with its tail, read back by the reader.
QString ReadBack(const QStringList& lines, const QString& tail = "return clip\n}Catch(e){Blackness}") {
  QString graph, err;
  // "/media" is the folder relative names are read from; the probe callback answers every source
  // the script opens.
  EXPECT_TRUE(nv::TranslateScript(lines.join('\n') + '\n' + tail, "/media", FakeProbe, &graph, &err))
      << err.toStdString() << "\n"
      << lines.join('\n').toStdString();
  return graph;
}

TEST(ScriptWriter, PlainItemScriptLineForLine) {
  Env e;
  TOutFileSet o = Item();
  QString err;
  // A plain item: no crop, trim, subtitle or track choice.
  const QStringList l = ItemScriptLines(o, e.ctx, &err);
  // DirectShowSource is tried first; if it gives no picture, the Eval block loads ffms2 with an
  // index file named after the input in the temporary folder, and its last line crops YV12 widths
  // that are not a multiple of 4.
  const QStringList want = {"try{SetMemoryMax(32)",
                            "SetWorkingDir(\"/opt/zentor/Plugins/\")",
                            "import(\"DPF.pat\")",
                            "files = \"/media/in.mp4\"",
                            "ffindexfile = \"" + e.ctx.TempFolder + "in.mp4.ffindex\"",
                            "clip=DirectShowSource(files,fps=25.000,convertfps=true,timeout = 30000)",
                            "clip=(Height(clip)>0&&Width(clip)>0)? clip:Eval(\"\"\"",
                            "LoadPlugin(\"/opt/zentor/Plugins/ffms2.dll\")",
                            "FFIndex(files,cachefile =ffindexfile)",
                            "A = FFAudioSource(files,cachefile =ffindexfile,track=-1)",
                            "V = FFVideoSource(files,cachefile =ffindexfile)",
                            "clip=AudioDub(V, A)",
                            "return "
                            "(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,"
                            "Width(clip)-(Width(clip)%4),"
                            "Height(clip)):clip",
                            "\"\"\")"};
  EXPECT_EQ(l, want);
  ReadBack(l);
}

TEST(ScriptWriter, ItemScriptRows) {
  Env e;
  struct Case {
    const char* name;
    std::function<void(TOutFileSet&)> set;
    std::vector<QString> has, hasNot;
  };
  const std::vector<Case> cases = {
      {"manual crop with bars",
       [](TOutFileSet& o) {
         o.chkCropChecked = true;
         // 1920 - 4 - 4 = 1912 and 1080 - 6 - 6 = 1068; the bars then give 1918x1078.
         o.edtCropLeftText = "3", o.edtCropTopText = "5", o.edtCropRightText = "4", o.edtCropBottomText = "6";
       },
       {"clip=clip.crop(4,6,1912,1068)", "clip=clip.AddBorders(3,5,3,5)"},
       {}},
      {"automatic pad",
       [](TOutFileSet& o) {
         // 1920x800 brought to the 1.778 ratio needs 1080 rows: (1080 - 800) / 2 = 140 on top and
         // bottom.
         o.IFP_VideoHeight = 800;
         o.AutoPadBlackBarOrCropLeftRight = 1;
       },
       {"clip=clip.AddBorders(0,140,0,140)", "clip=clip.DisplayRatio(1.778)"},
       {}},
      {"automatic side crop",
       [](TOutFileSet& o) {
         // At 1080 rows the 16:9 width is 1920, so (2560 - 1920) / 2 = 320 columns come off each
         // side.
         o.IFP_VideoWidth = 2560;
         o.AutoPadBlackBarOrCropLeftRight = 2;
       },
       {"clip=clip.Crop(320,0,1920,1080)"},
       {}},
      {"trim 2.5 s to 10 s",
       [](TOutFileSet& o) {
         o.chkCutClipChecked = true;
         // 2.5 s * 25 = 62.5, taken down to frame 62; 10 s gives frame 250.
         o.trcPreviewSelStart = 2500000, o.trcPreviewSelEnd = 10000000;
       },
       {"clip=Trim(clip,62,250)"},
       {}},
      {"no audio",
       [](TOutFileSet& o) { o.IFP_AudioTrackIndex = -2; },
       {"clip=V"},
       {"FFAudioSource", "DirectShowSource"}},
      {"chosen track",
       [](TOutFileSet& o) { o.IFP_AudioTrackIndex = 2; },
       {"A = FFAudioSource(files,cachefile =ffindexfile,track=2)", "clip = (IsYV12(clip)"},
       {"DirectShowSource", "Eval"}},
      {"six channels",
       [](TOutFileSet& o) { o.IFP_InputChannels = 6; },
       {"function MiltChannels(clip A)", "return mergechannels(L,R).Amplify(2)}",
        "clip=(AudioChannels(clip)<>6)? clip:Eval(\"\"\"", "A=MiltChannels(A)"},
       {}},
      {"srt subtitle",
       [](TOutFileSet& o) { o.SubtitleEnabled = true, o.SubtitleFile = "/subs/a.srt"; },
       {"LoadPlugin(\"/opt/zentor/Plugins/VSFilter.dll\")", "clip=TextSub(clip,\"/subs/a.srt.copy\")"},
       {}},
      {"vobsub",
       [](TOutFileSet& o) { o.SubtitleEnabled = true, o.SubtitleFile = "/subs/a.idx"; },
       {"clip=VobSub(clip,\"/subs/a\")"},
       {}},
      {"upper-case extension",
       [](TOutFileSet& o) { o.SubtitleEnabled = true, o.SubtitleFile = "/subs/a.SRT"; },
       {"clip=TextSub(clip,\"/subs/a.SRT.copy\")"},
       {}},
  };
  for (const Case& c : cases) {
    TOutFileSet o = Item();
    c.set(o);
    QString err;
    const QStringList l = ItemScriptLines(o, e.ctx, &err);
    for (const QString& s : c.has)
      EXPECT_TRUE(l.contains(s) || l.join('\n').contains(s)) << c.name << ": " << s.toStdString();
    for (const QString& s : c.hasNot)
      EXPECT_FALSE(l.join('\n').contains(s)) << c.name << ": " << s.toStdString();
    // (The faked source is 1920x1080: the side crop of a wider frame is not read back.)
    if (QString(c.name) != "vobsub" && QString(c.name) != "srt subtitle" &&
        QString(c.name) != "upper-case extension" && QString(c.name) != "automatic side crop")
      ReadBack(l);
  }
  // Values the writer leaves for the output options.
  TOutFileSet pad = Item(1920, 800);
  pad.AutoPadBlackBarOrCropLeftRight = 1;
  QString err;
  ItemScriptLines(pad, e.ctx, &err);
  EXPECT_TRUE(pad.hasAutoPadBlackBar);
  EXPECT_EQ(pad.ChangeToDisplayAspectRatio, "1.778");
  TOutFileSet trim = Item();
  trim.chkCutClipChecked = true;
  // After writing the trim into the script the writer clears the item's cut flag and sets the
  // Cliped mark.
  trim.trcPreviewSelEnd = 1000000;
  ItemScriptLines(trim, e.ctx, &err);
  EXPECT_FALSE(trim.chkCutClipChecked);
  EXPECT_TRUE(trim.AVSFile.Cliped);
}

TEST(ScriptWriter, RefusesWhatWouldConvertWrongly) {
  Env e;
  QString err;
  TOutFileSet zero = Item();
  zero.chkCutClipChecked = true;
  zero.trcPreviewSelEnd = 10000;  // 0.01 s rounds to frame 0
  EXPECT_TRUE(ItemScriptLines(zero, e.ctx, &err).isEmpty());
  EXPECT_NE(err.indexOf("keeps no frame"), -1);
  TOutFileSet crop = Item(64, 48);
  crop.chkCropChecked = true;
  // 30 + 30 rows out of 48 leaves nothing.
  crop.edtCropTopText = "30", crop.edtCropBottomText = "30";
  EXPECT_TRUE(ItemScriptLines(crop, e.ctx, &err).isEmpty());
  EXPECT_NE(err.indexOf("no picture"), -1);
  // A display ratio that is not a number never reaches the script as text.
  TOutFileSet dar = Item(1920, 800);
  dar.AutoPadBlackBarOrCropLeftRight = 1;
  // A newline and parentheses that would end the call and start a new one if copied as text.
  dar.IFP_DisplayAspectRatio = "1)\nFrobnicate(";
  const QStringList l = ItemScriptLines(dar, e.ctx, &err);
  EXPECT_FALSE(l.join('\n').contains("Frobnicate"));
  // Whatever the writer put in place of the ratio, the script must still read.
  ReadBack(l);
}

TEST(ScriptWriter, MergeScriptJoinsClipsAtTheItemsFormat) {
  Env e;
  TOutFileSet merged = Item();
  // The merged item's frame rate and the profile's 1280x720 and 44100 Hz become the shared output
  // values.
  merged.IFP_VideoFrameRate = 29.97;
  // Three parts that differ: a, like the item; b, 1280x544 with six channels; c, 640x480 mono and
  // trimmed to 1–2 s.
  TOutFileSet a = Item(), b = Item(1280, 544, 6), c = Item(640, 480, 1);
  b.FileName = "/media/wide.mkv";
  c.FileName = "/media/mono.avi";
  c.chkCutClipChecked = true;
  c.trcPreviewSelStart = 1000000, c.trcPreviewSelEnd = 2000000;
  QString err;
  const QStringList l = MergeScriptLines(merged, {&a, &b, &c}, e.ctx, &err);
  ASSERT_FALSE(l.isEmpty()) << err.toStdString();
  const QString t = l.join('\n');
  // b is padded by (720 - 544) / 2 = 88 rows, the down-mix functions are numbered after the clip
  // they serve, c's 1–2 s is frames 25–50, and every clip is brought to the output rate and ratio
  // before being appended.
  for (const char* s :
       {"DAR = 1.778", "OutPutFPS = 29.970", "OutPutWidth = 1280", "OutPutHeight = 720", "OutPutASR = 44100",
        "function MiltChannels2(clip A)", "function MiltChannels3(clip A)",
        "clip2=DirectShowSource(\"/media/wide.mkv\",fps=25.000,convertfps=true,timeout = "
        "30000).AddBorders(0,88,0,88).DisplayRatio(1.778)",
        "clip3=Trim(clip3,25,50)", "clip=clip1.changefps(OutPutFPS).DisplayRatio(DAR)",
        "clip=clip+clip2.changefps(OutPutFPS).DisplayRatio(DAR)",
        "clip=clip+clip3.changefps(OutPutFPS).DisplayRatio(DAR)"})
    EXPECT_TRUE(t.contains(s)) << s;
  EXPECT_TRUE(merged.DARChanged);
  // Merge lines end without the multiple-of-4 crop, so the tail read back here adds it before
  // returning.
  ReadBack(l,
           "clip "
           "=(IsYV12(clip)&&(((Width(clip)%4)!=0)||((Height(clip)%4)!=0)))?clip.crop(0,0,Width(clip)-(Width("
           "clip)%4),Height(clip)):clip\nreturn clip\n}Catch(e){Blackness}");
}

TEST(ScriptWriter, TrimScriptKeepsSegmentsInOrder) {
  Env e;
  TMyRec item;
  item.InputFileName = "/media/in.mp4";
  item.OutFileSet = std::make_unique<TOutFileSet>(Item());
  std::vector<std::unique_ptr<TMyRec>> kids;
  // Segments of 0–10 s, 60–90 s, and one of 0.01 s that rounds to no frame and must be dropped.
  for (auto [a, b] : {std::pair{0, 10000000}, {60000000, 90000000}, {0, 10000}}) {
    auto k = std::make_unique<TMyRec>();
    k->OutFileSet = std::make_unique<TOutFileSet>(Item());
    k->OutFileSet->trcPreviewSelStart = a;
    k->OutFileSet->trcPreviewSelEnd = b;
    kids.push_back(std::move(k));
  }
  TScriptNames names;
  QString err, previous;
  // `previous` receives the item's source path, and the item's FileName is switched to the written
  // script.
  const QString path =
      WriteTrimScript(item, {kids[0].get(), kids[1].get(), kids[2].get()}, e.ctx, names, &err, &previous);
  ASSERT_FALSE(path.isEmpty()) << err.toStdString();
  EXPECT_EQ(previous, "/media/in.mp4");
  EXPECT_EQ(item.OutFileSet->FileName, path);
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QString text = QString::fromUtf8(f.readAll());
  EXPECT_TRUE(
      text.contains("clip2=Trim(clip1,0,250)\nclip3=clip2 + Trim(clip1,1500,2250)\nclip3 = (IsYV12(clip3)"));
  EXPECT_TRUE(text.contains("\nreturn clip3\n}Catch(err_msg)"));
  QString graph;
  // The script names a source that does not exist on disk, so a "no such file" error is accepted
  // as reaching the reader.
  EXPECT_TRUE(nv::ReadScriptGraph(path, &graph, &err) || err.contains("no such file")) << err.toStdString();
  // No kept segment: the whole clip 1.
  const QString none = WriteTrimScript(item, {}, e.ctx, names, &err);
  QFile g(none);
  ASSERT_TRUE(g.open(QIODevice::ReadOnly));
  EXPECT_TRUE(QString::fromUtf8(g.readAll()).contains("\nreturn clip1\n"));
  // Parts that all round to nothing keep nothing, not the whole file.
  err.clear();
  EXPECT_TRUE(WriteTrimScript(item, {kids[2].get()}, e.ctx, names, &err).isEmpty());
  EXPECT_FALSE(err.isEmpty());
}

TEST(ScriptWriter, ASubtitleThatCannotBeDrawnFailsTheItem) {
  Env e;
  struct Case {
    const char* file;
    bool copyFails;
  } cases[] = {{"/subs/a.txt", false}, {"/subs/moved.srt", true}, {"/subs/moved.SSA", true}};
  for (const Case& c : cases) {
    TScriptContext ctx = e.ctx;
    if (c.copyFails) ctx.SetStyleFile = [](const TOutFileSet&, int) { return QString(); };
    TOutFileSet o = Item();
    o.SubtitleEnabled = true;
    o.SubtitleFile = c.file;
    QString err;
    EXPECT_TRUE(ItemScriptLines(o, ctx, &err).isEmpty()) << c.file;
    // The error names the subtitle file so the user can tell which one failed.
    EXPECT_TRUE(err.contains(QFileInfo(c.file).fileName())) << err.toStdString();
  }
}

TEST(ScriptWriter, NamesCountSkipTakenAndCleanUpOnlyOurs) {
  Env e;
  TScriptNames names;
  // Counting restarts at 0 for each run.
  names.ResetForRun();
  QString err;
  const QString first = names.Save(e.ctx.TempFolder, {"x"}, &err);
  EXPECT_TRUE(first.endsWith("/~temp0.avs")) << first.toStdString();
  QFile taken(e.ctx.TempFolder + "~temp1.avs");
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  // Number 1 is already on disk, so the counter skips it rather than overwriting.
  EXPECT_TRUE(names.Save(e.ctx.TempFolder, {"x"}, &err).endsWith("/~temp2.avs"));
  for (const char* n : {"1.srt", "1.srt.style", "2.ssa", "user.srt", "notes.avs", "keep.txt"}) {
    QFile f(e.ctx.TempFolder + n);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  }
  // Only the names the converter makes are removed: the ~temp scripts, numbered subtitles and
  // their styles; the user's files and other scripts stay.
  EXPECT_TRUE(DeleteTempFile(e.ctx.TempFolder));
  QStringList left = QDir(e.ctx.TempFolder).entryList(QDir::Files);
  left.sort();
  EXPECT_EQ(left, QStringList({"keep.txt", "notes.avs", "user.srt"}));
  // A folder that does not exist also counts as cleaned.
  EXPECT_TRUE(DeleteTempFile(e.dir.path() + "/missing/"));
}

TEST(ScriptWriter, FileNamesCannotAddScriptText) {
  Env e;
  for (const QString& name : {QString("/m/a\"b.mp4"), QString("/m/it's, [x]: y.mp4"),
                              QString("/m/new\nline.mp4"), QString("/m/q\"\"\").mp4")}) {
    TOutFileSet o = Item();
    o.FileName = name;
    QString err;
    const QStringList l = ItemScriptLines(o, e.ctx, &err);
    QString graph;
    ASSERT_TRUE(nv::TranslateScript(
        l.join('\n') + "\nreturn clip\n}Catch(e){Blackness}", "/",
        [&](const QString& p, nv::ScriptSourceInfo* i, QString* er) {
          // The reader must hand the probe exactly the original path, so the name stayed one
          // string literal in the script.
          EXPECT_EQ(p, name);
          return FakeProbe(p, i, er);
        },
        &graph, &err))
        << err.toStdString();
  }
}

}  // namespace

namespace {

// The settings editor's preview: which items open a script, and what the
// reduced script leaves out.
TEST(PreviewScript, WhichItemsOpenAScript) {
  struct Case {
    const char* name;
    std::function<void(TOutFileSet&, TPreviewControls&)> set;
    bool script;
  };
  const std::vector<Case> cases = {
      {"an MP4 without subtitle opens directly", [](TOutFileSet&, TPreviewControls&) {}, false},
      {"a trimmed MP4 opens directly (the preview seeks)",
       [](TOutFileSet& o, TPreviewControls&) {
         o.chkCutClipChecked = true;
         o.trcPreviewSelEnd = 2000000;
       },
       false},
      {"a subtitle file in the subtitle group",
       [](TOutFileSet&, TPreviewControls& c) { c.SubtitleChecked = true, c.SubtitleFile = "/s/a.srt"; },
       true},
      {"the subtitle group without a file",
       [](TOutFileSet&, TPreviewControls& c) { c.SubtitleChecked = true; }, false},
      {"the external decoder box", [](TOutFileSet&, TPreviewControls& c) { c.UseExternalDecoder = true; },
       true},
      {"the item's stored external decoder",
       [](TOutFileSet& o, TPreviewControls&) { o.chbUseExternaDecoderChecked = true; }, true},
      {"black bars", [](TOutFileSet&, TPreviewControls& c) { c.AspectChange = 1; }, true},
      {"side crop", [](TOutFileSet&, TPreviewControls& c) { c.AspectChange = 2; }, true},
      {"\" -map 0\" wins over everything",
       [](TOutFileSet& o, TPreviewControls& c) {
         // An extension option that maps every stream makes the preview open the file directly,
         // whatever else is set.
         o.MyExtOptions = " -map 0";
         c.UseExternalDecoder = true, c.AspectChange = 1, c.SubtitleChecked = true,
         c.SubtitleFile = "/s/a.srt";
       },
       false},
      {"Windows Media WVP2", [](TOutFileSet& o, TPreviewControls&) { o.IFP_IsAsfWVP2Video = true; }, true},
      {"MKV with its own subtitle tracks",
       [](TOutFileSet& o, TPreviewControls&) { o.IFP_IsMKVVideo = true, o.AVSFile.SubTitleCount = 2; }, true},
      {"MKV tracks hidden in the main window",
       [](TOutFileSet& o, TPreviewControls& c) {
         o.IFP_IsMKVVideo = true, o.AVSFile.SubTitleCount = 2;
         c.HideOwnSubtitle = true;
       },
       false},
      {"MKV tracks with an audio choice",
       [](TOutFileSet& o, TPreviewControls&) {
         // Mapping chosen streams leaves the MKV's own subtitle tracks out, so no script is
         // needed.
         o.IFP_IsMKVVideo = true, o.AVSFile.SubTitleCount = 1, o.MyExtOptions = " -map 0:0 -map 0:2";
       },
       false},
      {"MKV without tracks", [](TOutFileSet& o, TPreviewControls&) { o.IFP_IsMKVVideo = true; }, false},
      {"MKV with a subtitle file, tracks hidden",
       [](TOutFileSet& o, TPreviewControls& c) {
         o.IFP_IsMKVVideo = true, o.AVSFile.SubTitleCount = 1;
         c.HideOwnSubtitle = true, c.SubtitleChecked = true, c.SubtitleFile = "/s/a.ass";
       },
       true},
      {"MKV on the Windows Media rule does not count",
       [](TOutFileSet& o, TPreviewControls&) { o.IFP_IsMKVVideo = true, o.IFP_IsAsfWVP2Video = true; },
       false},
  };
  Env e;
  for (const Case& c : cases) {
    TOutFileSet o = Item();
    TPreviewControls p;
    c.set(o, p);
    EXPECT_EQ(PreviewNeedsScript(o, p), c.script) << c.name;
    QString err;
    // The preview's file name is a new .avs only when a script is needed; otherwise it is the
    // item's own file, and toAVSFile records which.
    const QString file = GetAVSFileName(o, p, e.ctx, &err);
    EXPECT_EQ(file.endsWith(".avs"), c.script) << c.name << ": " << file.toStdString() << err.toStdString();
    EXPECT_EQ(o.toAVSFile, c.script) << c.name;
    if (!c.script) {
      EXPECT_EQ(file, o.FileName) << c.name;
    }
  }
}

TEST(PreviewScript, ReducedScriptAndItsFileNames) {
  Env e;
  auto script = [&](TOutFileSet& o, const TPreviewControls& c) {
    QString err;
    const QString path = GetAVSFileName(o, c, e.ctx, &err);
    EXPECT_FALSE(path.isEmpty()) << err.toStdString();
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::ReadOnly));
    return QString::fromUtf8(f.readAll());
  };
  // Trim and manual crop stay out (the preview shows them itself); the
  // memory line is fixed.
  TOutFileSet o = Item(1920, 800);
  o.chkCutClipChecked = true, o.trcPreviewSelEnd = 2000000;
  o.edtCropLeftText = "8";
  TPreviewControls c;
  c.AspectChange = 1;
  QString s = script(o, c);
  // The preview always uses 128, not the context's 32.
  EXPECT_TRUE(s.startsWith("try{SetMemoryMax(128)\n")) << s.toStdString();
  // 1920x800 padded to 16:9 needs 140 rows each side, as in the writer's own rows.
  EXPECT_TRUE(s.contains("clip=clip.AddBorders(0,140,0,140)\n")) << s.toStdString();
  EXPECT_FALSE(s.contains("Trim(")) << s.toStdString();
  EXPECT_TRUE(o.hasAutoPadBlackBar);
  EXPECT_TRUE(o.chkCutClipChecked) << "the item keeps its trim";
  EXPECT_TRUE(s.contains("return clip\n}Catch(err_msg)"));
  // ReadBack adds its own tail, so the last three pieces of the split text are left off before
  // reading back.
  ReadBack(s.split('\n').mid(0, s.split('\n').size() - 3));
  // With the crop group checked, neither the manual crop nor the bars.
  c.CropChecked = true;
  // The manual crop value is set again so its absence below is due to the crop group, not a lost
  // value.
  o.edtCropLeftText = "8";
  s = script(o, c);
  EXPECT_FALSE(s.contains("AddBorders")) << s.toStdString();
  EXPECT_FALSE(s.contains("clip=clip.crop(", Qt::CaseInsensitive)) << s.toStdString();
  // The side crop takes its sizes as they are and sets the display ratio;
  // its mark brings the profile's ratio to later scripts.
  TOutFileSet wide = Item(2562, 1081);
  c = TPreviewControls();
  c.AspectChange = 2;
  s = script(wide, c);
  // 1081 * 16 / 9 is about 1921.8, kept as 1922, so 2562 - 1922 = 640 leaves 320 per side with no
  // rounding to even sizes.
  EXPECT_TRUE(s.contains("clip=clip.Crop(320,0,1922,1081)\n")) << s.toStdString();
  EXPECT_TRUE(wide.hasAutoCropLeftRight);
  EXPECT_TRUE(s.contains("clip=clip.DisplayRatio(1.778)\nclip =(IsYV12")) << s.toStdString();
  // A subtitle line with the editor's file; every preview script takes the
  // first free number, which the clean-up frees again.
  c = TPreviewControls();
  c.SubtitleChecked = true, c.SubtitleFile = "/s/a.ass";
  TOutFileSet plain = Item();
  s = script(plain, c);
  // The editor's subtitle file is drawn directly, without a style copy.
  EXPECT_TRUE(s.contains("clip=TextSub(clip,\"/s/a.ass\")")) << s.toStdString();
  const QStringList names = QDir(e.ctx.TempFolder).entryList({"~temp*.avs"}, QDir::Files, QDir::Name);
  // Four scripts were made in this Env's folder by the four calls above, numbered 0 to 3.
  EXPECT_EQ(names, QStringList({"~temp0.avs", "~temp1.avs", "~temp2.avs", "~temp3.avs"}));
  DeleteTempFile(e.ctx.TempFolder);
  QString err;
  // The clean-up frees every number, so the next preview script is ~temp0 again.
  EXPECT_TRUE(GetAVSFileName(plain, c, e.ctx, &err).endsWith("/~temp0.avs"));
}

}  // namespace
