#include "Quill/editors/EditFrm.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QWheelEvent>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <algorithm>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/effects.h"
#include "Quill/render/picshow.h"
#include "platform/media/decoder.h"

namespace quill {

namespace {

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

constexpr int kStripPitch = 102;
constexpr int kStripWidth = 111;
// Longer side of the picture the preview is drawn from.
constexpr int kPreviewSide = 1600;

}  // namespace

// The preview with the crop box: a handle drag resizes the box, a drag
// inside it moves it; Shift keeps the picture's aspect.
class TEditCanvas : public QWidget {
 public:
  explicit TEditCanvas(QWidget* parent) : QWidget(parent) { setMouseTracking(true); }

  void SetPicture(const QImage& preview, double scale) {
    preview_ = preview;
    scale_ = scale;
    update();
  }
  double Scale() const { return scale_; }
  QSize PreviewSize() const { return preview_.size(); }
  void SetBox(const TCropBox& box, bool shown) {
    box_ = box;
    boxShown_ = shown;
    update();
  }
  const TCropBox& Box() const { return box_; }

  int CropMode = cmFree;
  double OutputRate = 0;
  QSize Picture;  // the working picture as shown
  std::function<void(const TCropBox&)> OnBoxChanged;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.drawImage(Offset(), preview_);
    if (!boxShown_) return;
    p.translate(Offset());
    p.setPen(QPen(Qt::white, 1, Qt::DashLine));
    p.drawRect(box_.L, box_.T, box_.Width(), box_.Height());
    p.setPen(Qt::black);
    p.setBrush(Qt::white);
    for (const QPoint& c : FramePoints(box_)) p.drawRect(c.x() - 3, c.y() - 3, 6, 6);
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (!boxShown_ || e->button() != Qt::LeftButton) return;
    const QPoint p = e->position().toPoint() - Offset();
    handle_ = HandleAt(box_, p);
    moving_ = handle_ < 0 && box_.Contains(p);
    anchor_ = p;
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const QPoint p = e->position().toPoint() - Offset();
    if (!(e->buttons() & Qt::LeftButton) || (handle_ < 0 && !moving_)) {
      static const Qt::CursorShape shapes[8] = {Qt::SizeFDiagCursor, Qt::SizeHorCursor,   Qt::SizeBDiagCursor,
                                                Qt::SizeVerCursor,   Qt::SizeFDiagCursor, Qt::SizeHorCursor,
                                                Qt::SizeBDiagCursor, Qt::SizeVerCursor};
      const int h = boxShown_ ? HandleAt(box_, p) : -1;
      setCursor(h >= 0 ? shapes[h] : boxShown_ && box_.Contains(p) ? Qt::SizeAllCursor : Qt::ArrowCursor);
      return;
    }
    Step(p, e->modifiers() == Qt::ShiftModifier);
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (handle_ >= 0 || moving_)
      Step(e->position().toPoint() - Offset(), e->modifiers() == Qt::ShiftModifier);
    handle_ = -1;
    moving_ = false;
  }

 private:
  QPoint Offset() const { return {(width() - preview_.width()) / 2, (height() - preview_.height()) / 2}; }
  void Step(QPoint p, bool shift) {
    const QPoint d = p - anchor_;
    if (moving_) {
      MoveCropBox(box_, d.x(), d.y(), preview_.size());
      anchor_ = p;
    } else {
      TCropDrag drag;
      drag.Mode = CropMode;
      drag.AspectLock = shift;
      drag.OutputRate = OutputRate;
      drag.Picture = Picture;
      drag.Preview = preview_.size();
      anchor_ += ResizeCropBox(box_, handle_, d.x(), d.y(), drag);
    }
    update();
    if (OnBoxChanged) OnBoxChanged(box_);
  }

  QImage preview_;
  double scale_ = 1;
  TCropBox box_;
  bool boxShown_ = false;
  int handle_ = -1;
  bool moving_ = false;
  QPoint anchor_;
};

