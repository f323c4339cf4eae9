/*
 * Runs the dialog that confirms a making run. It shows totals, lets the user choose the extras,
 * profile, output name and folder, and writes the choices into the shared TOutputSession before
 * closing. The name field is checked when focus leaves it, through an event filter that strips the
 * extension on entry and adds it back on exit; OK repeats the checks. Tag reports the outcome: 0
 * for cancel, otherwise the checked output-mode button's index, or 8. Folder choice, the
 * optical-disc test and folder opening go through replaceable function members.
 */
#include "Quill/ui/SelectFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QUrl>

#include "Quill/core/Languages.h"
#include "Quill/lists/AlbumSettings.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/ui/SettingsFrm.h"
#include "platform/base/format.h"
#include "platform/base/paths.h"
#include "platform/desktop/shell.h"
#include "platform/ui/filedialog.h"

namespace quill {

namespace {

constexpr int kWidth = 520;

// A drawn album item ("|%|1") among the watermark texts or pictures.
bool HasDrawnLogo(const TAlbumSettings& a) {
  return a.LogoTexts.contains(QLatin1String("|%|1")) || a.LogoImages.contains(QLatin1String("|%|1"));
}

}  // namespace

bool HasIllegalFileNameChar(const QString& name) {
  // These are the nine characters refused in a file name; an empty name contains none of them.
  static const QString illegal = QStringLiteral("/\\|<>?:*\"");
  for (QChar c : name)
    if (illegal.contains(c)) return true;
  return false;
}

QString ProposeOutputFile(const QString& folder, const QString& documentFileName, const QString& defaultBase,
                          const QString& ext) {
  // Example with ext ".mp4": document "/x/Trip.qlt" gives "Trip.mp4" if that is free. If it is
  // taken and defaultBase is "Album", the name becomes "Album1.mp4", then "Album2.mp4", and so on.
  // folder must end with a separator.
  const QString base =
      documentFileName.isEmpty() ? defaultBase : QFileInfo(documentFileName).completeBaseName();
  QString name = base + ext;
  // Numbered names always use the default base.
  for (int n = 1; QFileInfo::exists(folder + name); ++n)
    name = nv::Format(QStringLiteral("%s%d"), defaultBase, n) + ext;
  return name;
}

TfrmSelect::TfrmSelect(TOutputSession& session, QWidget* owner) : QDialog(owner), s_(session) {
  setObjectName(QStringLiteral("frmSelect"));
  // The label helper makes plain-text labels 20 pixels high, so their texts are never read as
  // markup.
  auto label = [this](QWidget* parent, int x, int y, int w) {
    auto* l = new QLabel(parent);
    l->setGeometry(x, y, w, 20);
    l->setTextFormat(Qt::PlainText);
    return l;
  };
  spPngImageView1 = label(this, 12, 10, 18);
  spPngImageView2 = label(this, 12, 32, 18);
  spPngImageView3 = label(this, 12, 54, 18);
  lblImageTotal = label(this, 34, 10, kWidth - 46);
  lblMusicTotal = label(this, 34, 32, kWidth - 46);
  lblImageMusic = label(this, 34, 54, kWidth - 46);

  gbPicFirst = new QGroupBox(this);
  gbPicFirst->setGeometry(12, 80, kWidth - 24, 145);
  gbMusicFirst = new QGroupBox(this);
  // Slot 0 stays empty so the button indexes equal the Tag values btnOkClick returns: 1 to 4 for
  // picture-first and 5 to 7 for music-first, each set stacked 30 pixels apart from y 22.
  RadioButton[0] = nullptr;
  for (int i = 1; i <= 7; ++i) {
    RadioButton[i] = new QRadioButton(i <= 4 ? gbPicFirst : gbMusicFirst);
    RadioButton[i]->setGeometry(14, 22 + 30 * (i <= 4 ? i - 1 : i - 5), kWidth - 60, 24);
  }

  gbVideoSettings = new QGroupBox(this);
  auto box = [this](int x, int y, int tag) {
    auto* c = new QCheckBox(gbVideoSettings);
    c->setGeometry(x, y, 150, 24);
    // The Tag property, 0 to 4, is the page OpenAlbumExtras opens for that box; More passes -1.
    c->setProperty("Tag", tag);
    return c;
  };
  chkAddHeader = box(14, 24, 0);
  chkAddTrailer = box(174, 24, 1);
  chkAddVedioFrame = box(334, 24, 2);
  chbAddBG = box(14, 54, 3);
  chbAddLogo = box(174, 54, 4);
  btnMore = new QPushButton(gbVideoSettings);
  btnMore->setGeometry(kWidth - 24 - 110, 52, 96, 26);
  lblFormats = label(gbVideoSettings, 14, 84, 80);
  cbxProfile = new QComboBox(gbVideoSettings);
  cbxProfile->setGeometry(96, 82, 220, 24);
  cbxProfile->setIconSize(QSize(24, 24));
  btnSettings = new QPushButton(gbVideoSettings);
  btnSettings->setGeometry(324, 82, 80, 24);
  // The formats label, profile list and Settings button stay hidden, yet cbxProfile still holds
  // the profile index OK reads.
  for (QWidget* w : std::initializer_list<QWidget*>{lblFormats, cbxProfile, btnSettings}) w->hide();

  gbOutputFile = new QGroupBox(this);
  lblFileName = label(gbOutputFile, 14, 26, 90);
  edtOutputFile = new QLineEdit(gbOutputFile);
  edtOutputFile->setGeometry(106, 24, kWidth - 24 - 120, 24);
  lblOutputForder = label(gbOutputFile, 14, 60, 90);
  edtOutput = new QLineEdit(gbOutputFile);
  edtOutput->setReadOnly(true);
  btnOutputBrowse = new QPushButton(QStringLiteral("..."), gbOutputFile);
  btnOpen = new QPushButton(gbOutputFile);
  // The folder controls are hidden too; edtOutput still holds the folder that every name check
  // uses.
  for (QWidget* w : std::initializer_list<QWidget*>{lblOutputForder, edtOutput, btnOutputBrowse, btnOpen})
    w->hide();

  btnOK = new QPushButton(this);
  btnCancel = new QPushButton(this);
  btnPreview = new QPushButton(this);
  btnOK->setDefault(true);
  // The focus target of Enter in the name field: present, out of sight.
  Button1 = new QPushButton(this);
  Button1->setGeometry(-100, -100, 1, 1);
  Button1->setFocusPolicy(Qt::StrongFocus);

  // These three are members so they can be replaced; the defaults use the platform folder dialog,
  // the optical-disc test and the shell.
  ChooseFolder = [this](const QString& start) {
    return nv::ui::ChooseFolder(this, lang::Optionsfrm_SelOutPutDir, start);
  };
  IsOpticalDisc = nv::OnOpticalDisc;
  OpenFolder = [](const QString& folder) {
    // Nothing is opened on the offscreen platform, which has no desktop to open it on.
    if (QGuiApplication::platformName() != QLatin1String("offscreen"))
      nv::desktop::ShellOpen(QUrl::fromLocalFile(folder));
  };

  // The filter turns focus changes and Enter in the name field into the enter and exit steps.
  edtOutputFile->installEventFilter(this);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSelect::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSelect::btnCancelClick);
  connect(cbxProfile, &QComboBox::activated, this, &TfrmSelect::cbxProfileChange);
  connect(btnSettings, &QPushButton::clicked, this, &TfrmSelect::btnSettingsClick);
  connect(btnOutputBrowse, &QPushButton::clicked, this, &TfrmSelect::edtOutputButtonClick);
  connect(btnOpen, &QPushButton::clicked, this, &TfrmSelect::btnOpenClick);
  connect(btnMore, &QPushButton::clicked, this, [this] { OpenAlbumExtras(-1); });
  for (QCheckBox* c : {chkAddHeader, chkAddTrailer, chkAddVedioFrame, chbAddBG, chbAddLogo})
    connect(c, &QCheckBox::clicked, this, [this, c] { OpenAlbumExtras(c->property("Tag").toInt()); });

