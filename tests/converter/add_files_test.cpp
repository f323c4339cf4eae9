// Adding files through Zentor's window, offscreen: the Add folder commands
// with and without subfolders, the open dialog's remembered state, drops on
// the window, the drop panel and the list, numbered output names, the
// add-file window in both modes, and a big folder of small files.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QProgressBar>
#include <QProcess>
#include <QUrl>

#include "converter/core/Languages.h"
#include "converter/main/TaskListView.h"
#include "platform/base/format.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/media/decoder.h"
#include "platform/media/mediainfo.h"
#include "platform/ui/filedialog.h"
#include "zentor_window.h"

using namespace zentor;
using zentortest::F;
using zentortest::Shot;
using zentortest::WaitFor;
using zentortest::Window;

namespace {

// A folder of copies of one short sound: b.wav, a.wav, B2.wav, Sub/c.wav,
// notes.txt (not a media name) and a damaged d.mp3.
struct Tree {
  QTemporaryDir dir;
  QString root;
  Tree() {
    root = dir.path();
    QDir().mkpath(root + "/Sub");
    for (const char* n : {"b.wav", "a.wav", "B2.wav", "Sub/c.wav"}) QFile::copy(F().tone, root + "/" + n);
    QFile::copy(F().broken, root + "/d.mp3");
    QFile t(root + "/notes.txt");
    t.open(QIODevice::WriteOnly);
    t.write("not media\n");
  }
  QString operator()(const QString& name) const { return root + "/" + name; }
};

QStringList Inputs(const TfrmMain& w) {
  QStringList out;
  for (int i = 0; i < w.List->TopCount(); ++i) out << w.List->Top(i)->Rec.InputFileName;
  return out;
}

QStringList Outputs(const TfrmMain& w) {
  QStringList out;
  for (int i = 0; i < w.List->TopCount(); ++i) out << nv::ExtractFileName(w.List->Top(i)->Rec.OutputFileName);
  return out;
}

void Drop(QWidget* target, const QStringList& paths) {
  QMimeData mime;
  QList<QUrl> urls;
  for (const QString& p : paths) urls << QUrl::fromLocalFile(p);
  mime.setUrls(urls);
  const QPointF at(target->width() / 2.0, target->height() / 2.0);
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &enter);
  QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
  QApplication::sendEvent(target, &drop);
}

// The folder dialog answered with `folder`.
std::function<int(QDialog&)> ChooseFolder(const QString& folder, QString* title) {
  return [folder, title](QDialog& d) {
    auto& f = static_cast<QFileDialog&>(d);
    *title = f.windowTitle();
    f.setDirectory(folder);
    return int(QDialog::Accepted);
  };
}

}  // namespace

TEST(ZentorAdding, FolderCommandsTakeSubfoldersOnRequestInSortedOrder) {
  Window win;
  TfrmMain& w = *win.w;
  Tree t;
  QString title;
  w.DialogHook = ChooseFolder(t.root, &title);
  w.menuAddfolder2->trigger();
  win.Wait();
  EXPECT_EQ(title, lang::Main_SelectDirectoryDialogTitle);
  EXPECT_EQ(Inputs(w), (QStringList{t("a.wav"), t("b.wav"), t("B2.wav")}));
  // The damaged file is listed with its reason; the text file is not tried.
  ASSERT_EQ(win.errorLists.size(), 1);
  ASSERT_EQ(win.errorLists[0].size(), 1);
  EXPECT_TRUE(win.errorLists[0][0].startsWith(t("d.mp3") + " ("));
  EXPECT_EQ(nv::IniFile(w.OptionsFile).ReadString("Options", "LastOpenDir", ""), t.root);
  // The last item added is the current one.
  EXPECT_EQ(w.List->Node(w.vsttree->currentIndex()), w.List->Top(2));
  EXPECT_EQ(w.LastAddNode, w.List->Top(2));

  w.menuAddfolder1->trigger();
  win.Wait();
  EXPECT_EQ(title, lang::Main_SelectDirectoryDialogTitle1);
  EXPECT_EQ(Inputs(w).mid(3), (QStringList{t("a.wav"), t("b.wav"), t("B2.wav"), t("Sub/c.wav")}));
  const QString ext = GetProfileFileExt(w.SelectedProfileCell());
  EXPECT_EQ(Outputs(w), (QStringList{"a" + ext, "b" + ext, "B2" + ext, "a_1" + ext, "b_1" + ext, "B2_1" + ext,
                                     "c" + ext}));
  // Probing wrote nothing into the output folder.
  EXPECT_TRUE(QDir(w.edOutPath->text()).entryList(QDir::Files | QDir::Hidden).isEmpty());
  w.close();
}