// The thumbnails of all slides in a column; a click moves the editor.
class TfrmPngList : public QWidget {
 public:
  TfrmPngList(IEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
    setMouseTracking(true);
    ShowPng(host.SlideCount());
  }
  void ShowPng(int count) {
    count_ = count;
    setFixedSize(kStripWidth - 3, std::max(count * kStripPitch + 6, 10));
  }
  void ShowFrame1(int index) {
    SelectedImage = index;
    update();
  }
  void RepaintSlide(int) { update(); }
  int SelectedImage = -1;
  int aSetMode = edSlide;  // the description texts mode marks the slides that have one
  std::function<void(int)> OnSelect;

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    for (int i = 0; i < count_; ++i) {
      const QRect cell(6, i * kStripPitch + 6, 96, 96);
      if (i == SelectedImage) p.fillRect(cell.adjusted(-6, -6, 6, 6), QColor(255, 140, 0));
      else if (i == hover_) p.fillRect(cell.adjusted(-6, -6, 6, 6), QColor(120, 160, 220));
      const QImage t = host_.SlideThumbnail(i);
      if (t.isNull()) p.fillRect(cell, Qt::darkGray);
      else p.drawImage(cell, t);
      const TMyRec* r = aSetMode == edDescription ? host_.Slide(i) : nullptr;
      const QString description = r ? SlideDescription(*r) : QString();
      if (!description.isEmpty()) {
        const QRect badge(cell.left() + 6, cell.top() + 72, 84, 20);
        p.fillRect(badge, QColor(0, 0, 0, 160));
        p.setPen(Qt::white);
        p.drawText(badge.adjusted(3, 0, -3, 0), Qt::AlignVCenter | Qt::AlignLeft,
                   p.fontMetrics().elidedText(description, Qt::ElideRight, badge.width() - 6));
      }
    }
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    const int i = At(e->position().toPoint());
    if (i != hover_) {
      hover_ = i;
      setToolTip(i >= 0 ? QStringLiteral("序号：%1").arg(i + 1) : QString());
      update();
    }
  }
  void leaveEvent(QEvent*) override {
    hover_ = -1;
    update();
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    const int i = At(e->position().toPoint());
    if (i < 0 || i == SelectedImage) return;
    if (OnSelect) OnSelect(i);
  }

 private:
  int At(QPoint p) const {
    const int i = (p.y() - 6) / kStripPitch;
    const QRect cell(6, i * kStripPitch + 6, 96, 96);
    return p.y() >= 6 && i < count_ && cell.contains(p) ? i : -1;
  }
  IEditHost& host_;
  int count_ = 0;
  int hover_ = -1;
};

TfrmEdit::TfrmEdit(IEditHost& host, int mode, int slide, QWidget* parent)
    : QDialog(parent), host_(host), mode_(mode), slide_(slide) {
  setWindowTitle(mode == edDescription  ? QStringLiteral("设置描述文字")
                 : mode == edAlbumFrame ? QStringLiteral("设置相册相框")
                                        : QStringLiteral("图片编辑"));
  CreateControls();
  GetLanguage();
  ConnectControls();
  setMinimumSize(600, 400);
  resize(834, 669);
  ShowPreNextImage();
  PngList->ShowFrame1(slide_);
  btnApplication->setEnabled(false);
  PanelShowPng->viewport()->installEventFilter(this);
  QTimer::singleShot(100, this, [this] {
    raise();
    activateWindow();
  });
}

// The strip scrolls 20 pixels a wheel step.
bool TfrmEdit::eventFilter(QObject* watched, QEvent* e) {
  if (watched != PanelShowPng->viewport() || e->type() != QEvent::Wheel)
    return QDialog::eventFilter(watched, e);
  QScrollBar* bar = PanelShowPng->verticalScrollBar();
  const int dy = static_cast<QWheelEvent*>(e)->angleDelta().y();
  if (dy < 0) bar->setValue(bar->maximum() >= 20 ? bar->value() + 20 : bar->maximum());
  else if (dy > 0) bar->setValue(std::max(bar->value() - 20, 0));
  return true;
}

