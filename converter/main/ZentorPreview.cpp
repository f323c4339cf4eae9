// The main window's preview group: plays the focused item in a small panel,
// shows and seeks its position, and saves the picture on screen as a
// snapshot in the snapshot folder.
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPainter>
#include <QSlider>
#include <QStorageInfo>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <cmath>

#include "converter/core/Languages.h"
#include "converter/core/RunTexts.h"
#include "converter/core/ScriptWriter.h"
#include "converter/core/Snapshot.h"
#include "converter/core/Subtitles.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/desktop/shell.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"
#include "platform/media/sounddevice.h"
#include "platform/ui/filedialog.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

namespace {

const QString kZeroTime = QStringLiteral("0:00:00 / 0:00:00");
const QString kStoppedTime = QStringLiteral("00:00 / 00:00");

// The waiting picture: a ring of dots, one of them lit, turning.
QImage WaitPicture(QSize size, int phase) {
  QImage img(size, QImage::Format_RGB32);
  img.fill(QColor(0x0c, 0x0e, 0x12));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(Qt::NoPen);
  const QPointF c(size.width() / 2.0, size.height() / 2.0);
  for (int i = 0; i < 8; ++i) {
    const double a = i * M_PI / 4;
    // Each of the 8 dots sits 45° further round a circle of radius 18 around the centre, and its
    // alpha falls by 28 for each step it lags the phase. With phase 3, dot 3 has age 0 and alpha
    // 255, dot 2 has age 1 and alpha 227, and dot 4 has age 7 and alpha 59, so the lit dot appears
    // to turn as the phase grows.
    const int age = (phase - i + 8) % 8;
    p.setBrush(QColor(0x4a, 0x90, 0xd9, 255 - age * 28));
    p.drawEllipse(c + QPointF(18 * std::cos(a), 18 * std::sin(a)), 4, 4);
  }
  return img;
}

// True while the left button is held anywhere in the application; FFPlayerPosition uses it to keep
// position reports from pulling the slider out from under a click or drag.
bool PrimaryButtonDown() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

}  // namespace

