// Zentor's start-up values without a window: options file, work folder,
// encoder log export, language texts, edit defaults, enable rules and the
// error handler's texts.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>

#include "converter/core/Languages.h"
#include "converter/core/OutFileSet.h"
#include "converter/core/Snapshot.h"
#include "converter/core/ZentorSettings.h"
#include "platform/base/ini.h"

using namespace zentor;

// Two calls must give two different folders under the system temp path, each ending in a slash so
// callers can append file names. Only the owner may hold rights: every group and other bit is
// masked and must be clear. Each error text is printed only if its folder came back empty.
TEST(ZentorSettings, WorkFolderIsPrivateAndNewForEveryStart) {
  QString e1, e2;
  const QString a = MakeTempFolder(&e1), b = MakeTempFolder(&e2);
  ASSERT_FALSE(a.isEmpty()) << e1.toStdString();
  ASSERT_FALSE(b.isEmpty()) << e2.toStdString();
  EXPECT_NE(a, b);
  EXPECT_TRUE(a.endsWith('/'));
  EXPECT_TRUE(a.startsWith(QDir::tempPath()));
  const auto perms = QFileInfo(a).permissions();
  EXPECT_TRUE(perms & QFileDevice::WriteOwner);
  EXPECT_FALSE(perms & (QFileDevice::ReadGroup | QFileDevice::WriteGroup | QFileDevice::ExeGroup |
                        QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther));
  // These folders are not QTemporaryDir objects, so the test removes them itself.
  QDir(a).removeRecursively();
  QDir(b).removeRecursively();
}

// The path has a "cfg" subfolder that does not exist yet, so CreateOptionsFileIfMissing has to
// make the parent folder as well as the file.
TEST(ZentorSettings, FreshOptionsFileIsUtf16AndGivesEveryDefault) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/cfg/Options.nvs";
  ASSERT_TRUE(CreateOptionsFileIfMissing(path));
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  const QByteArray bytes = f.readAll();
  // The first six bytes are the little-endian UTF-16 byte order mark, then '[' and 'O' stored as
  // two bytes each, so the file is UTF-16 from its first section header.
  EXPECT_TRUE(bytes.startsWith(QByteArray("\xFF\xFE[\0O\0", 6)));
  // The context supplies the values that depend on the machine. The CPU thread count becomes
  // ThreadCount, the documents folder roots both output paths, and the home folder becomes both
  // last-open entries.
  TOptionsContext ctx;
  ctx.CPUThreadsCount = 6;
  ctx.DocumentsFolder = dir.path() + "/docs";
  ctx.HomeFolder = dir.path();
  const TZentorOptions o = ReadOptions(path, ctx);
  EXPECT_EQ(o.ThreadCount, 6);
  EXPECT_EQ(o.ThreadPriority, 3);
  EXPECT_TRUE(o.ShowRTPreview);
  EXPECT_EQ(o.AfterDone, 1);
  EXPECT_EQ(o.ImageFormats, 0);
  EXPECT_FALSE(o.SAW7);
  EXPECT_FALSE(o.AutoOpt);
  EXPECT_TRUE(o.AutoLoadSubtitle);
  EXPECT_TRUE(o.MTE);
  EXPECT_EQ(o.VideoOPP, ctx.DocumentsFolder + "/Norvane/Halvik(Cobalt)/OutPut/");
  EXPECT_EQ(o.ImgOPP, ctx.DocumentsFolder + "/Norvane/Halvik(Cobalt)/Snapshot/");
  // ReadOptions does more than build the output paths: it also creates both folders on disk.
  EXPECT_TRUE(QFileInfo(o.VideoOPP).isDir());
  EXPECT_TRUE(QFileInfo(o.ImgOPP).isDir());
  EXPECT_EQ(o.profile1, 0);
  EXPECT_EQ(o.profile2, 0);
  EXPECT_EQ(o.LastOpenPath, dir.path());
  EXPECT_EQ(o.LastOpenDir, dir.path());
  EXPECT_EQ(o.OpenDialogWidth, 0);
  EXPECT_EQ(o.OpenDialogHeight, 0);
  EXPECT_EQ(o.OpenDialogListViewStyle, 3);
  EXPECT_EQ(o.OpenDialogFilterIndex, 2);
  EXPECT_EQ(o.SubTitleFontSize, 26);
  EXPECT_EQ(o.SubtitleEncoding, 100);
  EXPECT_EQ(o.SubTitleMarginV, 20);
  EXPECT_EQ(o.SubTitleColorValue, 0xFFFFFF);
  EXPECT_EQ(o.SubTitleOutlineColorValue, 0);
}

