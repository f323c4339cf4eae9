/*
 * Edits the output settings of one conversion item (a TOutFileSet): trim clips, filters, audio,
 * crop, video norm, subtitles and other switches, with a preview player. InitOptions copies the
 * item into the controls and keeps a full copy in kept_. SaveOptions writes the controls back,
 * restoring hidden values from kept_, and runs on Finish and on Apply to all, while Cancel only
 * rejects. Save as default copies just the current tab's values into the shared edit defaults and
 * the options file. The time fields, clip list, markers and preview share FStartTime, FEndTime and
 * StartPositionFrames, and UpdateTabVisibility shows tabs by EditFileIndex.
 */
#include "converter/dialogs/OptionFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "converter/core/EditorParts.h"
#include "converter/core/Languages.h"
#include "converter/core/Probe.h"
#include "platform/base/format.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"

namespace zentor {

using namespace lang;

namespace {

// The field starts at zero in the same text form that ClearFrameView resets it to.
QLineEdit* TimeEdit(QWidget* parent) {
  auto* e = new QLineEdit(QStringLiteral("00:00:00.000"), parent);
  e->setAlignment(Qt::AlignCenter);
  return e;
}

QSpinBox* Spin(int lo, int hi, QWidget* parent) {
  auto* s = new QSpinBox(parent);
  s->setRange(lo, hi);
  return s;
}

}  // namespace

TfrmOption::TfrmOption(QWidget* owner) : QDialog(owner) {
  setObjectName(QStringLiteral("frmOption"));
  setWindowTitle(OutputSettings_Title);
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setFixedSize(723, 614);
  auto* top = new QVBoxLayout(this);
  auto* inputRow = new QHBoxLayout;
  inputRow->addWidget(new QLabel(OutputSettings_Inputfile, this));
  edtInputfile = new QLineEdit(this);
  edtInputfile->setReadOnly(true);
  inputRow->addWidget(edtInputfile);
  top->addLayout(inputRow);

  TntPageControl1 = new QTabWidget(this);
  top->addWidget(TntPageControl1, 1);
  // Tabs are added in a fixed order. InitOptions always returns to index 0, the Trim tab.
  auto sheet = [&](QWidget** w, const char* name, const QString& caption) {
    *w = new QWidget;
    (*w)->setObjectName(QLatin1String(name));
    TntPageControl1->addTab(*w, caption);
  };
  sheet(&tabTrim, "tabTrim", OutputSettings_Trim);
  sheet(&tabAddText, "tabAddText", OutputSettings_Text);
  sheet(&tabImage, "tabImage", OutputSettings_Image);
  sheet(&tabFilter, "tabFilter", OutputSettings_Filter);
  sheet(&TabAudio, "TabAudio", OutputSettings_Audio);
  sheet(&tabCropPad, "tabCropPad", OutputSettings_CropPad);
  sheet(&tabSutitle, "tabSutitle", OutputSettings_Subtitle);
  sheet(&tabNorm, "tabNorm", OutputSettings_Norm);
  sheet(&tabOthers, "tabOthers", OutputSettings_Other);

  // Trim.
  auto* trim = new QGridLayout(tabTrim);
  trim->addWidget(new QLabel(OutputSettings_StartTime, tabTrim), 0, 0);
  edtStartTime = TimeEdit(tabTrim);
  trim->addWidget(edtStartTime, 0, 1);
  trim->addWidget(new QLabel(OutputSettings_EndTime, tabTrim), 1, 0);
  edtEndTime = TimeEdit(tabTrim);
  trim->addWidget(edtEndTime, 1, 1);
  chkCutClip = new QCheckBox(OutputSettings_EnableTrim, tabTrim);
  // Hidden, yet its enabled and checked state is still worked out and stored as chkCutClipChecked.
  chkCutClip->hide();
  btnAddClip = new QPushButton(OutputSettings_AddClip, tabTrim);
  btnModifyClip = new QPushButton(OutputSettings_ModifyClip, tabTrim);
  btnDeleteClip = new QPushButton(OutputSettings_DeleteClip, tabTrim);
  trim->addWidget(btnAddClip, 2, 0);
  trim->addWidget(btnModifyClip, 2, 1);
  trim->addWidget(btnDeleteClip, 2, 2);
  lbClipList = new QListWidget(tabTrim);
  trim->addWidget(lbClipList, 0, 3, 3, 1);
  chbMergeOneFile = new QCheckBox(OutputSettings_MergeAllClips, tabTrim);
  trim->addWidget(chbMergeOneFile, 3, 3);
  // These start disabled. TimeTextChanged, lbClipListClick and SetClips enable them as the times
  // and the list allow.
  for (QWidget* w : {static_cast<QWidget*>(btnAddClip), static_cast<QWidget*>(btnModifyClip),
                     static_cast<QWidget*>(btnDeleteClip), static_cast<QWidget*>(chbMergeOneFile)})
    w->setEnabled(false);
  connect(btnAddClip, &QPushButton::clicked, this, &TfrmOption::btnAddClipClick);
  connect(btnModifyClip, &QPushButton::clicked, this, &TfrmOption::btnModifyClipClick);
  connect(btnDeleteClip, &QPushButton::clicked, this, &TfrmOption::btnDeleteClipClick);
  connect(lbClipList, &QListWidget::itemClicked, this, &TfrmOption::lbClipListClick);
  // The event filter handles Enter in both time fields, and also pauses the preview when either
  // field gets focus.
  for (QLineEdit* e : {edtStartTime, edtEndTime}) e->installEventFilter(this);
  // textEdited fires only on typing, not on setText, so filling the fields in code does not
  // re-check the Add button here.
  connect(edtStartTime, &QLineEdit::textEdited, this, &TfrmOption::TimeTextChanged);
  connect(edtEndTime, &QLineEdit::textEdited, this, &TfrmOption::TimeTextChanged);
  // editingFinished fires on focus loss. Because the exit handlers clear the modified flag, an
  // edit already taken by Enter is not handled a second time when focus moves on.
  connect(edtStartTime, &QLineEdit::editingFinished, this, [this] {
    if (edtStartTime->isModified()) edtStartTimeExit();
  });
  connect(edtEndTime, &QLineEdit::editingFinished, this, [this] {
    if (edtEndTime->isModified()) edtEndTimeExit();
  });

  // Filter.
  auto* filter = new QFormLayout(tabFilter);
  chkVertFlip = new QCheckBox(OutputSettings_VerticallyFlip, tabFilter);
  chkHoriFlip = new QCheckBox(OutputSettings_HorizontallyFlip, tabFilter);
  chkNegate = new QCheckBox(OutputSettings_Negate, tabFilter);
  filter->addRow(chkVertFlip);
  filter->addRow(chkHoriFlip);
  filter->addRow(chkNegate);
  cmbRotate = new QComboBox(tabFilter);
  // Index 0 means no rotation, and the stored RotateDegree is this index.
  cmbRotate->addItems({QStringLiteral("0"), OutputSettings_Rotate1, OutputSettings_Rotate2});
  filter->addRow(OutputSettings_Rotate, cmbRotate);
  // Each colour slider is symmetric around 0, so 0 is the unchanged picture.
  auto slider = [&] {
    auto* s = new QSlider(Qt::Horizontal, tabFilter);
    s->setRange(-kFilterSliderLimit, kFilterSliderLimit);
    return s;
  };
  trbBrightness = slider();
  trbHue = slider();
  trbSaturation = slider();
  filter->addRow(OutputSettings_Brightness, trbBrightness);
  filter->addRow(OutputSettings_Contrast, trbHue);
  filter->addRow(OutputSettings_Saturation, trbSaturation);

  // Audio.
  auto* audio = new QFormLayout(TabAudio);
  rgAudioFilter = new QComboBox(TabAudio);
  rgAudioFilter->addItems({OutputSettings_Default, OutputSettings_Lchannel, OutputSettings_Rchannel});
  audio->addRow(OutputSettings_AudioFilter, rgAudioFilter);
  chkAudioVolume = new QCheckBox(OutputSettings_EnabledAdjustAudioVolume, TabAudio);
  audio->addRow(chkAudioVolume);
  tbAudioVolume = new QSlider(Qt::Horizontal, TabAudio);
  tbAudioVolume->setRange(0, kMaxAudioVolume);
  // The field's tooltip, not its text, holds the stored volume value (see InitOptions and
  // SaveOptions).
  edtAudioVolume = new QLineEdit(QStringLiteral("100%"), TabAudio);
  audio->addRow(tbAudioVolume, edtAudioVolume);

  // Crop.
  auto* crop = new QFormLayout(tabCropPad);
  chkCrop = new QCheckBox(OutputSettings_EnableCrop, tabCropPad);
  crop->addRow(chkCrop);
  edtCropTop = Spin(0, 2000, tabCropPad);
  edtCropBottom = Spin(0, 2000, tabCropPad);
  edtCropLeft = Spin(0, 2000, tabCropPad);
  edtCropRight = Spin(0, 2000, tabCropPad);
  crop->addRow(OutputSettings_Top, edtCropTop);
  crop->addRow(OutputSettings_Bottom, edtCropBottom);
  crop->addRow(OutputSettings_Left, edtCropLeft);
  crop->addRow(OutputSettings_Right, edtCropRight);
  chkCropAddBar = new QCheckBox(OutputSettings_CropAddBar, tabCropPad);
  crop->addRow(chkCropAddBar);
  // The four crop spins follow the checkbox. InitOptions sets them directly, because toggled does
  // not fire when the state is unchanged.
  auto cropEnable = [this] {
    for (QSpinBox* s : {edtCropTop, edtCropBottom, edtCropLeft, edtCropRight})
      s->setEnabled(chkCrop->isChecked());
  };
  connect(chkCrop, &QCheckBox::toggled, this, cropEnable);

  CreateSubtitleTab();

  // Norm and aspect.
  auto* norm = new QFormLayout(tabNorm);
  grpNorm = new QComboBox(tabNorm);
  // Index 0 keeps the source's norm. The index is stored as grpNormItemIndex.
  grpNorm->addItems({OutputSettings_Original, QStringLiteral("PAL"), QStringLiteral("NTSC")});
  grpAspectRatio = new QComboBox(tabNorm);
  grpAspectRatio->addItems({OutputSettings_Original, QStringLiteral("4:3"), QStringLiteral("16:9")});
  norm->addRow(OutputSettings_VideoNorm, grpNorm);
  norm->addRow(OutputSettings_VideoAspectRatio, grpAspectRatio);

  // Others.
  auto* others = new QFormLayout(tabOthers);
  chkCopyTimestamp = new QCheckBox(OutputSettings_CopyTimestamp, tabOthers);
  chkConvertToRGB32 = new QCheckBox(OutputSettings_ConvertToRGB32, tabOthers);
  chbUseExternaDecoder = new QCheckBox(OutputSettings_UseExtCodec, tabOthers);
  chkCBR = new QCheckBox(OutputSettings_CBR, tabOthers);
  for (QCheckBox* c : {chkCopyTimestamp, chkConvertToRGB32, chbUseExternaDecoder, chkCBR}) others->addRow(c);
  lblAutoPadBlackBarOrCropLeftRight = new QLabel(OutputSettings_AspChanged, tabOthers);
  cboAutoPadBlackBarOrCropLeftRight = new QComboBox(tabOthers);
  cboAutoPadBlackBarOrCropLeftRight->addItems(
      {OutputSettings_AspChanged1, OutputSettings_AspChanged2, OutputSettings_AspChanged3});
  others->addRow(lblAutoPadBlackBarOrCropLeftRight, cboAutoPadBlackBarOrCropLeftRight);

  CreateTabExtras();
  CreatePreview(top);
  CreateWaitPanel();
  CreateOverlayTabs();

  // Buttons.
  auto* buttons = new QHBoxLayout;
  btnSaveAsDefault = new QPushButton(OutputSettings_SaveAsDefault, this);
  btnSaveAsDefault->setToolTip(OutputSettings_DefaultHint);
  btnApplyToAlls = new QPushButton(Settings_Applytoall, this);
  btnOk = new QPushButton(OutputSettings_Finish, this);
  btnCancel = new QPushButton(OutputSettings_Cancel, this);
  buttons->addWidget(btnSaveAsDefault);
  buttons->addWidget(btnApplyToAlls);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  top->addLayout(buttons);
  connect(btnOk, &QPushButton::clicked, this, &TfrmOption::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmOption::btnCancelClick);
  connect(btnApplyToAlls, &QPushButton::clicked, this, &TfrmOption::btnApplyToAllsClick);
  connect(btnSaveAsDefault, &QPushButton::clicked, this, &TfrmOption::btnSaveAsDefaultClick);
  // With no auto-default button, Enter in a field never presses Finish or Cancel.
  for (QPushButton* b : findChildren<QPushButton*>()) b->setAutoDefault(false);
  // Switching tabs re-runs the visibility rules, which show or hide the default buttons for the
  // new page.
  connect(TntPageControl1, &QTabWidget::currentChanged, this, [this] { UpdateTabVisibility(); });
}

bool TfrmOption::eventFilter(QObject* watched, QEvent* event) {
  // Enter in a time field takes the typed time and moves on, as Tab does;
  // it never presses a button of the window.
  if (watched == pnlMarkers) return MarkerEvent(event) || QDialog::eventFilter(watched, event);
  if (watched == ScreenPreview) return CropMouse(event) || QDialog::eventFilter(watched, event);
  if (watched == ImageAddTextRect || watched == ImageAddImageRect)
    return OverlayRectMouse(static_cast<QWidget*>(watched), event);
  auto* edit = qobject_cast<QLineEdit*>(watched);
  // A time is typed against a still picture.
  if ((edit == edtStartTime || edit == edtEndTime) && event->type() == QEvent::FocusIn) FFPlayer1->Pause();
  if (edit && event->type() == QEvent::KeyPress) {
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
      // Unchanged text is not re-applied, so Enter on an untouched field only moves focus.
      if (edit->isModified()) edit == edtStartTime ? edtStartTimeExit() : edtEndTimeExit();
      focusNextChild();
      // The key is consumed here, so the line edit never sees Enter.
      return true;
    }
  }
  return QDialog::eventFilter(watched, event);
}

