// The main window's document commands: File → Open, Save settings document,
// Save complete document, the autosave of a making, the document file types
// registered at start, and a document another start hands over. The work is
// done by the document unit; this file asks the questions, shows the progress
// and moves the lists in and out.
#include <QApplication>
#include <QBuffer>
#include <QPointer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStorageInfo>
#include <QTimer>
#include <QTreeWidget>
#include <utility>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/document/AutoSave.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/QuillFonts.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/desktop/filetypes.h"
#include "platform/ui/filedialog.h"
#include "resources/quill/quillpictures.h"

namespace quill {
using nv::Format;

namespace {

const QString kSaveDocTitle = QStringLiteral("保存文档");
const QString kSaveHint = QStringLiteral(
    "保存设置文档功能可以把图片、歌曲列表等所有设置参数保存起来。%0:"
    "s保存后的文件只适用于本计算机使用，其他电脑无法正确打"
    "开。如要%0:s保存文档到其他计算机上使用，请使用“保存完整文档”进行保存。");
const QString kSaveAllHint = QStringLiteral(
    "保存完整文档功能可以把图片、歌曲列表等所有设置参数及文件%0:"
    "s完整保存起来。保存后的文件可以在其他电脑上使用。");
const QString kSaveError = QStringLiteral("保存文件错误！");
const QString kOpenError = QStringLiteral("打开文件错误！");
const QString kListsNotSaved = QStringLiteral("当前列表文件及其参数设置尚未保存，是否进行保存？");
const QString kNoRoom = QStringLiteral("%s 盘磁盘空间不足，文件无法打开。");
const QString kLoadingDocument = QStringLiteral("正在加载文件，请稍候。。。");
const QString kNotOurs = QStringLiteral("此文档文件不是 %s 保存的，因此无法打开！");
const QString kFontsReplaced =
    QStringLiteral("文档中某些文本图层包含的字体丢失。所有丢失字体已自动替换为默认字体。");
const QString kLoaded = QStringLiteral("文件载入完成。");

QString SaveFilter(bool complete) {
  return complete ? lang::fxCompleteDocument + " (*.padx)" : lang::fxSettingsDocument + " (*.pad)";
}

QString OpenFilter() {
  return lang::fxAllDocuments + " (*.pad *.padx);;" + lang::fxSettingsDocument + " (*.pad);;" +
         lang::fxCompleteDocument + " (*.padx)";
}

TRecList TreeRecords(QTreeWidget* tree) {
  TRecList list;
  for (int i = 0; i < tree->topLevelItemCount(); ++i)
    if (const PMyRec r = NodeData(tree->topLevelItem(i))) list.append(*r);
  return list;
}

}  // namespace

// Long lists of missing files are shown once, not one box per file.
QString TfrmQuill::ReportText(const QStringList& reports) {
  constexpr int kShown = 20;
  QStringList shown = reports.mid(0, kShown);
  if (reports.size() > kShown) shown << QStringLiteral("... (%1)").arg(reports.size() - kShown);
  return shown.join(QLatin1Char('\n'));
}

TDocumentContent TfrmQuill::CurrentContent() const {
  TDocumentContent c;
  c.Pictures = TreeRecords(PanelList->vsttree);
  c.Music = TreeRecords(MusicList->vsttree1);
  c.Album = AlbumWithOutputChoice();
  return c;
}

// The album settings with the output choice of this moment, which a list
// stores with them.
TAlbumSettings TfrmQuill::AlbumWithOutputChoice() const {
  TAlbumSettings a = Album;
  a.ProfileIndex = settings_.ProfileIndex;
  a.ProfileString = PicPram.Cell(TPicPram::colProfile, settings_.ProfileIndex);
  a.CustomWidth = settings_.CustomWidth;
  a.CustomHeight = settings_.CustomHeight;
  return a;
}

// ---------------------------------------------------------------- progress

void TfrmQuill::ShowSavingPanel(const QString& text, bool visible) {
  if (!gaugeSaving) {
    gaugeSaving = new QProgressBar(PanelSavingInner);
    gaugeSaving->setTextVisible(false);
    gaugeSaving->setGeometry(8, PanelSavingInner->height() - 14, PanelSavingInner->width() - 16, 8);
  }
  lblSaving->setText(text);
  lblSaving->setTextFormat(Qt::PlainText);
  gaugeSaving->setVisible(visible && TimerOpenFileProcess && TimerOpenFileProcess->isActive());
  PanelSaving->setVisible(visible);
  if (visible) PanelSaving->raise();
}

void TfrmQuill::TimerOpenFileProcessTimer() {
  lblSaving->setText(kLoadingDocument);
  // The gauge counts KiB: a document may pass what an int holds in bytes.
  if (gaugeSaving) gaugeSaving->setValue(int(UnpackedBytes / 1024));
}

// ---------------------------------------------------------------- saving

QString TfrmQuill::AskDocumentName(bool save, bool complete) {
  const QString name = state_.DocumentFileName.isEmpty()
                           ? lang::Selectfrm_MyVideoAlbum
                           : QFileInfo(state_.DocumentFileName).completeBaseName();
  QString path;
  if (dialogs_) {
    path = save ? dialogs_->GetSaveDocumentName(settings_.SDD, name, SaveFilter(complete))
                : dialogs_->GetOpenDocumentName(settings_.ODD, OpenFilter());
  } else {
    QFileDialog dlg(this);
    nv::ui::PrepareFileDialog(dlg, save ? settings_.SDD : settings_.ODD);
    dlg.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dlg.setNameFilter(save ? SaveFilter(complete) : OpenFilter());
    if (save) {
      dlg.setDefaultSuffix(complete ? "padx" : "pad");
      dlg.selectFile(name);
    }
    if (dlg.exec() == QDialog::Accepted && !dlg.selectedFiles().isEmpty()) path = dlg.selectedFiles().first();
  }
  if (path.isEmpty()) return path;
  if (save && nv::ExtractFileExt(path).isEmpty()) path += complete ? ".padx" : ".pad";
  const QString folder = nv::ExtractFilePath(QFileInfo(path).absoluteFilePath());
  (save ? settings_.SDD : settings_.ODD) = folder;
  SaveOptionsToINI(save ? "SDD" : "ODD", folder);
  return path;
}

bool TfrmQuill::SaveProjectAs(QObject* sender, bool complete) {
  if (documentBusy_) return false;
  QString target = state_.DocumentFileName;
  if (sender) {
    ShowHintDialog(QString::fromLatin1(kApplicationTitle) + " - " + kSaveDocTitle,
                   Format(complete ? kSaveAllHint : kSaveHint, QStringLiteral("\n\r\n\r\n\r")),
                   QStringLiteral("Hint"), complete ? QStringLiteral("SaveAll") : QStringLiteral("Save"));
    target = AskDocumentName(true, complete);
  }
  if (target.isEmpty()) {
    state_.SaveSucceeded = false;
    return false;
  }
  documentBusy_ = true;
  ShowSavingPanel(lang::fxSaving, true);
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const TDocumentSaveResult r =
      SaveProjectDocument(CurrentContent(), target, complete, state_.WorkBaseFolder + "NVTmp2/");
  ShowSavingPanel(QString(), false);
  documentBusy_ = false;
  if (!r.Reports.isEmpty()) {
    mmoLog->appendPlainText(r.Reports.join(QLatin1Char('\n')));
    Prompts().Warning(ReportText(r.Reports));
  }
  if (!r.Ok) {
    mmoLog->appendPlainText(r.Error);
    Prompts().Error(kSaveError + QLatin1Char('\n') + r.Error);
    state_.SaveSucceeded = false;
    return false;
  }
  state_.DocumentFileName = target;
  state_.ProjectModified = false;
  return true;
}

bool TfrmQuill::menuSaveDocClick(QObject* sender) { return SaveProjectAs(sender, false); }
bool TfrmQuill::menuSaveDoc1Click(QObject* sender) { return SaveProjectAs(sender, true); }

void TfrmQuill::StartAutoSave() {
  if (state_.DataFolder.isEmpty()) return;
  // The lists are copied here, on the GUI thread; the thread writes the copy.
  QPointer<QPlainTextEdit> log = mmoLog;
  TAutoSaveList::Start(CurrentContent(), state_.DataFolder, [log](const TDocumentSaveResult& r) {
    // Runs on the autosave thread: the log is reached through the GUI thread.
    if (r.Ok) return;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [log, error = r.Error] {
          if (log) log->appendPlainText(error);
        },
        Qt::QueuedConnection);
  });
}