TEST(ZentorAdding, OpenDialogKeepsItsStateAlsoWhenCancelled) {
  Window win;
  TfrmMain& w = *win.w;
  Tree t;
  w.DialogHook = [](QDialog& d) {
    auto& f = static_cast<QFileDialog&>(d);
    EXPECT_EQ(f.windowTitle(), lang::Main_AddDialogTitle);
    EXPECT_EQ(f.nameFilters().size(), 4);
    EXPECT_EQ(f.selectedNameFilter(), f.nameFilters()[1]);  // video and audio files
    EXPECT_TRUE(f.nameFilters()[1].contains("*.mkv *.MKV"));
    EXPECT_EQ(f.viewMode(), QFileDialog::Detail);
    f.selectNameFilter(f.nameFilters()[3]);
    f.setViewMode(QFileDialog::List);
    f.resize(700, 480);
    return int(QDialog::Rejected);
  };
  w.menuAddFiles->trigger();
  const nv::IniFile ini(w.OptionsFile);
  EXPECT_EQ(ini.ReadInteger("Options", "OpenDialogFilterIndex", 0), 4);
  EXPECT_EQ(ini.ReadInteger("Options", "OpenDialogListViewStyle", 0), 2);
  EXPECT_EQ(ini.ReadInteger("Options", "OpenDialogWidth", 0), 700);
  EXPECT_EQ(ini.ReadInteger("Options", "OpenDialogHeight", 0), 480);
  EXPECT_EQ(w.List->TopCount(), 0);

  // Opened again as it was left; a chosen file is added and its folder kept.
  w.DialogHook = [&](QDialog& d) {
    auto& f = static_cast<QFileDialog&>(d);
    EXPECT_EQ(f.selectedNameFilter(), f.nameFilters()[3]);
    EXPECT_EQ(f.viewMode(), QFileDialog::List);
    EXPECT_EQ(f.size(), QSize(700, 480));
    f.setDirectory(t.root);
    f.selectFile(t("a.wav"));
    return int(QDialog::Accepted);
  };
  w.menuAddFiles->trigger();
  win.Wait();
  EXPECT_EQ(Inputs(w), QStringList{t("a.wav")});
  EXPECT_EQ(nv::IniFile(w.OptionsFile).ReadString("Options", "LastOpenPath", ""), t.root + "/");
  w.close();
}

TEST(ZentorAdding, AFileWhoseInformationHasNoLengthKeepsTheDecodersLength) {
  // Raw video in NUT: the information reader gives no duration, the decoder
  // reads 2.96 s (to the last picture's start). The list shows the decoder's
  // length.
  const QString nut = F().Make("raw.nut", {"-f", "lavfi", "-i", "testsrc=size=160x120:rate=25", "-t", "3",
                                           "-c:v", "rawvideo", "-pix_fmt", "yuv420p", "-f", "nut"});
  Window win;
  TfrmMain& w = *win.w;
  w.DialogHook = [&](QDialog& d) {
    auto& f = static_cast<QFileDialog&>(d);
    f.setDirectory(QFileInfo(nut).absolutePath());
    f.selectFile(nut);
    return int(QDialog::Accepted);
  };
  w.menuAddFiles->trigger();
  win.Wait();
  ASSERT_EQ(Inputs(w), QStringList{nut});
  nv::TFFDecoder dec;
  ASSERT_TRUE(dec.LoadFile(nut));
  EXPECT_NEAR(double(dec.Duration()), 2960000, 50000);
  const TTaskNode* n = w.List->Top(0);
  EXPECT_EQ(n->Rec.InputLength, double(dec.Duration()));
  EXPECT_EQ(w.List->CellText(n, colDuration).toStdString(), "00:02");
  w.close();
}