  // FormCreate
  s_.State.NoModalWindow = false;
  // NoModalWindow is false while this dialog is open; done sets it back to true.
  GetLanguage();
  Creating = true;
  // GetLanguage has just set the caption, so the application title goes in front of it.
  setWindowTitle(QString::fromLatin1(kApplicationTitle) + QStringLiteral(" - ") + windowTitle());
  // The profile list copies the main window's icons. Only the first ProfileCount entries get a
  // title and a tooltip made of the title and the resolution line; the rest stay blank.
  if (QComboBox* main = s_.MainProfiles) {
    for (int i = 0; i < main->count(); ++i) {
      const QString profile = s_.PicPram.Cell(TPicPram::colProfile, i);
      cbxProfile->addItem(main->itemIcon(i), i < s_.State.ProfileCount ? ProfileTitle(profile) : QString());
      if (i < s_.State.ProfileCount)
        cbxProfile->setItemData(i,
                                ProfileTitle(profile) + QStringLiteral("\n\r") + lang::Main_Resolution +
                                    ": " + ProfileSize(profile),
                                Qt::ToolTipRole);
    }
  }
  // Set in code rather than by the user, so cbxProfileChange, which is connected to activated,
  // does not run.
  cbxProfile->setCurrentIndex(s_.Settings.ProfileIndex);
  int height = 460;
  // Without music, the music line moves off-screen to y -200 and both groups move up, so the
  // dialog is 286 pixels high instead of 460.
  if (s_.MusicCount > 0) {
    gbVideoSettings->setGeometry(12, 233, kWidth - 24, 112);
    gbOutputFile->setGeometry(12, 355, kWidth - 24, 57);
  } else {
    height = 286;
    lblImageMusic->move(lblImageMusic->x(), -200);
    spPngImageView3->move(spPngImageView3->x(), -200);
    gbVideoSettings->setGeometry(12, 60, kWidth - 24, 112);
    gbOutputFile->setGeometry(12, 182, kWidth - 24, 57);
  }
  setFixedSize(kWidth, height);
  btnPreview->hide();
  btnMore->show();
  // Both mode groups share one place and both are hidden, so btnOkClick reads the music-first
  // buttons 5 to 7.
  gbMusicFirst->setGeometry(gbPicFirst->geometry());
  gbPicFirst->hide();
  gbMusicFirst->hide();
  // The buttons sit 38 pixels above the bottom. At width 520, Cancel is at x 418, OK at 300, and
  // Preview at the left edge.
  btnCancel->setGeometry(kWidth - 12 - 90, height - 38, 90, 28);
  btnOK->setGeometry(btnCancel->x() - 8 - 110, height - 38, 110, 28);
  btnPreview->setGeometry(12, height - 38, 90, 28);
  // A saved output path that is no longer a folder falls back to MyDOC.
  edtOutput->setText(QFileInfo(s_.Settings.OutputPath).isDir() ? s_.Settings.OutputPath : s_.Settings.MyDOC);
  // The proposed name depends on the folder, so edtOutput is filled first.
  s_.State.OutputFileName = GetOutputFile(Ext());
  edtOutputFile->setText(s_.State.OutputFileName);
  // Saved indexes out of range are clamped: a PicFirstIndex of 7 checks button 4, and a
  // MusicFirstIndex of -1 checks button 5.
  const int pic = std::clamp(s_.Settings.PicFirstIndex, 0, 3),
            music = std::clamp(s_.Settings.MusicFirstIndex, 0, 2);
  RadioButton[1 + pic]->setChecked(true);
  RadioButton[5 + music]->setChecked(true);
  Creating = false;
}