void TfrmOption::Message(const QString& text) {
  // A test hook, when set, receives the text instead of a message box.
  if (MessageHook) MessageHook(text);
  else QMessageBox::information(this, windowTitle(), text);
}

void TfrmOption::ClearFrameView() {
  // A start above the end marks "no trim" until InitOptions or the time fields set real values.
  FStartTime = INT64_MAX;
  FEndTime = INT64_MIN;
  StartPositionFrames = 0;
  chkCutClip->setEnabled(false);
  chkCutClip->setChecked(false);
  edtStartTime->setText(QStringLiteral("00:00:00.000"));
  edtEndTime->setText(QStringLiteral("00:00:00.000"));
}

void TfrmOption::InitOptions(TOutFileSet& o) {
  ClearFrameView();
  FOutFileSet = &o;
  // kept_ holds the whole item, so SaveOptions and Save as default can carry through values this
  // window never shows.
  kept_ = o;
  fFileName = o.FileName;
  AProfileStr = o.ProfileStr;
  AExtOptions = o.MyExtOptions;
  FStartTime = o.trcPreviewSelStart;
  FEndTime = o.trcPreviewSelEnd;
  StartPositionFrames = o.StartPositionFrames;
  // A stored end of 0 means the item has no trim.
  if (o.trcPreviewSelEnd != 0) {
    edtStartTime->setText(FormatTimestamp(o.trcPreviewSelStart));
    edtEndTime->setText(FormatTimestamp(o.trcPreviewSelEnd));
    // For example, a stored start of 5 s and end of 3 s leave the box disabled.
    chkCutClip->setEnabled(o.trcPreviewSelEnd > 0 && o.trcPreviewSelStart < o.trcPreviewSelEnd);
  }
  // Stays unchecked whenever it is disabled, even if the item had it checked.
  chkCutClip->setChecked(chkCutClip->isEnabled() && o.chkCutClipChecked);
  // Without a stored trim the end field shows the whole file.
  if (o.trcPreviewSelEnd == 0 && o.IFP_IOFileDuration > 1)
    edtEndTime->setText(FormatTimestamp(o.IFP_IOFileDuration));
  // Every control is set, so nothing of the previous item stays.
  grpNorm->setCurrentIndex(o.grpNormItemIndex);
  grpAspectRatio->setCurrentIndex(o.grpAspectRatioItemIndex);
  chkAudioVolume->setChecked(o.chkAudioVolumeChecked);
  bool isNumber = false;
  // A non-numeric stored text puts the slider at 256.
  const int volume = o.edtAudioVolumeText.toInt(&isNumber);
  {
    // The stored value as it is, not settled on a whole percentage.
    const QSignalBlocker b1(tbAudioVolume), b2(edtAudioVolume);
    tbAudioVolume->setValue(isNumber ? volume : 256);
    // The exact stored text goes into the tooltip, so SaveOptions writes back the same value even
    // if the shown text differs.
    edtAudioVolume->setToolTip(o.edtAudioVolumeText);
    SetVolumeText(tbAudioVolume->value());
  }
  rgAudioFilter->setCurrentIndex(o.AudioFilterChennls);
  chkCrop->setChecked(o.chkCropChecked);
  chkCropAddBar->setChecked(o.chkCropAddBarChecked);
  // A non-numeric text reads as 0. The spin then keeps the value within 0-2000.
  edtCropTop->setValue(o.edtCropTopText.toInt());
  edtCropBottom->setValue(o.edtCropBottomText.toInt());
  edtCropLeft->setValue(o.edtCropLeftText.toInt());
  edtCropRight->setValue(o.edtCropRightText.toInt());
  // Set directly, because toggled does not fire when the checked state has not changed.
  for (QSpinBox* s : {edtCropTop, edtCropBottom, edtCropLeft, edtCropRight}) s->setEnabled(o.chkCropChecked);
  chkVertFlip->setChecked(o.chkVertFlipChecked);
  chkHoriFlip->setChecked(o.chkHoriFlipChecked);
  chkNegate->setChecked(o.chkNegateChecked);
  // A stored value outside 0-2 shows no rotation.
  cmbRotate->setCurrentIndex(o.RotateDegree >= 0 && o.RotateDegree <= 2 ? o.RotateDegree : 0);
  trbBrightness->setValue(o.trbBrightnessPosition);
  trbHue->setValue(o.trbHuePosition);
  trbSaturation->setValue(o.trbSaturationPosition);
  chkCopyTimestamp->setChecked(o.chkCopyTimestampChecked);
  chkConvertToRGB32->setChecked(o.chkConvertToRGB32);
  chbUseExternaDecoder->setChecked(o.chbUseExternaDecoderChecked);
  chkCBR->setChecked(o.EnabledCBR);
  cboAutoPadBlackBarOrCropLeftRight->setCurrentIndex(o.AutoPadBlackBarOrCropLeftRight);
  LoadOverlayTabs(o);
  // The input field shows OpFileName, not the item's FileName.
  edtInputfile->setText(OpFileName);
  TntPageControl1->setCurrentIndex(0);
  InitSubtitleTab(o);
  // Runs last, once AExtOptions and the clip list are set, since both feed its rules.
  UpdateTabVisibility();
}