TEST(ZentorSettings, StoredValuesAreReadAndCheckedThreadCountIsClamped) {
  QTemporaryDir dir;
  const QString path = dir.path() + "/Options.nvs";
  ASSERT_TRUE(CreateOptionsFileIfMissing(path));
  // Each case stores a thread count and expects it clamped to 1..20 when read. For example, 0 and
  // -3 rise to 1, 99 falls to 20, and 7 and 20 stay as they are.
  struct Case {
    int stored, expected;
  } cases[] = {{0, 1}, {-3, 1}, {7, 7}, {20, 20}, {99, 20}};
  TOptionsContext ctx;
  ctx.DocumentsFolder = dir.path();
  // ReadOptions must refuse this text as the output subfolder name. DefaultOutputFolder therefore
  // keeps the built-in "OutPut" name under DocumentsFolder instead of leaving it.
  ctx.OutPutDir = "../escape";  // a language text that is no folder name
  for (const Case& c : cases) {
    ASSERT_TRUE(WriteOptionInteger(path, "ThreadCount", c.stored));
    EXPECT_EQ(ReadOptions(path, ctx).ThreadCount, c.expected) << c.stored;
  }
  ASSERT_TRUE(WriteOptionInteger(path, "ThreadPriority", 4));
  ASSERT_TRUE(WriteOptionInteger(path, "AfterDone", 5));
  // The path is stored without a trailing slash; it is read back with one added.
  ASSERT_TRUE(WriteOptionString(path, "VideoOPP", dir.path() + "/out"));
  const TZentorOptions o = ReadOptions(path, ctx);
  EXPECT_EQ(o.ThreadPriority, 4);
  EXPECT_EQ(o.AfterDone, 5);
  EXPECT_EQ(o.VideoOPP, dir.path() + "/out/");
  EXPECT_EQ(o.DefaultOutputFolder, dir.path() + "/Norvane/Halvik(Cobalt)/OutPut/");
  // An after-done value outside the list does nothing; it is never taken as
  // the nearest power action.
  for (const Case& c : {Case{99, 0}, Case{6, 0}, Case{-1, 0}, Case{3, 3}, Case{0, 0}}) {
    // 5 and 3 are kept while 6 reads as 0, so the upper bound is exact; -1 checks the lower bound.
    ASSERT_TRUE(WriteOptionInteger(path, "AfterDone", c.stored));
    EXPECT_EQ(ReadOptions(path, ctx).AfterDone, c.expected) << c.stored;
  }
}

// Export turns a plain log into a "LOG10" tag, two seed bytes, then one byte per input byte, so
// the file is always the input size plus 7. The cases are a single byte, an empty log, and a long
// run ending in NUL, 0xFF and 0x80. Together they show that length and binary bytes survive the
// round trip.
TEST(ZentorSettings, LogExportScramblesAndReadsBack) {
  QTemporaryDir dir;
  const QString src = dir.path() + "/~nv.tmp", dst = dir.path() + "/Converter.Log";
  struct Case {
    QByteArray plain;
  } cases[] = {{QByteArray("x")}, {QByteArray()}, {QByteArray(25000, 'q') + QByteArray("\0\xff\x80 end", 8)}};
  for (const Case& c : cases) {
    QFile f(src);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(c.plain);
    f.close();
    QString err;
    ASSERT_TRUE(ExportConverterLog(src, dst, &err)) << err.toStdString();
    // A successful export deletes the source file.
    EXPECT_FALSE(QFileInfo::exists(src));
    QFile g(dst);
    ASSERT_TRUE(g.open(QIODevice::ReadOnly));
    const QByteArray file = g.readAll();
    ASSERT_EQ(file.size(), c.plain.size() + 7);
    EXPECT_TRUE(file.startsWith("LOG10"));
    EXPECT_EQ(uint8_t(file[5]), kLogSeedA);
    EXPECT_EQ(uint8_t(file[6]), kLogSeedB);
    if (c.plain.size() == 1) {
      // With one byte, the first scrambled byte equals the plain byte minus (kLogSeedA - 1), so
      // the first byte is scrambled from seed A.
      EXPECT_EQ(uint8_t(file[7]), uint8_t('x' - (kLogSeedA - 1)));
    }
    QByteArray back;
    // DescrambleConverterLog takes the whole file, header included, and must give back exactly the
    // original bytes.
    ASSERT_TRUE(DescrambleConverterLog(file, &back));
    EXPECT_EQ(back, c.plain);
  }
  // A target that cannot be written keeps the source.
  QFile f(src);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write("log");
  f.close();
  // Export does not create missing parent folders. The error argument can be left out of the call.
  EXPECT_FALSE(ExportConverterLog(src, dir.path() + "/missing/dir/Converter.Log"));
  EXPECT_TRUE(QFileInfo::exists(src));
}

