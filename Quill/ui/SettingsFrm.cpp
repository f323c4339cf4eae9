/*
 * Builds the output parameter dialog, loads a profile string into its lists and writes the edited
 * lists back as a new profile string. SetParams parses the profile and fills the size, level,
 * codec and rate lists. Choosing a profile, a video codec or a size feeds back into these lists,
 * and the width and height spin boxes copy the custom size into the session settings as they
 * change. OK rebuilds the string from the controls, checks it, then stores it in the working
 * table, the override file and the session state. Every close passes through done, which reports
 * the chosen profile and size to the session, but only after OK.
 */
#include "Quill/ui/SettingsFrm.h"

#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "Quill/core/Languages.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"

namespace quill {

// By width, each in the order 4:3, 3:2, 16:9 (the 3:2 heights as the list
// has always shown them: 852, not 853).
const char* const kFixedFrameSizes =
    "320*240(4:3),320*214(3:2),320*180(16:9),480*360(4:3),480*320(3:2),480*270(16:9),"
    "640*480(4:3),640*426(3:2),640*360(16:9),720*540(4:3),720*480(3:2),720*406(16:9),"
    "800*600(4:3),800*534(3:2),800*450(16:9),960*720(4:3),960*640(3:2),960*540(16:9),"
    "1024*768(4:3),1024*682(3:2),1024*576(16:9),1152*864(4:3),1152*768(3:2),1152*648(16:9),"
    "1280*960(4:3),1280*852(3:2),1280*720(16:9),1440*1080(4:3),1440*960(3:2),1440*810(16:9),"
    "1600*1200(4:3),1600*1066(3:2),1600*900(16:9),1920*1440(4:3),1920*1280(3:2),1920*1080(16:9)";
// The custom entry is recognized by the '.' in its text, which no fixed size contains; every
// custom check below tests for that character.
const char* const kCustomSizeItem = "自定义...";

namespace {

// Level values written into the profile, indexed by the compression list's position: index 2
// writes "5", and a profile level of "8" selects index 3.
const char* const kLevels[4] = {"0", "3", "5", "8"};

// Fills a choice list from "|"-joined items (empty: the list keeps its
// items) and selects the item equal to `value`; without one a refilled list
// has no selection and a kept list keeps its selection.
void LoadChoices(QComboBox* box, const QString& items, const QString& value) {
  if (!items.isEmpty()) {
    box->clear();
    box->addItems(items.split(QLatin1Char('|')));
    // An empty list selects its first added item on its own, so a value missing from the new items
    // would look chosen; btnOKClick reads the -1 as "keep the stored value".
    box->setCurrentIndex(-1);
  }
  // The match is exact and case-sensitive, so "mp3" does not select "MP3".
  const int i = box->findText(value, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (i >= 0) box->setCurrentIndex(i);
}

}  // namespace

TfrmSettings::TfrmSettings(TOutputSession& session, bool withSender, QWidget* owner)
    : QDialog(owner), s_(session), withSender_(withSender) {
  setObjectName(QStringLiteral("frmSettings"));
  spSkinPanel1 = new QFrame(this);
  spSkinPanel1->setFrameShape(QFrame::StyledPanel);
  auto* notes = new QVBoxLayout(spSkinPanel1);
  for (QLabel*& l : spSkinShadowLabel) {
    l = new QLabel(spSkinPanel1);
    l->setWordWrap(true);
    l->setTextFormat(Qt::PlainText);
  }
  // The note at index 3 goes on top; the full form hides only that one.
  for (int i : {3, 0, 1, 2, 4}) notes->addWidget(spSkinShadowLabel[i]);

  Panel1 = new QFrame(this);
  auto* grid = new QGridLayout(Panel1);
  auto label = [&](QLabel*& l, int row) {
    l = new QLabel(Panel1);
    grid->addWidget(l, row, 0, Qt::AlignRight);
  };
  // Each combo sits in column 1 of the row its label takes in column 0.
  auto combo = [&](QComboBox*& c, int row) {
    c = new QComboBox(Panel1);
    c->setMinimumWidth(260);
    grid->addWidget(c, row, 1);
  };
  label(lblProfile, 0);
  combo(cbxProfile, 0);
  cbxProfile->setIconSize(QSize(24, 24));
  label(Label5, 1);
  combo(cboFrameSize, 1);
  auto* custom = new QHBoxLayout;
  edtWidth = new QSpinBox(Panel1);
  edtHeight = new QSpinBox(Panel1);
  spSkinStdLabel1 = new QLabel(QStringLiteral("*"), Panel1);
  // Both sides run from 100 to 5120 in steps of 2; SetParams takes a profile's own custom size
  // only inside this range.
  for (QSpinBox* e : {edtWidth, edtHeight}) {
    e->setRange(100, 5120);
    e->setSingleStep(2);
  }
  // Start values, kept until SetParams or ShowCustomSize load a custom size.
  edtWidth->setValue(1280);
  edtHeight->setValue(852);
  custom->addWidget(edtWidth);
  custom->addWidget(spSkinStdLabel1);
  custom->addWidget(edtHeight);
  custom->addStretch();
  grid->addLayout(custom, 2, 1);
  label(Label1, 3);
  combo(cboVEncoder, 3);
  cboVEncoder->addItem(QStringLiteral("MPEG4"));
  label(Label4, 4);
  combo(cboFrameRate, 4);
  cboFrameRate->addItems({"10", "15", "20", "25", "29.97", "30"});
  // Index 3 selects "25" until a profile's rate is loaded.
  cboFrameRate->setCurrentIndex(3);
  label(Label2, 5);
  combo(cboAEncoder, 5);
  cboAEncoder->addItems({"MP3", "AAC"});
  label(lblLevel, 6);
  combo(cmbVClass, 6);

  btnDefualt = new QPushButton(this);
  btnOK = new QPushButton(this);
  btnCancel = new QPushButton(this);
  btnOK->setDefault(true);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnDefualt);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  auto* top = new QVBoxLayout(this);
  top->addWidget(spSkinPanel1);
  top->addWidget(Panel1, 1);
  top->addLayout(buttons);