TEST(ZentorAdding, DropsTakeTopLevelFilesNeedAnOutputFolderAndWaitForNoRun) {
  Window win;
  TfrmMain& w = *win.w;
  Tree t;
  // On the empty list's drop panel: a folder gives its own files only.
  ASSERT_TRUE(w.PanelFGimage->isVisible());
  Drop(w.PanelFGimage, {t("Sub")});
  win.Wait();
  EXPECT_EQ(Inputs(w), QStringList{t("Sub/c.wav")});
  Drop(w.vsttree->viewport(), {t.root, t("nothing.wav")});
  win.Wait();
  EXPECT_EQ(Inputs(w).mid(1), (QStringList{t("a.wav"), t("b.wav"), t("B2.wav")}));
  EXPECT_EQ(w.List->Node(w.vsttree->currentIndex()), w.List->Top(3));

  // During a run nothing dropped is taken.
  w.Converting = true;
  Drop(w.vsttree->viewport(), {t("a.wav")});
  Drop(&w, {t("a.wav")});
  EXPECT_FALSE(w.AddingFiles());
  win.Wait();
  EXPECT_EQ(w.List->TopCount(), 4);
  w.Converting = false;

  // Without an output folder the window refuses drops and commands; a drag
  // into the list goes on.
  // Each refusal opens the options dialog (answered with Cancel here).
  w.edOutPath->setText(t("missing/"));
  int options = 0;
  w.DialogHook = [&](QDialog&) { return ++options, int(QDialog::Rejected); };
  Drop(&w, {t("a.wav")});
  w.AddFiles({t("a.wav")});
  EXPECT_EQ(win.messages, (QStringList{lang::Dialog_InvalidDir, lang::Dialog_InvalidDir}));
  EXPECT_EQ(options, 2);
  EXPECT_EQ(w.List->TopCount(), 4);
  Drop(w.vsttree->viewport(), {t("a.wav")});
  win.Wait();
  EXPECT_EQ(w.List->TopCount(), 5);
  w.close();
}

TEST(ZentorAdding, SameNamesGetNumberedOutputsAgainstListAndDisk) {
  Window win;
  TfrmMain& w = *win.w;
  QTemporaryDir x, y;
  QFile::copy(F().tone, x.path() + "/clip.wav");
  QFile::copy(F().tone, y.path() + "/clip.wav");
  const QString ext = GetProfileFileExt(w.SelectedProfileCell());
  // A file already in the output folder takes its name too.
  QFile taken(w.edOutPath->text() + "clip_2" + ext);
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.close();
  win.Add({x.path() + "/clip.wav", y.path() + "/clip.wav", x.path() + "/clip.wav"});
  EXPECT_EQ(Outputs(w), (QStringList{"clip" + ext, "clip_1" + ext, "clip_3" + ext}));
  EXPECT_EQ(w.List->Top(2)->Rec.Caption, "clip_3");
  EXPECT_EQ(w.List->Top(2)->Rec.OutFileSet->OutputFileName, w.List->Top(2)->Rec.OutputFileName);
  w.close();
}