TEST(ZentorSettings, EncoderLogStartsWithItsIdLine) {
  QTemporaryDir dir;
  // EncoderLogFileName appends its own file name, so the folder passed in ends in a slash.
  const QString log = EncoderLogFileName(dir.path() + "/");
  // PrepareEncoderLog writes the Log section's ID value, which carries the OS version and bit
  // width passed in, as the expected text shows.
  ASSERT_TRUE(PrepareEncoderLog(log, "6.1", "64 bit"));
  EXPECT_EQ(nv::IniFile(log).ReadString("Log", "ID"), ",Version: 20150509 ,WinOS: 6.1 ( 64 bit )");
}

// LanguageTable lists every translatable text with its global QString, English default, section
// and key. A missing file leaves every global at its English default.
TEST(ZentorLanguage, MissingFileGivesEnglishAndTheChineseFileHasEveryKey) {
  LoadLanguageStrings("/nonexistent/CHS.lang");
  for (int i = 0; i < LanguageTableSize(); ++i) {
    const TLangText& t = LanguageTable()[i];
    EXPECT_EQ(*t.global, QString::fromUtf8(t.englishDefault)) << t.globalName;
  }
  EXPECT_EQ(lang::Main_ListTitle0, "Input File");
  EXPECT_EQ(lang::FileInfo_Caption, "File infomation");

  // NORVANE_SOURCE_DIR comes from the build and points at the source root, so the shipped file is
  // read.
  const QString chs = QStringLiteral(NORVANE_SOURCE_DIR "/resources/converter/Languages/CHS.lang");
  QFile f(chs);
  ASSERT_TRUE(f.open(QIODevice::ReadOnly));
  // The shipped Chinese file must begin with the UTF-16 little-endian byte order mark.
  EXPECT_TRUE(f.read(2) == QByteArray("\xFF\xFE", 2));
  nv::IniFile ini(chs);
  LoadLanguageStrings(chs);
  // Every table entry must exist in the file and load as non-blank text. A table entry added
  // without a translation fails here.
  for (int i = 0; i < LanguageTableSize(); ++i) {
    const TLangText& t = LanguageTable()[i];
    EXPECT_TRUE(ini.ValueExists(t.section, t.key)) << t.section << " " << t.key;
    EXPECT_FALSE(t.global->trimmed().isEmpty()) << t.globalName;
  }
  EXPECT_EQ(lang::Main_ListTitle0, QString::fromUtf8("输入文件"));
  // Loading an empty path restores the English texts, so global state set here does not leak into
  // later tests.
  LoadLanguageStrings(QString());
}