TfrmEdit::~TfrmEdit() = default;

void TfrmEdit::SetOtherEdited(int id) {
  otherEdited_ = true;
  setWindowTitle(id == 0   ? QStringLiteral("片头图片编辑")
                 : id == 1 ? QStringLiteral("片尾图片编辑")
                           : QStringLiteral("水印设置"));
  if (id == 2) {
    PageControl1->setTabText(PageControl1->indexOf(tabAddText), QStringLiteral("文字水印"));
    PageControl1->setTabText(PageControl1->indexOf(tabAddImage), QStringLiteral("图片水印"));
  }
  loading_ = true;
  spSkinComboBox1->clear();
  spSkinComboBox1->addItem(QStringLiteral("0"));
  spSkinComboBox1->setCurrentIndex(0);
  loading_ = false;
  btnApplyToAll->hide();
  btnApplication->hide();
  PanelShowPng->hide();
  for (QWidget* page : {TabCut, TabSheetEffect, tabRotationFlip})
    PageControl1->setTabVisible(PageControl1->indexOf(page), false);
  PageControl1->setTabVisible(PageControl1->indexOf(tabAddEdge), id != 2);
  PageControl1->setCurrentWidget(tabAddText);
}

void TfrmEdit::CreateControls() {
  auto* top = new QHBoxLayout;
  spSkinPanel2 = new QWidget(this);
  spSkinPanel2->setObjectName("spSkinPanel2");
  spSkinPanel2->setMinimumSize(400, 260);
  spSkinPanel2->setAutoFillBackground(true);
  ImagePreview = new TEditCanvas(spSkinPanel2);
  ImagePreview->setObjectName("ImagePreview");
  ImagePreview->OutputRate = host_.OutputRate();
  PicShow = new nv::TPicShow(spSkinPanel2);
  PicShow->setObjectName("PicShow");
  PicShow->hide();
  auto* previewColumn = new QVBoxLayout;
  previewColumn->addWidget(spSkinPanel2, 1);
  lblShowResolution =
      new QLabel(QStringLiteral("当前输出视频分辨率：%1")
                     .arg(host_.OutputResolution().replace(QLatin1Char('*'), QStringLiteral(" x "))),
                 this);
  lblShowResolution->setAlignment(Qt::AlignCenter);
  lblShowResolution->setVisible(mode_ != edSlide);
  previewColumn->addWidget(lblShowResolution);
  top->addLayout(previewColumn, 1);

  PanelShowPng = new QScrollArea(this);
  PanelShowPng->setObjectName("PanelShowPng");
  PngList = new TfrmPngList(host_, PanelShowPng);
  PngList->aSetMode = mode_;
  PanelShowPng->setWidget(PngList);
  PanelShowPng->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  PanelShowPng->setFixedWidth(host_.SlideCount() <= 4 ? kStripWidth : kStripWidth + 16);
  top->addWidget(PanelShowPng);

  PageControl1 = new QTabWidget(this);
  PageControl1->setObjectName("PageControl1");
  TabCut = CreateCropTab();
  TabSheetEffect = CreateTransitionTab();
  tabRotationFlip = CreateRotationTab();
  tabAddText = new QWidget;
  tabAddImage = new QWidget;
  TabPicInPic = new QWidget;
  tabAddEdge = new QWidget;
  PageControl1->addTab(TabCut, QStringLiteral("裁剪"));
  PageControl1->addTab(TabSheetEffect, QStringLiteral("过渡效果"));
  PageControl1->addTab(tabRotationFlip, QStringLiteral("旋转翻转"));
  PageControl1->addTab(tabAddText,
                       mode_ == edDescription ? QStringLiteral("描述文字") : QStringLiteral("添加文字"));
  PageControl1->addTab(tabAddImage, QStringLiteral("添加图片"));
  PageControl1->addTab(TabPicInPic, QStringLiteral("画中画"));
  PageControl1->addTab(tabAddEdge, QStringLiteral("加边框"));
  for (int i = 0; i < PageControl1->count(); ++i) {
    const QWidget* page = PageControl1->widget(i);
    const bool visible = mode_ == edSlide || (mode_ == edDescription && page == tabAddText) ||
                         (mode_ == edAlbumFrame && page == tabAddEdge);
    PageControl1->setTabVisible(i, visible);
  }
  PageControl1->setCurrentWidget(mode_ == edSlide         ? TabCut
                                 : mode_ == edDescription ? tabAddText
                                                          : tabAddEdge);

  btnApplyToAll = new QPushButton(QStringLiteral("应用到所有"), this);
  btnApplyToAll->setEnabled(false);  // the menu of values to copy is not there yet
  btnApplyToAll->setVisible(mode_ == edSlide);
  btnApplication = new QPushButton(QStringLiteral("应用(&A)"), this);
  btnCancel = new QPushButton(QStringLiteral("取消"), this);
  btnOk = new QPushButton(QStringLiteral("确定"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(btnApplyToAll);
  buttons->addStretch();
  buttons->addWidget(btnOk);
  buttons->addWidget(btnCancel);
  buttons->addWidget(btnApplication);

  auto* all = new QVBoxLayout(this);
  all->addLayout(top, 1);
  all->addWidget(PageControl1);
  all->addLayout(buttons);
}

QWidget* TfrmEdit::CreateCropTab() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  cboCutMode = new QComboBox(page);
  cboCutMode->addItems({QStringLiteral("按输出视频宽高比裁剪（无黑边）"),
                        QStringLiteral("按原图片宽高比裁剪"), QStringLiteral("按方形裁剪"),
                        QStringLiteral("自由裁剪")});
  const auto spin = [page](double max) {
    auto* s = new QDoubleSpinBox(page);
    s->setRange(0, max);
    s->setDecimals(1);
    return s;
  };
  edtCutLeft = spin(100000);
  edtCutTop = spin(100000);
  edtCutWidth = new QSpinBox(page);
  edtCutHeight = new QSpinBox(page);
  for (QSpinBox* s : {edtCutWidth, edtCutHeight}) {
    s->setRange(14, 100000);
    s->setSingleStep(2);
  }
  btnCutImage = new QPushButton(QStringLiteral("裁剪"), page);
  btnCancelCut = new QPushButton(QStringLiteral("取消裁剪"), page);
  g->addWidget(new QLabel(QStringLiteral("裁剪方式："), page), 0, 0);
  g->addWidget(cboCutMode, 0, 1, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("X:"), page), 1, 0);
  g->addWidget(edtCutLeft, 1, 1);
  g->addWidget(new QLabel(QStringLiteral("Y:"), page), 1, 2);
  g->addWidget(edtCutTop, 1, 3);
  g->addWidget(new QLabel(QStringLiteral("W:"), page), 2, 0);
  g->addWidget(edtCutWidth, 2, 1);
  g->addWidget(new QLabel(QStringLiteral("H:"), page), 2, 2);
  g->addWidget(edtCutHeight, 2, 3);
  g->addWidget(btnCutImage, 3, 1);
  g->addWidget(btnCancelCut, 3, 3);
  return page;
}