// The filter is removed before the children are destroyed, so focus changes during teardown no
// longer reach this dialog's filter.
TfrmSelect::~TfrmSelect() { edtOutputFile->removeEventFilter(this); }

// Sets every text from the current language. The picture-first and music-first buttons take the
// option texts in index order.
void TfrmSelect::GetLanguage() {
  setWindowTitle(lang::Selectfrm_Caption);
  btnOK->setText(lang::ToolBar_StartConvert);
  btnCancel->setText(lang::Main_Cancel);
  btnPreview->setText(lang::fxEffectPreview);
  btnSettings->setText(lang::Main_Settings);
  gbPicFirst->setTitle(lang::Selectfrm_OutputMode);
  gbMusicFirst->setTitle(lang::Selectfrm_OutputMode);
  const QString* pic[4] = {&lang::Optionsfrm_PicL0, &lang::Optionsfrm_PicL1, &lang::Optionsfrm_PicL2,
                           &lang::Optionsfrm_PicL3};
  const QString* music[3] = {&lang::Optionsfrm_MusicLonger0, &lang::Optionsfrm_MusicLonger1,
                             &lang::Optionsfrm_MusicLonger2};
  for (int i = 0; i < 4; ++i) RadioButton[1 + i]->setText(*pic[i]);
  for (int i = 0; i < 3; ++i) RadioButton[5 + i]->setText(*music[i]);
  gbVideoSettings->setTitle(lang::Selectfrm_VideoSettings);
  lblFormats->setText(lang::Selectfrm_Formats);
  gbOutputFile->setTitle(lang::Selectfrm_OutputFile);
  lblOutputForder->setText(lang::Optionsfrm_Output);
  lblFileName->setText(lang::Selectfrm_FileName);
  lblImageTotal->setText(lang::Selectfrm_ImageTotal1);
  lblMusicTotal->setText(lang::Selectfrm_MusicTotal);
  lblImageMusic->setText(lang::Selectfrm_ImageMusic);
  btnMore->setText(lang::Selectfrm_More);
  chkAddHeader->setText(lang::Selectfrm_AddHeader);
  chkAddTrailer->setText(lang::Selectfrm_AddTrailer);
  chkAddVedioFrame->setText(lang::Selectfrm_AddVideoFrame);
  chbAddBG->setText(lang::fxAddBackground);
  chbAddLogo->setText(lang::fxAddWatermark);
}