// A key present with an empty value makes the text empty rather than falling back to English. A
// key absent from the file, such as Main/Ready, keeps its English default.
TEST(ZentorLanguage, EmptyValueStaysEmpty) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/CHS.lang";
  // This IniFile collects writes and puts them on disk with Save; later the test uses
  // IniFileDirect, where each write must be on disk before the next read.
  nv::IniFile ini;
  ini.SetFileName(p);
  ini.WriteString("Main", "Menu_File", "");
  ini.WriteString("Main", "ListTitle0", QString::fromUtf8("文件"));
  ASSERT_TRUE(ini.Save());
  LoadLanguageStrings(p);
  EXPECT_TRUE(lang::Main_Menu_File.isEmpty());
  EXPECT_EQ(lang::Main_ListTitle0, QString::fromUtf8("文件"));
  EXPECT_EQ(lang::Main_Ready, "Ready");
  LoadLanguageStrings(QString());
}

TEST(ZentorEditDefaults, KeysAreReadWithDefaultsAndCheckedTexts) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/Options.nvs";
  ASSERT_TRUE(CreateOptionsFileIfMissing(p));
  // The defaults are read from a freshly created options file; keys in kEditDefaultSection are
  // numeric strings.
  TEditDefaults d = ReadEditDefaults(p);
  EXPECT_EQ(d.edtAudioVolumeText, "256");
  EXPECT_TRUE(d.chkCropAddBarChecked);
  EXPECT_EQ(d.trbSaturationPosition, 10);
  EXPECT_EQ(d.edtAddTextText, QString::fromUtf8("请在此处输入文字"));
  EXPECT_TRUE(d.TextFont.Bold);
  EXPECT_FALSE(d.TextFont.Italic);
  EXPECT_EQ(d.TextFont.Name, "Tahoma");
  EXPECT_EQ(d.TextFont.Size, 28);

  // 2400000000 does not fit a 32-bit int, so this checks that the end time is written and read as
  // 64-bit.
  d.AddTextEndTimeValue = 2400000000LL;
  d.TextFont.Bold = false;
  d.TextFont.Italic = d.TextFont.Underline = true;
  ASSERT_TRUE(WriteEditDefaults(p, d));
  // Key 510 holds the font style as a bracketed, comma-separated list of the styles that are set.
  // Bold was cleared, so only Italic and Underline appear.
  EXPECT_EQ(nv::IniFile(p).ReadString(kEditDefaultSection, "510"), "[fsItalic,fsUnderline]");
  TEditDefaults back = ReadEditDefaults(p);
  EXPECT_EQ(back.AddTextEndTimeValue, 2400000000LL);
  EXPECT_FALSE(back.TextFont.Bold);
  EXPECT_TRUE(back.TextFont.Italic);
  EXPECT_TRUE(back.TextFont.Underline);

  // Texts that reach option strings keep their form.
  struct Case {
    const char* key;
    const char* value;
    QString TEditDefaults::*field;
    const char* expected;
  } cases[] = {
      {"104", "300", &TEditDefaults::edtAudioVolumeText, "300"},
      {"104", "256 -f null", &TEditDefaults::edtAudioVolumeText, "256"},
      {"202", "12", &TEditDefaults::edtCropTopText, "12"},
      {"202", "1;rm", &TEditDefaults::edtCropTopText, "0"},
      {"307", "640:360", &TEditDefaults::edtScaleText, "640:360"},
      {"307", "640:360,hflip", &TEditDefaults::edtScaleText, "320:240"},
      {"309", "2*PTS", &TEditDefaults::edtSetPTSText, "2*PTS"},
      {"309", "PTS-STARTPTS[x]", &TEditDefaults::edtSetPTSText, "0.5*PTS"},
  };
  // Each case writes raw text to a key and reads the field back through a pointer to member. Text
  // of the field's form is kept. Otherwise the whole value is replaced by the field's default:
  // 256, 0, 320:240 or 0.5*PTS. Appended filter or command text is therefore dropped rather than
  // trimmed off.
  for (const Case& c : cases) {
    nv::IniFileDirect(p).WriteString(kEditDefaultSection, c.key, c.value);
    EXPECT_EQ(ReadEditDefaults(p).*(c.field), c.expected) << c.key << "=" << c.value;
  }
}