QWidget* TfrmEdit::CreateTransitionTab() {
  auto* page = new QWidget;
  auto* g = new QGridLayout(page);
  spSkinComboBox1 = new QComboBox(page);
  for (int i = 1; i <= nv::EffectCount; ++i) spSkinComboBox1->addItem(nv::EffectListText(i));
  spSkinComboBox2 = new QComboBox(page);
  for (const char* m : kShowModes) spSkinComboBox2->addItem(QString::fromUtf8(m));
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

// Captions from the language file where it has them; the show modes, the
// crop and filter lists keep their fixed texts.
void TfrmEdit::GetLanguage() {
  if (mode_ == edSlide) setWindowTitle(lang::Editfrm_Caption);
  PageControl1->setTabText(PageControl1->indexOf(TabCut), lang::Editfrm_tab1Caption);
  PageControl1->setTabText(PageControl1->indexOf(TabSheetEffect), lang::Editfrm_TranEff);
  PageControl1->setTabText(PageControl1->indexOf(tabRotationFlip), lang::Editfrm_tab2Caption);
  if (mode_ != edDescription)
    PageControl1->setTabText(PageControl1->indexOf(tabAddText), lang::Editfrm_tab3Caption);
  PageControl1->setTabText(PageControl1->indexOf(tabAddImage), lang::Editfrm_tab4Caption);
  PageControl1->setTabText(PageControl1->indexOf(tabAddEdge),
                           mode_ == edAlbumFrame ? lang::Selectfrm_FrameCaption : lang::Editfrm_tab5Caption);
  lblTranEff->setText(lang::Editfrm_TranEff);
  lblDisplayMode->setText(lang::Editfrm_DisplayMode);
  lblPictureDelay->setText(lang::Previewfrm_Imagedisplaytime);
  lblTransitionDelay->setText(lang::Previewfrm_ImageTranTime);
  for (QDoubleSpinBox* s : {sePictureDelay, seTransitionDelay})
    s->setSuffix(QLatin1Char(' ') + lang::Previewfrm_Second);
  sePictureDelay->setToolTip(lang::Selectfrm_PicDelayHint);
  seTransitionDelay->setToolTip(lang::Selectfrm_TranDelayHint);
  btnPreview->setText(lang::Editfrm_Preview);
  chbTurnRigth->setText(lang::Editfrm_Rotation);
  chbTurnRigth90->setText(lang::Editfrm_TurnRight);
  chbTurnRigth180->setText(lang::Editfrm_180);
  chbTurnRigth270->setText(lang::Editfrm_TurnLeft);
  chbFlipReverse->setText(lang::Editfrm_Horizontal);
  chbVertReverse->setText(lang::Editfrm_Vertical);
  btnApplyToAll->setText(lang::Editfrm_ApplyToAll);
  btnApplication->setText(lang::Editfrm_Apply + QStringLiteral("(&A)"));
  btnCancel->setText(lang::Main_Cancel + QStringLiteral("(&C)"));
  btnOk->setText(lang::Main_OK + QStringLiteral("(&O)"));
}

void TfrmEdit::ConnectControls() {
  const auto changedAndRedrawn = [this] {
    if (loading_) return;
    ControlsToEdits();
    UpdatePreview();
    Changed();
  };
  const auto changedOnly = [this] {
    if (loading_) return;
    ControlsToEdits();
    Changed();
  };
  connect(spSkinComboBox1, &QComboBox::currentIndexChanged, this, [this, changedOnly] {
    spSkinComboBox1->setToolTip(spSkinComboBox1->currentText());
    changedOnly();
  });
  connect(spSkinComboBox2, &QComboBox::currentIndexChanged, this, changedOnly);
  connect(sePictureDelay, &QDoubleSpinBox::valueChanged, this, changedOnly);
  connect(seTransitionDelay, &QDoubleSpinBox::valueChanged, this, changedOnly);
  for (QCheckBox* b : {chbFlipReverse, chbVertReverse})
    connect(b, &QCheckBox::toggled, this, changedAndRedrawn);
  connect(cmbImageEffects, &QComboBox::currentIndexChanged, this, changedAndRedrawn);
  for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
    connect(b, &QRadioButton::toggled, this, [changedAndRedrawn](bool on) {
      if (on) changedAndRedrawn();
    });
  connect(chbTurnRigth, &QCheckBox::toggled, this, [this, changedAndRedrawn](bool on) {
    if (loading_) return;
    for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270}) b->setEnabled(on);
    if (!on) {
      // Unticked: no angle at all.
      auto* group = chbTurnRigth90->group();
      group->setExclusive(false);
      for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270}) b->setChecked(false);
      group->setExclusive(true);
      changedAndRedrawn();
    } else {
      Changed();
    }
  });
  connect(cboCutMode, &QComboBox::currentIndexChanged, this, [this] {
    if (loading_) return;
    edits_.CropMode = cboCutMode->currentIndex();
    InitCropFrame();
    Changed();
  });
  const auto cropEdited = [this] {
    if (loading_) return;
    SetShownCrop(edits_,
                 {edtCutLeft->value(), edtCutTop->value(), double(edtCutWidth->value()),
                  double(edtCutHeight->value())},
                 source_);
    UpdatePreview();
    Changed();
  };
  for (QDoubleSpinBox* s : {edtCutLeft, edtCutTop})
    connect(s, &QDoubleSpinBox::valueChanged, this, cropEdited);
  for (QSpinBox* s : {edtCutWidth, edtCutHeight}) connect(s, &QSpinBox::valueChanged, this, cropEdited);
  connect(btnCutImage, &QPushButton::clicked, this, [this] { btnCutImageClick(); });
  connect(btnCancelCut, &QPushButton::clicked, this, [this] { btnCancelCutClick(); });
  connect(btnPreview, &QPushButton::clicked, this, [this] { btnPreviewClick(); });
  connect(PageControl1, &QTabWidget::currentChanged, this, [this] { PageControl1Change(); });
  ImagePreview->OnBoxChanged = [this](const TCropBox& box) { CropBoxDragged(box); };
  PngList->OnSelect = [this](int i) {
    const int before = SkipToImage(i);
    PngList->RepaintSlide(before);
  };
  connect(btnApplication, &QPushButton::clicked, this, [this] { ApplicationToCur(); });
  connect(btnOk, &QPushButton::clicked, this, [this] { btnOkClick(); });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmEdit::Changed() {
  btnApplication->setEnabled(true);
  host_.MarkModified();
}