TEST(ZentorAddFileWindow, ProgressModeStaysOpenErrorModeClosesWithOk) {
  TfrmAddFile f;
  f.show();
  EXPECT_EQ(f.windowTitle(), lang::AddFile_Title);
  EXPECT_EQ(f.size(), QSize(434, 168));
  EXPECT_TRUE(f.spSkinGauge1->isVisible());
  EXPECT_FALSE(f.lbxErrFile->isVisible());
  EXPECT_FALSE(f.btnOk->isVisible());
  f.ShowFile("/x/y.mp4");
  EXPECT_EQ(f.llbFile->text(), lang::AddFile_File + "/x/y.mp4");
  // Neither a close request nor Escape ends the progress mode.
  f.close();
  QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QApplication::sendEvent(&f, &esc);
  EXPECT_TRUE(f.isVisible());

  f.lbxErrFile->addItem("/x/bad.mp4 (Invalid data)");
  f.SetErrorMode(lang::AddFile_ErrFiles);
  EXPECT_FALSE(f.spSkinGauge1->isVisible());
  EXPECT_TRUE(f.lbxErrFile->isVisible());
  EXPECT_TRUE(f.btnOk->isVisible());
  EXPECT_EQ(f.llbFile->text(), lang::AddFile_ErrFiles);
  EXPECT_EQ(f.llbFile->y(), 2);
  f.btnOk->click();
  EXPECT_FALSE(f.isVisible());
  EXPECT_EQ(f.lbxErrFile->count(), 0);
}

// The window in Chinese, as installed. A crop kept as the default (Save as
// default on the crop page) that is larger than a picture, a missing file
// and a pipe are refused with their reason in Chinese, under a heading that
// says they were not added; a file the decoder cannot open is an unknown
// format, the decoder's words after the Chinese lead.
TEST(ZentorAdding, RefusalsAtAddingSpeakTheWindowsLanguage) {
  const TEditDefaults keep = EditDefaults();
  Window win(zentortest::kBin, {}, [](const QString& options) {
    TEditDefaults d;
    d.chkCropChecked = true;
    d.edtCropLeftText = "150";
    d.edtCropRightText = "100";
    ASSERT_TRUE(WriteEditDefaults(options, d));
  });
  TfrmMain& w = *win.w;
  ASSERT_EQ(w.menuFile->title().trimmed(), QString::fromUtf8("文件(&F)"));
  const QString crop = QString::fromUtf8("默认裁剪大于 %1 的画面（左 150，右 100，上 0，下 0）。");
  const QString notAdded = QString::fromUtf8("以下文件无法添加："),
                unknown = QString::fromUtf8("未知格式，以下文件加载失败：");
  QTemporaryDir dir;
  const QString missing = dir.path() + "/missing.mp4", pipe = dir.path() + "/pipe.mp4";
  ASSERT_EQ(QProcess::execute("mkfifo", {pipe}), 0);
  struct Case {
    QStringList files;
    QStringList lines;
    QString heading;
  };
  const Case cases[] = {
      // 320 wide: the crop fits and the clip is taken.
      {{F().video}, {}, {}},
      {{F().picture, F().tone}, {F().picture + " (" + crop.arg("200x150") + ")"}, notAdded},
      {{F().broken}, {F().broken + QString::fromUtf8(" (未知格式。")}, unknown},
      {{missing, pipe},
       {missing + QString::fromUtf8(" 不存在。"), pipe + QString::fromUtf8(" 是命名管道（FIFO）")},
       notAdded},
      // Both kinds in one pass: the heading fits both.
      {{F().broken, F().portrait},
       {F().broken + QString::fromUtf8(" (未知格式。"), F().portrait + " (" + crop.arg("180x320") + ")"},
       notAdded},
  };
  int taken = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.files.join(' ').toStdString());
    win.errorLists.clear();
    win.errorHeadings.clear();
    win.Add(c.files);
    taken += int(c.files.size() - c.lines.size());
    EXPECT_EQ(w.List->TopCount(), taken);
    if (c.lines.isEmpty()) {
      EXPECT_TRUE(win.errorLists.isEmpty());
      continue;
    }
    ASSERT_EQ(win.errorLists.size(), 1);
    ASSERT_EQ(win.errorLists[0].size(), c.lines.size());
    for (int i = 0; i < c.lines.size(); ++i)
      EXPECT_TRUE(win.errorLists[0][i].startsWith(c.lines[i])) << win.errorLists[0][i].toStdString();
    EXPECT_EQ(win.errorHeadings[0], c.heading);
  }
  w.close();
  EditDefaults() = keep;
}