// Stored numbers are clamped to the ranges of the editor's controls when
// they are read: a font size of 2147483647 was multiplied by 96 as it stood.
TEST(ZentorEditDefaults, StoredNumbersAreClampedToTheirControls) {
  QTemporaryDir dir;
  const QString p = dir.path() + "/Options.nvs";
  // Cases check each clamp: font size to 1..kMaxOverlayFontSize, image and text positions to
  // 0..kMaxOverlayPosition, and alpha blend to 0..255. The in-range 77 is kept.
  ASSERT_TRUE(CreateOptionsFileIfMissing(p));
  struct Case {
    const char* key;
    const char* value;
    int expected;
  } cases[] = {
      {"509", "2147483647", kMaxOverlayFontSize},
      {"509", "0", 1},
      {"509", "-2147483648", 1},
      {"403", "-5", 0},
      {"404", "2147483647", kMaxOverlayPosition},
      {"503", "10001", kMaxOverlayPosition},
      {"504", "77", 77},
      {"406", "999", 255},
      {"406", "-1", 0},
  };
  // Maps a key to the field it fills; any key not listed, here only 406, reads edtAlphaBlendValue.
  const auto field = [](const TEditDefaults& d, const QString& key) {
    return key == "509"   ? d.TextFont.Size
           : key == "403" ? d.sEdAddImageLeftValue
           : key == "404" ? d.sEdAddImageTopValue
           : key == "503" ? d.sEdAddTextLeftValue
           : key == "504" ? d.sEdAddTextTopValue
                          : d.edtAlphaBlendValue;
  };
  for (const Case& c : cases) {
    nv::IniFileDirect(p).WriteString(kEditDefaultSection, c.key, c.value);
    EXPECT_EQ(field(ReadEditDefaults(p), c.key), c.expected) << c.key << "=" << c.value;
  }
}

TEST(ZentorEditDefaults, NewSettingsTakeTheProcessDefaults) {
  // EditDefaults() and SubtitleDefaults() return writable process-wide defaults that a new
  // TOutFileSet picks up when built. They are restored at the end so other tests see the
  // originals.
  const TEditDefaults keep = EditDefaults();
  EditDefaults().edtAudioVolumeText = "512";
  EditDefaults().AutoPadBlackBarOrCropLeftRight = 2;
  SubtitleDefaults().FontSize = 30;
  TOutFileSet o;
  EXPECT_EQ(o.edtAudioVolumeText, "512");
  EXPECT_EQ(o.AutoPadBlackBarOrCropLeftRight, 2);
  EXPECT_EQ(o.SubtitleFontSize, 30);
  // The index fields start at -1 rather than 0, and subtitles start off.
  EXPECT_EQ(o.cbxProfile1ItemIndex, -1);
  EXPECT_EQ(o.IFP_AudioTrackIndex, -1);
  EXPECT_FALSE(o.SubtitleEnabled);
  EditDefaults() = keep;
  // The subtitle defaults are reset to a default-built value rather than to a saved copy.
  SubtitleDefaults() = TSubtitleDefaults();

  TOutFileSet a, b;
  b.ProfileStr = "p";
  b.IFP_VideoWidth = 720;
  b.IFP_Format = "AVC";
  b.toAVSFileName = "x.avs";
  b.IFP_AudioCount = 3;
  // SetOutFileSet copies ProfileStr and IFP_VideoWidth. IFP_Format, toAVSFileName and
  // IFP_AudioCount are not copied and keep a's starting values.
  a.SetOutFileSet(b);
  EXPECT_EQ(a.ProfileStr, "p");
  EXPECT_EQ(a.IFP_VideoWidth, 720);
  EXPECT_TRUE(a.IFP_Format.isEmpty());
  EXPECT_TRUE(a.toAVSFileName.isEmpty());
  EXPECT_EQ(a.IFP_AudioCount, 0);
}

