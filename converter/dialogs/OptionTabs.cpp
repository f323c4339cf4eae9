// The editor's filter, audio, norm and other-options tabs beyond their bound
// values (the reset button, the volume pair, the aspect shown by the
// preview, the options that reopen it) and the preview's waiting state with
// the thumb marker under the position slider.
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>
#include <vector>

#include "converter/core/Languages.h"
#include "converter/core/SubtitleStyle.h"
#include "converter/dialogs/OptionFrm.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"

namespace zentor {

using namespace lang;

namespace {

// A slider with the fixed "-100", "0" and "100" under it.
QWidget* ScaledSlider(QSlider* s) {
  auto* w = new QWidget;
  auto* g = new QGridLayout(w);
  g->setContentsMargins(0, 0, 0, 0);
  g->setVerticalSpacing(0);
  g->addWidget(s, 0, 0, 1, 3);
  const std::pair<const char*, Qt::Alignment> marks[] = {
      {"-100", Qt::AlignLeft}, {"0", Qt::AlignHCenter}, {"100", Qt::AlignRight}};
  QFont small = w->font();
  small.setPointSizeF(small.pointSizeF() * 0.8);
  for (int i = 0; i < 3; ++i) {
    auto* l = new QLabel(QLatin1String(marks[i].first), w);
    l->setFont(small);
    l->setAlignment(marks[i].second);
    g->addWidget(l, 1, i);
  }
  return w;
}

// The animated "please wait" over the preview screen: a turning ring of dots.
class TWaitPanel : public QWidget {
 public:
  explicit TWaitPanel(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_.setInterval(80);
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
      step_ = (step_ + 1) % 12;
      update();
    });
  }

 protected:
  void showEvent(QShowEvent*) override { timer_.start(); }
  void hideEvent(QHideEvent*) override { timer_.stop(); }
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.translate(width() / 2.0, height() / 2.0);
    for (int i = 0; i < 12; ++i) {
      const int age = (step_ - i + 12) % 12;
      p.setBrush(QColor(255, 255, 255, 255 - age * 18));
      p.setPen(Qt::NoPen);
      p.drawEllipse(QPointF(0, -18), 3.5, 3.5);
      p.rotate(30);
    }
  }

 private:
  QTimer timer_;
  int step_ = 0;
};

// The thumb: a small hand-cursor pointer under the slider.
class TThumb : public QWidget {
 public:
  explicit TThumb(QWidget* parent) : QWidget(parent) {
    setFixedSize(9, 10);
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x30, 0x30, 0x30));
    p.drawPolygon(QPolygonF({QPointF(0, 0), QPointF(9, 0), QPointF(4.5, 9)}));
  }
};

// Deletes a tab's first layout and the labels it made for its rows: a label
// left without a layout keeps its default size and lies over the controls,
// taking their clicks. The tab's own widgets stay, to be laid out anew.
void DropFirstLayout(QWidget* tab) {
  std::vector<QLabel*> labels;
  if (auto* form = qobject_cast<QFormLayout*>(tab->layout()))
    for (int r = 0; r < form->rowCount(); ++r)
      if (QLayoutItem* item = form->itemAt(r, QFormLayout::LabelRole))
        if (auto* label = qobject_cast<QLabel*>(item->widget())) labels.push_back(label);
  delete tab->layout();
  for (QLabel* l : labels) delete l;
}

}  // namespace