// The extension follows the current profile, so it changes with cbxProfileChange.
QString TfrmSelect::Ext() const { return GetOutputFileExt(s_.State.Profile); }

// With the trailing delimiter, folder + name gives a full path.
QString TfrmSelect::OutputFolder() const { return nv::IncludeTrailingPathDelimiter(edtOutput->text()); }

QString TfrmSelect::GetOutputFile(const QString& ext) const {
  return ProposeOutputFile(OutputFolder(), s_.State.DocumentFileName, lang::Selectfrm_MyVideoAlbum, ext);
}

// Without an album the boxes keep their current state.
void TfrmSelect::FormShow() {
  if (!s_.Album) return;
  const TAlbumSettings& a = *s_.Album;
  chkAddHeader->setChecked(a.Header.Enabled);
  chkAddTrailer->setChecked(a.Trailer.Enabled);
  chkAddVedioFrame->setChecked(a.FrameEnabled);
  chbAddBG->setChecked(a.BGEnabled);
  chbAddLogo->setChecked(HasDrawnLogo(a));
}

void TfrmSelect::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  FormShow();
}

void TfrmSelect::OpenAlbumExtras(int page) {
  // With no ShowAlbumExtras set, only the boxes are refreshed.
  if (s_.ShowAlbumExtras) {
    // Out of sight meanwhile, but still running: QDialog's own hide would
    // end this dialog's exec as a Cancel.
    const bool shown = isVisible();
    QWidget::setVisible(false);
    s_.ShowAlbumExtras(page);
    if (shown) QWidget::setVisible(true);
  }
  // The boxes show the album settings, not the click.
  FormShow();
}

// Removes the first occurrence of the extension so the user edits the bare name: "Album1.mp4"
// becomes "Album1", all selected.
void TfrmSelect::edtOutputFileEnter() {
  QString text = edtOutputFile->text();
  const qsizetype i = text.indexOf(Ext());
  if (i >= 0) text.remove(i, Ext().size());
  edtOutputFile->setText(text);
  edtOutputFile->selectAll();
}

// next is the widget taking focus. An empty field gets a fresh proposal. Illegal characters bring
// a warning and the last accepted name back. An existing file brings a warning and keeps the
// focus, unless focus is leaving for Cancel. Otherwise the extension is added back: "Trip" becomes
// "Trip.mp4".
void TfrmSelect::edtOutputFileExit(QWidget* next) {
  const QString ext = Ext();
  const QString text = edtOutputFile->text();
  if (text.isEmpty()) {
    edtOutputFile->setText(GetOutputFile(ext));
    return;
  }
  // checking_ stops the focus changes caused by the warning box and setFocus from running this
  // check again.
  checking_ = true;
  if (HasIllegalFileNameChar(text)) {
    if (s_.Prompts) s_.Prompts->Warning(lang::Selectfrm_IllegalFN);
    edtOutputFile->setText(s_.State.OutputFileName);
    edtOutputFile->setFocus();
    checking_ = false;
    return;
  }
  const QString name = text + ext;
  // Leaving for Cancel skips the existence check, and the field is reset to a proposal.
  if (next != btnCancel && QFileInfo::exists(OutputFolder() + name)) {
    if (s_.Prompts) s_.Prompts->Warning(nv::Format(lang::Selectfrm_FileExist, name));
    edtOutputFile->setFocus();
    edtOutputFile->selectAll();
    checking_ = false;
    return;
  }
  checking_ = false;
  edtOutputFile->setText(next == btnCancel ? GetOutputFile(ext) : name);
}