TEST(ZentorEnableRules, Table) {
  struct Case {
    TListState s;
    bool edit, start, pause, clear, remove;
  } cases[] = {
      {{0, 0, 0, false}, false, true, false, false, false},
      {{1, 3, 3, false}, true, true, false, true, true},
      {{2, 3, 3, false}, false, true, false, true, true},
      {{1, 3, 3, true}, false, false, true, false, false},
      {{2, 3, 1, true}, false, false, true, false, false},
  };
  // Each row gives a list state and the expected state of five actions. Only the rows whose last
  // field is true enable pause, and those rows disable start, edit, clear and remove.
  for (const Case& c : cases) {
    EXPECT_EQ(EditEnable(true, c.s), c.edit);
    EXPECT_EQ(StartEnable(true, c.s), c.start);
    EXPECT_EQ(PauseEnable(true, c.s), c.pause);
    EXPECT_EQ(ClearEnable(true, c.s), c.clear);
    EXPECT_EQ(RemoveEnable(true, c.s), c.remove);
    // A false first argument turns every action off, whatever the list state.
    EXPECT_FALSE(EditEnable(false, c.s) || StartEnable(false, c.s) || PauseEnable(false, c.s) ||
                 ClearEnable(false, c.s) || RemoveEnable(false, c.s));
  }
  // Merge is on for 2 with false, off for 1, and off for 5 with true.
  EXPECT_TRUE(MergeEnable(2, false));
  EXPECT_FALSE(MergeEnable(1, false));
  EXPECT_FALSE(MergeEnable(5, true));
}

// ExceptionText adds a period unless the text already ends in one; "Done." keeps its single
// period. It then appends "(FF)" when the second argument is true and "(001)" when it is false,
// and sets close to false for a plain message.
TEST(ZentorErrors, HandlerTexts) {
  bool close = true;
  EXPECT_EQ(ExceptionText("Disk full", false, &close), "Disk full.(001)");
  EXPECT_FALSE(close);
  EXPECT_EQ(ExceptionText("Codec missing", true, &close), "Codec missing.(FF)");
  EXPECT_EQ(ExceptionText("Done.", false, &close), "Done.(001)");
  // Known fault texts are replaced by Chinese messages. A list index fault also sets close to
  // true, while the code suffix stays.
  EXPECT_TRUE(ExceptionText("Access violation at address 0", false, &close)
                  .startsWith(QString::fromUtf8("内存读写")));
  const QString t = ExceptionText("List index out of bounds (3)", false, &close);
  EXPECT_TRUE(close);
  EXPECT_TRUE(t.startsWith(QString::fromUtf8("程序文件错误")));
  EXPECT_TRUE(t.endsWith("(001)"));
}

// The name is the folder, the input's name without its last extension ("holiday.clip"), then the
// extension. If that file exists, _1, _2 and so on are tried until one is free.
TEST(ZentorSnapshot, NamesTakeTheInputsBaseNameThenTheFirstFreeNumber) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  const QString input = folder + "holiday.clip.mp4";
  // The input must exist: the gone.mp4 case shows that a missing input falls back to the caption
  // just as an empty one does.
  QFile(input).open(QIODevice::WriteOnly);
  const auto touch = [&](const QString& name) { QFile(folder + name).open(QIODevice::WriteOnly); };
  const struct {
    const char* existing;  // made before the name is asked for
    QString in, caption, ext, expected;
  } cases[] = {
      {"", input, "Caption", ".bmp", "holiday.clip.bmp"},
      {"holiday.clip.bmp", input, "Caption", ".bmp", "holiday.clip_1.bmp"},
      {"holiday.clip_1.bmp", input, "Caption", ".bmp", "holiday.clip_2.bmp"},
      {"", input, "Caption", ".tiff", "holiday.clip.tiff"},
      // A merged item has no input file of its own: its caption names it.
      {"", "", "Merged 1", ".png", "Merged 1.png"},
      {"", folder + "gone.mp4", "Merged 1", ".jpg", "Merged 1.jpg"},
  };
  for (const auto& c : cases) {
    // Files made here stay on disk, so each case sees those of the cases before it.
    if (*c.existing) touch(c.existing);
    EXPECT_EQ(zentor::GetSaveImageFile(folder, c.in, c.caption, c.ext), folder + c.expected)
        << c.expected.toStdString();
  }
  // Format index 4 gives TIFF, while 5 falls back to PNG.
  EXPECT_EQ(zentor::SnapshotExtension(5), ".png");  // HD Photo has no writer here
  EXPECT_EQ(zentor::SnapshotExtension(4), ".tiff");
}