void TfrmMain::CreatePreview() {
  // The picture panel, the cover with the idle and waiting pictures over it,
  // the position line and slider, the four buttons.
  const QRect screen(8, 18, 220, 124);
  // The player view and the cover label share one rectangle; the cover is raised so it hides the
  // player view until FFPlayerFileOpen hides it.
  PanelDisplay = new nv::TPlayerView(gbPreview);
  PanelDisplay->setObjectName("PanelDisplay");
  PanelDisplay->setGeometry(screen);
  ImagePreview->setGeometry(screen);
  ImagePreview->setScaledContents(true);
  ImagePreview->raise();
  Label1 = new QLabel(kZeroTime, gbPreview);
  Label1->setObjectName("Label1");
  Label1->setGeometry(8, 143, 220, 16);
  Label1->setAlignment(Qt::AlignCenter);
  Label1->setTextFormat(Qt::PlainText);
  spSkinSlider1 = new QSlider(Qt::Horizontal, gbPreview);
  spSkinSlider1->setObjectName("spSkinSlider1");
  spSkinSlider1->setGeometry(8, 160, 220, 20);
  // The range is empty until a file opens; FFPlayerFileOpen then sets the maximum to the slider's
  // width in pixels.
  spSkinSlider1->setRange(0, 0);
  spSkinSlider1->setSingleStep(5);
  spSkinSlider1->setPageStep(5);
  // Created here; UpdatePreviewCommands and StopPreview return early while it does not exist yet.
  FFPlayer = new nv::TFFPlayer(this);
  waitTimer_ = new QTimer(this);
  // At one tick per 100 ms and one dot per tick, a full turn of the eight dots takes 800 ms;
  // btnPlayClick starts the timer, while ShowIdlePicture and FFPlayerFileOpen stop it.
  waitTimer_->setInterval(100);
  connect(waitTimer_, &QTimer::timeout, this, [this] {
    ImagePreview->setPixmap(QPixmap::fromImage(WaitPicture(ImagePreview->size(), ++waitPhase_)));
  });

  pupmenuSnapshop = new QMenu(this);
  pupmenuSnapshop->setObjectName("pupmenuSnapshop");
  // The two actions start without text; UpdatePreviewLanguage gives them their captions.
  pupmenuOpenfolder = pupmenuSnapshop->addAction(QString());
  pupmenuSeletimgfolder = pupmenuSnapshop->addAction(QString());

  connect(FFPlayer, &nv::TFFPlayer::FileOpen, this, &TfrmMain::FFPlayerFileOpen);
  connect(FFPlayer, &nv::TFFPlayer::PositionChanged, this, &TfrmMain::FFPlayerPosition);
  connect(FFPlayer, &nv::TFFPlayer::StateChanged, this, &TfrmMain::FFPlayerState);
  connect(FFPlayer, &nv::TFFPlayer::OpenFailed, this, &TfrmMain::FFPlayerOpenFailed);
  connect(btnPlay, &QToolButton::clicked, this, &TfrmMain::btnPlayClick);
  connect(btnStopPlay, &QToolButton::clicked, this, &TfrmMain::btnStopPlayClick);
  connect(btnSnapShot, &QToolButton::clicked, this, &TfrmMain::btnSnapShotClick);
  connect(btnSnapshotFolder, &QToolButton::clicked, this, [this] {
    raise();
    activateWindow();
    pupmenuSnapshop->popup(btnSnapshotFolder->mapToGlobal(QPoint(0, btnSnapshotFolder->height())));
  });
  connect(pupmenuOpenfolder, &QAction::triggered, this, &TfrmMain::pupmenuOpenfolderClick);
  connect(pupmenuSeletimgfolder, &QAction::triggered, this, &TfrmMain::pupmenuSeletimgfolderClick);
  // While UserMove is true, FFPlayerPosition leaves the slider value alone and each drag step
  // seeks at once; release seeks once more to the final value and clears the flag.
  connect(spSkinSlider1, &QSlider::sliderPressed, this, [this] { UserMove = true; });
  connect(spSkinSlider1, &QSlider::sliderMoved, this, [this](int v) {
    if (UserMove) PreviewSeekTo(v);
  });
  connect(spSkinSlider1, &QSlider::sliderReleased, this, [this] {
    if (UserMove) PreviewSeekTo(spSkinSlider1->value());
    UserMove = false;
  });
  // A click beside the handle or a key moves the value: that seeks too.
  connect(spSkinSlider1, &QSlider::actionTriggered, this, [this](int action) {
    // actionTriggered comes before the slider applies the step, so the zero-delay timer reads the
    // value only after it has changed; drags are left to sliderMoved.
    if (action != QAbstractSlider::SliderMove)
      QTimer::singleShot(0, this, [this] { PreviewSeekTo(spSkinSlider1->value()); });
  });
  for (QWidget* w : std::initializer_list<QWidget*>{btnPlay, btnStopPlay, btnSnapShot, btnSnapshotFolder})
    w->setProperty("later", false);
  // Until the player reports a state, only the folder menu is usable; Stop and Snapshot wait for
  // playback.
  SetCommandEnabled(btnSnapshotFolder, true);
  SetCommandEnabled(btnStopPlay, false);
  SetCommandEnabled(btnSnapShot, false);
}

void TfrmMain::UpdatePreviewLanguage() {
  pupmenuOpenfolder->setText(lang::Main_Open_Imageoutput_folder);
  pupmenuSeletimgfolder->setText(lang::Main_Selete_Imageoutput_folder);
  btnStopPlay->setToolTip(lang::Hint_StopPreHint);
  btnSnapShot->setToolTip(lang::Hint_SnapShotHint);
  btnSnapshotFolder->setToolTip(lang::Hint_OpenSnapShoHint);
  // The Play button is reset to its play face, with its tooltip in the new language.
  SetPlayPicture(false);
}