bool TfrmSelect::eventFilter(QObject* watched, QEvent* e) {
  if (watched != edtOutputFile) return QDialog::eventFilter(watched, e);
  switch (e->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
      // A message box, a menu or a window switch is not the user leaving the field.
      const Qt::FocusReason why = static_cast<QFocusEvent*>(e)->reason();
      if (checking_ || why == Qt::PopupFocusReason) break;
      // FocusIn runs the enter step for any reason other than a pop-up, including a window switch;
      // a FocusOut caused by a window switch is not checked.
      if (e->type() == QEvent::FocusIn) edtOutputFileEnter();
      else if (why != Qt::ActiveWindowFocusReason) edtOutputFileExit(QApplication::focusWidget());
      break;
    }
    case QEvent::KeyPress: {
      const int key = static_cast<QKeyEvent*>(e)->key();
      if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        Button1->setFocus(Qt::OtherFocusReason);  // runs the exit check
        // The key is consumed, so Enter in the field does not press the default OK button.
        return true;
      }
      break;
    }
    default: break;
  }
  return QDialog::eventFilter(watched, e);
}

void TfrmSelect::mousePressEvent(QMouseEvent* e) {
  // A click on an empty part of the dialog takes focus from the name field, so the field's exit
  // check runs.
  if (edtOutputFile->hasFocus()) btnOK->setFocus(Qt::MouseFocusReason);
  QDialog::mousePressEvent(e);
}

// Makes the same checks as the exit step, but only returns false; the field is left as it is.
bool TfrmSelect::CheckName(const QString& name) {
  if (HasIllegalFileNameChar(name)) {
    if (s_.Prompts) s_.Prompts->Warning(lang::Selectfrm_IllegalFN);
    return false;
  }
  if (QFileInfo::exists(OutputFolder() + name)) {
    if (s_.Prompts) s_.Prompts->Warning(nv::Format(lang::Selectfrm_FileExist, name));
    return false;
  }
  return true;
}

void TfrmSelect::btnOkClick() {
  // The run writes to this one folder: it must still be there.
  const QString folder = OutputFolder();
  if (!QFileInfo(folder).isDir()) {
    if (s_.Prompts) s_.Prompts->Warning(folder + QStringLiteral("\n") + lang::Optionsfrm_ReSelect);
    return;
  }
  QString name = edtOutputFile->text();
  if (name.isEmpty()) name = GetOutputFile(Ext());
  // The extension is compared without regard to case: "Trip" gets ".mp4" added, while "trip.MP4"
  // is kept as it is.
  if (!name.endsWith(Ext(), Qt::CaseInsensitive)) name += Ext();
  if (!CheckName(name)) {
    edtOutputFile->setFocus();
    return;
  }
  edtOutputFile->setText(name);
  const int index = cbxProfile->currentIndex();
  // The profile index is saved only when one is selected and SaveOption is set.
  if (index >= 0 && s_.SaveOption) s_.SaveOption(QStringLiteral("ProfileIndex"), QString::number(index));
  s_.State.OutputFileName = name;
  if (index >= 0) s_.Settings.ProfileIndex = index;
  s_.Settings.OutputPath = folder;
  // Tag stays 8 when no mode button in the range is checked.
  Tag = 8;
  // The range follows which mode group is shown; since the constructor leaves both hidden, it is 5
  // to 7.
  const int first = !gbPicFirst->isHidden() ? 1 : 5, last = !gbPicFirst->isHidden() ? 4 : 7;
  for (int i = first; i <= last; ++i)
    if (RadioButton[i]->isChecked()) {
      Tag = i;
      break;
    }
  accept();
}