void TfrmOption::SaveOptions() {
  // Does nothing until InitOptions has given the dialog an item.
  if (!FOutFileSet) return;
  TOutFileSet& o = *FOutFileSet;
  // The hidden values this window carries unchanged; the subtitle style the
  // item already holds (written there directly).
  const TOutFileSet& k = kept_;
  o.chkScaleChecked = k.chkScaleChecked, o.chkRotateChecked = k.chkRotateChecked;
  o.chkSetPTSChecked = k.chkSetPTSChecked;
  o.edtScaleText = k.edtScaleText, o.edtRotateText = k.edtRotateText, o.edtSetPTSText = k.edtSetPTSText;
  o.chkPadChecked = k.chkPadChecked;
  o.edtPadTopText = k.edtPadTopText, o.edtPadBottomText = k.edtPadBottomText;
  o.edtPadLeftText = k.edtPadLeftText, o.edtPadRightText = k.edtPadRightText;
  StoreOverlayTabs(o);

  // These are the trim values last set by the time fields or a clip click, not the field texts.
  o.trcPreviewSelStart = FStartTime;
  o.trcPreviewSelEnd = FEndTime;
  o.StartPositionFrames = StartPositionFrames;
  o.chkCutClipChecked = chkCutClip->isChecked();
  o.grpNormItemIndex = grpNorm->currentIndex();
  o.grpAspectRatioItemIndex = grpAspectRatio->currentIndex();
  o.chkAudioVolumeChecked = chkAudioVolume->isChecked();
  // Reads the tooltip, which holds the precise volume value.
  o.edtAudioVolumeText = edtAudioVolume->toolTip();
  o.AudioFilterChennls = uint8_t(rgAudioFilter->currentIndex());
  o.chkCropChecked = chkCrop->isChecked();
  o.chkCropAddBarChecked = chkCropAddBar->isChecked();
  o.edtCropTopText = QString::number(edtCropTop->value());
  o.edtCropBottomText = QString::number(edtCropBottom->value());
  o.edtCropLeftText = QString::number(edtCropLeft->value());
  o.edtCropRightText = QString::number(edtCropRight->value());
  o.chkVertFlipChecked = chkVertFlip->isChecked();
  o.chkHoriFlipChecked = chkHoriFlip->isChecked();
  o.chkNegateChecked = chkNegate->isChecked();
  o.RotateDegree = cmbRotate->currentIndex();
  o.trbBrightnessPosition = trbBrightness->value();
  o.trbHuePosition = trbHue->value();
  o.trbSaturationPosition = trbSaturation->value();
  SaveSubtitleTab(o);
  o.chkCopyTimestampChecked = chkCopyTimestamp->isChecked();
  o.chkConvertToRGB32 = chkConvertToRGB32->isChecked();
  o.chbUseExternaDecoderChecked = chbUseExternaDecoder->isChecked();
  o.EnabledCBR = chkCBR->isChecked();
  o.AutoPadBlackBarOrCropLeftRight = uint8_t(cboAutoPadBlackBarOrCropLeftRight->currentIndex());
  // Carried through from InitOptions unchanged.
  o.ProfileStr = AProfileStr;
  o.MyExtOptions = AExtOptions;
  o.FileName = fFileName;
}