void TfrmMain::SetPlayPicture(bool pause) {
  btnPlay->setText(QString::fromUtf8(pause ? "❚❚" : "▶"));
  btnPlay->setToolTip(pause ? lang::Hint_PausePreHint : lang::Hint_PlayHint);
  // The property records which face shows; btnPlayClick and UpdatePreviewCommands read it to tell
  // a pause request from an open.
  btnPlay->setProperty("pausePicture", pause);
}

void TfrmMain::ShowIdlePicture() {
  // The timer is stopped first so that its next tick cannot paint the waiting picture over the
  // idle one; callers show the cover themselves.
  waitTimer_->stop();
  ImagePreview->setPixmap(QPixmap::fromImage(nv::res::ZentorPicture("Previewimage")));
}

// Null when the tree has no current item.
TTaskNode* TfrmMain::FocusedNode() const { return List->Node(vsttree->currentIndex()); }

bool TfrmMain::PlayRule() const {
  const TTaskNode* n = FocusedNode();
  // Play needs no open still pending, exactly one selected item, a focused item whose ImageIndex
  // is not 0 and whose FileType is not 2, and no run in progress.
  return !PreviewOpenning && SelectedNodes().size() == 1 && n && n->Rec.ImageIndex != 0 &&
         n->Rec.FileType != 2 && !Converting;
}

void TfrmMain::UpdatePreviewCommands() {
  if (!FFPlayer) return;
  // A paused player counts as playing here. If the selection grows to two items while a file
  // plays, PlayRule fails, but the pause face keeps Play enabled so the playback can still be
  // paused.
  const bool playing = FFPlayer->Opened() && FFPlayer->State() != nv::TFFPlayer::psStop;
  // Pause stays possible while the focused item plays, whatever the rule says.
  SetCommandEnabled(btnPlay, PlayRule() || (playing && btnPlay->property("pausePicture").toBool()));
}

void TfrmMain::PreviewOpenDVD() {
  // The sound device is linked with the program: only whether it opens is
  // asked, once.
  if (!soundChecked_) {
    // The flag is set before the call, and the call's result is not kept.
    soundChecked_ = true;
    nv::SoundDeviceAvailable();
  }
}

QString TfrmMain::PreviewFileName(TTaskNode* n, QString* error) {
  TMyRec& r = n->Rec;
  // Other items play their output set's file, or their input file when they have no output set;
  // only merged and trimmed items need a script. An empty return means the script could not be
  // written, with the reason in error.
  if (r.ImageIndex != nkMerged && r.ImageIndex != nkTrimmed)
    return r.OutFileSet ? r.OutFileSet->FileName : r.InputFileName;
  // Merged and trimmed items play through their script, written for a copy
  // so that the item itself stays as it is.
  if (!previewNames_) previewNames_ = std::make_unique<TScriptNames>();
  if (!previewCopies_) previewCopies_ = std::make_unique<TSubtitleCopies>(TempFolder);
  TScriptContext ctx;
  ctx.ProgramFolder = ProgramFolder;
  ctx.TempFolder = TempFolder;
  ctx.AVSMemoryMax = AVSMemoryMax(GetMemorySize(), 1);
  TSubtitleCopies* copies = previewCopies_.get();
  // The callback holds a raw pointer; previewCopies_ keeps owning the object.
  ctx.SetStyleFile = [copies](const TOutFileSet& o, int mode) { return copies->SetStyleFile(o, mode); };
  TMyRec rec;
  rec.ImageIndex = r.ImageIndex;
  rec.Caption = r.Caption;
  rec.InputFileName = r.InputFileName;
  // The copy gets a deep copy of the item's output set, or a default one when the item has none.
  rec.OutFileSet = std::make_unique<TOutFileSet>(r.OutFileSet ? *r.OutFileSet : TOutFileSet());
  if (r.ImageIndex == nkTrimmed) {
    std::vector<const TMyRec*> kept;
    // The children are passed in tree order, as read-only kept sections for a trim and as parts
    // for a merge.
    for (const auto& c : n->Children) kept.push_back(&c->Rec);
    return WriteTrimScript(rec, kept, ctx, *previewNames_, error);
  }
  std::vector<TMyRec*> parts;
  for (const auto& c : n->Children) parts.push_back(&c->Rec);
  return WriteMergeScript(rec, parts, ctx, *previewNames_, error);
}

