// The transition and rotation tabs, the transition preview and the strip of
// slide thumbnails.
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "Quill/core/MyRec.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/render/effects.h"
#include "Quill/render/picshow.h"

namespace quill {

namespace {

// Labels for the display-mode combo on the transition tab. CreateTransitionTab adds them in this
// order, so an entry's position here is the index the combo reports for it.
const char* const kShowModes[kShowModeCount] = {
    "静态显示",
    "动态显示 - 向左上区域推镜头效果",
    "动态显示 - 向左下区域推镜头效果",
    "动态显示 - 向右下区域推镜头效果",
    "动态显示 - 向右上区域推镜头效果",
    "动态显示 - 向中间区域推镜头效果",
    "动态显示 - 向左侧区域推镜头效果",
    "动态显示 - 向下侧区域推镜头效果",
    "动态显示 - 向右侧区域推镜头效果",
    "动态显示 - 向上侧区域推镜头效果",
    "动态显示 - 向左上区域拉镜头效果",
    "动态显示 - 向左下区域拉镜头效果",
    "动态显示 - 向右下区域拉镜头效果",
    "动态显示 - 向右上区域拉镜头效果",
    "动态显示 - 向中间区域拉镜头效果",
    "动态显示 - 向左侧区域拉镜头效果",
    "动态显示 - 向下侧区域拉镜头效果",
    "动态显示 - 向右侧区域拉镜头效果",
    "动态显示 - 向上侧区域拉镜头效果",
    "动态显示 - 向左上侧区域平移镜头效果",
    "动态显示 - 向左侧区域平移镜头效果",
    "动态显示 - 向左下侧区域平移镜头效果",
    "动态显示 - 向下侧区域平移镜头效果",
    "动态显示 - 向右下侧区域平移镜头效果",
    "动态显示 - 向右侧区域平移镜头效果",
    "动态显示 - 向右上侧区域平移镜头效果",
    "动态显示 - 向上侧区域平移镜头效果",
};

}  // namespace

// Mouse tracking lets mouseMoveEvent see moves with no button held, so the hover frame and tooltip
// follow the pointer. The strip is first sized for the host's slide count.
TfrmPngList::TfrmPngList(IEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  setMouseTracking(true);
  ShowPng(host.SlideCount());
}

// The height grows by kStripPitch per slide plus a 6-pixel top margin, with a 10-pixel floor. For
// example, 3 slides give 3*102+6 = 312 pixels and 0 slides give 10. The width is kStripWidth less
// 3.
void TfrmPngList::ShowPng(int count) {
  count_ = count;
  setFixedSize(kStripWidth - 3, std::max(count * kStripPitch + 6, 10));
}

void TfrmPngList::paintEvent(QPaintEvent*) {
  QPainter p(this);
  // Each cell is a 96-pixel square at x 6, starting 6 pixels down and repeating every kStripPitch.
  // If the selected slide is also hovered, the selection colour wins.
  for (int i = 0; i < count_; ++i) {
    const QRect cell(6, i * kStripPitch + 6, 96, 96);
    // The highlight is the cell grown by 6 pixels on each side, and the thumbnail is drawn over
    // it, so only a frame shows.
    if (i == SelectedImage) p.fillRect(cell.adjusted(-6, -6, 6, 6), QColor(255, 140, 0));
    else if (i == hover_) p.fillRect(cell.adjusted(-6, -6, 6, 6), QColor(120, 160, 220));
    const QImage t = host_.SlideThumbnail(i);
    // A slide without a thumbnail still gets a filled cell, in dark grey.
    if (t.isNull()) p.fillRect(cell, Qt::darkGray);
    else p.drawImage(cell, t);
    // A slide record is fetched only in the description mode. In any other mode, and for a slide
    // without a record or with an empty description, no badge is drawn.
    const TMyRec* r = aSetMode == edDescription ? host_.Slide(i) : nullptr;
    const QString description = r ? SlideDescription(*r) : QString();
    if (!description.isEmpty()) {
      // The badge lies across the lower part of the cell, inset 6 pixels. Its text is elided to
      // fit the badge less 3 pixels of padding on each side.
      const QRect badge(cell.left() + 6, cell.top() + 72, 84, 20);
      p.fillRect(badge, QColor(0, 0, 0, 160));
      p.setPen(Qt::white);
      p.drawText(badge.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                 p.fontMetrics().elidedText(description, Qt::ElideRight, badge.width() - 6));
    }
  }
}

// The tooltip is reset and the strip repainted only when the hovered cell changes, not on every
// move. The tooltip shows the one-based slide number.
void TfrmPngList::mouseMoveEvent(QMouseEvent* e) {
  const int i = At(e->position().toPoint());
  if (i != hover_) {
    hover_ = i;
    setToolTip(i >= 0 ? QStringLiteral("序号：%1").arg(i + 1) : QString());
    update();
  }
}

// Leaving the widget drops the hover frame.
void TfrmPngList::leaveEvent(QEvent*) {
  hover_ = -1;
  update();
}

// A release in a gap or on the already selected slide does nothing. Otherwise the index goes to
// OnSelect if it is set. SelectedImage is left alone here and changes only through ShowFrame1.
void TfrmPngList::mouseReleaseEvent(QMouseEvent* e) {
  const int i = At(e->position().toPoint());
  if (i < 0 || i == SelectedImage) return;
  if (OnSelect) OnSelect(i);
}

// Maps a point to a slide index, or -1 for the gaps between cells, above the first cell or past
// the last one. For example, y 110 gives i = 104/102 = 1, whose cell starts at 108, so the result
// is 1. For y 105, i = 0 and that cell ends at 101, so the result is -1. The y >= 6 test covers
// the top margin, where truncating division would also give 0.
int TfrmPngList::At(QPoint p) const {
  const int i = (p.y() - 6) / kStripPitch;
  const QRect cell(6, i * kStripPitch + 6, 96, 96);
  return p.y() >= 6 && i < count_ && cell.contains(p) ? i : -1;
}

// Effect items come from nv::EffectListText for 1 to EffectCount, so combo index i stands for
// effect i+1. btnPreviewClick relies on this when it passes currentIndex()+1 to SetStyle.
QWidget* TfrmEdit::CreateTransitionTab() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  spSkinComboBox1 = new QComboBox(page);
  for (int i = 1; i <= nv::EffectCount; ++i) spSkinComboBox1->addItem(nv::EffectListText(i));
  spSkinComboBox2 = new QComboBox(page);
  for (const char* m : kShowModes) spSkinComboBox2->addItem(QString::fromUtf8(m));
  // Both delay spins count seconds from 0.2 in 0.2 steps with one decimal; only the upper bound,
  // starting value and tooltip differ.
  const auto seconds = [page](double max, double value, const char* hint) {
    auto* s = new QDoubleSpinBox(page);
    s->setRange(0.2, max);
    s->setSingleStep(0.2);
    s->setDecimals(1);
    s->setValue(value);
    s->setToolTip(QString::fromUtf8(hint));
    return s;
  };
  sePictureDelay = seconds(1000, 2.0, "设置每张图片显示时间长度，单位为秒");
  seTransitionDelay = seconds(10, 1.0, "设置每张图片过渡效果的时间长度，单位为秒");
  btnPreview = new QPushButton(QStringLiteral("预览"), page);
  lblTranEff = new QLabel(page);
  lblDisplayMode = new QLabel(page);
  lblPictureDelay = new QLabel(page);
  lblTransitionDelay = new QLabel(page);
  // The preview button shares the effect row in column 2, and the display-mode combo spans columns
  // 1 and 2.
  g->addWidget(lblTranEff, 0, 0);
  g->addWidget(spSkinComboBox1, 0, 1);
  g->addWidget(btnPreview, 0, 2);
  g->addWidget(lblDisplayMode, 1, 0);
  g->addWidget(spSkinComboBox2, 1, 1, 1, 2);
  g->addWidget(lblPictureDelay, 2, 0);
  g->addWidget(sePictureDelay, 2, 1);
  g->addWidget(lblTransitionDelay, 3, 0);
  g->addWidget(seTransitionDelay, 3, 1);
  return page;
}

