// The adding pass of the main window: the Add file(s) and Add folder
// commands with their dialogs, files and folders dropped on the window, the
// drop panel or the list, the add-file window, and the list items made from
// the files the probe accepted (the probe runs off the GUI thread, TProbeJob).
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <utility>

#include "converter/core/Languages.h"
#include "converter/core/ProbeJob.h"
#include "converter/main/AddFileFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/base/paths.h"
#include "platform/ui/filedialog.h"

namespace zentor {

namespace {

// The open dialog's kinds of file (Windows matched them without regard to case).
const char* const kVideoExts =
    "AVI AVM ASF WMV AVS FLV F4V MKV MOV 3GP 3G2 MP4 M4V MPG M1V MPE M2V MPEG DAT OGM VOB RM RAM RMVB TS TP "
    "NSV SWF DV MTS M2TS QT MOD TOD WEBM";
const char* const kAudioExts =
    "MP3 AAC WAV WMA CDA FLAC M4A MID MKA MP2 MPA MPC APE OFR OGG RA WV TTA AC3 DTS AMR AIFF";

QString Masks(const QString& exts) {
  QStringList m;
  for (const QString& e : exts.split(' ', Qt::SkipEmptyParts)) m << "*." + e.toLower() << "*." + e;
  return m.join(' ');
}

// The list-view styles the options file keeps: 3 is the detailed list.
constexpr int kReportStyle = 3, kListStyle = 2;

}  // namespace

void TfrmMain::ConnectAddPass() {
  probeJob_ = new TProbeJob(this);
  connect(probeJob_, &TProbeJob::Probing, this, &TfrmMain::OnProbing);
  connect(probeJob_, &TProbeJob::FolderListed, this, &TfrmMain::OnFolderListed);
  connect(probeJob_, &TProbeJob::Probed, this, &TfrmMain::OnProbed);
  connect(probeJob_, &TProbeJob::Finished, this, &TfrmMain::OnProbeFinished);
}

bool TfrmMain::AddingFiles() const { return probeJob_ && probeJob_->Running(); }

bool TfrmMain::PathExists() {
  if (QFileInfo(edOutPath->text()).isDir()) return true;
  ShowError(lang::Dialog_InvalidDir);
  btnOptionsClick(1);
  return false;
}

void TfrmMain::AddFiles(const QStringList& files) {
  if (files.isEmpty()) return;
  if (AddingFiles()) {
    pendingPasses_.push_back([this, files] { AddFiles(files); });
    return;
  }
  if (!PathExists()) return;
  QList<TAddPath> paths;
  for (const QString& f : files)
    paths << TAddPath{f, QFileInfo(f).isDir() ? TAddPath::FolderTree : TAddPath::File};
  StartAddPass(paths, false);
}

void TfrmMain::AddFolder(const QString& folder, bool recursive) {
  if (AddingFiles()) {
    pendingPasses_.push_back([this, folder, recursive] { AddFolder(folder, recursive); });
    return;
  }
  if (!PathExists()) return;
  StartAddPass({TAddPath{folder, recursive ? TAddPath::FolderTree : TAddPath::Folder}}, false);
}

void TfrmMain::DropFiles(const QStringList& dropped, bool onList) {
  // A run takes no drops (it owns the list's items until it ends).
  if (dropped.isEmpty() || Converting) return;
  if (AddingFiles()) {
    pendingPasses_.push_back([this, dropped, onList] { DropFiles(dropped, onList); });
    return;
  }
  if (!onList && !PathExists()) return;
  QList<TAddPath> paths;
  for (const QString& p : dropped) {
    const QFileInfo fi(p);
    if (fi.isDir()) paths << TAddPath{p, TAddPath::Folder};
    else if (fi.exists()) paths << TAddPath{p, TAddPath::File};
  }
  if (!paths.isEmpty()) StartAddPass(paths, true);
}

void TfrmMain::StartAddPass(const QList<TAddPath>& paths, bool drop) {
  static const QString aac = PickAacEncoder();
  TAddRequest request;
  request.ProfileCell = SelectedProfileCell();
  request.Profile1 = cbxProfile1->currentIndex();
  request.Profile2 = cbxProfile2->currentIndex();
  request.Options.OutputFolder = nv::IncludeTrailingPathDelimiter(edOutPath->text());
  request.Options.CPUThreadsCount = CPUThreadsCount;
  request.Options.MultiThreadingEncoding = Options.MTE;
  request.Options.AacEncoder = aac;
  request.AutoLoadSubtitle = Options.AutoLoadSubtitle;
  dropPass_ = drop;
  failedFiles_.clear();
  settingsRefused_ = false;
  readerMissingSaid_ = false;
  LastAddNode = nullptr;
  // The window has no owner, so that it stays usable while the main window
  // is disabled; it stays on top of it.
  frmAddFile = new TfrmAddFile();
  frmAddFile->spSkinGauge1->setRange(0, int(paths.size()));
  frmAddFile->spSkinGauge1->setValue(0);
  frmAddFile->ShowFile(paths.first().Path);
  frmAddFile->move(frameGeometry().center() - frmAddFile->rect().center());
  setEnabled(false);
  frmAddFile->show();
  frmAddFile->raise();
  frmAddFile->activateWindow();
  probeJob_->Start(paths, request);
  UpdateCommands();
}

void TfrmMain::OnProbing(const QString& file) {
  if (frmAddFile) frmAddFile->ShowFile(file);
}

void TfrmMain::OnFolderListed(const QString&, int files) {
  // The folder stands for its files in the gauge.
  if (frmAddFile) frmAddFile->spSkinGauge1->setMaximum(frmAddFile->spSkinGauge1->maximum() + files - 1);
}

void TfrmMain::OnProbed(const QString& file, const std::shared_ptr<TAddResult>& r) {
  if (frmAddFile) frmAddFile->spSkinGauge1->setValue(frmAddFile->spSkinGauge1->value() + 1);
  if (!r->Ok) {
    if (!r->Detail.isEmpty()) LogMediaWords(r->Detail);
    const QString why = QString(r->Error).remove(file + ": ");
    // A reason that names the file already is the whole line. A missing
    // information reader refuses every file alike: it is said once, and
    // its files are named alone.
    QStringList lines;
    if (r->ReaderMissing) {
      if (!std::exchange(readerMissingSaid_, true)) lines << r->Error;
      lines << file;
    } else {
      lines << (why.startsWith(file) ? why : QStringLiteral("%1 (%2)").arg(file, why));
    }
    failedFiles_ << lines;
    settingsRefused_ = settingsRefused_ || r->Refused;
    if (frmAddFile) frmAddFile->lbxErrFile->addItems(lines);
    return;
  }
  TMyRec rec = std::move(r->Rec);
  // The output name is made unique against the disk and the list here, where the list lives.
  rec.OutputFileName = List->UniqueOutputFileName(rec.OutputFileName);
  rec.OutFileSet->OutputFileName = rec.OutputFileName;
  rec.Caption = nv::ChangeFileExt(nv::ExtractFileName(rec.OutputFileName), QString());
  TTaskNode* n = List->AddNode(std::move(rec));
  LastAddNode = n;
  UpdateListVisibility();
  if (dropPass_) {
    vsttree->setCurrentIndex(List->IndexOf(n));
  }
  vsttree->verticalScrollBar()->triggerAction(QAbstractSlider::SliderPageStepAdd);
}

void TfrmMain::OnProbeFinished(bool cancelled) {
  if (LastAddNode) {
    vsttree->clearSelection();
    vsttree->setCurrentIndex(List->IndexOf(LastAddNode));
    vsttree->setFocus();
  }
  UpdateListVisibility();
  if (frmAddFile && !failedFiles_.isEmpty() && !cancelled) {
    frmAddFile->hide();
    raise();
    activateWindow();
    // Files refused for another reason than their format are headed as not
    // added (each line says why): nothing was converted yet.
    frmAddFile->SetErrorMode(settingsRefused_ ? lang::Messages_AddRefused : lang::AddFile_ErrFiles);
    setEnabled(true);
    // Shown again it keeps its old place in the stack of windows: it is
    // raised above the main window once it is up.
    QTimer::singleShot(0, frmAddFile, [f = frmAddFile] {
      f->raise();
      f->activateWindow();
    });
    frmAddFile->exec();
  }
  setEnabled(true);
  delete frmAddFile;
  frmAddFile = nullptr;
  UpdateCommands();
  if (cancelled) pendingPasses_.clear();
  std::vector<std::function<void()>> next;
  next.swap(pendingPasses_);
  for (const auto& pass : next) pass();
}

int TfrmMain::RunDialog(QDialog& dialog) { return DialogHook ? DialogHook(dialog) : dialog.exec(); }

void TfrmMain::AddFilesDialog() {
  QFileDialog d(this, lang::Main_AddDialogTitle);
  nv::ui::PrepareFileDialog(d, Options.LastOpenPath);
  d.setFileMode(QFileDialog::ExistingFiles);
  const QString video = Masks(kVideoExts), audio = Masks(kAudioExts);
  const QStringList filters = {lang::Main_AllFiles + " (*)",
                               QStringLiteral("%1 (%2 %3)").arg(lang::Main_VideoAudioFiles, video, audio),
                               QStringLiteral("%1 (%2)").arg(lang::Main_VideoFiles, video),
                               QStringLiteral("%1 (%2)").arg(lang::Main_AudioFiles, audio)};
  d.setNameFilters(filters);
  const int index = Options.OpenDialogFilterIndex;  // counts from 1
  d.selectNameFilter(filters.value(index - 1, filters[1]));
  d.setViewMode(Options.OpenDialogListViewStyle == kReportStyle ? QFileDialog::Detail : QFileDialog::List);
  if (Options.OpenDialogWidth > 0 && Options.OpenDialogHeight > 0)
    d.resize(Options.OpenDialogWidth, Options.OpenDialogHeight);
  const bool confirmed = RunDialog(d) == QDialog::Accepted;
  QStringList files = confirmed ? d.selectedFiles() : QStringList();
  if (!files.isEmpty()) {
    Options.LastOpenPath = nv::IncludeTrailingPathDelimiter(nv::ExtractFileDir(files.first()));
    WriteOptionString(OptionsFile, "LastOpenPath", Options.LastOpenPath);
  }
  // The dialog's filter, size and view are kept whether it was confirmed or not.
  Options.OpenDialogFilterIndex = int(filters.indexOf(d.selectedNameFilter())) + 1;
  if (Options.OpenDialogFilterIndex < 1) Options.OpenDialogFilterIndex = index;
  Options.OpenDialogWidth = d.width();
  Options.OpenDialogHeight = d.height();
  if (d.viewMode() == QFileDialog::Detail) Options.OpenDialogListViewStyle = kReportStyle;
  else if (Options.OpenDialogListViewStyle == kReportStyle) Options.OpenDialogListViewStyle = kListStyle;
  WriteOptionInteger(OptionsFile, "OpenDialogFilterIndex", Options.OpenDialogFilterIndex);
  WriteOptionInteger(OptionsFile, "OpenDialogWidth", Options.OpenDialogWidth);
  WriteOptionInteger(OptionsFile, "OpenDialogHeight", Options.OpenDialogHeight);
  WriteOptionInteger(OptionsFile, "OpenDialogListViewStyle", Options.OpenDialogListViewStyle);
  if (!files.isEmpty()) AddFiles(files);
}

void TfrmMain::AddFolderDialog(bool recursive) {
  QFileDialog d(this,
                recursive ? lang::Main_SelectDirectoryDialogTitle1 : lang::Main_SelectDirectoryDialogTitle);
  nv::ui::PrepareFileDialog(d, Options.LastOpenDir);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly);
  if (RunDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QString dir = d.selectedFiles().first();
  Options.LastOpenDir = dir;
  WriteOptionString(OptionsFile, "LastOpenDir", dir);
  AddFolder(dir, recursive);
}

}  // namespace zentor