void TfrmMain::btnPlayClick() {
  TTaskNode* n = FocusedNode();
  if (!n) return;
  // Pause or play on.
  if (FFPlayer->Opened() &&
      (btnPlay->property("pausePicture").toBool() || FFPlayer->State() == nv::TFFPlayer::psPause)) {
    // A file that is open and playing (pause face) or paused toggles here; nothing is reopened.
    FFPlayer->TogglePause();
    return;
  }
  if (!PlayRule()) return;
  FFPlayer->Deinterlace = true;
  // Play stays disabled and PreviewOpenning stays set until FFPlayerFileOpen or a failure clears
  // it, so PlayRule refuses a second open meanwhile. PlayID lets FFPlayerPosition notice when the
  // focus moves to another item.
  SetCommandEnabled(btnPlay, false);
  PreviewOpenning = true;
  PlayID = n->Rec.Id;
  QString error;
  const QString file = PreviewFileName(n, &error);
  if (file.isEmpty()) {
    PreviewOpenning = false;
    ShowPreviewFailure(error);
    return;
  }
  // A refusal at once goes through the same handler as the player's later OpenFailed signal.
  if (!FFPlayer->TryOpen(file, PanelDisplay)) {
    PreviewOpenning = false;
    FFPlayerOpenFailed(FFPlayer->LastErrMsg());
    return;
  }
  waitTimer_->start();
  // The first waiting frame is drawn now rather than at the first timer tick 100 ms later.
  ImagePreview->setPixmap(QPixmap::fromImage(WaitPicture(ImagePreview->size(), waitPhase_)));
  ImagePreview->show();
  // A non-empty tooltip marks the last failure reason, which StopPreview clears.
  Label1->setToolTip(QString());
  // A plain file item plays the audio track chosen for it.
  if (n->Rec.ImageIndex == nkFile && cboAudio->count() > 0) ApplyAudioChoiceToPreview();
}

void TfrmMain::ApplyAudioChoiceToPreview() {
  QStringList entries;
  for (int i = 0; i < cboAudio->count(); ++i) entries << cboAudio->itemText(i);
  const TTaskNode* n = FocusedNode();
  const QString profile = n && n->Rec.OutFileSet ? n->Rec.OutFileSet->ProfileStr : QString();
  const bool subtitle = n && n->Rec.OutFileSet && n->Rec.OutFileSet->SubtitleEnabled;
  const TAudioMap m = GetAudioMapOptions(profile, subtitle, cboAudio->currentIndex(), entries);
  // A non-empty refusal leaves the player's mute and stream as they are; otherwise the stream
  // switches only when a preview stream index is given.
  if (!m.refusal.isEmpty()) return;
  FFPlayer->SetMute(m.mute);
  if (m.previewStream >= 0) {
    FFPlayer->SetAudioStream(m.previewStream);
    FFPlayer->UpdateScreenPosition();
  }
}

void TfrmMain::btnStopPlayClick() { StopPreview(); }

void TfrmMain::StopPreview() {
  if (!FFPlayer) return;
  // The cover always returns with the idle picture. The player is stopped when Stop is enabled or
  // a file is open, and clearing PreviewOpenning lets Play open again even when an open was still
  // pending.
  ShowIdlePicture();
  ImagePreview->show();
  if (btnStopPlay->isEnabled() || FFPlayer->Opened()) {
    FFPlayer->Stop(true);
    PreviewOpened = false;
    SetPlayPicture(false);
    Label1->setText(kZeroTime);
    spSkinSlider1->setValue(0);
    SetCommandEnabled(btnStopPlay, false);
  }
  if (!Label1->toolTip().isEmpty()) {  // why the last file did not play
    Label1->setText(kZeroTime);
    Label1->setToolTip(QString());
  }
  PreviewOpenning = false;
  UpdatePreviewCommands();
}

