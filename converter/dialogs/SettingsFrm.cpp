/*
 * The settings dialog lets the user pick a profile by category and by entry in two combo boxes,
 * shows that profile's fields in value boxes, checks the edits, and writes them into the shared
 * profile table and, when asked, the store. Picking a category refills the profile list, which
 * refills the value boxes through GetProfileOptions. nextProfile_ carries the wanted entry through
 * that chain, and userPick_ decides whether the edited item's own profile string or the table's
 * cell is shown. TfrmUserDefined is the small name dialog behind "save as" and "modify", and its
 * Accept and Refused callbacks leave each outcome to the caller. When set, the message, question
 * and dialog hooks take the place of the message boxes and exec.
 */
#include "converter/dialogs/SettingsFrm.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "converter/core/Languages.h"
#include "converter/core/OutFileSet.h"
#include "platform/base/format.h"
#include "resources/converter/zentorpictures.h"

namespace zentor {

namespace {

// Loads the icon from the picture named "Format" plus the image index, so index 3 loads "Format3".
QIcon FormatIcon(int index) {
  return QIcon(QPixmap::fromImage(nv::res::ZentorPicture(QStringLiteral("Format%1").arg(index))));
}

// A stored value as the boxes show it, and back.
QString Shown(const QString& v) {
  // Any casing of the stored word "Original" is shown as the translated text, and any other value
  // is shown unchanged.
  return v.compare("Original", Qt::CaseInsensitive) == 0 ? lang::OutputSettings_Original : v;
}
// Reverses Shown: the translated "Original" text is stored as an empty string, and other text is
// stored trimmed.
QString Stored(const QString& t) { return t == lang::OutputSettings_Original ? QString() : t.trimmed(); }

QString BoxText(const QComboBox* b) { return b->isEditable() ? b->currentText() : b->currentText(); }

// Selects item 0, then the item equal to the shown text; a missing one is
// inserted first when insert is set (and the list has items).
void ShowValue(QComboBox* b, const QString& shown, bool insert, Qt::CaseSensitivity cs = Qt::CaseSensitive) {
  // Resets to the first item (or to none on an empty list), so an unmatched value never keeps the
  // previous profile's choice.
  b->setCurrentIndex(b->count() > 0 ? 0 : -1);
  // The first match wins, so a later duplicate is never selected.
  int i = -1;
  for (int k = 0; k < b->count() && i < 0; ++k)
    if (b->itemText(k).compare(shown, cs) == 0) i = k;
  if (i >= 0) b->setCurrentIndex(i);
  else if (insert && b->count() > 0) {
    // A missing value goes to the top and is selected, so a stored bit rate absent from the list
    // still shows as item 0.
    b->insertItem(0, shown);
    b->setCurrentIndex(0);
  } else if (b->isEditable() && !shown.isEmpty()) b->setEditText(shown);
}

}  // namespace

// rename only picks the window title; both modes edit the same name field.
TfrmUserDefined::TfrmUserDefined(QWidget* owner, bool rename) : QDialog(owner) {
  setWindowTitle(rename ? QStringLiteral("Modify Profile") : lang::Saveas_WinTitle);
  setFixedSize(430, 169);
  lblTitle = new QLabel(lang::Saveas_Title, this);
  lblTitle->setGeometry(24, 40, 90, 26);
  edTitle = new QLineEdit(this);
  edTitle->setGeometry(116, 40, 290, 26);
  edTitle->setMaxLength(64);
  btnOk = new QPushButton(lang::Saveas_OK, this);
  btnOk->setGeometry(236, 116, 80, 28);
  btnOk->setDefault(true);
  btnCancel = new QPushButton(lang::Saveas_Cancel, this);
  btnCancel->setGeometry(326, 116, 80, 28);
  connect(btnOk, &QPushButton::clicked, this, &TfrmUserDefined::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmUserDefined::btnOkClick() {
  const QString name = edTitle->text();
  // An empty name only returns focus; Refused is not called.
  if (name.isEmpty()) {  // refused without a word
    edTitle->setFocus();
    return;
  }
  // A name that IsValidProfileName rejects calls Refused when it is set, and the dialog stays open
  // for another try.
  if (!IsValidProfileName(name)) {
    if (Refused) Refused();
    edTitle->setFocus();
    return;
  }
  // With no Accept callback any valid name closes the dialog; otherwise it closes only when Accept
  // returns true.
  if (!Accept || Accept(name)) accept();
}

// grid_ and store_ are references and must outlive the dialog; a null item disables "apply to all"
// and makes every profile shown come from the table.
TfrmSettings::TfrmSettings(TProfileTable& grid, TProfileStore& store, TOutFileSet* item, QWidget* owner)
    : QDialog(owner), grid_(grid), store_(store), item_(item) {
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
  setFixedSize(600, 357);
  // Every label is appended to labels_ in creation order, and UpdateLanguage indexes them by that
  // order.
  auto label = [this](QWidget* parent, int x, int y, int w) {
    auto* l = new QLabel(parent);
    l->setGeometry(x, y, w, 24);
    labels_ << l;
    return l;
  };
  label(this, 16, 16, 70);
  cbxProfile1 = new QComboBox(this);
  cbxProfile1->setGeometry(90, 14, 190, 28);
  cbxProfile1->setIconSize(QSize(24, 24));
  cbxProfile1->setMaxVisibleItems(4);
  cbxProfile2 = new QComboBox(this);
  cbxProfile2->setGeometry(286, 14, 298, 28);
  cbxProfile2->setIconSize(QSize(24, 24));

  auto box = [](QWidget* parent, int y) {
    auto* c = new QComboBox(parent);
    c->setGeometry(110, y, 130, 26);
    return c;
  };
  // Unit labels also go into labels_, after the nine row labels, so UpdateLanguage leaves their
  // fixed text alone.
  auto unit = [&](QWidget* parent, int y, const char* text) {
    label(parent, 246, y, 36)->setText(QString::fromLatin1(text));
  };
  gbVideo = new QGroupBox(this);
  gbVideo->setGeometry(12, 56, 284, 190);
  gbAudio = new QGroupBox(this);
  gbAudio->setGeometry(304, 56, 284, 190);
  // Each pass adds the video row label and then the audio row label, so labels_ alternates video
  // and audio after the profile label.
  for (int r = 0; r < 4; ++r) {
    label(gbVideo, 10, 30 + r * 38, 96);
    label(gbAudio, 10, 30 + r * 38, 96);
  }
  cmbResolution = box(gbVideo, 30);
  cmbVEncoder = box(gbVideo, 68);
  cmbFrameRate = box(gbVideo, 106);
  unit(gbVideo, 106, "fps");
  cmbVBitRate = box(gbVideo, 144);
  unit(gbVideo, 144, "kbps");
  cmbSampleRate = box(gbAudio, 30);
  unit(gbAudio, 30, "Hz");
  cmbAEncoder = box(gbAudio, 68);
  cmbChannel = box(gbAudio, 106);
  // Three blank channel entries whose index is the stored channel value 0 to 2; GetProfileOptions
  // sets their texts.
  for (int i = 0; i < 3; ++i) cmbChannel->addItem(QString());
  cmbChannel->setCurrentIndex(2);
  cmbABitRate = box(gbAudio, 144);
  unit(gbAudio, 144, "kbps");

  btnSaveAs = new QPushButton(this);
  btnSaveAs->setGeometry(12, 312, 110, 30);
  auto* menu = new QMenu(btnSaveAs);
  pupmenuSaveas = menu->addAction(QString(), this, &TfrmSettings::pupmenuSaveasClick);
  pupmenuDelete = menu->addAction(QString(), this, &TfrmSettings::pupmenuDeleteClick);
  pupmenuModify = menu->addAction(QString(), this, &TfrmSettings::pupmenuModifyClick);
  // Delete and Modify stay disabled until cbxProfile2Change shows a user-defined profile.
  pupmenuDelete->setEnabled(false);
  pupmenuModify->setEnabled(false);
  btnSaveAs->setMenu(menu);
  btnDefault = new QPushButton(this);
  btnDefault->setGeometry(128, 312, 120, 30);
  btnApplyToAll = new QPushButton(this);
  btnApplyToAll->setGeometry(254, 312, 110, 30);
  btnApplyToAll->setEnabled(item_ != nullptr);
  btnOK = new QPushButton(this);
  btnOK->setGeometry(418, 312, 80, 30);
  btnOK->setDefault(true);
  btnCancel = new QPushButton(this);
  btnCancel->setGeometry(506, 312, 80, 30);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnDefault, &QPushButton::clicked, this, &TfrmSettings::btnDefaultClick);
  connect(btnApplyToAll, &QPushButton::clicked, this, &TfrmSettings::btnApplytoAllClick);
  // activated fires only on a user's choice, so userPick_ marks a real pick; from then on the
  // table's cells are shown instead of the item's string.
  connect(cbxProfile1, &QComboBox::activated, this, [this](int) {
    userPick_ = true;
    cbxProfile1Change();
  });
  connect(cbxProfile2, &QComboBox::activated, this, [this](int) {
    userPick_ = true;
    cbxProfile2Change();
  });
  UpdateLanguage();
  // Only the category list is filled here; the profile list stays empty until Select runs.
  FillCategories();
}

void TfrmSettings::UpdateLanguage() {
  using namespace lang;
  setWindowTitle(Settings_Title);
  gbVideo->setTitle(Settings_Video);
  gbAudio->setTitle(Settings_Audio);
  const QString* texts[] = {&Settings_Profile, &Settings_Resolution, &Settings_SampleRate,
                            &Settings_Encoder, &Settings_Encoder,    &Settings_FrameRate,
                            &Settings_Channel, &Settings_BitRate,    &Settings_BitRate};
  // The texts follow labels_ order: profile, then resolution and sample rate, the two encoders,
  // frame rate and channel, and the two bit rates.
  for (int i = 0; i < 9; ++i) labels_[i]->setText(*texts[i]);
  btnSaveAs->setText(Settings_SaveAs);
  pupmenuSaveas->setText(Settings_SaveAs);
  pupmenuDelete->setText(Settings_Menu_Delete);
  pupmenuModify->setText(Settings_Menu_Modify);
  btnDefault->setText(Settings_Default);
  btnApplyToAll->setText(Settings_Applytoall);
  btnOK->setText(Settings_OK);
  btnCancel->setText(Settings_Cancel);
}

void TfrmSettings::FillCategories() {
  // Blocking keeps clearing and refilling from emitting signals.
  const QSignalBlocker block(cbxProfile1);
  cbxProfile1->clear();
  for (const TProfileCategory& c : grid_.Categories)
    cbxProfile1->addItem(FormatIcon(c.ImageIndex), c.Caption);
}

void TfrmSettings::Select(int category, int profile) {
  // An out-of-range category falls back to the first one.
  if (category < 0 || category >= cbxProfile1->count()) category = 0;
  // cbxProfile1Change selects this entry when it is in range and entry 0 otherwise, and
  // cbxProfile2Change then resets it to 0.
  nextProfile_ = profile;
  {
    const QSignalBlocker block(cbxProfile1);
    // The index is set with signals blocked and the change handler is called directly, so the list
    // is refilled once.
    cbxProfile1->setCurrentIndex(category);
  }
  cbxProfile1Change();
}

int TfrmSettings::Category() const { return cbxProfile1->currentIndex(); }
int TfrmSettings::Profile() const { return cbxProfile2->currentIndex(); }

bool TfrmSettings::UserCategorySelected() const {
  // The user category is recognised by its caption matching the translated user-defined text.
  return cbxProfile1->currentText() == lang::Main_Userdefined;
}

void TfrmSettings::UpdateEditShow() {
  const bool edit = UserCategorySelected();
  // Only these four boxes can be typed into, and only in the user category; encoders, sample rate
  // and channel stay pick-only.
  for (QComboBox* b : {cmbResolution, cmbFrameRate, cmbVBitRate, cmbABitRate}) {
    if (b->isEditable() == edit) continue;
    // The text is kept because switching to editable can change it; it is put back right after.
    const QString text = b->currentText();
    b->setEditable(edit);
    if (!edit) continue;
    b->setEditText(text);
    // Only digits and "*" can be typed as a frame size; the other boxes take numbers.
    b->lineEdit()->setValidator(new QRegularExpressionValidator(
        QRegularExpression(b == cmbResolution ? "[0-9*]*" : "[0-9.]*"), b->lineEdit()));
    if (b == cmbResolution)
      connect(b->lineEdit(), &QLineEdit::editingFinished, this, [this] {
        // Showing the error can end editing a second time; checking_ stops that from checking
        // again.
        if (!checking_ && !CheckResolution()) cmbResolution->setFocus();
      });
  }
}

void TfrmSettings::cbxProfile1Change() {
  const QSignalBlocker block(cbxProfile2);
  cbxProfile2->clear();
  const int c = cbxProfile1->currentIndex();
  // A category index outside the table leaves the profile list empty.
  if (c >= 0 && c < grid_.Categories.size())
    for (const TProfileItem& p : grid_.Categories[c].Profiles) {
      // Lists the third "||"-separated field of each cell, so "a||b||c||d" is listed as "c".
      const QString title = p.Cell.section("||", 2, 2);
      cbxProfile2->addItem(FormatIcon(p.ImageIndex), title);
    }
  UpdateEditShow();
  if (cbxProfile2->count() > 0) {
    cbxProfile2->setCurrentIndex(nextProfile_ >= 0 && nextProfile_ < cbxProfile2->count() ? nextProfile_ : 0);
    cbxProfile2Change();
  }
  UpdateEditShow();
}

void TfrmSettings::cbxProfile2Change() {
  nextProfile_ = 0;
  // With an item and no pick yet, the item's own profile string is shown, so its earlier edits
  // appear when the dialog opens.
  const QString cell = !item_ || userPick_ ? grid_.Cell(Category(), Profile()) : item_->ProfileStr;
  GetProfileOptions(cell);
  CurUserDifinedCaption.clear();
  pupmenuDelete->setEnabled(false);
  pupmenuModify->setEnabled(false);
  // Only cells that start with the user caption and "||" enable Delete and Modify, and the second
  // field becomes the caption those entries require.
  if (cell.startsWith(lang::Main_Userdefined + "||")) {
    pupmenuDelete->setEnabled(true);
    pupmenuModify->setEnabled(true);
    CurUserDifinedCaption = cell.section("||", 1, 1);
  }
}

void TfrmSettings::GetProfileOptions(const QString& cell) {
  // cmbChannel is not cleared because its three entries are fixed.
  for (QComboBox* b :
       {cmbResolution, cmbVEncoder, cmbFrameRate, cmbVBitRate, cmbSampleRate, cmbAEncoder, cmbABitRate})
    b->clear();
  UpdateEditShow();
  const TProfileCell c = TProfileCell::Parse(cell);
  auto fill = [&](QComboBox* b, TProfileField f) {
    // Each list item passes through Shown, so "Original" appears translated.
    for (const QString& i : ProfileListItems(c, f)) b->addItem(Shown(i));
  };
  fill(cmbResolution, pfResolution);
  fill(cmbVEncoder, pfVEncoder);
  fill(cmbFrameRate, pfFrameRate);
  fill(cmbVBitRate, pfVBitRate);
  fill(cmbSampleRate, pfSampleRate);
  fill(cmbAEncoder, pfAEncoder);
  fill(cmbABitRate, pfABitRate);
  const QStringList& v = c.Values;
  // An empty stored resolution or frame rate falls back to the first list item's text.
  auto shownOr0 = [](QComboBox* b, const QString& value) {
    return value.isEmpty() ? (b->count() > 0 ? b->itemText(0) : QString()) : Shown(value);
  };
  // Frame rate, bit rates and sample rate are added when missing; resolution and the encoders are
  // not, and encoders match regardless of case.
  ShowValue(cmbResolution, shownOr0(cmbResolution, v[pfResolution]), false);
  ShowValue(cmbVEncoder, v[pfVEncoder], false, Qt::CaseInsensitive);
  ShowValue(cmbFrameRate, shownOr0(cmbFrameRate, v[pfFrameRate]), true);
  ShowValue(cmbVBitRate, v[pfVBitRate], true);
  ShowValue(cmbSampleRate, v[pfSampleRate], true);
  ShowValue(cmbAEncoder, v[pfAEncoder], false, Qt::CaseInsensitive);
  bool ok = false;
  const int ch = v[pfChannel].toInt(&ok);
  // A channel that is not a number or lies outside 0 to 2 becomes 2, so "5" shows the third entry.
  cmbChannel->setCurrentIndex(ok && ch >= 0 && ch <= 2 ? ch : 2);
  ShowValue(cmbABitRate, v[pfABitRate], true);
  // The channel texts are set on every fill, so a language change shows here too.
  cmbChannel->setItemText(0, lang::OutputSettings_Original);
  cmbChannel->setItemText(1, lang::Settings_Channel1);
  cmbChannel->setItemText(2, lang::Settings_Channel2);
  // With every video list empty the video group is disabled, and CheckResolution and CheckValues
  // then skip the video values.
  gbVideo->setEnabled(
      cmbResolution->count() + cmbVEncoder->count() + cmbFrameRate->count() + cmbVBitRate->count() > 0);
}

QStringList TfrmSettings::EditedValues() const {
  // The order matches the boxes array in CheckValues, which is indexed by the field
  // CheckProfileValues returns; a channel index of -1 is stored as "0".
  return {Stored(BoxText(cmbResolution)),
          cmbVEncoder->currentText(),
          Stored(BoxText(cmbFrameRate)),
          Stored(BoxText(cmbVBitRate)),
          cmbSampleRate->currentText(),
          cmbAEncoder->currentText(),
          QString::number(std::max(0, cmbChannel->currentIndex())),
          Stored(BoxText(cmbABitRate))};
}

bool TfrmSettings::SaveProfileOptions(int i, int j, bool write, QString* error) {
  // Out-of-range indices return false and leave error empty, so callers show the generic input
  // error.
  if (i < 0 || i >= grid_.Categories.size() || j < 0 || j >= grid_.Categories[i].Profiles.size())
    return false;
  TProfileCell c = TProfileCell::Parse(grid_.Categories[i].Profiles[j].Cell);
  SetEditedValues(c, EditedValues());
  const QString cell = c.Compose();
  const QString old = grid_.Categories[i].Profiles[j].Cell;
  // The new cell goes into the table before WriteValue, which gets only the indices; a failed
  // write puts the old cell back.
  grid_.Categories[i].Profiles[j].Cell = cell;
  if (write && !store_.WriteValue(i, j, error)) {
    grid_.Categories[i].Profiles[j].Cell = old;
    return false;
  }
  // The item takes the new cell only after the table (and the store, when written) took it.
  if (item_) item_->ProfileStr = cell;
  return true;
}

// When set, MessageHook replaces the modal error box.
void TfrmSettings::ShowError(const QString& text) {
  if (MessageHook) {
    MessageHook(text);
    return;
  }
  QMessageBox box(QMessageBox::Critical, lang::Dialog_CaptionError, text, QMessageBox::Ok, this);
  box.exec();
}

bool TfrmSettings::Ask(const QString& text) {
  if (QuestionHook) return QuestionHook(text);
  return QMessageBox::question(this, lang::Dialog_SaveProfileCaption, text,
                               QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

// When set, DialogHook runs the dialog instead of exec.
int TfrmSettings::RunDialog(QDialog& d) { return DialogHook ? DialogHook(d) : d.exec(); }

bool TfrmSettings::CheckResolution() {
  const QString t = BoxText(cmbResolution);
  // The text passes when video is disabled, when it is the translated "Original", or when
  // IsFrameSizeText accepts it.
  if (!gbVideo->isEnabled() || t == lang::OutputSettings_Original || IsFrameSizeText(t)) return true;
  checking_ = true;
  ShowError(lang::Dialog_InputWrong);
  checking_ = false;
  return false;
}

bool TfrmSettings::CheckValues() {
  const TProfileCell c = TProfileCell::Parse(grid_.Cell(Category(), Profile()));
  const TProfileField f = CheckProfileValues(c, EditedValues(), gbVideo->isEnabled());
  // kProfileFieldCount means no field failed.
  if (f == kProfileFieldCount) return true;
  QComboBox* boxes[] = {cmbResolution, cmbVEncoder, cmbFrameRate, cmbVBitRate,
                        cmbSampleRate, cmbAEncoder, cmbChannel,   cmbABitRate};
  checking_ = true;
  // Focus goes to the first failing box, found by its field index, before the error is shown.
  boxes[f]->setFocus();
  ShowError(lang::Dialog_InputWrong);
  checking_ = false;
  return false;
}

void TfrmSettings::btnOKClick() {
  if (!CheckValues()) return;
  QString err;
  // OK writes to the store only in the user category; other categories change only in the table
  // and the item.
  if (!SaveProfileOptions(Category(), Profile(), UserCategorySelected(), &err)) {
    ShowError(err.isEmpty() ? lang::Dialog_InputWrong : err);
    return;
  }
  accepted_ = true;
  accept();
}

void TfrmSettings::btnDefaultClick() {
  if (!CheckValues()) return;
  QString err;
  // Default always writes to the store and keeps the dialog open.
  if (!SaveProfileOptions(Category(), Profile(), true, &err)) {
    ShowError(err.isEmpty() ? lang::Dialog_InputWrong : err);
    return;
  }
  btnOK->setFocus();
}

void TfrmSettings::btnApplytoAllClick() {
  // Checked as OK checks: a value no encoder can take goes to no item.
  if (!item_ || !CheckValues()) return;
  SaveProfileOptions(Category(), Profile(), false, nullptr);
  // The handler gets the item's profile string just updated by the save.
  if (SettingsApplyToAll) SettingsApplyToAll(item_->ProfileStr, Category(), Profile());
}

void TfrmSettings::pupmenuSaveasClick() {
  TfrmUserDefined d(this, false);
  const QString from = grid_.Cell(Category(), Profile());
  // The name field starts with the source profile's title.
  d.edTitle->setText(TProfileCell::Parse(from).Title());
  int row = -1;
  bool saved = false;
  d.Refused = [this] { ShowError(lang::Dialog_InputWrong); };
  d.Accept = [&](const QString& name) {
    QString err;
    // The first try does not overwrite; on srExists the user is asked, and "No" still returns
    // true, so the dialog closes without saving.
    TProfileStore::TSaveResult r = store_.SaveAs(from, name, false, &row, &err);
    if (r == TProfileStore::srExists) {
      if (!Ask(nv::Format(lang::Dialog_SaveProfile, name))) return true;
      r = store_.SaveAs(from, name, true, &row, &err);
    }
    if (r == TProfileStore::srFailed) {
      ShowError(err);
      return true;
    }
    saved = true;
    return true;
  };
  RunDialog(d);
  if (saved) {
    FillCategories();
    userPick_ = true;
    // After a save the lists are rebuilt and the new row in the user category is selected.
    Select(store_.UserCategory(), row);
  }
  UpdateEditShow();
}

void TfrmSettings::pupmenuModifyClick() {
  // Only a user-defined profile, marked by a caption, can be renamed.
  if (CurUserDifinedCaption.isEmpty()) return;
  TfrmUserDefined d(this, true);
  d.edTitle->setText(cbxProfile2->currentText());
  const int row = Profile();
  bool renamed = false;
  d.Refused = [this] { ShowError(lang::Dialog_InputWrong); };
  d.Accept = [&](const QString& name) {
    QString err;
    if (store_.Rename(row, name, &err)) renamed = true;
    else ShowError(err.isEmpty() ? nv::Format(lang::Dialog_SaveProfile1, name) : err);
    return true;
  };
  RunDialog(d);
  if (!renamed) return;
  // A rename updates just the shown title and the caption from the table's cell; the lists are not
  // rebuilt.
  cbxProfile2->setItemText(row, grid_.Cell(Category(), row).section("||", 2, 2));
  CurUserDifinedCaption = grid_.Cell(Category(), row).section("||", 1, 1);
}

void TfrmSettings::pupmenuDeleteClick() {
  if (CurUserDifinedCaption.isEmpty()) return;
  if (!(QuestionHook
            ? QuestionHook(lang::Dialog_DeleteProfile)
            : QMessageBox::question(this, lang::Dialog_DeleteProfileCaption, lang::Dialog_DeleteProfile,
                                    QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes))
    return;
  const int index = Profile();
  QString err;
  if (!store_.Remove(index, &err)) {
    ShowError(err);
    return;
  }
  userPick_ = true;
  FillCategories();
  // With no user category left, the last category is shown; otherwise the same row or the new last
  // one, so deleting row 4 of 5 selects row 3.
  if (store_.UserCategory() < 0) Select(cbxProfile1->count() - 1, 0);
  else
    Select(store_.UserCategory(),
           std::min(index, int(grid_.Categories[store_.UserCategory()].Profiles.size()) - 1));
}

}  // namespace zentor