void TfrmEdit::ControlsToEdits() {
  edits_.Transition = spSkinComboBox1->currentIndex();
  edits_.ShowMode = std::max(spSkinComboBox2->currentIndex(), 0);
  edits_.PictureSeconds = sePictureDelay->value();
  edits_.TransitionSeconds = seTransitionDelay->value();
  edits_.FlipH = chbFlipReverse->isChecked();
  edits_.FlipV = chbVertReverse->isChecked();
  edits_.Filter = std::max(cmbImageEffects->currentIndex(), 0);
  edits_.Rotation = !chbTurnRigth->isChecked()     ? 0
                    : chbTurnRigth90->isChecked()  ? 90
                    : chbTurnRigth180->isChecked() ? 180
                    : chbTurnRigth270->isChecked() ? 270
                                                   : 0;
}

void TfrmEdit::EditsToControls() {
  loading_ = true;
  spSkinComboBox1->setCurrentIndex(edits_.Transition);
  spSkinComboBox1->setToolTip(spSkinComboBox1->currentText());
  spSkinComboBox2->setCurrentIndex(edits_.ShowMode);
  sePictureDelay->setValue(edits_.PictureSeconds);
  seTransitionDelay->setValue(edits_.TransitionSeconds);
  chbFlipReverse->setChecked(edits_.FlipH);
  chbVertReverse->setChecked(edits_.FlipV);
  cmbImageEffects->setCurrentIndex(edits_.Filter);
  chbTurnRigth->setChecked(edits_.Rotation > 0);
  auto* group = chbTurnRigth90->group();
  group->setExclusive(false);
  chbTurnRigth90->setChecked(edits_.Rotation == 90);
  chbTurnRigth180->setChecked(edits_.Rotation == 180);
  chbTurnRigth270->setChecked(edits_.Rotation == 270);
  group->setExclusive(true);
  for (QRadioButton* b : {chbTurnRigth90, chbTurnRigth180, chbTurnRigth270})
    b->setEnabled(edits_.Rotation > 0);
  cboCutMode->setCurrentIndex(edits_.CropMode);
  cboCutMode->setEnabled(!edits_.CropOn);
  btnCutImage->setEnabled(!edits_.CropOn);
  btnCancelCut->setEnabled(edits_.CropOn);
  loading_ = false;
}

