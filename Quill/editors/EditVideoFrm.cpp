/*
 * A fixed-layout dialog for one video clip's settings: a muted preview player, a rotation choice,
 * keeping the clip's audio with two mix volumes, frame and watermark options, and a crop rectangle
 * in pixels. SetFrameSize should run before any crop edit, because it stores W and H and sets the
 * crop spin maxima, and CropEdited and cboCutModeChange pass W, H and RRate to CropAfterEdit and
 * CropForMode. Each crop spin change goes through CropAfterEdit, and the result is written back
 * with the spins' signals blocked. OK sets Tag to 1 before accepting, while Cancel only rejects.
 */
#include "Quill/editors/EditVideoFrm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>

#include "Quill/core/Languages.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"

namespace quill {

namespace {
// Every spin starts at 80x24 pixels at the given position, with a range from 0 to max.
QSpinBox* Spin(QWidget* parent, int x, int y, int max, int value) {
  auto* s = new QSpinBox(parent);
  s->setGeometry(x, y, 80, 24);
  s->setRange(0, max);
  s->setValue(value);
  return s;
}
// Plain text format keeps the label from treating its text as rich text.
QLabel* Label(QWidget* parent, const QString& text, int x, int y, int w) {
  auto* l = new QLabel(text, parent);
  l->setTextFormat(Qt::PlainText);
  l->setGeometry(x, y, w, 24);
  return l;
}
}  // namespace

// The player is parented to the dialog, and the preview view is attached to it below.
TfrmEditVideo::TfrmEditVideo(QWidget* owner) : QDialog(owner), player_(new nv::TFFPlayer(this)) {
  setWindowTitle(QString::fromUtf8("视频参数设置"));
  setFixedSize(760, 430);
  PanelVideo = new nv::TPlayerView(this);
  PanelVideo->setGeometry(12, 12, 360, 270);
  PanelVideo->SetPlayer(player_);

  const int x = 388;
  Label(this, QString::fromUtf8("视频画面旋转："), x, 12, 110);
  spSkinComboBox1 = new QComboBox(this);
  spSkinComboBox1->setGeometry(x + 110, 12, 250, 24);
  chbEnableAudio = new QCheckBox(QString::fromUtf8("保留视频中的音频"), this);
  chbEnableAudio->setGeometry(x, 44, 360, 22);
  gbMix = new QGroupBox(QString::fromUtf8("混音"), this);
  gbMix->setGeometry(x, 70, 360, 118);
  lblMixNote = new QLabel(
      QString::fromUtf8("　　当相册添加音乐时，视频的音频将与其进行混音，请在下面设置混音音量大小。"), gbMix);
  lblMixNote->setWordWrap(true);
  lblMixNote->setGeometry(10, 18, 340, 40);
  lblVolume = Label(gbMix, QString::fromUtf8("视频的音频音量："), 10, 60, 140);
  spSkinSpinEdit1 = Spin(gbMix, 160, 60, 100, 100);
  lblVolume0 = Label(gbMix, QString::fromUtf8("添加的音乐音量："), 10, 88, 140);
  spSkinSpinEdit2 = Spin(gbMix, 160, 88, 100, 50);
  chbVideoShowEdge = new QCheckBox(QString::fromUtf8("当前视频中显示相册相框（若已添加）"), this);
  chbVideoShowEdge->setGeometry(x, 196, 360, 22);
  chbVideoShowLogo = new QCheckBox(QString::fromUtf8("当前视频中显示相册水印（若已添加）"), this);
  chbVideoShowLogo->setGeometry(x, 222, 360, 22);

  gbCut = new QGroupBox(QString::fromUtf8("画面裁剪"), this);
  gbCut->setGeometry(12, 292, 736, 96);
  auto* note = new QLabel(
      QString::fromUtf8("　　设置截取后保留画面区域参数。坐标点指的是裁剪后保留画面区域的左上角的坐标，X为到"
                        "原画面左测距离，Y为到原画面上侧距离；尺寸指的是保留区域的宽、高，单位均为像素。"),
      gbCut);
  note->setWordWrap(true);
  note->setGeometry(10, 18, 716, 36);
  Label(gbCut, QString::fromUtf8("裁剪方式："), 10, 60, 70);
  cboCutMode = new QComboBox(gbCut);
  cboCutMode->setGeometry(80, 60, 250, 24);
  Label(gbCut, QString::fromUtf8("坐标："), 340, 60, 44);
  edtX = Spin(gbCut, 384, 60, 2000, 0);
  edtY = Spin(gbCut, 468, 60, 2000, 0);
  Label(gbCut, QString::fromUtf8("尺寸："), 556, 60, 44);
  edtW = Spin(gbCut, 600, 60, 2000, 800);
  edtH = Spin(gbCut, 684, 60, 2000, 800);
  // The four crop spins are narrowed to 60 pixels, and the width and height spins are moved left
  // so the narrower boxes sit closer together.
  for (QSpinBox* s : {edtX, edtY, edtW, edtH}) s->resize(60, 24);
  edtW->move(584, 60);
  edtH->move(648, 60);

  btnOK = new QPushButton(this);
  btnOK->setGeometry(580, 398, 75, 25);
  btnCancel = new QPushButton(this);
  btnCancel->setGeometry(670, 398, 75, 25);
  // Combo items and button texts are filled before any connection exists, so adding items to
  // cboCutMode does not run cboCutModeChange.
  GetLanguage();

  connect(chbEnableAudio, &QCheckBox::toggled, this, [this] { chbEnableAudioClick(); });
  connect(cboCutMode, &QComboBox::currentIndexChanged, this, [this] { cboCutModeChange(); });
  const std::pair<QSpinBox*, TCropField> fields[] = {
      {edtX, TCropField::X}, {edtY, TCropField::Y}, {edtW, TCropField::Width}, {edtH, TCropField::Height}};
  for (const auto& [spin, field] : fields)
    connect(spin, &QSpinBox::valueChanged, this, [this, f = field] { CropEdited(f); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    Tag = 1;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  // Brings the mix controls' enabled state in line with the checkbox's starting state.
  chbEnableAudioClick();
}

// Stops playback before the dialog and its child player are destroyed.
TfrmEditVideo::~TfrmEditVideo() { player_->Stop(); }

void TfrmEditVideo::GetLanguage() {
  spSkinComboBox1->addItems(
      {QString::fromUtf8("不旋转"), lang::Editfrm_TurnRight, lang::Editfrm_TurnLeft, lang::Editfrm_180});
  cboCutMode->addItems({QString::fromUtf8("不裁剪"), QString::fromUtf8("按输出视频宽高比裁剪（无黑边）"),
                        QString::fromUtf8("自由裁剪")});
  btnOK->setText(lang::Main_OK);
  btnCancel->setText(lang::Main_Cancel);
}

// The X and Y maxima are 100 less than the frame size, never below 0. For example, 1920x1080 gives
// X up to 1820 and Y up to 980, while a 50-pixel frame gives 0. Signals are blocked so that a
// value clamped by setMaximum does not run CropEdited.
void TfrmEditVideo::SetFrameSize(int w, int h) {
  W = w;
  H = h;
  const QSignalBlocker bx(edtX), by(edtY), bw(edtW), bh(edtH);
  edtX->setMaximum(std::max(W - 100, 0));
  edtY->setMaximum(std::max(H - 100, 0));
  edtW->setMaximum(std::max(W, 0));
  edtH->setMaximum(std::max(H, 0));
  gbCut->setTitle(QString::fromUtf8("画面裁剪") + QStringLiteral("(%1 x %2)").arg(W).arg(H));
}

// The clip previews without sound.
void TfrmEditVideo::ShowClip(const QString& fileName) {
  player_->SetMute(true);
  player_->TryOpen(fileName, PanelVideo);
}

TVideoCrop TfrmEditVideo::Crop() const {
  return {edtX->value(), edtY->value(), edtW->value(), edtH->value()};
}

void TfrmEditVideo::SetCrop(const TVideoCrop& c) {
  const QSignalBlocker bx(edtX), by(edtY), bw(edtW), bh(edtH);
  edtX->setValue(c.X);
  edtY->setValue(c.Y);
  edtW->setValue(c.W);
  edtH->setValue(c.H);
}

// Only the volume spins, their labels and the note follow the checkbox; the mix group box itself
// stays enabled.
void TfrmEditVideo::chbEnableAudioClick() {
  const bool on = chbEnableAudio->isChecked();
  for (QWidget* w :
       std::initializer_list<QWidget*>{spSkinSpinEdit1, spSkinSpinEdit2, lblVolume, lblVolume0, lblMixNote})
    w->setEnabled(on);
}

// syncing_ keeps a nested call from recomputing the crop while one is being written back. The
// edited field, the frame size, RRate and the cut mode index decide the corrected rectangle.
void TfrmEditVideo::CropEdited(TCropField field) {
  if (syncing_) return;
  syncing_ = true;
  SetCrop(CropAfterEdit(Crop(), field, W, H, RRate, cboCutMode->currentIndex()));
  syncing_ = false;
}

// CropForMode may change the mode through the pointer. The combo is then set to that mode with its
// signals blocked so this handler does not run again, and the crop is written afterwards.
void TfrmEditVideo::cboCutModeChange() {
  int mode = cboCutMode->currentIndex();
  const TVideoCrop c = CropForMode(Crop(), &mode, W, H, RRate);
  if (mode != cboCutMode->currentIndex()) {
    const QSignalBlocker b(cboCutMode);
    cboCutMode->setCurrentIndex(mode);
  }
  SetCrop(c);
}

}  // namespace quill