  // activated fires only on a user choice, so the index changes made in SetParams and
  // cboVEncoderChange do not call these back; valueChanged does fire on setValue, so
  // ShowCustomSize's writes reach edtWidthChange and edtHeightChange.
  connect(cbxProfile, &QComboBox::activated, this, &TfrmSettings::cbxProfileChange);
  connect(cboFrameSize, &QComboBox::activated, this, &TfrmSettings::cboFrameSizeClick);
  connect(cboVEncoder, &QComboBox::activated, this, &TfrmSettings::cboVEncoderChange);
  connect(edtWidth, &QSpinBox::valueChanged, this, &TfrmSettings::edtWidthChange);
  connect(edtHeight, &QSpinBox::valueChanged, this, &TfrmSettings::edtHeightChange);
  connect(btnOK, &QPushButton::clicked, this, &TfrmSettings::btnOKClick);
  connect(btnDefualt, &QPushButton::clicked, this, &TfrmSettings::btnDefualtClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmSettings::btnCancelClick);

  // FormCreate: the same items as the main window's list.
  if (QComboBox* main = s_.MainProfiles) {
    // Same icons and texts in the same order, so an index here is the same row in the main list
    // and in the profile table.
    for (int i = 0; i < main->count(); ++i) cbxProfile->addItem(main->itemIcon(i), main->itemText(i));
    cbxProfile->setCurrentIndex(main->currentIndex());
  }
  // GetLanguage fills the compression list, so it must run before SetParams, which selects a level
  // by index.
  GetLanguage();
  setWindowTitle(QString::fromLatin1(kApplicationTitle) + QStringLiteral(" - ") + lang::Settingsfrm_Caption);
  SetParams(s_.State.Profile);