QSize TfrmEdit::ShownSize() const {
  return edits_.Rotation == 90 || edits_.Rotation == 270 ? source_.transposed() : source_;
}

void TfrmEdit::ShowCropValues() {
  const TCropValues v = ShownCrop(edits_, source_);
  const QSize shown = ShownSize();
  loading_ = true;
  edtCutWidth->setMaximum(std::max(shown.width(), 14));
  edtCutHeight->setMaximum(std::max(shown.height(), 14));
  edtCutLeft->setValue(v.X);
  edtCutTop->setValue(v.Y);
  edtCutWidth->setValue(int(std::lround(v.W)));
  edtCutHeight->setValue(int(std::lround(v.H)));
  loading_ = false;
}

void TfrmEdit::ShowPreNextImage() {
  const TMyRec* r = host_.Slide(slide_);
  if (!r) return;
  edits_ = LoadSlideEdits(*r, mode_);
  if (mode_ == edAlbumFrame) edits_.Border = host_.AlbumFrameFile();
  QStringList reports;
  if (mode_ == edSlide) {
    decoded_ = ReadPicture(r->OriginalImageFileName, &reports);
  } else {
    // Descriptions and the album frame lie over the whole output frame: the
    // slide as it is shown, fitted into the output size with black bars.
    const QString file = r->ImageFileName.isEmpty() ? r->OriginalImageFileName : r->ImageFileName;
    QImage shown;
    if (r->isVideo) {
      // A video slide is shown by its first picture.
      QString error;
      if (!nv::GetVideoFirstFrame(shown, file, &error) || shown.isNull()) {
        shown = QImage();
        reports << (error.isEmpty() ? file : error);
      }
    } else {
      shown = ReadPicture(file, &reports);
    }
    const QSize out = OutputSize(host_.OutputResolution());
    decoded_ = shown.isNull() || out.isEmpty()
                   ? shown
                   : GetBitmap(shown, QString(), TCrop(), 1, out, nullptr).ToQImage(true);
  }
  if (!reports.isEmpty()) host_.ShowError(reports.join(QLatin1Char('\n')));
  source_ = WorkingSize(decoded_);
  previewSource_ = MakePreviewSource(decoded_, kPreviewSide);
  // A slide that never had a crop starts with the mode's box.
  if (edits_.Crop.W < 1 || edits_.Crop.H < 1) {
    TCropBox box;
    TCropValues v;
    ::quill::InitCropFrame(edits_.CropMode, ShownSize(), ShownSize(), host_.OutputRate(), 1.0, &box, &v);
    SetShownCrop(edits_, v, source_);
  }
  EditsToControls();
  UpdatePreview();
}