// ---------------------------------------------------------------- opening

// False when the open is to end: cancelled, or a wanted save failed.
bool TfrmQuill::AskToSaveBeforeOpen() {
  if (!state_.DocumentFileName.isEmpty() && state_.ProjectModified) {
    switch (Prompts().Ask(Format(lang::fxDocumentModified, QFileInfo(state_.DocumentFileName).fileName()),
                          true)) {
      case TAnswer::Cancel: return false;
      case TAnswer::No: return true;
      case TAnswer::Yes:
        state_.SaveSucceeded = true;
        return SaveProjectAs(nullptr, IsCompleteDocument(state_.DocumentFileName));
    }
  } else if (state_.DocumentFileName.isEmpty() && ListsHaveItems()) {
    switch (Prompts().Ask(kListsNotSaved, true)) {
      case TAnswer::Cancel: return false;
      case TAnswer::No: return true;
      case TAnswer::Yes: state_.SaveSucceeded = true; return SaveProjectAs(Menus->menuSaveDoc, false);
    }
  }
  return true;
}

bool TfrmQuill::menuOpenDocClick(QObject* sender) {
  if (!ListsCanBeReplaced()) return false;
  // Unsaved work is asked about only when the user or a second instance asked.
  if ((sender || state_.OpenedFromInstance) && !AskToSaveBeforeOpen()) return false;
  const QString path = sender ? AskDocumentName(false, false) : state_.PendingDocumentName;
  if (path.isEmpty()) return false;

  const bool complete = IsCompleteDocument(path);
  TDocumentOpenRequest rq;
  rq.Path = path;
  rq.UnpackRoot = state_.WorkBaseFolder + kUnpackFolderName + "/";
  rq.Pictures = ListReadContext(true, 0);
  rq.Music = ListReadContext(false, 0);
  UnpackedBytes = 0;
  rq.Progress = [this](int64_t n) {
    UnpackedBytes = n;
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  };

  if (complete) {
    if (!TimerOpenFileProcess) {
      TimerOpenFileProcess = new QTimer(this);
      TimerOpenFileProcess->setInterval(100);
      connect(TimerOpenFileProcess, &QTimer::timeout, this, &TfrmQuill::TimerOpenFileProcessTimer);
    }
    TimerOpenFileProcess->start();
  }
  documentBusy_ = true;
  ShowSavingPanel(complete ? kLoadingDocument : lang::fxSaving, true);
  if (gaugeSaving) gaugeSaving->setMaximum(int(std::max<int64_t>(1, QFileInfo(path).size() / 1024)));
  QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  const TDocumentOpenResult r = OpenProjectDocument(rq);
  if (TimerOpenFileProcess) TimerOpenFileProcess->stop();
  ShowSavingPanel(QString(), false);
  documentBusy_ = false;

  if (!r.Ok) {
    mmoLog->appendPlainText(r.Error);
    if (!r.LogLine.isEmpty()) mmoLog->appendPlainText(r.LogLine);
    if (r.Pictures.NotPicture) {
      RefuseNonPictureList();
      return false;
    }
    // The lists stay as they were.
    if (r.NoRoom) {
      QString where = QStorageInfo(rq.UnpackRoot).rootPath();
      if (where.isEmpty()) where = rq.UnpackRoot;
      Prompts().Error(Format(kNoRoom, where));
    } else {
      Prompts().Error(kOpenError + QLatin1Char('\n') + r.Error);
    }
    return false;
  }
  ShowOpenedDocument(path, r);
  return !r.PicturesRefused;
}