// Stored defaults beyond the ranges of the editor's controls (a hand-edited
// or damaged Options.nvs) are clamped where they are read: a brightness,
// hue or saturation of 2147483647 made the colour filter refuse every file,
// a rotation of 2147483647 the transpose filter, a volume of -5 the volume.
TEST(ZentorAdding, StoredDefaultsBeyondTheirControlsAreClampedAndFilesTaken) {
  const TEditDefaults keep = EditDefaults();
  const char* const kMax = "2147483647";
  const char* const kMin = "-2147483648";
  Window win(zentortest::kBin, {}, [&](const QString& options) {
    nv::IniFile ini;
    ini.SetFileName(options);
    const QList<std::pair<int, const char*>> values = {{101, kMax}, {102, kMin}, {103, "1"},  {104, "-5"},
                                                       {310, kMax}, {311, kMin}, {312, kMax}, {313, kMax},
                                                       {314, kMax}, {405, kMin}, {507, kMax}, {604, kMax}};
    for (const auto& [key, value] : values) ini.WriteString(kEditDefaultSection, QString::number(key), value);
    ASSERT_TRUE(ini.Save());
  });
  TfrmMain& w = *win.w;
  win.Add({F().video, F().audio});
  EXPECT_TRUE(win.errorLists.isEmpty()) << win.errorLists.value(0).join('\n').toStdString();
  ASSERT_EQ(w.List->TopCount(), 2);
  const TOutFileSet& o = *w.List->Top(0)->Rec.OutFileSet;
  EXPECT_EQ(o.grpNormItemIndex, kMaxNormIndex);
  EXPECT_EQ(o.grpAspectRatioItemIndex, 0);
  EXPECT_EQ(o.edtAudioVolumeText, "0");
  EXPECT_EQ(o.trbBrightnessPosition, kFilterSliderLimit);
  EXPECT_EQ(o.trbHuePosition, -kFilterSliderLimit);
  EXPECT_EQ(o.trbSaturationPosition, kFilterSliderLimit);
  EXPECT_EQ(o.AudioFilterChennls, kMaxAudioFilterIndex);
  EXPECT_EQ(o.RotateDegree, kMaxRotateIndex);
  EXPECT_EQ(o.btnTransparentColorColorValue, 0);
  EXPECT_EQ(o.TextFontDalog.Color, kMaxColorValue);
  EXPECT_EQ(o.AutoPadBlackBarOrCropLeftRight, kMaxAspectChangeIndex);
  w.close();
  EditDefaults() = keep;
}

// A download whose damaged tags crash the media-information library is named
// as a file that cannot be read; the window and the list stay.
TEST(ZentorAdding, AFileThatCrashesTheInformationReaderIsNamedAndTheListStays) {
  Window win;
  TfrmMain& w = *win.w;
  win.Add({F().video});
  ASSERT_EQ(w.List->TopCount(), 1);
  const QString damaged = QStringLiteral(NORVANE_SOURCE_DIR "/tests/data/damaged-tags.mkv");
  win.errorLists.clear();
  win.Add({damaged, F().tone});
  EXPECT_EQ(Inputs(w), (QStringList{F().video, F().tone}));
  ASSERT_EQ(win.errorLists.size(), 1);
  ASSERT_EQ(win.errorLists[0].size(), 1);
  EXPECT_TRUE(win.errorLists[0][0].startsWith(damaged + " (")) << win.errorLists[0][0].toStdString();
  EXPECT_TRUE(win.errorLists[0][0].contains(nv::Format(lang::Messages_Unreadable, damaged)));
  w.close();
}