void TfrmEdit::UpdatePreview() {
  // The picture as the making run draws it; with the crop tab showing and no
  // crop applied, the whole picture with the box on it.
  const bool choosing = mode_ == edSlide && PageControl1->currentWidget() == TabCut && !edits_.CropOn;
  shown_ = RenderEditedPreview(previewSource_, decoded_, edits_, &shownSize_);
  ShowCropValues();
  ReSetImagePanel();
  ImagePreview->CropMode = edits_.CropMode;
  ImagePreview->Picture = ShownSize();
  const double scale = ImagePreview->Scale();
  ImagePreview->SetBox(CropBoxFromValues(ShownCrop(edits_, source_), scale), choosing);
}

void TfrmEdit::ReSetImagePanel() {
  const QRect r = PreviewPanelRect(shownSize_, spSkinPanel2->size());
  ImagePreview->setGeometry(r);
  PicShow->setGeometry(r);
  QImage preview;
  double scale = 1;
  if (!shown_.isNull() && r.width() > 0 && r.height() > 0) {
    preview = shown_.scaled((r.width() / 2) * 2, (r.height() / 2) * 2, Qt::KeepAspectRatio,
                            Qt::SmoothTransformation);
    if (preview.width() > 0) scale = double(shownSize_.width()) / preview.width();
  }
  ImagePreview->SetPicture(preview, scale);
}