void TfrmMain::FFPlayerFileOpen(qint64 duration, int, int) {
  // A script's graph does not know its length: the item does.
  const TTaskNode* n = FocusedNode();
  // For example, a script that reports duration 0 while the focused item is still the one played
  // takes the item's InputLength; if the focus has moved, the length becomes 0 and the slider
  // stays still.
  FDuration = duration > 0 ? duration : (n && n->Rec.Id == PlayID ? n->Rec.InputLength : 0);
  FFPlayer->SetSubtitleStream(-1);
  // Each pixel of the slider is one step: a 220-pixel slider gets the range 0 to 220.
  spSkinSlider1->setRange(0, std::max(0, spSkinSlider1->width()));
  PreviewOpenning = false;
  waitTimer_->stop();
  ImagePreview->hide();
  SetCommandEnabled(btnPlay, true);
}

void TfrmMain::FFPlayerOpenFailed(const QString& message) {
  // In the language of the texts; the player's own words go to the log.
  if (!message.isEmpty()) LogMediaWords(message);
  // A known error code gives a translated text; when it has none, the player's message is shown as
  // it is.
  const QString why = MediaErrorText(FFPlayer->LastErrCode());
  ShowPreviewFailure(why.isEmpty() ? message : why);
}

void TfrmMain::ShowPreviewFailure(const QString& message) {
  // Said in the preview's own line; Play stays enabled for another try.
  PreviewOpenning = false;
  ShowIdlePicture();
  ImagePreview->show();
  const QString text = message.isEmpty() ? lang::Messages_CannotPlay : message;
  // The label shows the text cut in the middle to its width; the tooltip keeps the whole text,
  // which also marks the failure for StopPreview.
  Label1->setText(Label1->fontMetrics().elidedText(text, Qt::ElideMiddle, Label1->width()));
  Label1->setToolTip(text);
  SetCommandEnabled(btnStopPlay, false);
  UpdatePreviewCommands();
}

void TfrmMain::FFPlayerPosition(qint64 us) {
  Label1->setText(GetTimeStr(us, 0) + " / " + GetTimeStr(FDuration, 0));
  // The time text updates on every report, but the slider moves only for a known position and
  // duration while no mouse button is held and no drag is going on.
  if (us >= 0 && FDuration > 0 && !PrimaryButtonDown() && !UserMove)
    spSkinSlider1->setValue(SliderValue(us, FDuration, spSkinSlider1->maximum()));
  const TTaskNode* n = FocusedNode();
  // When the focus has left the played item, or no item has focus, playback stops.
  if (!n || n->Rec.Id != PlayID) StopPreview();
}

void TfrmMain::FFPlayerState(int state) {
  using P = nv::TFFPlayer;
  // Cleared on every state and set again only for psStop.
  PreviewStoped = false;
  // For every state except psStop, the waiting animation stops and the cover gets the idle
  // picture.
  if (state != P::psStop) ShowIdlePicture();
  if (!FocusedNode()) {
    for (QWidget* b : std::initializer_list<QWidget*>{btnPlay, btnStopPlay, btnSnapShot})
      SetCommandEnabled(b, false);
    StopPreview();
    return;
  }
  switch (state) {
    case P::psPlay:
    case P::psResume:
      SetPlayPicture(true);
      for (QWidget* b : std::initializer_list<QWidget*>{btnPlay, btnStopPlay, btnSnapShot})
        SetCommandEnabled(b, true);
      break;
    case P::psPause:
      SetPlayPicture(false);
      SetCommandEnabled(btnStopPlay, true);
      SetCommandEnabled(btnSnapShot, true);
      // The pause face goes back to the play face; Play is enabled only if the rule allows a new
      // open or resume.
      SetCommandEnabled(btnPlay, PlayRule());
      break;
    case P::psStep: break;
    case P::psStop:
    case P::psEnd:
      // Stop and end share these steps; the slider is repainted at once so that it shows 0 without
      // waiting for the next paint.
      PreviewOpened = true;
      SetCommandEnabled(btnStopPlay, false);
      SetPlayPicture(false);
      SetCommandEnabled(btnPlay, PlayRule());
      SetCommandEnabled(btnSnapShot, false);
      Label1->setText(kStoppedTime);
      spSkinSlider1->setValue(0);
      spSkinSlider1->repaint();
      if (state == P::psStop) {
        PreviewStoped = true;
      } else {
        // The file stands paused at its start; Play goes on from there.
        FFPlayer->Seek(0, P::sfBackward | P::sfAnyFrame);
        FFPlayer->TogglePause();
      }
      break;
  }
}