void TfrmOption::UpdateTabVisibility() {
  // Subtitles are unavailable when the extra options are exactly " -map 0".
  chkEnableSubtitle->setEnabled(AExtOptions != QStringLiteral(" -map 0"));
  UpdateSubtitleEnabling();
  // The Subtitle and Others tabs appear only when EditFileIndex is above 2.
  TntPageControl1->setTabVisible(TntPageControl1->indexOf(tabSutitle), EditFileIndex > 2);
  TntPageControl1->setTabVisible(TntPageControl1->indexOf(tabOthers), EditFileIndex > 2);
  // A merged item hides the crop tab and the aspect-change choice.
  const bool crop = EditFileIndex != nkMerged;
  TntPageControl1->setTabVisible(TntPageControl1->indexOf(tabCropPad), crop);
  lblAutoPadBlackBarOrCropLeftRight->setVisible(crop);
  cboAutoPadBlackBarOrCropLeftRight->setVisible(crop);
  QWidget* page = TntPageControl1->currentWidget();
  // The default buttons are hidden on Trim and Subtitle, the pages btnSaveAsDefaultClick leaves
  // untouched.
  const bool defaults = page != tabTrim && page != tabSutitle;
  btnSaveAsDefault->setVisible(defaults);
  btnApplyToAlls->setVisible(defaults);
  // Merging makes sense only with two or more clips.
  chbMergeOneFile->setEnabled(lbClipList->count() > 1);
}