void TfrmEdit::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  if (haveLoad_ && !decoded_.isNull()) UpdatePreview();
}

void TfrmEdit::showEvent(QShowEvent* e) {
  QDialog::showEvent(e);
  if (!activated_) {
    activated_ = true;
    if (!decoded_.isNull()) UpdatePreview();
    QTimer::singleShot(500, this, [this] { haveLoad_ = true; });
  }
  // The strip opens on the slide being edited.
  PanelShowPng->ensureVisible(0, slide_ * kStripPitch + kStripPitch / 2, 0, kStripPitch);
}

void TfrmEdit::InitCropFrame() {
  TCropBox box;
  TCropValues v;
  const QSize preview = ImagePreview->PreviewSize();
  ::quill::InitCropFrame(edits_.CropMode, preview, ShownSize(), host_.OutputRate(), ImagePreview->Scale(),
                         &box, &v);
  SetShownCrop(edits_, v, source_);
  ShowCropValues();
  ImagePreview->CropMode = edits_.CropMode;
  ImagePreview->SetBox(box, !edits_.CropOn);
}

void TfrmEdit::CropBoxDragged(const TCropBox& box) {
  SetShownCrop(edits_, CropValuesFromBox(box, ImagePreview->Scale()), source_);
  ShowCropValues();
  Changed();
}

void TfrmEdit::btnCutImageClick() {
  edits_.CropOn = true;
  edits_.CropMode = cboCutMode->currentIndex();
  btnCutImage->setEnabled(false);
  cboCutMode->setEnabled(false);
  btnCancelCut->setEnabled(true);
  UpdatePreview();
  Changed();
}

void TfrmEdit::btnCancelCutClick() {
  edits_.CropOn = false;
  btnCancelCut->setEnabled(false);
  btnCutImage->setEnabled(true);
  cboCutMode->setEnabled(true);
  UpdatePreview();
  Changed();
}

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

void TfrmEdit::PageControl1Change() {
  btnApplyToAll->setVisible(mode_ == edSlide && !otherEdited_ && PageControl1->currentWidget() != TabCut);
  if (!decoded_.isNull()) UpdatePreview();
}

int TfrmEdit::SkipToImage(int index) {
  const int before = slide_;
  if (mode_ != edAlbumFrame && btnApplication->isEnabled()) {
    if (host_.AskSaveChanged()) ApplicationToCur();
    btnApplication->setEnabled(false);
  }
  const TMyRec* r = host_.Slide(index);
  if (!r) return before;
  slide_ = index;
  PngList->ShowFrame1(index);
  if (r->isVideo && mode_ != edAlbumFrame) {
    // The previous slide's values stay in the controls but are never
    // written into the video slide.
    videoBlocked_ = true;
    for (int i = 0; i < PageControl1->count(); ++i) PageControl1->setTabVisible(i, false);
    btnApplication->setEnabled(false);
    host_.ShowError(mode_ == edSlide ? QStringLiteral("   不支持编辑视频文件！  ")
                                     : QStringLiteral("   视频文件不支持添加描述文字！  "));
    return before;
  }
  if (videoBlocked_) {
    videoBlocked_ = false;
    for (int i = 0; i < PageControl1->count(); ++i) {
      const QWidget* page = PageControl1->widget(i);
      PageControl1->setTabVisible(i, mode_ == edSlide || page == tabAddText);
    }
  }
  ShowPreNextImage();
  btnApplication->setEnabled(false);
  return before;
}

void TfrmEdit::ApplicationToCur() {
  btnApplication->setEnabled(false);
  if (videoBlocked_) return;
  host_.WriteBack(slide_, edits_, mode_);
  PngList->RepaintSlide(slide_);
}

void TfrmEdit::btnOkClick() {
  btnOk->setEnabled(false);
  if (btnApplication->isEnabled()) ApplicationToCur();
  accept();
}

}  // namespace quill