// The three angle buttons share a QButtonGroup, so at most one is checked. They all start
// disabled, and nothing here enables them.
QWidget* TfrmEdit::CreateRotationTab() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  chbTurnRigth = new QCheckBox(QStringLiteral("旋转"), page);
  chbTurnRigth90 = new QRadioButton(QStringLiteral("右转90°"), page);
  chbTurnRigth180 = new QRadioButton(QStringLiteral("180°"), page);
  chbTurnRigth270 = new QRadioButton(QStringLiteral("左转90°"), page);
  auto* group = new QButtonGroup(page);
  for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270}) {
    group->addButton(b);
    b->setEnabled(false);
  }
  chbFlipReverse = new QCheckBox(QStringLiteral("水平翻转"), page);
  chbVertReverse = new QCheckBox(QStringLiteral("垂直翻转"), page);
  cmbImageEffects = new QComboBox(page);
  // Filter names are listed in the order of their combo indices, with the first meaning no filter.
  cmbImageEffects->addItems({QStringLiteral("无"), QStringLiteral("黑白效果"), QStringLiteral("加亮"),
                             QStringLiteral("变暗"), QStringLiteral("反色"), QStringLiteral("高对比度")});
  g->addWidget(chbTurnRigth, 0, 0);
  g->addWidget(chbTurnRigth90, 0, 1);
  g->addWidget(chbTurnRigth180, 0, 2);
  g->addWidget(chbTurnRigth270, 0, 3);
  g->addWidget(chbFlipReverse, 1, 0);
  g->addWidget(chbVertReverse, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("滤镜效果："), page), 2, 0);
  g->addWidget(cmbImageEffects, 2, 1, 1, 2);
  return page;
}

// Ignored while a transition is still running. The player's preview settings are fixed here: not
// threaded, centred, proportional and stretched on black, showing shown_ with the chosen effect.
// The player takes ImagePreview's geometry and place, and OnStop swaps the two back when the run
// ends. OnStop is set before Execute so that the end of the run reaches it.
void TfrmEdit::btnPreviewClick() {
  if (PicShow->Busy()) return;
  PicShow->SetDelay(30);
  PicShow->SetStep(6);
  PicShow->SetThreaded(false);
  PicShow->SetCenter(true);
  PicShow->SetProportional(true);
  PicShow->SetStretch(true);
  PicShow->SetColor(Qt::black);
  PicShow->Clear();
  PicShow->SetPicture(shown_);
  PicShow->SetStyle(spSkinComboBox1->currentIndex() + 1);
  PicShow->setGeometry(ImagePreview->geometry());
  PicShow->OnStop = [this](QObject*) {
    PicShow->hide();
    ImagePreview->show();
  };
  ImagePreview->hide();
  PicShow->show();
  PicShow->Execute();
}

}  // namespace quill