void TfrmQuill::ShowOpenedDocument(const QString& path, const TDocumentOpenResult& r) {
  ClearLists(nullptr);
  ShowListRead(r.Pictures, true);
  ShowListRead(r.Music, false);
  // The earlier document's files go once nothing names them any more.
  if (!unpackFolder_.isEmpty()) RemoveUnpackFolder(unpackFolder_);
  unpackFolder_ = r.UnpackFolder;

  // Each list has shown its own reports.
  if (r.PicturesRefused) {
    // A later save must not overwrite the newer document with what was read.
    Prompts().Error(Format(kNotOurs, QString::fromLatin1(kApplicationTitle)));
    state_.DocumentFileName.clear();
  } else {
    state_.DocumentFileName = path;
    mmoLog->appendPlainText(kLoaded);
  }
  state_.ProjectModified = false;
}

// ---------------------------------------------------------------- file types

void TfrmQuill::RegisterDocumentTypes() {
  // Nothing of the user's desktop is touched by windows that are not shown
  // to anyone (tests, the offscreen platform).
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  nv::desktop::FileTypeSetup s;
  s.PackageName = QStringLiteral("norvane-quillet");
  s.AppName = QString::fromLatin1(kApplicationTitle);
  s.Executable = QCoreApplication::applicationFilePath();
  s.SiblingDesktopIds = {QStringLiteral("norvane-lirova.desktop"), QStringLiteral("norvane-pellora.desktop")};
  auto png = [](const char* name) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    nv::res::QuillPicture(QString::fromLatin1(name))
        .scaled(48, 48, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .save(&buffer, "PNG");
    return bytes;
  };
  s.Types = {{"application/x-norvane-pad", "*.pad", lang::fxSettingsDocument, png("Menu16x16Save")},
             {"application/x-norvane-padx", "*.padx", lang::fxCompleteDocument, png("Menu16x16Save1")}};
  nv::desktop::FillXdgFolders(s);
  const nv::desktop::FileTypeResult r = nv::desktop::RegisterFileTypes(s);
  // A type that cannot be registered is no reason to bother the user.
  if (!r.Problems.isEmpty()) mmoLog->appendPlainText(r.Problems.join(QLatin1Char('\n')));
}