void TfrmOption::CreateTabExtras() {
  // Filter: the flips, negate, rotation and reset beside the three sliders,
  // each with its scale under it.
  cmbRotate->setItemText(0, QString::fromUtf8("0°"));
  trbSaturation->setValue(10);
  btnReSet = new QPushButton(OutputSettings_Reset, tabFilter);
  btnReSet->setAutoDefault(false);
  DropFirstLayout(tabFilter);
  auto* filterGroup = new QGroupBox(OutputSettings_VideoFilter, tabFilter);
  (new QVBoxLayout(tabFilter))->addWidget(filterGroup);
  auto* filter = new QGridLayout(filterGroup);
  filter->addWidget(chkVertFlip, 0, 0, 1, 2);
  filter->addWidget(chkHoriFlip, 1, 0, 1, 2);
  filter->addWidget(chkNegate, 2, 0, 1, 2);
  filter->addWidget(new QLabel(OutputSettings_Rotate, filterGroup), 3, 0);
  filter->addWidget(cmbRotate, 3, 1);
  filter->addWidget(btnReSet, 5, 0, 1, 2);
  const std::pair<QSlider*, QString> sliders[] = {{trbBrightness, OutputSettings_Brightness},
                                                  {trbHue, OutputSettings_Contrast},
                                                  {trbSaturation, OutputSettings_Saturation}};
  for (int i = 0; i < 3; ++i) {
    QSlider* s = sliders[i].first;
    filter->addWidget(new QLabel(sliders[i].second, filterGroup), i * 2, 2, Qt::AlignTop);
    filter->addWidget(ScaledSlider(s), i * 2, 3, 2, 1, Qt::AlignTop);
    s->setToolTip(QString::number(s->value()));
    connect(s, &QSlider::valueChanged, s, [s](int v) { s->setToolTip(QString::number(v)); });
  }
  filter->setColumnStretch(3, 1);
  filter->setColumnMinimumWidth(1, 150);
  connect(btnReSet, &QPushButton::clicked, this, &TfrmOption::btnReSetClick);

  // Audio: the volume in percent and the track bar follow each other; the
  // edit's tooltip holds the track value the item stores.
  DropFirstLayout(TabAudio);
  auto* audio = new QVBoxLayout(TabAudio);
  auto* channels = new QHBoxLayout;
  channels->addWidget(new QLabel(OutputSettings_AudioFilter, TabAudio));
  channels->addWidget(rgAudioFilter, 1);
  audio->addLayout(channels);
  auto* grpAudioVolume = new QGroupBox(OutputSettings_AdjustAudioVolume, TabAudio);
  audio->addWidget(grpAudioVolume);
  audio->addStretch();
  auto* volume = new QGridLayout(grpAudioVolume);
  volume->addWidget(chkAudioVolume, 0, 0, 1, 2);
  volume->addWidget(tbAudioVolume, 1, 0);
  volume->addWidget(edtAudioVolume, 1, 1);
  edtAudioVolume->setFixedWidth(80);
  edtAudioVolume->setValidator(
      new QRegularExpressionValidator(QRegularExpression(QStringLiteral("\\d{0,4}%?")), edtAudioVolume));
  auto volumeEnable = [this] {
    edtAudioVolume->setEnabled(chkAudioVolume->isChecked());
    tbAudioVolume->setEnabled(chkAudioVolume->isChecked());
  };
  connect(chkAudioVolume, &QCheckBox::toggled, this, volumeEnable);
  volumeEnable();
  connect(tbAudioVolume, &QSlider::valueChanged, this, [this](int v) {
    const int settled = SettledVolume(v);
    if (settled != v && !volumeTyping_) {
      tbAudioVolume->setValue(settled);
      return;
    }
    if (!volumeTyping_) SetVolumeText(v);
    edtAudioVolume->setToolTip(QString::number(v));
  });
  connect(edtAudioVolume, &QLineEdit::textEdited, this, [this](const QString& text) {
    // While a number is typed the edit keeps what is typed.
    volumeTyping_ = true;
    tbAudioVolume->setValue(VolumeTrackFromText(text));
    edtAudioVolume->setToolTip(QString::number(tbAudioVolume->value()));
    volumeTyping_ = false;
  });
  connect(edtAudioVolume, &QLineEdit::editingFinished, this, [this] {
    const int settled = SettledVolume(tbAudioVolume->value());
    tbAudioVolume->setValue(settled);
    SetVolumeText(settled);
    edtAudioVolume->setToolTip(QString::number(settled));
  });

  // Norm: the two wider cinema shapes; the preview shows the chosen one.
  grpAspectRatio->addItems({QStringLiteral("37:20"), QStringLiteral("47:20")});
  auto aspect = [this] { FFPlayer1->SetAspectRatio(AspectRatioOfIndex(grpAspectRatio->currentIndex())); };
  connect(grpAspectRatio, &QComboBox::currentIndexChanged, this, aspect);

  // Others: a user's change of these reopens the preview (the script it
  // plays may change).
  connect(chbUseExternaDecoder, &QCheckBox::clicked, this, [this] { RePlay(); });
  connect(cboAutoPadBlackBarOrCropLeftRight, &QComboBox::activated, this, [this] {
    if (!chkCrop->isChecked()) RePlay();
  });
}