  // The opener's form (btnSettingsClick).
  btnCancel->setVisible(withSender_);
  if (withSender_) {
    spSkinShadowLabel[3]->hide();
    resize(480, 400);
  } else {
    // The reduced form replaces the title, and its window flags leave out the close button, while
    // the cancel button is hidden above.
    setWindowTitle(lang::fxChooseFormat);
    btnDefualt->hide();
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    resize(480, 350);
    // Opening the reduced form already counts as having picked a resolution, before OK is pressed.
    if (s_.hasSelectedResolution) *s_.hasSelectedResolution = true;
    for (QWidget* w :
         std::initializer_list<QWidget*>{Label1, cboVEncoder, Label2, Label4, cboAEncoder, cboFrameRate})
      w->hide();
  }
}

void TfrmSettings::GetLanguage() {
  setWindowTitle(lang::Settingsfrm_Caption);
  const QString colon = QStringLiteral(" : ");
  Label5->setText(lang::Main_Resolution + colon);
  Label4->setText(lang::Main_FrameRate + colon);
  Label1->setText(lang::Main_VideoEncoder + colon);
  Label2->setText(lang::Main_AudioEncoder + colon);
  lblProfile->setText(lang::Selectfrm_Formats);
  btnDefualt->setText(lang::Settingsfrm_Default);
  btnCancel->setText(lang::Main_Cancel);
  btnOK->setText(lang::Main_OK);
  spSkinShadowLabel[0]->setText(QStringLiteral("说明："));
  spSkinShadowLabel[1]->setText(
      QStringLiteral("1、一般情况下，设置分辨率越大，输出视频画面越清晰，同时输出速度越慢；"));
  spSkinShadowLabel[2]->setText(
      QStringLiteral("2、视频分辨率的比例最好与输入图片分辨率比例一致，否则会有黑边。"));
  spSkinShadowLabel[4]->setText(
      QStringLiteral("3、若之后再调整分辨率，则与之关联的一些参数可能也需要进行相应调整。"));
  spSkinShadowLabel[3]->setText(
      QStringLiteral("　　在开始本操作之前，要先确定好输出视频格式及其分辨率，"
                     "因为之后的参数设定都是基于此分辨率进行设置的。"));
  lblLevel->setText(QStringLiteral("视频压缩等级："));
  // Keeps the selected level across the refill; the first call sees -1 and falls back to index 0.
  const int level = cmbVClass->currentIndex();
  cmbVClass->clear();
  cmbVClass->addItems({QStringLiteral("不压缩（最佳画质）"), QStringLiteral("低（高画质）"),
                       QStringLiteral("中（普通画质）"), QStringLiteral("高（低画质）")});
  cmbVClass->setCurrentIndex(std::max(0, level));
}

void TfrmSettings::SetParams(const QString& str) {
  cboFrameSize->clear();
  // The fixed sizes are reloaded on every call, then replaced when the profile offers its own size
  // list.
  cboFrameSize->addItems(QString::fromUtf8(kFixedFrameSizes).split(QLatin1Char(',')));
  const TProfileFields f = ParseProfile(str);
  // A missing or empty level selects no compression; a level not in kLevels leaves the previous
  // selection as it was.
  if (!f.HasLevel || f.Level.isEmpty()) {
    cmbVClass->setCurrentIndex(0);
  } else {
    for (int i = 0; i < 4; ++i)
      if (f.Level == QLatin1String(kLevels[i])) cmbVClass->setCurrentIndex(i);
  }
  // Kept so btnOKClick can append it after '+' unchanged.
  LastStr = f.Choices;
  if (!f.SizeList.isEmpty()) {
    cboFrameSize->clear();
    for (const QString& item : f.SizeList.split(QLatin1Char('|'))) {
      // Items of the profile's own list get their aspect appended when SizeAspectText finds one,
      // as "W*H (aspect)"; btnOKClick cuts at '(' and trims to get the size back.
      const QString aspect = SizeAspectText(0, item);
      cboFrameSize->addItem(aspect.isEmpty() ? item
                                             : item + QStringLiteral(" (") + aspect + QLatin1Char(')'));
    }
  } else {
    // Only the fixed list gets the custom entry, as its last item.
    cboFrameSize->addItem(QString::fromUtf8(kCustomSizeItem));
  }
  // The last item holding the current size (the custom entry is none), else the last item.
  const int sizes = cboFrameSize->count() - (f.SizeList.isEmpty() ? 1 : 0);
  int selected = cboFrameSize->count() - 1;
  // A substring match where the last hit wins: size "1280*720" picks "1280*720(16:9)" at index 26,
  // and an empty size matches every item, so the last sized item is picked.
  for (int i = 0; i < sizes; ++i)
    if (cboFrameSize->itemText(i).contains(f.Size)) selected = i;
  cboFrameSize->setCurrentIndex(selected);
  LoadChoices(cboVEncoder, f.VCodecList, f.VCodec);
  LoadChoices(cboFrameRate, f.RateList, f.Rate);
  LoadChoices(cboAEncoder, f.ACodecList, f.ACodec);
  // The custom fields show only with the custom entry, holding the size it
  // stands for: the profile's own when that is not on the list. Nothing is
  // kept until OK.
  const bool custom = cboFrameSize->currentText().contains(QLatin1Char('.'));
  if (custom) {
    int w = 0, h = 0;
    // The profile's own size counts only when it parses and both sides fit the spin box ranges;
    // otherwise the stored custom size is shown.
    const bool own = ParseFrameSize(f.Size, &w, &h) && w >= edtWidth->minimum() && w <= edtWidth->maximum() &&
                     h >= edtHeight->minimum() && h <= edtHeight->maximum();
    const QSignalBlocker keepW(edtWidth), keepH(edtHeight);
    edtWidth->setValue(own ? w : s_.Settings.CustomWidth);
    edtHeight->setValue(own ? h : s_.Settings.CustomHeight);
  }
  SetCustomSizeVisible(custom);
}

void TfrmSettings::ShowCustomSize(bool on) {
  if (on) {
    edtWidth->setValue(s_.Settings.CustomWidth);
    edtHeight->setValue(s_.Settings.CustomHeight);
  }
  SetCustomSizeVisible(on);
}

void TfrmSettings::SetCustomSizeVisible(bool on) {
  for (QWidget* w : std::initializer_list<QWidget*>{edtWidth, edtHeight, spSkinStdLabel1}) w->setVisible(on);
}

void TfrmSettings::cbxProfileChange(int index) {
  // -1 means no item, and nothing changes.
  if (index < 0) return;
  if (s_.MainProfiles) s_.MainProfiles->setCurrentIndex(index);
  s_.Settings.ProfileIndex = index;
  // Loads the row's current profile from the working table, so an earlier OK on this row shows its
  // edited values.
  s_.State.Profile = s_.PicPram.Cell(TPicPram::colProfile, index);
  SetParams(s_.State.Profile);
  // The size list follows the codec rule of the profile now shown.
  cboVEncoderChange();
  if (s_.MainProfiles) s_.MainProfiles->update();
}

void TfrmSettings::cboFrameSizeClick() {
  ShowCustomSize(cboFrameSize->currentText().contains(QLatin1Char('.')));
}

void TfrmSettings::cboVEncoderChange() {
  const int row = cbxProfile->currentIndex();
  // On profile rows 2 to 6 the second video codec pins the size to the list's first item and locks
  // the list; any other combination unlocks it.
  const bool forced = row >= 2 && row <= 6 && cboVEncoder->currentIndex() == 1;
  if (forced) {
    cboFrameSize->setCurrentIndex(0);
    cboFrameSizeClick();
  }
  cboFrameSize->setEnabled(!forced);
}

// Each spin change goes into the session at once, so SelectedSizeText and a later ShowCustomSize
// see the latest values even before OK.
void TfrmSettings::edtWidthChange() { s_.Settings.CustomWidth = edtWidth->value(); }
void TfrmSettings::edtHeightChange() { s_.Settings.CustomHeight = edtHeight->value(); }

void TfrmSettings::btnOKClick() {
  // Parsed before the profile is replaced, to supply the values for lists with no selection.
  const TProfileFields current = ParseProfile(s_.State.Profile);
  QString sizeText = cboFrameSize->currentText();
  const bool custom = sizeText.contains(QLatin1Char('.'));
  // The custom size is the one its fields show.
  if (custom) sizeText = QString::asprintf("%d*%d", edtWidth->value(), edtHeight->value());
  if (sizeText.contains(QLatin1Char('('))) sizeText = sizeText.left(sizeText.indexOf(QLatin1Char('(')));
  sizeText = sizeText.trimmed();
  const int levelIndex = std::clamp(cmbVClass->currentIndex(), 0, 3);
  // A list without a selection (the stored value is not offered) keeps the stored value.
  auto chosen = [](QComboBox* box, const QString& stored) {
    return box->currentIndex() >= 0 ? box->currentText() : stored;
  };
  // Everything up to and including the first '@' is kept; without an '@', indexOf gives -1 and the
  // head is empty.
  const QString head = s_.State.Profile.left(s_.State.Profile.indexOf(QLatin1Char('@')) + 1);
  // With head "P@", size "1280*720", MPEG4, 25, MP3 and level index 1, this gives
  // "P@1280*720&MPEG4&25&MP3&3+" followed by LastStr.
  const QString profile = head + sizeText + QLatin1Char('&') + chosen(cboVEncoder, current.VCodec) +
                          QLatin1Char('&') + chosen(cboFrameRate, current.Rate) + QLatin1Char('&') +
                          chosen(cboAEncoder, current.ACodec) + QLatin1Char('&') +
                          QLatin1String(kLevels[levelIndex]) + QLatin1Char('+') + LastStr;
  QString why;
  if (!CheckProfile(profile, &why)) {
    // Only without a usable profile (no table): nothing is written.
    if (s_.Prompts) s_.Prompts->Warning(why);
    // Returning leaves the dialog open with nothing changed.
    return;
  }
  // Makes FormClose report the new labels when the dialog closes.
  CloseID = 1;
  if (custom) {
    s_.Settings.CustomWidth = edtWidth->value();
    s_.Settings.CustomHeight = edtHeight->value();
  }
  if (s_.hasSelectedResolution) *s_.hasSelectedResolution = true;
  s_.State.Profile = profile;
  // The row is the one last stored by cbxProfileChange, or the stored index, and is not read again
  // from the list.
  const int row = s_.Settings.ProfileIndex;
  s_.PicPram.SetCell(TPicPram::colProfile, row, profile);
  if (!s_.State.SettingsFileName.isEmpty()) {
    QString error;
    // A failed save does not stop OK: the error goes to SettingsNotSaved, and the edited profile
    // stays in memory.
    if (!SaveProfileOverride(s_.State.SettingsFileName, row, profile, &error) && s_.SettingsNotSaved)
      s_.SettingsNotSaved(error);
  }
  if (s_.SaveOption) {
    s_.SaveOption(QStringLiteral("CustomWidth"), QString::number(s_.Settings.CustomWidth));
    s_.SaveOption(QStringLiteral("CustomHeight"), QString::number(s_.Settings.CustomHeight));
  }
  Tag = 1;
  s_.State.ProjectModified = true;
  accept();
}

void TfrmSettings::btnDefualtClick() {
  const int row = s_.Settings.ProfileIndex;
  // colProfile2 holds the table's value; copying it into colProfile undoes earlier edits in
  // memory, but the override file and ProjectModified are left alone and the dialog stays open.
  const QString table = s_.PicPram.Cell(TPicPram::colProfile2, row);
  s_.PicPram.SetCell(TPicPram::colProfile, row, table);
  s_.State.Profile = table;
  SetParams(table);
}

void TfrmSettings::btnCancelClick() { reject(); }

QString TfrmSettings::SelectedSizeText() const {
  const QString item = cboFrameSize->currentText();
  // Reads the session's custom size, which the spin boxes keep current, rather than the spin boxes
  // themselves.
  if (item.contains(QLatin1Char('.')))
    return QString::asprintf("%d*%d", s_.Settings.CustomWidth, s_.Settings.CustomHeight) +
           QStringLiteral("(自)");
  return item;
}

void TfrmSettings::FormClose() {
  // Without OK (CloseID 0) nothing is reported, so cancelling leaves the main window's labels as
  // they were.
  if (CloseID == 0 || !s_.ShowFormatLabels) return;
  // The profile cell is read again here, so after OK the title comes from the edited profile.
  s_.ShowFormatLabels(ProfileTitle(s_.PicPram.Cell(TPicPram::colProfile, cbxProfile->currentIndex())),
                      SelectedSizeText());
}

void TfrmSettings::done(int r) {
  // Runs before the base class ends the dialog, on OK, on cancel and on the window's own close
  // alike.
  FormClose();
  QDialog::done(r);
}

void TfrmSettings::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormActivate runs once.
  if (activated_) return;
  activated_ = true;
  cbxProfile->setFocus();
}

}  // namespace quill