// ---------------------------------------------------------------- handed over

// A document can replace the lists only while nothing else holds them: no
// box or dialog waiting for an answer (the request arrives inside its event
// loop), no batch being added, no open, save or run going on.
bool TfrmQuill::ListsCanBeReplaced() const {
  return !QApplication::activeModalWidget() && !Opening && !documentBusy_ && !Converting;
}

qint64 TfrmQuill::WMOpenDocument(const QString& path) {
  qint64 taken = 0;
  if (state_.NoModalWindow) {
    state_.PendingDocumentName = path;
    if (path.isEmpty() || !QFileInfo(path).isFile()) return 0;
    // Answered now and opened from the event loop: opening may ask about
    // unsaved work and show dialogs, which never run inside the message.
    QTimer::singleShot(0, this, [this, path] { OpenHandedDocument(path); });
    taken = 1;
  }
  raise();
  activateWindow();
  return taken;
}

void TfrmQuill::OpenHandedDocument(const QString& path) {
  if (!state_.NoModalWindow) return;  // an editor or a run came first: ignored
  if (!ListsCanBeReplaced()) {
    // Opened as soon as the box is answered or the batch is in.
    DeferDocument(path);
    return;
  }
  emit DocumentHandedOver(path);
  state_.PendingDocumentName = path;
  state_.OpenedFromInstance = true;
  const bool ok = menuOpenDocClick(nullptr);
  state_.OpenedFromInstance = false;
  if (ok) state_.DocumentFileName = path;
}

void TfrmQuill::DeferDocument(const QString& path) {
  deferredDocument_ = path;
  if (!deferTimer_) {
    deferTimer_ = new QTimer(this);
    deferTimer_->setInterval(200);
    connect(deferTimer_, &QTimer::timeout, this, [this] {
      if (!ListsCanBeReplaced()) return;
      deferTimer_->stop();
      OpenHandedDocument(std::exchange(deferredDocument_, QString()));
    });
  }
  deferTimer_->start();
}

}  // namespace quill