void TfrmSelect::btnCancelClick() {
  Tag = 0;
  reject();
}

void TfrmSelect::done(int r) {
  // FormClose and FormCloseQuery.
  if (s_.MainProfiles && s_.MainProfiles->currentIndex() >= 0 && s_.SaveOption)
    s_.SaveOption(QStringLiteral("ProfileIndex"), QString::number(s_.MainProfiles->currentIndex()));
  // Every way of closing passes here. The main window's profile index is saved and the modal state
  // is cleared. A rejection, whether from Cancel, Escape or the close button, leaves Tag at 0.
  s_.State.NoModalWindow = true;
  if (r == QDialog::Rejected) Tag = 0;
  QDialog::done(r);
}

void TfrmSelect::cbxProfileChange(int index) {
  // A negative index, as from an empty list, changes nothing.
  if (index < 0) return;
  s_.Settings.ProfileIndex = index;
  if (s_.MainProfiles) s_.MainProfiles->setCurrentIndex(index);
  // The profile table's row for this index gives the profile, and with it the extension.
  s_.State.Profile = s_.PicPram.Cell(TPicPram::colProfile, index);
  // The name is proposed afresh, replacing any typed name, since the extension may have changed.
  s_.State.OutputFileName = GetOutputFile(Ext());
  edtOutputFile->setText(s_.State.OutputFileName);
  if (s_.UpdateOutputSize) s_.UpdateOutputSize();
}

void TfrmSelect::btnSettingsClick() {
  // The settings window opens in a reduced form: two labels hidden and a height of 362.
  TfrmSettings dlg(s_, true, this);
  dlg.spSkinShadowLabel[3]->hide();
  dlg.spSkinShadowLabel[4]->hide();
  dlg.resize(dlg.width(), 362);
  dlg.exec();
  // Only a Tag of 1 from the settings dialog updates the tooltip.
  if (dlg.Tag != 1) return;
  QString sizeText = dlg.cboFrameSize->currentText();
  // A size text containing a dot has its "..." dropped and the custom size added, so "Custom..."
  // becomes "Custom - 1280*720". Any " (" tail is then cut, so "1280*720 (HD)" becomes "1280*720".
  if (sizeText.contains(QLatin1Char('.')))
    sizeText = QString(sizeText).remove(QStringLiteral("...")) + QStringLiteral(" - ") +
               QString::asprintf("%d*%d", s_.Settings.CustomWidth, s_.Settings.CustomHeight);
  if (sizeText.contains(QLatin1String(" ("))) sizeText = sizeText.left(sizeText.indexOf(QLatin1String(" (")));
  const int i = cbxProfile->currentIndex();
  if (i >= 0)
    cbxProfile->setItemData(
        i, cbxProfile->itemText(i) + QStringLiteral("\n\r") + lang::Main_Resolution + ": " + sizeText,
        Qt::ToolTipRole);
  if (s_.UpdateOutputSize) s_.UpdateOutputSize();
}

void TfrmSelect::edtOutputButtonClick() {
  const QString chosen = ChooseFolder(nv::IncludeTrailingPathDelimiter(edtOutput->text()));
  // An empty answer means the choice was cancelled, and nothing changes.
  if (chosen.isEmpty()) return;
  const QString folder = nv::IncludeTrailingPathDelimiter(chosen);
  // A folder that is not a directory, or that lies on an optical disc, is refused with a warning.
  const QString refused = !QFileInfo(folder).isDir() ? lang::Optionsfrm_ReSelect
                          : IsOpticalDisc(folder)    ? lang::Optionsfrm_SelCDROM
                                                     : QString();
  if (!refused.isEmpty()) {
    if (s_.Prompts) s_.Prompts->Warning(refused);
    return;
  }
  edtOutput->setText(folder);
  // The folder is saved under the option name OPP and in the settings.
  if (s_.SaveOption) s_.SaveOption(QStringLiteral("OPP"), folder);
  s_.Settings.OutputPath = folder;
}

// Opens whatever the folder field holds.
void TfrmSelect::btnOpenClick() { OpenFolder(edtOutput->text()); }

}  // namespace quill
