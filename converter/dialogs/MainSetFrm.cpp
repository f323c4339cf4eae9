/*
 * Builds a fixed-size two-tab options dialog, fills it from the main window's values reached
 * through TMainSetTarget, and writes the choices back when OK is pressed. The constructor lays out
 * every widget and then calls FormCreate, which sets the captions through UpdateLanguage, sizes
 * each label-and-list pair and loads the stored values. The folder buttons go through PickFolder
 * and Message, which tests can answer through the ChooseFolder and MessageHook hooks. The snapshot
 * folder is stored as soon as it is picked. Every close passes FormCloseQuery: from OK it can
 * refuse to close, and on any other close done runs it only to take over the folders that exist.
 */
#include "converter/dialogs/MainSetFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <algorithm>

#include "converter/core/Languages.h"
#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/ui/filedialog.h"

namespace zentor {

namespace {

// Upper bound of the encoder-count list. Item indices run 0-19 for counts 1-20, so an index is
// always the count minus one.
constexpr int kMaxEncoders = 20;

// An empty path never counts as a folder, so an empty field fails the OK check.
bool IsFolder(const QString& path) { return !path.isEmpty() && QFileInfo(path).isDir(); }

}  // namespace

// t_ is a copy of the target struct, but its pointer members still refer to the main window's
// values. Edits made through them land there directly, while OptionsFile and CPUThreadsCount are
// plain copies.
TfrmMainSet::TfrmMainSet(const TMainSetTarget& target, QWidget* owner) : QDialog(owner), t_(target) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(470, 370);
  spSkinPageControl1 = new QTabWidget(this);
  spSkinPageControl1->setGeometry(8, 8, 454, 314);

  auto* cpu = new QWidget;
  spSkinPageControl1->addTab(cpu, QStringLiteral("CPU"));
  gbPriority = new QGroupBox(cpu);
  gbPriority->setGeometry(10, 10, 430, 120);
  rgThreadPriority = new QButtonGroup(this);
  // Button ids 0-2 stand for the stored priorities 2-4. FormCreate subtracts 2 when loading and
  // btnOKClick adds 2 when saving.
  for (int i = 0; i < 3; ++i) {
    auto* r = new QRadioButton(gbPriority);
    r->setGeometry(16, 26 + i * 28, 400, 24);
    rgThreadPriority->addButton(r, i);
  }
  lblProcesses = new QLabel(cpu);
  ThreadMode = new QComboBox(cpu);
  // Item i holds the count i+1. FormCreate may relabel one item as the recommended count.
  for (int i = 1; i <= kMaxEncoders; ++i) ThreadMode->addItem(QString::number(i));

  auto* general = new QWidget;
  // The tab caption starts empty and is filled by UpdateLanguage, which sets only tab 1. Tab 0
  // keeps its fixed caption.
  spSkinPageControl1->addTab(general, QString());
  lblAfterDone = new QLabel(general);
  cmbAfterConversionDone = new QComboBox(general);
  // Six blank items whose texts UpdateLanguage fills in. The item index itself is the stored
  // AfterDone value.
  for (int i = 0; i < 6; ++i) cmbAfterConversionDone->addItem(QString());
  gbOutput = new QGroupBox(general);
  gbOutput->setGeometry(8, 40, 434, 112);
  lblOutputAVFolder = new QLabel(gbOutput);
  lblOutputAVFolder->setGeometry(10, 20, 410, 18);
  edOutPath = new QLineEdit(gbOutput);
  edOutPath->setObjectName("edOutPath");
  // The field is read-only, so the folder changes only through the "..." button, which checks the
  // pick first.
  edOutPath->setReadOnly(true);
  edOutPath->setGeometry(10, 40, 362, 24);
  spSkinButton1 = new QPushButton(QStringLiteral("..."), gbOutput);
  spSkinButton1->setGeometry(378, 40, 46, 24);
  lblSnapshotFolder = new QLabel(gbOutput);
  lblSnapshotFolder->setGeometry(10, 66, 410, 18);
  edSnapshot = new QLineEdit(gbOutput);
  edSnapshot->setObjectName("edSnapshot");
  edSnapshot->setReadOnly(true);
  edSnapshot->setGeometry(10, 84, 362, 24);
  spSkinButton2 = new QPushButton(QStringLiteral("..."), gbOutput);
  spSkinButton2->setGeometry(378, 84, 46, 24);
  gbFormats = new QGroupBox(general);
  gbFormats->setGeometry(8, 156, 434, 50);
  rgImageFormats = new QButtonGroup(this);
  // A button's id is its index in this list, and that id is what gets stored as ImageFormats.
  const char* formats[] = {"BMP", "JPEG", "GIF", "PNG", "TIFF", "HDP"};
  for (int i = 0; i < 6; ++i) {
    auto* r = new QRadioButton(QString::fromLatin1(formats[i]), gbFormats);
    r->setGeometry(10 + i * 70, 20, 68, 24);
    rgImageFormats->addButton(r, i);
  }
  chkAutoOpt = new QCheckBox(general);
  chkAutoOpt->setGeometry(10, 210, 432, 22);
  chbAutoLoadSubtitle = new QCheckBox(general);
  chbAutoLoadSubtitle->setGeometry(10, 234, 432, 22);
  chbRealTimePreview = new QCheckBox(general);
  chbRealTimePreview->setGeometry(10, 258, 432, 22);
  // Carried through unchanged, never shown.
  chbCheckNewVer = new QCheckBox(general);
  chbCheckNewVer->hide();
  chbMultiThreadingEncoding = new QCheckBox(general);
  chbMultiThreadingEncoding->hide();