void TfrmOption::btnOkClick() {
  // Writes into the item before the dialog closes.
  SaveOptions();
  accept();
}

void TfrmOption::btnCancelClick() { reject(); }

void TfrmOption::btnApplyToAllsClick() {
  // The item is saved first, so the callback sees the current values. The dialog stays open.
  SaveOptions();
  if (EditApplyToAll && FOutFileSet) EditApplyToAll(*FOutFileSet);
}

void TfrmOption::btnSaveAsDefaultClick() {
  // The shared defaults change in memory even when no options file is set.
  TEditDefaults& d = EditDefaults();
  QWidget* page = TntPageControl1->currentWidget();
  if (page == tabNorm) {
    d.grpNormItemIndex = grpNorm->currentIndex();
    d.grpAspectRatioItemIndex = grpAspectRatio->currentIndex();
  } else if (page == TabAudio) {
    d.chkAudioVolumeChecked = chkAudioVolume->isChecked();
    d.edtAudioVolumeText = edtAudioVolume->toolTip();
    d.AudioFilterChennls = uint8_t(rgAudioFilter->currentIndex());
  } else if (page == tabCropPad) {
    d.chkCropChecked = chkCrop->isChecked();
    d.chkCropAddBarChecked = chkCropAddBar->isChecked();
    d.edtCropTopText = QString::number(edtCropTop->value());
    d.edtCropBottomText = QString::number(edtCropBottom->value());
    d.edtCropLeftText = QString::number(edtCropLeft->value());
    d.edtCropRightText = QString::number(edtCropRight->value());
    // Pad values are not on this page, so the item's values from kept_ go with the crop defaults.
    d.chkPadChecked = kept_.chkPadChecked;
    d.edtPadTopText = kept_.edtPadTopText, d.edtPadBottomText = kept_.edtPadBottomText;
    d.edtPadLeftText = kept_.edtPadLeftText, d.edtPadRightText = kept_.edtPadRightText;
  } else if (page == tabFilter) {
    d.chkVertFlipChecked = chkVertFlip->isChecked();
    d.chkHoriFlipChecked = chkHoriFlip->isChecked();
    d.chkNegateChecked = chkNegate->isChecked();
    d.chkScaleChecked = kept_.chkScaleChecked, d.chkRotateChecked = kept_.chkRotateChecked;
    d.chkSetPTSChecked = kept_.chkSetPTSChecked;
    d.edtScaleText = kept_.edtScaleText, d.edtRotateText = kept_.edtRotateText;
    d.edtSetPTSText = kept_.edtSetPTSText;
    d.trbBrightnessPosition = trbBrightness->value();
    d.trbHuePosition = trbHue->value();
    d.trbSaturationPosition = trbSaturation->value();
  } else if (page == tabImage || page == tabAddText) {
    OverlayDefaults(d, page == tabImage);
  } else if (page == tabOthers) {
    d.chkCopyTimestampChecked = chkCopyTimestamp->isChecked();
    d.chkConvertToRGB32 = chkConvertToRGB32->isChecked();
    d.chbUseExternaDecoderChecked = chbUseExternaDecoder->isChecked();
    d.AutoPadBlackBarOrCropLeftRight = uint8_t(cboAutoPadBlackBarOrCropLeftRight->currentIndex());
    d.EnabledCBR = chkCBR->isChecked();
  } else {
    // Trim and Subtitle have no defaults, so nothing is written for them.
    return;
  }
  QString error;
  // A failed write shows the error, but the in-memory defaults stay changed.
  if (!OptionsFile.isEmpty() && !WriteEditDefaults(OptionsFile, d, &error)) Message(error);
}