// Without its information reader no file can be added: that is said once in
// the pass's list, above the files it refused, not that each is damaged.
TEST(ZentorAdding, AMissingInformationReaderIsSaidOnce) {
  Window win;
  TfrmMain& w = *win.w;
  QTemporaryDir dir;
  const QString reader = dir.filePath("nvmediainfo");
  nv::SetMediaInfoReader(reader, 0);
  win.Add({F().video, F().tone});
  nv::SetMediaInfoReader(QString(), 0);
  EXPECT_EQ(w.List->TopCount(), 0);
  ASSERT_EQ(win.errorLists.size(), 1);
  EXPECT_EQ(win.errorLists[0].join('\n').toStdString(),
            QStringList({nv::Format(lang::Messages_InfoReaderMissing, reader), F().video, F().tone})
                .join('\n')
                .toStdString());
  EXPECT_EQ(win.errorHeadings[0], lang::Messages_AddRefused);
  // With its reader back the same files are added.
  win.Add({F().video, F().tone});
  EXPECT_EQ(w.List->TopCount(), 2);
  w.close();
}

TEST(ZentorAdding, ABigFolderOfSmallFiles) {
  Window win;
  TfrmMain& w = *win.w;
  QTemporaryDir dir;
  const int n = 400;
  QStringList want;
  for (int i = n - 1; i >= 0; --i) {
    const QString f = dir.path() + QString::asprintf("/s%03d.wav", i);
    ASSERT_TRUE(QFile::copy(F().tone, f));
    want.prepend(f);
  }
  QFile::copy(F().broken, dir.path() + "/s200x.mp4");
  win.errorShot = "zentor_addfile_errors.png";
  w.AddFolder(dir.path(), false);
  // While the pass runs the main window is disabled and the add-file window shows the progress.
  ASSERT_TRUE(WaitFor([&] { return w.frmAddFile && w.frmAddFile->spSkinGauge1->value() > 5; }));
  EXPECT_FALSE(w.isEnabled());
  EXPECT_TRUE(w.frmAddFile->isVisible());
  EXPECT_EQ(w.frmAddFile->spSkinGauge1->maximum(), n + 1);
  EXPECT_TRUE(w.frmAddFile->llbFile->text().startsWith(lang::AddFile_File + dir.path()));
  Shot(w.frmAddFile, "zentor_addfile_progress.png");
  win.Wait();
  EXPECT_EQ(Inputs(w), want);
  ASSERT_EQ(win.errorLists.size(), 1);
  EXPECT_EQ(win.errorLists[0].size(), 1);
  EXPECT_TRUE(w.isEnabled());
  QSet<QString> names;
  for (const QString& o : Outputs(w)) names.insert(o);
  EXPECT_EQ(names.size(), n);
  w.close();
}

// A device, FIFO or socket chosen in the Add dialog is named for what it is
// in the add-file window's list (it was called missing before); the decoder
// never opens it.
TEST(ZentorAdding, ADeviceFifoOrSocketIsNamedForWhatItIs) {
  const zentortest::NoFiles chosen(".mp4");
  Window win;
  TfrmMain& w = *win.w;
  for (const auto& [file, said] : chosen.cases) {
    SCOPED_TRACE(file.toStdString());
    w.DialogHook = [&](QDialog& d) {
      auto& f = static_cast<QFileDialog&>(d);
      EXPECT_EQ(f.iconProvider(), nv::ui::FileNameIconProvider());
      f.setDirectory(QFileInfo(file).absolutePath());
      f.selectFile(file);
      return int(QDialog::Accepted);
    };
    const qsizetype lists = win.errorLists.size();
    w.menuAddFiles->trigger();
    win.Wait();
    ASSERT_EQ(win.errorLists.size(), lists + 1);
    EXPECT_EQ(win.errorLists.back(), QStringList{said});
  }
  EXPECT_EQ(w.List->TopCount(), 0);
  w.close();
}

