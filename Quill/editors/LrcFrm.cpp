/*
 * Builds the lyrics dialog's controls in code, moves a TLrcStyle into and out of them, and plays a
 * lyric sample against the music. Loading a style runs with control signals blocked and
 * presetChanged set, so that only user edits reach StyleEdited and mark the document modified.
 * Preview works like this: btnPlayClick parses the LRC file into timeline_ and opens the audio,
 * PlayerState switches playTag_ and the slider, PlayerPosition redraws the sample as the position
 * moves, and trcPreviewChange seeks while the slider is held. OK parses the file again, stores the
 * controls into lrc_, saves the style section and accepts.
 */
#include "Quill/editors/LrcFrm.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/core/QuillState.h"
#include "Quill/lists/MediaProbe.h"
#include "Quill/ui/FileChooser.h"
#include "platform/base/color.h"
#include "platform/base/format.h"
#include "platform/media/audioplayer.h"

namespace quill {

namespace {

// The hint shown after an LRC file is browsed; edtLRCFileChange passes it to nv::Format, which
// fills each %0:s with a line-break string.
const char* const kPreviewHint =
    "导入歌词后需要预览效果，若歌词与歌曲不同步，可以整体进行延迟%0:s调整。"
    "如果出现某些行不同步的情况，那只能重找或自制歌词文件。%0:s软件自带歌词制作软件，"
    "您可以用它轻松制作完美同步的歌词！";

// The position list in the order of the style's Position values (bottom
// centre first); each names the language text that describes that place.
QString PositionText(int position) {
  // Indexed directly, so position must be 0..8; LoadStyleControls clamps it and GetLanguage asks
  // only for 0..8.
  const QString* texts[] = {&lang::LRC_Pos8, &lang::LRC_Pos7, &lang::LRC_Pos9,
                            &lang::LRC_Pos5, &lang::LRC_Pos4, &lang::LRC_Pos6,
                            &lang::LRC_Pos2, &lang::LRC_Pos1, &lang::LRC_Pos3};
  return *texts[position];
}

int Rounded(double v) { return int(std::trunc(v + 0.5)); }

// The user holds the slider (dragging it or pressing on its groove).
bool PrimaryButtonDown() { return QGuiApplication::mouseButtons() & Qt::LeftButton; }

// A preset picture: the gradient of the two colours in a stroke frame.
QIcon PresetIcon(const TLrcPreset& p) {
  // The stroke colour fills the whole 36×20 image, and the gradient rectangle leaves a 3-pixel
  // stroke border on every side; the gradient runs from y 3 to y 17, the rectangle's top and
  // bottom edges.
  QImage img(36, 20, QImage::Format_ARGB32_Premultiplied);
  img.fill(nv::TColorToQColor(p.Stroke));
  QPainter g(&img);
  QLinearGradient grad(0, 3, 0, 17);
  grad.setColorAt(0, nv::TColorToQColor(p.From));
  grad.setColorAt(1, nv::TColorToQColor(p.To));
  g.fillRect(QRect(3, 3, 30, 14), grad);
  g.end();
  return QIcon(QPixmap::fromImage(img));
}

}  // namespace

// If the colour dialog is cancelled it returns an invalid colour, so the button keeps its colour
// and emits nothing.
TColorButton::TColorButton(QWidget* parent) : QToolButton(parent) {
  setFixedSize(48, 22);
  connect(this, &QToolButton::clicked, this, [this] {
    const QColor c = QColorDialog::getColor(nv::TColorToQColor(color_), this);
    if (c.isValid()) SetColor(nv::QColorToTColor(c));
  });
}

// color_ starts at -1, so the first call with any other value draws the swatch; calls with an
// equal value neither repaint nor emit.
void TColorButton::SetColor(int color) {
  if (color == color_) return;
  color_ = color;
  QPixmap swatch(40, 14);
  swatch.fill(nv::TColorToQColor(color));
  setIcon(QIcon(swatch));
  setIconSize(swatch.size());
  emit ColorChanged();
}

// SetNoModalWindow(false) here pairs with the destructor's true. CreateControls must run first
// because GetLanguage fills the combo boxes and finds labels by grid row. LoadStyleControls comes
// after GetLanguage, because setCurrentIndex on an empty combo box would not hold.
TLRCFrm::TLRCFrm(ILrcFrmHost& host, TLrcStyle& lrc, TKscStyle& ksc, double lrcWidthRate, QWidget* parent)
    : QDialog(parent), host_(host), lrc_(lrc), ksc_(ksc) {
  host_.SetNoModalWindow(false);
  LrcWidthRate = lrcWidthRate > 0 ? lrcWidthRate : 1;
  CreateControls();
  GetLanguage();
  LrcText = lang::LRC_Example;
  LoadStyleControls(lrc_);
  Image1->setPixmap(QPixmap::fromImage(painter_.Canvas));
}

TLRCFrm::~TLRCFrm() {
  // The player is stopped before the host may open blocking windows again.
  Player->Stop();
  host_.SetNoModalWindow(true);
}

void TLRCFrm::CreateControls() {
  // CustomizeWindowHint with only WindowTitleHint gives a title bar without close, minimise or
  // maximise buttons.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  Player = new nv::TAudioPlayer(this);
  auto* root = new QVBoxLayout(this);

  // The file row.
  auto* fileRow = new QHBoxLayout;
  lblMusicFile = new QLabel(this);
  lblFile = new QLabel(this);
  edtLRCFile = new QLineEdit(this);
  edtLRCFile->setReadOnly(true);
  btnAddLRC = new QPushButton(this);
  btnDelete = new QPushButton(this);
  // Stays disabled until edtLRCFileChange sees a non-empty path.
  btnDelete->setEnabled(false);
  btnMakeLyrics = new QPushButton(this);
  // Hidden and never added to a layout; only GetLanguage sets its text.
  btnMakeLyrics->hide();
  fileRow->addWidget(lblFile);
  fileRow->addWidget(edtLRCFile, 1);
  fileRow->addWidget(btnAddLRC);
  fileRow->addWidget(btnDelete);
  root->addWidget(lblMusicFile);
  root->addLayout(fileRow);

  // The text and its effects.
  auto* styles = new QHBoxLayout;
  gbLRCText = new QGroupBox(this);
  auto* tg = new QGridLayout(gbLRCText);
  comboFontName = new QComboBox(gbLRCText);
  for (const QString& f : host_.FontNames())
    if (!f.contains(u'@')) comboFontName->addItem(f);
  comboFontName->setCurrentIndex(0);
  edtSize = new QDoubleSpinBox(gbLRCText);
  edtSize->setRange(5, 999);
  edtSize->setDecimals(1);
  edtSize->setValue(30);
  cboStyle = new QComboBox(gbLRCText);
  cboLocation = new QComboBox(gbLRCText);
  sEAlphaBlendValue0 = new QSpinBox(gbLRCText);
  sEAlphaBlendValue0->setRange(0, 100);
  sEAlphaBlendValue0->setValue(100);
  chbFadeIn = new QCheckBox(QStringLiteral("淡入方式显示文字"), gbLRCText);
  chbFadeIn->setChecked(true);
  int row = 0;
  for (QWidget* w :
       {static_cast<QWidget*>(comboFontName), static_cast<QWidget*>(edtSize), static_cast<QWidget*>(cboStyle),
        static_cast<QWidget*>(cboLocation), static_cast<QWidget*>(sEAlphaBlendValue0)}) {
    // Each row gets an empty label in column 0, which GetLanguage fills by row number, so the
    // order of this list must match rows 0..4 there.
    tg->addWidget(new QLabel(gbLRCText), row, 0);
    tg->addWidget(w, row++, 1);
  }
  tg->addWidget(chbFadeIn, row, 0, 1, 2);

  gbTextEffects = new QGroupBox(this);
  auto* eg = new QGridLayout(gbTextEffects);
  spSkinColorButton1 = new TColorButton(gbTextEffects);
  spSkinColorButton2 = new TColorButton(gbTextEffects);
  spSkinColorButton9 = new TColorButton(gbTextEffects);
  spSkinColorButton1->SetColor(0xFFFFFF);
  spSkinColorButton2->SetColor(0x0000FF);
  spSkinColorButton9->SetColor(0xFFFFFF);
  cboDirection = new QComboBox(gbTextEffects);
  edtPixels = new QSpinBox(gbTextEffects);
  edtPixels->setRange(0, 20);
  edtPixels->setValue(2);
  cmbTextStrokeMode1 = new QComboBox(gbTextEffects);
  cmbTextStrokeMode1->addItems({QStringLiteral("模糊"), QStringLiteral("实色")});
  row = 0;
  for (QWidget* w : {static_cast<QWidget*>(spSkinColorButton1), static_cast<QWidget*>(spSkinColorButton2),
                     static_cast<QWidget*>(cboDirection), static_cast<QWidget*>(edtPixels),
                     static_cast<QWidget*>(cmbTextStrokeMode1), static_cast<QWidget*>(spSkinColorButton9)}) {
    // The same row contract as above, for rows 0..5 of the effects group.
    eg->addWidget(new QLabel(gbTextEffects), row, 0);
    eg->addWidget(w, row++, 1);
  }
  styles->addWidget(gbLRCText);
  styles->addWidget(gbTextEffects);
  root->addLayout(styles);

  gbPresets = new QGroupBox(this);
  auto* pg = new QHBoxLayout(gbPresets);
  for (int i = 0; i < kLrcPresetCount; ++i) {
    auto* b = new QToolButton(gbPresets);
    b->setObjectName(QStringLiteral("pngLrcPreset%1").arg(i));
    b->setIcon(PresetIcon(LrcPreset(i)));
    b->setIconSize(QSize(36, 20));
    b->setAutoRaise(true);
    // The preset index is captured by value, so each button applies its own preset.
    connect(b, &QToolButton::clicked, this, [this, i] { pngLrcPresetClick(i); });
    pg->addWidget(b);
  }
  root->addWidget(gbPresets);

  // The sample, its player and the lyric shift.
  gbSample = new QGroupBox(this);
  auto* sg = new QVBoxLayout(gbSample);
  Image1 = new QLabel(gbSample);
  Image1->setFixedSize(TLrcSamplePainter::kWidth, TLrcSamplePainter::kHeight);
  sg->addWidget(Image1);
  auto* playRow = new QHBoxLayout;
  btnPlay = new QPushButton(gbSample);
  trcPreview = new QSlider(Qt::Horizontal, gbSample);
  // The slider works in milliseconds while player positions are microseconds; PlayerPosition
  // divides by 1000 and trcPreviewChange multiplies by 1000.
  trcPreview->setSingleStep(1000);  // milliseconds
  trcPreview->setPageStep(5000);
  lblAudioTimeStr = new QLabel(QStringLiteral("00:00 / 00:00"), gbSample);
  playRow->addWidget(btnPlay);
  playRow->addWidget(trcPreview, 1);
  playRow->addWidget(lblAudioTimeStr);
  sg->addLayout(playRow);
  gbSync = new QGroupBox(gbSample);
  auto* syncRow = new QHBoxLayout(gbSync);
  // Each entry points at the member that receives the new button, so this loop creates all four
  // sync buttons.
  const std::pair<QToolButton**, const char*> sync[] = {
      {&btnBack1, "<<"}, {&btnBack01, "<"}, {&btnForward01, ">"}, {&btnForward1, ">>"}};
  for (const auto& [b, caption] : sync) {
    *b = new QToolButton(gbSync);
    (*b)->setText(QString::fromLatin1(caption));
    syncRow->addWidget(*b);
  }
  syncRow->addStretch();
  sg->addWidget(gbSync);
  root->addWidget(gbSample);

  auto* buttons = new QHBoxLayout;
  btnReset = new QPushButton(this);
  btnOK = new QPushButton(this);
  // Enabled only when edtLRCFileChange finds an existing .lrc file, or after btnDeleteClick.
  btnOK->setEnabled(false);
  btnCancel = new QPushButton(this);
  buttons->addWidget(btnReset);
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  root->addLayout(buttons);

  connect(btnAddLRC, &QPushButton::clicked, this, &TLRCFrm::btnAddLRCClick);
  connect(btnDelete, &QPushButton::clicked, this, &TLRCFrm::btnDeleteClick);
  connect(btnOK, &QPushButton::clicked, this, &TLRCFrm::btnOKClick);
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(btnReset, &QPushButton::clicked, this, &TLRCFrm::btnResetClick);
  connect(btnPlay, &QPushButton::clicked, this, &TLRCFrm::btnPlayClick);
  // Steps are in microseconds: 1000000 is 1 s and 100000 is 0.1 s.
  connect(btnBack1, &QToolButton::clicked, this, [this] { ShiftLyrics(-1000000); });
  connect(btnBack01, &QToolButton::clicked, this, [this] { ShiftLyrics(-100000); });
  connect(btnForward01, &QToolButton::clicked, this, [this] { ShiftLyrics(100000); });
  connect(btnForward1, &QToolButton::clicked, this, [this] { ShiftLyrics(1000000); });
  for (QComboBox* c : {comboFontName, cboStyle, cboDirection, cmbTextStrokeMode1})
    connect(c, &QComboBox::currentIndexChanged, this, &TLRCFrm::StyleEdited);
  connect(edtSize, &QDoubleSpinBox::valueChanged, this, &TLRCFrm::StyleEdited);
  connect(sEAlphaBlendValue0, &QSpinBox::valueChanged, this, &TLRCFrm::StyleEdited);
  connect(edtPixels, &QSpinBox::valueChanged, this, &TLRCFrm::StyleEdited);
  // Colour changes skip StyleEdited while presetChanged is set. QSignalBlocker in
  // LoadStyleControls does not cover the colour buttons, so that flag is what keeps style loading
  // from counting as an edit.
  for (TColorButton* b : {spSkinColorButton1, spSkinColorButton2, spSkinColorButton9})
    connect(b, &TColorButton::ColorChanged, this, [this] {
      if (!presetChanged) StyleEdited();
    });
  // Changing the position only marks the document modified; unlike the other controls, it does not
  // go through StyleEdited.
  connect(cboLocation, &QComboBox::currentIndexChanged, this, [this] { host_.SetDocumentModified(); });
  connect(Player, &nv::TAudioPlayer::FileOpened, this, [this] {
    // FTrackChanging is set around the reset so that trcPreviewChange does not turn it into a
    // seek.
    FTrackChanging = true;
    trcPreview->setValue(0);
    FTrackChanging = false;
  });
  connect(Player, &nv::TAudioPlayer::StateChanged, this, &TLRCFrm::PlayerState);
  connect(Player, &nv::TAudioPlayer::PositionChanged, this, [this](qint64 p) { PlayerPosition(p); });
  connect(trcPreview, &QSlider::valueChanged, this, &TLRCFrm::trcPreviewChange);
}

void TLRCFrm::GetLanguage() {
  setWindowTitle(lang::ToolBar_LRCSet);
  gbLRCText->setTitle(lang::LRC_Text);
  gbTextEffects->setTitle(lang::LRC_TextEffects);
  gbPresets->setTitle(lang::LRC_ColorPreSet);
  gbSample->setTitle(lang::LRC_LRCExample);
  gbSync->setTitle(lang::LRC_LyricsSyc);
  Image1->setToolTip(lang::LRC_TextExample);
  // Relies on the layout built in CreateControls: a QGridLayout with a QLabel at column 0 of the
  // given row; any other widget there would be miscast.
  auto label = [](QWidget* box, int row, const QString& text) {
    auto* grid = static_cast<QGridLayout*>(box->layout());
    static_cast<QLabel*>(grid->itemAtPosition(row, 0)->widget())->setText(text);
  };
  label(gbLRCText, 0, lang::LRC_FName);
  label(gbLRCText, 1, lang::LRC_FSize);
  label(gbLRCText, 2, lang::LRC_FStyle);
  label(gbLRCText, 3, lang::LRC_FPos);
  label(gbLRCText, 4, lang::Editfrm_Transparency);
  sEAlphaBlendValue0->setToolTip(lang::Editfrm_Description);
  label(gbTextEffects, 0, lang::LRC_BeginCold);
  label(gbTextEffects, 1, lang::LRC_EndColor);
  label(gbTextEffects, 2, lang::LRC_GradientDirection);
  label(gbTextEffects, 3, lang::LRC_TextStroke + QStringLiteral(" (") + lang::LRC_Pixels + u')');
  label(gbTextEffects, 4, QStringLiteral("描边模式："));
  label(gbTextEffects, 5, QStringLiteral("描边颜色："));
  cboStyle->addItems({lang::LRC_Style1, lang::LRC_Style2, lang::LRC_Style3, lang::LRC_Style4});
  // Nine entries, so the combo index equals the style's Position value expected by PositionText.
  for (int i = 0; i < 9; ++i) cboLocation->addItem(PositionText(i));
  cboDirection->addItems({lang::LRC_GD1, lang::LRC_GD2, lang::LRC_GD3, lang::LRC_GD4});
  // These are defaults only; the constructor's LoadStyleControls overrides them right after.
  cboStyle->setCurrentIndex(1);
  cboLocation->setCurrentIndex(0);
  cboDirection->setCurrentIndex(0);
  btnAddLRC->setText(lang::LRC_Browse);
  btnDelete->setText(lang::LRC_Remove);
  btnMakeLyrics->setText(lang::LRC_Make);
  btnOK->setText(lang::Main_OK);
  btnCancel->setText(lang::Main_Cancel);
  btnReset->setText(lang::LRC_Reset);
  btnPlay->setText(lang::LRC_Preview);
  lblFile->setText(lang::List_Columns13 + QStringLiteral(" : "));
  btnBack1->setToolTip(lang::LRC_Back1);
  btnBack01->setToolTip(lang::LRC_Back01);
  btnForward01->setToolTip(lang::LRC_Forward01);
  btnForward1->setToolTip(lang::LRC_Forward1);
}

void TLRCFrm::SetTextFontName(QComboBox* combo, const QString& name) {
  // An exact, case-sensitive match; an unknown font name leaves the current selection unchanged.
  const int i = combo->findText(name, Qt::MatchFixedString | Qt::MatchCaseSensitive);
  if (i >= 0) combo->setCurrentIndex(i);
}

void TLRCFrm::LoadStyleControls(const TLrcStyle& s) {
  const QSignalBlocker b1(comboFontName), b2(edtSize), b3(cboStyle), b4(cboLocation), b5(sEAlphaBlendValue0),
      b6(edtPixels), b7(cboDirection), b8(cmbTextStrokeMode1);
  presetChanged = true;
  SetTextFontName(comboFontName, s.Name);
  // The style stores output-scale sizes and the control shows sizes for a 632-wide frame: Size 45
  // with rate 1.5 shows as 30.
  edtSize->setValue(s.Size / LrcWidthRate);
  // Clamping keeps out-of-range stored values from leaving a combo box without a selection.
  cboStyle->setCurrentIndex(std::clamp(s.Style, 0, 3));
  cboLocation->setCurrentIndex(std::clamp(s.Position, 0, 8));
  sEAlphaBlendValue0->setValue(s.AlphaValue);
  // chbFadeIn has no connection, so its change needs no blocker.
  chbFadeIn->setChecked(s.FadeIn != 0);
  spSkinColorButton1->SetColor(s.fColor);
  spSkinColorButton2->SetColor(s.tColor);
  cboDirection->setCurrentIndex(std::clamp(s.Direction, 0, 3));
  edtPixels->setValue(s.Shadow);
  cmbTextStrokeMode1->setCurrentIndex(std::clamp(s.ShadowMode, 0, 1));
  spSkinColorButton9->SetColor(s.ShadowColor);
  presetChanged = false;
}

void TLRCFrm::StoreStyleControls(TLrcStyle& s) const {
  s.Name = comboFontName->currentText();
  // The inverse of LoadStyleControls' division: 30 × 1.5 = 45; Rounded turns 30.3 × 1.5 = 45.45
  // into 45.
  s.Size = Rounded(edtSize->value() * LrcWidthRate);
  s.Style = cboStyle->currentIndex();
  s.Position = cboLocation->currentIndex();
  s.AlphaValue = sEAlphaBlendValue0->value();
  s.FadeIn = chbFadeIn->isChecked() ? 1 : 0;
  s.fColor = spSkinColorButton1->Color();
  s.tColor = spSkinColorButton2->Color();
  s.Direction = cboDirection->currentIndex();
  s.Shadow = edtPixels->value();
  s.ShadowMode = cmbTextStrokeMode1->currentIndex();
  s.ShadowColor = spSkinColorButton9->Color();
}

void TLRCFrm::SetLrcFile(const QString& path) {
  lrcPath_ = path;
  edtLRCFile->setToolTip(path);
  edtLRCFile->setText(path.isEmpty() ? QString() : QFileInfo(path).fileName());
  edtLRCFileChange();
}

// Every file change marks the document modified and disables OK. LyricsMode changes only when the
// path names an existing file; otherwise the previous value stays.
void TLRCFrm::edtLRCFileChange() {
  host_.SetDocumentModified();
  btnDelete->setEnabled(!lrcPath_.isEmpty());
  btnOK->setEnabled(false);
  LRCPreviewed = false;
  const QFileInfo fi(lrcPath_);
  if (!lrcPath_.isEmpty() && fi.isFile()) {
    // The suffix test ignores case, so "Song.LRC" gives 0; any other existing file gives 255 and
    // leaves OK disabled.
    LyricsMode = fi.suffix().toLower() == QLatin1String("lrc") ? 0 : 255;
    btnOK->setEnabled(LyricsMode == 0);
  }
  // The sample is redrawn from time 0 only when the dialog is visible, not while the constructor
  // or the window sets things up.
  if (isVisible()) {
    painter_.ResetIdle();
    CurPTS = 0;
    DrawLrcPreview();
  }
  // The hint appears only after a file was chosen with Browse (Started) and that file is an LRC
  // file.
  if (Started && LyricsMode == 0)
    host_.ShowHintDialog(QString::fromLatin1(kApplicationTitle) + QStringLiteral(" - ") + lang::fxHint,
                         nv::Format(QString::fromUtf8(kPreviewHint), QStringLiteral("\n\r\n\r\n\r")),
                         QStringLiteral("Hint"), QStringLiteral("PreviewLRC"));
}

void TLRCFrm::btnAddLRCClick() {
  StopPreview();
  const QString filter =
      QtFileFilter(nv::Format(QStringLiteral("LRC %s(*.lrc)|*.lrc"), lang::LRC_LyricsFormats));
  // Only the first chosen file is used; after Cancel nothing is changed apart from the preview
  // being stopped.
  const QStringList files = host_.OpenFiles(windowTitle(), host_.LastLyricsFolder(), filter, false);
  if (files.isEmpty()) return;
  host_.SetLastLyricsFolder(QFileInfo(files.first()).absolutePath());
  Started = true;
  SetLrcFile(files.first());
}

void TLRCFrm::btnDeleteClick() {
  StopPreview();
  // SetLrcFile with an empty path disables OK, so it is enabled again afterwards, which lets the
  // removal be confirmed.
  SetLrcFile(QString());
  btnOK->setEnabled(true);
}

bool TLRCFrm::SetLRC(const QString& fileName) {
  // The search cursor restarts at 0 so that FindLyricLine does not start from a position in the
  // previous timeline.
  cursor_ = 0;
  return SetLrcForPreview(fileName, AudioFileDuration, host_.LyricsToSimplified(), timeline_, FirstTime);
}

void TLRCFrm::btnOKClick() {
  // A blank path skips parsing, so OK with no lyric file is accepted.
  if (!lrcPath_.trimmed().isEmpty() && !SetLRC(lrcPath_)) {
    host_.Warning(lang::Dialog_ErrorLRC);
    return;
  }
  okTag_ = 1;
  // The style is written back and saved only for an LRC file; a failed settings write is reported,
  // but the dialog still closes as confirmed.
  if (LyricsMode == 0) {
    StoreStyleControls(lrc_);
    QString error;
    if (!SaveLrcStyleSection(host_.SettingsFileName(), lrc_, &error)) host_.SettingsNotSaved(error);
  }
  StopPreview();
  accept();
}

void TLRCFrm::btnResetClick() {
  lrc_ = ResetLrcStyle(lrc_, host_.FontNames());
  LrcText = lang::LRC_Example;
  // Reset keeps the user's transparency and fade-in. LoadStyleControls would overwrite them, so
  // they are saved first and set again afterwards; that later change of the transparency value
  // reaches StyleEdited.
  const int alpha = sEAlphaBlendValue0->value();
  const bool fade = chbFadeIn->isChecked();
  LoadStyleControls(lrc_);
  sEAlphaBlendValue0->setValue(alpha);
  chbFadeIn->setChecked(fade);
}

void TLRCFrm::pngLrcPresetClick(int index) {
  const TLrcPreset& p = LrcPreset(index);
  // presetChanged covers only the start colour, so only the end and stroke colour changes reach
  // StyleEdited, and each only when its colour actually differs.
  presetChanged = true;
  spSkinColorButton1->SetColor(p.From);
  presetChanged = false;
  spSkinColorButton2->SetColor(p.To);
  spSkinColorButton9->SetColor(p.Stroke);
}

void TLRCFrm::ShiftLyrics(int64_t step) {
  host_.SetDocumentModified();
  // The new delay is used the next time DrawLrcPreview runs; no redraw happens here.
  AudioDelayTime = ShiftLyricDelay(AudioDelayTime, step, FirstTime);
}

void TLRCFrm::StyleEdited() {
  // SetLrcStyleTouched is called only while the dialog is shown. The document is marked modified
  // only when no preview is playing.
  if (isVisible()) SetLrcStyleTouched();
  if (!Playing()) host_.SetDocumentModified();
}

bool TLRCFrm::Playing() const { return playTag_ == 1; }

TLrcSampleStyle TLRCFrm::SampleStyle() const {
  TLrcStyle s;
  StoreStyleControls(s);
  TLrcSampleStyle st;
  st.FontName = s.Name;
  // Unlike StoreStyleControls, the sample uses the unscaled control value, truncated: 30.7 becomes
  // 30.
  st.Size = int(std::trunc(edtSize->value()));  // the sample is drawn in sample pixels
  st.Style = s.Style;
  st.ShadowMode = s.ShadowMode;
  st.Pixels = s.Shadow;
  st.fColor = s.fColor;
  st.tColor = s.tColor;
  st.ShadowColor = s.ShadowColor;
  st.Direction = s.Direction;
  st.Alpha = s.AlphaValue;
  st.FadeIn = s.FadeIn != 0;
  return st;
}

void TLRCFrm::DrawLrcPreview() {
  // The line is looked up at the player time plus the delay, so a positive delay shows lyrics
  // earlier. Draw's result decides whether the label gets the new canvas.
  const QString text = FindLyricLine(timeline_, CurPTS + AudioDelayTime, cursor_, painter_.FadeAlpha);
  if (painter_.Draw(text, SampleStyle(), LrcText)) ShowSample();
}

void TLRCFrm::ShowSample() { Image1->setPixmap(QPixmap::fromImage(painter_.Canvas)); }

void TLRCFrm::btnPlayClick() {
  if (!Playing()) {
    // Forgetting the last text makes the first draw of the new play repaint even when the line is
    // the same.
    painter_.ForgetLastText();
    // A parse failure is reported only when a file is set; with no file, the music plays without
    // lyrics.
    if (!SetLRC(lrcPath_) && !lrcPath_.isEmpty()) {
      host_.Warning(lang::Dialog_ErrorLRC);
      return;
    }
    LRCPreviewed = true;
    if (!Player->Open(AudioFileName)) {
      host_.Log(Player->LastErrMsg());
      host_.Warning(AudioFileName + QStringLiteral("\n") + MediaErrorText(Player->LastErrCode()));
      return;
    }
    // Set right after a successful Open; PlayerState sets it again once the player reports
    // psPlaying.
    playTag_ = 1;
    return;
  }
  StopPreview();
}

void TLRCFrm::StopPreview() {
  if (!Playing()) return;
  // FTrackChanging stays true until the next psPlaying state, so slider changes made meanwhile
  // never seek.
  FTrackChanging = true;
  Player->Stop();
  playTag_ = 0;
  trcPreview->setValue(0);
  if (isVisible()) {
    painter_.ResetIdle();
    CurPTS = 0;
    DrawLrcPreview();
  }
}

void TLRCFrm::PlayerState(int state) {
  // Only psPlaying enables the slider. Every other state disables it and resets it to 0 without
  // seeking; psEnded also stops the player.
  if (state == nv::TAudioPlayer::psPlaying) {
    FTrackChanging = false;
    btnPlay->setText(lang::LRC_Stop);
    trcPreview->setEnabled(true);
    playTag_ = 1;
    return;
  }
  btnPlay->setText(lang::LRC_Preview);
  trcPreview->setEnabled(false);
  FTrackChanging = true;
  trcPreview->setValue(0);
  if (state == nv::TAudioPlayer::psEnded) Player->Stop();
  playTag_ = 0;
}

void TLRCFrm::PlayerPosition(int64_t pos) {
  // The slider follows the position unless the user holds it. The blocker keeps trcPreviewChange
  // from seeing this change, and the value is CurPTS before the update below.
  if (!FTrackChanging && !PrimaryButtonDown()) {
    const QSignalBlocker b(trcPreview);
    trcPreview->setValue(int(CurPTS / 1000));
  }
  lblAudioTimeStr->setText(FormatPlayerTime(CurPTS) + QStringLiteral(" / ") +
                           FormatPlayerTime(AudioFileDuration));
  // Redraws are throttled to moves of at least 30000 µs, plus any backward move after a seek. With
  // CurPTS at 1000000, pos 1020000 draws nothing and pos 1030000 redraws and sets CurPTS to
  // 1030000.
  if (pos - CurPTS >= 30000 || pos < CurPTS) {
    CurPTS = pos;
    DrawLrcPreview();
  }
}

void TLRCFrm::trcPreviewChange(int value) {
  // Seeks only on changes made while the left button is held, never on changes made in code. A
  // value of 5000 ms seeks to 5000000 µs.
  if (!PrimaryButtonDown() || FTrackChanging) return;
  painter_.ForgetLastText();
  Player->Seek(int64_t(value) * 1000);
}

void TLRCFrm::FormActivate() {
  lblMusicFile->setText(lang::List_Columns10 + QStringLiteral(" : ") + QFileInfo(AudioFileName).fileName());
  // The duration is converted to milliseconds and capped to the int range that QSlider takes.
  trcPreview->setMaximum(int(std::min<int64_t>(AudioFileDuration / 1000, INT32_MAX)));
  trcPreview->setEnabled(false);
  painter_.ResetIdle();
  CurPTS = 0;
  DrawLrcPreview();
}

void TLRCFrm::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  // FormActivate runs only on the first show, because the public fields it reads are set before
  // showing.
  if (activated_) return;
  activated_ = true;
  FormActivate();
}

void TLRCFrm::closeEvent(QCloseEvent* e) {
  // Closing stops the preview before the base class handles the close.
  StopPreview();
  QDialog::closeEvent(e);
}

}  // namespace quill