// Trim clips.

bool TfrmOption::TimeField(QLineEdit* e, int64_t* us) { return ReadTimeField(e->text(), us); }

int64_t TfrmOption::WithinClip(int64_t us) {
  // The length comes from FDuration when it is positive, otherwise from the item's duration,
  // otherwise 0.
  const int64_t length = FDuration > 0 ? FDuration : FOutFileSet ? FOutFileSet->IFP_IOFileDuration : 0;
  // For example, with a length of 60 s, a typed 75 s is reported and becomes 60 s. A length of 0
  // or less sets no limit.
  if (length <= 0 || us <= length) return us;
  Message(nv::Format(OutputSettings_TimePastEnd, FormatTimestamp(us), FormatTimestamp(length)));
  return length;
}

void TfrmOption::TimeTextChanged() {
  int64_t s = 0, e = 0;
  // For example, a start of 00:00:10.000 and an end of 00:00:05.000 leave Add disabled, as does
  // any unreadable field.
  btnAddClip->setEnabled(TimeField(edtStartTime, &s) && TimeField(edtEndTime, &e) && s < e);
}

void TfrmOption::EnableClipButtons() {
  // Modify needs a valid time pair (read from Add's state), a non-empty list and a selected row.
  btnModifyClip->setEnabled(btnAddClip->isEnabled() && lbClipList->count() > 0 &&
                            lbClipList->currentRow() >= 0);
}