void TfrmOption::SetVolumeText(int trackValue) {
  edtAudioVolume->setText(VolumePercentText(trackValue));
  tbAudioVolume->setToolTip(VolumePercentText(trackValue));
}

void TfrmOption::btnReSetClick() {
  trbBrightness->setValue(0);
  trbHue->setValue(0);
  trbSaturation->setValue(10);
  chkVertFlip->setChecked(false);
  chkHoriFlip->setChecked(false);
  chkNegate->setChecked(false);
  // Back to upright reopens the preview (the rotation's change does).
  cmbRotate->setCurrentIndex(0);
}

void TfrmOption::CreateWaitPanel() {
  PanelBuffering = new TWaitPanel(ScreenPreview);
  PanelBuffering->setObjectName(QStringLiteral("PanelBuffering"));
  PanelBuffering->hide();
  // The markers' strip goes right under the position slider, which takes
  // the strip's width, so the thumb and the slider's handle agree.
  if (auto* top = qobject_cast<QBoxLayout*>(layout())) {
    for (int i = 0; i < top->count(); ++i) {
      auto* row = qobject_cast<QBoxLayout*>(top->itemAt(i)->layout());
      const int at = row ? row->indexOf(trcPreview) : -1;
      if (at < 0) continue;
      top->removeWidget(pnlMarkers);
      row->removeWidget(trcPreview);
      auto* column = new QVBoxLayout;
      column->setSpacing(0);
      column->addWidget(trcPreview);
      column->addWidget(pnlMarkers);
      row->insertLayout(at, column);
      trcPreview->setFixedWidth(pnlMarkers->width());
      // Room for the track in the window's fixed width.
      for (QPushButton* b : {btnPlay, btnStop}) {
        b->setStyleSheet(QStringLiteral("padding: 0px; min-width: 0px"));
        b->setFixedWidth(26);
      }
      lblCurrentPTS->setStyleSheet(QStringLiteral("font-size: 9px"));
      break;
    }
  }
  Image5 = new TThumb(pnlMarkers);
  Image5->setObjectName(QStringLiteral("Image5"));
  Image5->move(3, 0);
  connect(FFPlayer1, &nv::TFFPlayer::FileOpen, this, [this] {
    FFPlayer1->SetAspectRatio(AspectRatioOfIndex(grpAspectRatio->currentIndex()));
    EnableEditing(true);
    PlaceThumb();
  });
  connect(FFPlayer1, &nv::TFFPlayer::OpenFailed, this, [this] { EnableEditing(true); });
  connect(FFPlayer1, &nv::TFFPlayer::PositionChanged, this, &TfrmOption::PlaceThumb);
  connect(FFPlayer1, &nv::TFFPlayer::StateChanged, this, &TfrmOption::PlaceThumb);
  connect(trcPreview, &QSlider::valueChanged, this, &TfrmOption::PlaceThumb);
  connect(trcPreview, &QSlider::rangeChanged, this, &TfrmOption::PlaceThumb);
}

void TfrmOption::PlaceThumb() {
  Image5->move(ThumbMarkerLeft(trcPreview->value(), trcPreview->maximum()), 0);
}

void TfrmOption::EnableEditing(bool enable) {
  for (QWidget* w : {static_cast<QWidget*>(btnCancel), static_cast<QWidget*>(btnOk),
                     static_cast<QWidget*>(btnSaveAsDefault), static_cast<QWidget*>(btnApplyToAlls),
                     static_cast<QWidget*>(btnPlay), static_cast<QWidget*>(btnStop),
                     static_cast<QWidget*>(trcPreview), pnlMarkers})
    w->setEnabled(enable);
  PanelBuffering->setGeometry(ScreenPreview->rect());
  PanelBuffering->setVisible(!enable);
  if (!enable) PanelBuffering->raise();
}

}  // namespace zentor