void TfrmMain::PreviewSeekTo(int value) {
  // A negative position is ignored, as is any seek while no file is open.
  const int64_t us = SliderPosition(value, spSkinSlider1->maximum(), FDuration);
  if (us >= 0 && FFPlayer->Opened()) FFPlayer->Seek(us);
}

void TfrmMain::btnSnapShotClick() {
  const QString folder = Options.ImgOPP;
  // A folder that is unset or no longer a directory sends the user to the options rather than
  // saving anywhere.
  if (folder.isEmpty() || !QFileInfo(folder).isDir()) {
    ShowError(lang::Dialog_InvalidSnapshotDir);
    btnOptionsClick(1);  // the folders' page
    return;
  }
  const QImage picture = FFPlayer->CurrentFrame();
  const TTaskNode* n = FocusedNode();
  // No picture or no focused item means nothing is saved and no message is shown.
  if (picture.isNull() || !n) return;
  const QString name =
      GetSaveImageFile(folder, n->Rec.InputFileName, n->Rec.Caption, SnapshotExtension(Options.ImageFormats));
  QString error;
  if (!SaveSnapshot(picture, name, Options.ImageFormats, &error)) {
    ShowError(error);
    return;
  }
  // Kept only after a successful save.
  LastSnapshot = name;
}

void TfrmMain::pupmenuOpenfolderClick() {
  // A set hook takes the place of the desktop shell.
  if (OpenFolderHook) OpenFolderHook(Options.ImgOPP);
  else nv::desktop::ShellOpen(QUrl::fromLocalFile(Options.ImgOPP));
}

void TfrmMain::pupmenuSeletimgfolderClick() {
  QFileDialog d(this, lang::Main_SelectSnapShotDialogTitle);
  nv::ui::PrepareFileDialog(d, Options.ImgOPP);
  d.setFileMode(QFileDialog::Directory);
  d.setOption(QFileDialog::ShowDirsOnly);
  // A cancel, or an accept with nothing selected, leaves the folder as it was.
  if (RunDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  ChooseSnapshotFolder(d.selectedFiles().first());
}

void TfrmMain::ChooseSnapshotFolder(const QString& chosen) {
  const QFileInfo fi(chosen);
  if (!fi.isDir()) {
    ShowError(lang::Dialog_InvalidSnapshotDir);
    return;
  }
  // For example, "/data/shots/../pics" becomes "/data/pics".
  const QString dir = QDir::cleanPath(fi.absoluteFilePath());
  const QStorageInfo volume(dir);
  // Folders on iso9660 or udf volumes are refused with a message, and the setting stays unchanged.
  if (volume.fileSystemType() == "iso9660" || volume.fileSystemType() == "udf") {
    const QString text = QStringLiteral("Output folder cannot be located in CD-ROM.");
    if (MessageHook) MessageHook(text);
    else QMessageBox(QMessageBox::Information, kApplicationTitle, text, QMessageBox::Ok, this).exec();
    return;
  }
  // The option in memory ends with a slash; the value written to the options file does not.
  Options.ImgOPP = dir + "/";
  WriteOptionString(OptionsFile, "ImgOPP", dir);
}

}  // namespace zentor