// Every format reaches the disk whole or reports the failure: a file that
// cannot take the picture (here a file size limit, as a full disk) is no
// saved picture, and no cut file is left under its name.
TEST(ZentorSnapshot, EveryFormatIsSavedWholeOrFails) {
  QTemporaryDir dir;
  QImage picture(40, 30, QImage::Format_RGB32);
  picture.fill(QColor(200, 60, 20));
  // Each of formats 0 to 4 is first saved normally and decoded to check its size, then saved again
  // under a 16-byte file size limit.
  for (int fmt = 0; fmt < 5; ++fmt) {
    const QString file = dir.filePath(QStringLiteral("shot") + zentor::SnapshotExtension(fmt));
    const QString cut = dir.filePath(QStringLiteral("cut") + zentor::SnapshotExtension(fmt));
    QString err;
    EXPECT_TRUE(zentor::SaveSnapshot(picture, file, fmt, &err)) << fmt << " " << err.toStdString();
    EXPECT_EQ(QImage(file).size(), picture.size()) << fmt;
    err.clear();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    // Going past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default. Ignoring it makes
    // the write fail with an error instead. The limit and the handler are put back right after the
    // call, before any check runs.
    const auto oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = old;
    small.rlim_cur = 16;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = zentor::SaveSnapshot(picture, cut, fmt, &err);
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, oldSignal);
    EXPECT_FALSE(saved) << fmt;
    EXPECT_FALSE(err.isEmpty()) << fmt;
    // SaveSnapshot must remove the partial file, or never create it under the final name.
    EXPECT_FALSE(QFileInfo::exists(cut)) << fmt;
  }
}

// A GIF keeps each side in 16 bits: a wider picture is refused, never
// written with its size cut.
TEST(ZentorSnapshot, GifWiderThanTheFormatHoldsIsRefused) {
  QTemporaryDir dir;
  // 70000 is past what 16 bits hold, and two rows keep the memory small. The format index 2 is the
  // one that writes GIF.
  QImage wide(70000, 2, QImage::Format_RGB32);
  wide.fill(Qt::white);
  const QString file = dir.filePath(QStringLiteral("wide.gif"));
  QString err;
  EXPECT_FALSE(zentor::SaveSnapshot(wide, file, 2, &err));
  EXPECT_FALSE(err.isEmpty());
  EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(ZentorSnapshot, SliderArithmeticHoldsForLongFilesAndNeverDividesByZero) {
  // Times are in microseconds, so ten hours is 36,000,000,000, past 32 bits. Position times
  // maximum must be worked in 64-bit.
  const int64_t tenHours = int64_t(10) * 3600 * 1000000;
  const struct {
    int64_t position, duration;
    int maximum, value;
  } toValue[] = {
      {tenHours / 2, tenHours, 220, 110},
      {tenHours, tenHours, 220, 220},
      {tenHours - 1, tenHours, 220, 219},
      {tenHours + 5000000, tenHours, 220, 220},  // the last frame's end lies past the duration
      {-1, tenHours, 220, 0},
      {500000, 0, 220, 0},  // no duration
      {500000, 900000, 0, 0},  // not laid out yet
  };
  // SliderValue scales position to 0..maximum and clamps both ends. It truncates, as tenHours - 1
  // giving 219 shows, and it returns 0 when the duration or the maximum is zero.
  for (const auto& c : toValue)
    EXPECT_EQ(zentor::SliderValue(c.position, c.duration, c.maximum), c.value)
        << c.position << "/" << c.duration;
  const struct {
    int value, maximum;
    int64_t duration, position;
  } toPosition[] = {
      {110, 220, tenHours, tenHours / 2},
      {220, 220, tenHours, tenHours},
      {1, 220, tenHours, tenHours / 220},
      {300, 220, tenHours, tenHours},  // clamped to the end
      {5, 0, tenHours, -1},  // no seek
      {5, 220, 0, -1},
  };
  // SliderPosition is the inverse: value times duration over maximum, clamped to the duration. For
  // example, 1/220 gives tenHours/220 truncated. It returns -1, meaning no seek, when the maximum
  // or the duration is zero.
  for (const auto& c : toPosition)
    EXPECT_EQ(zentor::SliderPosition(c.value, c.maximum, c.duration), c.position)
        << c.value << "/" << c.maximum;
}