void TfrmOption::edtStartTimeExit() {
  int64_t s = 0, e = 0;
  // Unreadable text is reported and left in the field, and the stored times stay as they were.
  if (!TimeField(edtStartTime, &s)) {
    Message(QStringLiteral("%1 %2").arg(OutputSettings_StartTime, edtStartTime->text()));
    return;
  }
  s = WithinClip(s);
  // An unreadable end is taken as equal to the start, so the clip box ends up disabled.
  if (!TimeField(edtEndTime, &e)) e = s;
  const int64_t typed = s;
  s = ClampTypedStart(s, e);
  edtStartTime->setText(FormatTimestamp(s));
  edtStartTime->setModified(false);
  FStartTime = s;
  // StartPositionFrames receives the same microsecond value as FStartTime.
  StartPositionFrames = s;
  PlaceMarkers();
  // Markers are placed before the seek, so both show the new start.
  SeekPreview(s);
  chkCutClip->setEnabled(s < e);
  TimeTextChanged();
  EnableClipButtons();
  // A start typed for the next clip while the end still holds the last
  // clip's is moved; the user is told, or the clip comes out wrong unseen.
  if (s != typed)
    Message(nv::Format(OutputSettings_TrimStartMoved, FormatTimestamp(typed), FormatTimestamp(e),
                       FormatTimestamp(s)));
}

void TfrmOption::edtEndTimeExit() {
  int64_t s = 0, e = 0;
  if (!TimeField(edtEndTime, &e)) {
    Message(QStringLiteral("%1 %2").arg(OutputSettings_EndTime, edtEndTime->text()));
    return;
  }
  e = WithinClip(e);
  // An unreadable start is taken as 0.
  if (!TimeField(edtStartTime, &s)) s = 0;
  const int64_t typed = e;
  e = ClampTypedEnd(s, e);
  edtEndTime->setText(FormatTimestamp(e));
  edtEndTime->setModified(false);
  FEndTime = e;
  PlaceMarkers();
  SeekPreview(e);
  // An end of 0 never enables a clip, even when the start is also unreadable.
  chkCutClip->setEnabled(s < e && e > 0);
  TimeTextChanged();
  EnableClipButtons();
  if (e != typed)
    Message(nv::Format(OutputSettings_TrimEndMoved, FormatTimestamp(typed), FormatTimestamp(s),
                       FormatTimestamp(e)));
}