  btnOK = new QPushButton(this);
  btnOK->setGeometry(290, 332, 80, 28);
  // The default button. A plain Enter in the dialog presses OK and goes through the folder check.
  btnOK->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setGeometry(380, 332, 80, 28);
  connect(btnOK, &QPushButton::clicked, this, &TfrmMainSet::btnOKClick);
  // reject ends in the done override, so Cancel and the close box still take over any existing
  // folder through FormCloseQuery(false).
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(spSkinButton1, &QPushButton::clicked, this, &TfrmMainSet::edOutPathButtonClick);
  connect(spSkinButton2, &QPushButton::clicked, this, &TfrmMainSet::edSnapshotButtonClick);
  // FormCreate runs last because it sizes and fills widgets that must already exist.
  FormCreate();
}

void TfrmMainSet::UpdateLanguage() {
  using namespace lang;
  setWindowTitle(Options_Title);
  spSkinPageControl1->setTabText(1, Options_General);
  gbPriority->setTitle(Options_Priority.trimmed());
  // The order must match the button ids 0-2 set in the constructor.
  const QString* prio[] = {&Options_Lower, &Options_Normal, &Options_Highter};
  for (int i = 0; i < 3; ++i) rgThreadPriority->button(i)->setText(*prio[i]);
  lblProcesses->setText(Options_Processes);
  lblAfterDone->setText(Options_AfterConDone + " : ");
  // The order must match the item indices, which are the stored AfterDone values.
  const QString* after[] = {&Options_NoAction, &Options_OpenFolder, &Options_Exit,
                            &Options_Shutdown, &Options_Hibernate,  &Options_Standby};
  for (int i = 0; i < 6; ++i) cmbAfterConversionDone->setItemText(i, *after[i]);
  gbOutput->setTitle(Options_Output);
  lblOutputAVFolder->setText(Options_OutputAVFolder);
  lblSnapshotFolder->setText(Options_SnapshotFolder);
  gbFormats->setTitle(Options_SnapshotFormats.trimmed());
  chkAutoOpt->setText(Options_AutoOpt);
  chbAutoLoadSubtitle->setText(Options_AutoLoadSubtitle);
  chbRealTimePreview->setText(Options_ShowRealtimePreview);
  chbCheckNewVer->setText(Options_CheckNewVer);
  chbMultiThreadingEncoding->setText(Options_MTE);
  btnOK->setText(Options_OK);
  btnCancel->setText(Options_Cancel);
}