namespace {

// The encoder log as text (a UTF-16 file, as the log is prepared).
QString LogText(const QString& file) {
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return QString();
  const QByteArray raw = f.readAll();
  if (!raw.startsWith("\xFF\xFE")) return QString::fromUtf8(raw);
  return QString::fromUtf16(reinterpret_cast<const char16_t*>(raw.constData() + 2), (raw.size() - 2) / 2);
}

}  // namespace

// An empty file, a damaged one, one cut short in its header, and a clip
// without sound under a sound profile: refused with the reasons in the
// language of the texts, Chinese and (without a language file) English;
// the encoder log keeps FFmpeg's own words.
TEST(ZentorAdding, RefusalsAreSaidInTheLanguageAndTheLogKeepsTheMediaWords) {
  QTemporaryDir dir, english;
  const QString empty = dir.filePath("empty.mp4"), cut = dir.filePath("cut.mkv"),
                silent = dir.filePath("silent.mp4");
  QFile(empty).open(QIODevice::WriteOnly);
  QFile whole(F().video);
  ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
  QFile cutFile(cut);
  ASSERT_TRUE(cutFile.open(QIODevice::WriteOnly));
  cutFile.write(whole.read(40));
  cutFile.close();
  QProcess make;
  make.start("ffmpeg", {"-loglevel", "error", "-y", "-f", "lavfi", "-i",
                        "testsrc=size=160x120:rate=25:duration=1", "-c:v", "mpeg4", silent});
  ASSERT_TRUE(make.waitForFinished(60000) && make.exitCode() == 0);
  // English: the program folder without its language file (its profile table kept).
  ASSERT_TRUE(QFile::copy(zentortest::kBin + "NVVCD_CHS.nvd", english.filePath("NVVCD_CHS.nvd")));
  for (const QString& folder : {zentortest::kBin, english.path() + "/"}) {
    SCOPED_TRACE(folder.toStdString());
    Window win(folder);
    TfrmMain& w = *win.w;
    const bool chinese = folder == zentortest::kBin;
    EXPECT_EQ(
        lang::Messages_MediaInvalidData == "The file's data is damaged, or in a form that cannot be read.",
        !chinese);
    win.Add({empty, F().broken, cut});
    // The sound profiles are the last category.
    const int audio = w.cbxProfile1->count() - 1;
    ASSERT_GT(audio, 0);
    w.cbxProfile1->setCurrentIndex(audio);
    emit w.cbxProfile1->activated(audio);
    win.Add({silent});
    EXPECT_EQ(w.List->TopCount(), 0);
    const QString unknown = lang::Messages_UnknownFormat + " ";
    ASSERT_EQ(win.errorLists.size(), 2);
    EXPECT_EQ(win.errorLists[0],
              QStringList({empty + " (" + unknown + lang::Messages_MediaInvalidData + ")",
                           F().broken + " (" + unknown + lang::Messages_MediaInvalidData + ")",
                           cut + " (" + unknown + lang::Messages_MediaEndOfFile + ")"}));
    EXPECT_EQ(win.errorLists[1],
              QStringList{silent + " (Cannot convert, error: " + lang::Messages_MediaStreamNotFound + ")"});
    const QString log = LogText(EncoderLogFileName(w.TempFolder));
    EXPECT_TRUE(log.contains(empty + ": Invalid data found when processing input")) << log.toStdString();
    EXPECT_TRUE(log.contains(cut + ": End of file")) << log.toStdString();
    EXPECT_TRUE(log.contains("The output would contain no stream")) << log.toStdString();
    if (chinese) {
      win.errorShot = "zentor_add_refusals.png";
      win.Add({F().broken});
    }
    w.close();
  }
  LoadLanguageStrings(zentortest::kBin + "Languages/CHS.lang");
}