void TfrmOption::SeekPreview(int64_t us) {
  // Without an opened file, changing the time moves only the markers.
  if (FFPlayer1->Opened()) FFPlayer1->Seek(us);
}

void TfrmOption::SetClips(const QStringList& captions) {
  lbClipList->clear();
  // Each row shows a numbered title and its caption. The bare caption is kept in UserRole, which
  // ClipCaptions reads back.
  const QStringList titles = ClipTitles(OutputSettings_Clip, int(captions.size()));
  for (int i = 0; i < captions.size(); ++i) {
    auto* item = new QListWidgetItem(titles[i] + QStringLiteral("   ") + captions[i], lbClipList);
    item->setData(Qt::UserRole, captions[i]);
  }
  // Rebuilding the list clears the selection, so Modify and Delete wait for a new click.
  btnModifyClip->setEnabled(false);
  btnDeleteClip->setEnabled(false);
  chbMergeOneFile->setEnabled(captions.size() > 1);
}

QStringList TfrmOption::ClipCaptions() const {
  QStringList out;
  for (int i = 0; i < lbClipList->count(); ++i) out << lbClipList->item(i)->data(Qt::UserRole).toString();
  return out;
}

void TfrmOption::btnAddClipClick() {
  // A merged item cannot be cut into clips.
  if (EditFileIndex == nkMerged) {
    Message(OutputSettings_CutInfo);
    return;
  }
  int64_t s = 0, e = 0;
  if (!TimeField(edtStartTime, &s) || !TimeField(edtEndTime, &e) || s >= e) return;
  // Taken before SetClips clears the selection.
  const bool hadSelection = lbClipList->currentRow() >= 0;
  QStringList clips = ClipCaptions();
  clips << ClipCaption(s, e);
  const bool merge = chbMergeOneFile->isChecked();
  SetClips(clips);
  // Merge stays checked only while there are at least two clips.
  chbMergeOneFile->setChecked(merge && clips.size() > 1);
  lbClipList->setCurrentRow(int(clips.size()) - 1);
  btnDeleteClip->setEnabled(hadSelection);
  btnModifyClip->setEnabled(hadSelection);
}

void TfrmOption::lbClipListClick() {
  const int row = lbClipList->currentRow();
  if (row < 0) return;
  int64_t s = 0, e = 0;
  // A caption that does not parse is ignored.
  if (!ReadClipCaption(ClipCaptions()[row], &s, &e)) return;
  edtStartTime->setText(FormatTimestamp(s));
  edtEndTime->setText(FormatTimestamp(e));
  FStartTime = s;
  FEndTime = e;
  PlaceMarkers();
  SeekPreview(s);
  TimeTextChanged();
  btnModifyClip->setEnabled(true);
  btnDeleteClip->setEnabled(true);
}

void TfrmOption::btnModifyClipClick() {
  const int row = lbClipList->currentRow();
  int64_t s = 0, e = 0;
  if (row < 0 || !TimeField(edtStartTime, &s) || !TimeField(edtEndTime, &e)) return;
  QStringList clips = ClipCaptions();
  // The row is replaced in place and then selected again.
  clips[row] = ClipCaption(s, e);
  const bool merge = chbMergeOneFile->isChecked();
  SetClips(clips);
  chbMergeOneFile->setChecked(merge && clips.size() > 1);
  lbClipList->setCurrentRow(row);
}

void TfrmOption::btnDeleteClipClick() {
  const int row = lbClipList->currentRow();
  if (row < 0) return;
  QStringList clips = ClipCaptions();
  clips.removeAt(row);
  const bool merge = chbMergeOneFile->isChecked();
  SetClips(clips);
  chbMergeOneFile->setChecked(merge && clips.size() > 1);
  // Selects the row now at the same index, or the last one if the deleted row was at the end.
  if (!clips.isEmpty()) lbClipList->setCurrentRow(std::min<int>(row, int(clips.size()) - 1));
  btnModifyClip->setEnabled(false);
  btnDeleteClip->setEnabled(false);
}

}  // namespace zentor