void TfrmMainSet::FormCreate() {
  // Captions are set before adjustSize, since each label's width depends on its translated text.
  UpdateLanguage();
  // The lists stand 5 pixels right of their labels.
  lblProcesses->adjustSize();
  lblProcesses->move(14, 150);
  // For example, if the label's right edge lands at x=100, the list starts at x=105.
  ThreadMode->setGeometry(lblProcesses->geometry().right() + 5, 146, 150, 26);
  lblAfterDone->adjustSize();
  lblAfterDone->move(10, 12);
  cmbAfterConversionDone->setGeometry(lblAfterDone->geometry().right() + 5, 8, 200, 26);
  spSkinPageControl1->setCurrentIndex(0);
  const TZentorOptions& o = *t_.Options;
  // The recommended count: one encoder per processor (none above 20).
  if (t_.CPUThreadsCount >= 1 && t_.CPUThreadsCount <= kMaxEncoders)
    ThreadMode->setItemText(
        t_.CPUThreadsCount - 1,
        QStringLiteral("%1 ( %2 )").arg(t_.CPUThreadsCount).arg(lang::Options_Recommended));
  // A stored count outside 1-20 shows the nearest one: the dialog never
  // writes back a count of 0.
  ThreadMode->setCurrentIndex(std::clamp(o.ThreadCount, 1, kMaxEncoders) - 1);
  // A stored 3 checks button 1. A value outside 2-4 finds no button and checks nothing, and
  // btnOKClick then stores 2, because checkedId is -1.
  if (QAbstractButton* b = rgThreadPriority->button(o.ThreadPriority - 2)) b->setChecked(true);
  // The main window's own mode takes precedence over the stored option when its pointer is set.
  cmbAfterConversionDone->setCurrentIndex(t_.AfterDoneMode ? *t_.AfterDoneMode : o.AfterDone);
  // A value outside 0-5 checks no button, and OK then stores 0.
  if (QAbstractButton* b = rgImageFormats->button(o.ImageFormats)) b->setChecked(true);
  chbRealTimePreview->setChecked(o.ShowRTPreview);
  chbRealTimePreview->setVisible(true);
  // This switch is read straight from the options file rather than from TZentorOptions, with true
  // when the key is missing. btnOKClick writes it back.
  chbCheckNewVer->setChecked(
      nv::IniFile(t_.OptionsFile).ReadBool(QString::fromLatin1(kOptionsSection), "AutoCheckNewVer", true));
  chkAutoOpt->setChecked(o.AutoOpt);
  chbAutoLoadSubtitle->setChecked(o.AutoLoadSubtitle);
  chbMultiThreadingEncoding->setChecked(o.MTE);
  // Options and OutputFolder are dereferenced without a check, so the target must set both.
  edOutPath->setText(*t_.OutputFolder);
  // The field shows the folder without a trailing delimiter, while ImgOPP keeps one.
  edSnapshot->setText(nv::ExcludeTrailingPathDelimiter(o.ImgOPP));
}

QString TfrmMainSet::PickFolder(const QString& title, const QString& start) {
  // A test hook, when set, replaces the folder dialog.
  if (ChooseFolder) return ChooseFolder(title, start);
  return nv::ui::ChooseFolder(this, title, start);
}

void TfrmMainSet::Message(const QString& text, const QString& caption, bool error) {
  // The hook receives only the text. The caption and the error flag are dropped.
  if (MessageHook) {
    MessageHook(text);
    return;
  }
  QMessageBox box(error ? QMessageBox::Critical : QMessageBox::Information, caption, text, QMessageBox::Ok,
                  this);
  box.exec();
}

void TfrmMainSet::edOutPathButtonClick() {
  const QString chosen = PickFolder(lang::Main_SelectOutputDialogTitle, edOutPath->text());
  // An empty result means the pick was cancelled, and the field keeps its old folder.
  if (chosen.isEmpty()) return;
  // A rejected pick also leaves the field unchanged.
  if (nv::OnOpticalDisc(chosen)) {
    Message(QStringLiteral("Output folder cannot be located in CD-ROM."), kApplicationTitle, false);
    return;
  }
  // The output field keeps the trailing delimiter. FormCloseQuery copies it as it is into
  // OutputFolder.
  edOutPath->setText(nv::IncludeTrailingPathDelimiter(chosen));
}

void TfrmMainSet::edSnapshotButtonClick() {
  // Browsing starts from the stored snapshot folder, which this method keeps equal to the field.
  const QString chosen = PickFolder(lang::Main_SelectSnapShotDialogTitle, t_.Options->ImgOPP);
  if (chosen.isEmpty()) return;
  if (nv::OnOpticalDisc(chosen)) {
    Message(QStringLiteral("Output folder cannot be located in CD-ROM."), kApplicationTitle, false);
    return;
  }
  // In effect at once, whichever button closes the dialog.
  const QString folder = nv::ExcludeTrailingPathDelimiter(chosen);
  edSnapshot->setText(folder);
  t_.Options->ImgOPP = nv::IncludeTrailingPathDelimiter(folder);
  WriteOptionString(t_.OptionsFile, "ImgOPP", folder);
}

void TfrmMainSet::btnOKClick() {
  // Marks this close as coming from OK. The flag is cleared again if the check refuses, so a later
  // Cancel still runs the folder takeover in done.
  okClose_ = true;
  if (!FormCloseQuery(true)) {
    okClose_ = false;
    return;
  }
  TZentorOptions& o = *t_.Options;
  // The item index is the count minus one.
  o.ThreadCount = ThreadMode->currentIndex() + 1;
  // With no button checked, checkedId is -1 and the stored priority becomes 2.
  o.ThreadPriority = std::max(0, rgThreadPriority->checkedId()) + 2;
  o.AfterDone = cmbAfterConversionDone->currentIndex();
  // The main window's mode is kept equal to the saved option.
  if (t_.AfterDoneMode) *t_.AfterDoneMode = o.AfterDone;
  o.ImageFormats = std::max(0, rgImageFormats->checkedId());
  o.ShowRTPreview = chbRealTimePreview->isChecked();
  o.AutoOpt = chkAutoOpt->isChecked();
  o.AutoLoadSubtitle = chbAutoLoadSubtitle->isChecked();
  o.MTE = chbMultiThreadingEncoding->isChecked();
  // Without an options file, the values change in memory only.
  if (!t_.OptionsFile.isEmpty()) {
    nv::IniFile ini(t_.OptionsFile);
    const QString s = QString::fromLatin1(kOptionsSection);
    ini.WriteInteger(s, "ThreadCount", o.ThreadCount);
    ini.WriteInteger(s, "ThreadPriority", o.ThreadPriority);
    ini.WriteInteger(s, "AfterDone", o.AfterDone);
    ini.WriteInteger(s, "ImageFormats", o.ImageFormats);
    ini.WriteBool(s, "ShowRTPreview", o.ShowRTPreview);
    // The hidden switch round-trips the value read in FormCreate.
    ini.WriteBool(s, "AutoCheckNewVer", chbCheckNewVer->isChecked());
    ini.WriteBool(s, "AutoOpt", o.AutoOpt);
    ini.WriteBool(s, "AutoLoadSubtitle", o.AutoLoadSubtitle);
    ini.WriteBool(s, "MTE", o.MTE);
    // A failed save is reported, but the dialog still closes with the in-memory values already
    // changed.
    if (!ini.Save()) Message(ini.LastError(), lang::Dialog_CaptionError, true);
  }
  // The callback runs after every in-memory value has been updated.
  if (AfterDoneChanged) AfterDoneChanged(o.AfterDone);
  // Calls the base done directly, so the override's second folder pass is skipped.
  QDialog::done(Accepted);
}

bool TfrmMainSet::FormCloseQuery(bool ok) {
  // OK stays open, saying which folder no longer exists, until a valid one
  // is chosen. Cancel and the close box always leave: a folder that exists
  // is taken over, a missing one leaves the main window's as it was (the
  // commands that need it say so again).
  const bool out = IsFolder(edOutPath->text()), snap = IsFolder(edSnapshot->text());
  if (ok && (!out || !snap)) {
    // A missing output folder is reported first. The snapshot message appears only when the output
    // folder is valid and the snapshot folder is not.
    Message(out ? lang::Dialog_InvalidSnapshotDir : lang::Dialog_InvalidDir, lang::Dialog_CaptionError, true);
    // Tab 1 holds both folder fields.
    spSkinPageControl1->setCurrentIndex(1);
    (out ? edSnapshot : edOutPath)->setFocus();
    return false;
  }
  if (out) {
    *t_.OutputFolder = edOutPath->text();
    WriteOptionString(t_.OptionsFile, "VideoOPP", nv::ExcludeTrailingPathDelimiter(edOutPath->text()));
  }
  if (snap) {
    t_.Options->ImgOPP = nv::IncludeTrailingPathDelimiter(edSnapshot->text());
    WriteOptionString(t_.OptionsFile, "ImgOPP", nv::ExcludeTrailingPathDelimiter(edSnapshot->text()));
  }
  return true;
}

void TfrmMainSet::done(int r) {
  if (okClose_) return QDialog::done(r);  // btnOKClick made the check
  // The result is ignored, so any close other than OK always goes ahead.
  FormCloseQuery(false);
  QDialog::done(r);
}

}  // namespace zentor
