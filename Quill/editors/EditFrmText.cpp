// The text tab of the slide editor: the list of a slide's text overlays and
// the controls of the selected one.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFontDatabase>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/editors/OverlayList.h"
#include "Quill/render/overlaystrings.h"

namespace quill {

namespace {

QSpinBox* Spin(QWidget* parent, int min, int max, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setRange(min, max);
  s->setObjectName(QLatin1String(name));
  return s;
}

QComboBox* Combo(QWidget* parent, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  return c;
}

}  // namespace

QWidget* TfrmEdit::CreateTextTab() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  auto* left = new QVBoxLayout;
  chlbAddText = new QListWidget(page);
  chlbAddText->setObjectName("chlbAddText");
  left->addWidget(chlbAddText, 1);
  auto* buttons = new QHBoxLayout;
  btnDeleteText = new QPushButton(lang::Editfrm_Delete, page);
  btnTextUp = new QPushButton(lang::Editfrm_Up, page);
  btnTextDown = new QPushButton(lang::Editfrm_Down, page);
  for (QPushButton* b : {btnDeleteText, btnTextUp, btnTextDown}) buttons->addWidget(b);
  left->addLayout(buttons);
  row->addLayout(left, 2);

  auto* box = new QScrollArea(page);
  box->setObjectName("spSkinScrollBoxAddText");
  box->setWidgetResizable(true);
  auto* settings = new QWidget;
  auto* g = new QGridLayout(settings);
  edtAddText = new QLineEdit(settings);
  edtAddText->setObjectName("edtAddText");
  btnAddText = new QPushButton(lang::Editfrm_AddText, settings);
  seAddTextLeft = Spin(settings, -100000, 100000, "seAddTextLeft");
  seAddTextTop = Spin(settings, -100000, 100000, "seAddTextTop");
  comboFontName = new QComboBox(settings);
  for (const QString& f : QFontDatabase::families())
    if (!f.contains(u'@')) comboFontName->addItem(f);
  // The fonts of the Chinese texts first, where they are installed.
  const int cjk = comboFontName->findText(QStringLiteral("Noto Sans CJK SC"));
  comboFontName->setCurrentIndex(std::max(cjk, 0));
  edtFontSize = new QDoubleSpinBox(settings);
  edtFontSize->setRange(5, 999);
  edtFontSize->setDecimals(2);
  edtFontShadowCount = Spin(settings, 0, 150, "edtFontShadowCount");
  FontfColor = new QPushButton(settings);
  FonttColor = new QPushButton(settings);
  combFontStyle = Combo(settings, {lang::LRC_Style1, lang::LRC_Style2, lang::LRC_Style3, lang::LRC_Style4});
  cmbDirection = Combo(settings, {lang::LRC_GD1, lang::LRC_GD2, lang::LRC_GD3, lang::LRC_GD4});
  sEAlphaBlendValue1 = Spin(settings, 0, 100, "sEAlphaBlendValue1");
  combTextDirection = Combo(settings, {QStringLiteral("水平"), QStringLiteral("垂直")});
  edTextRotate = Spin(settings, 0, 360, "edTextRotate");
  edTextRotate->setWrapping(true);  // up at 360 gives 0
  chbEnabledTextBg = new QCheckBox(QStringLiteral("文字加底衬"), settings);
  cmbTextBgColor = new QPushButton(settings);
  edtTextBgShadowCount = Spin(settings, 0, 150, "edtTextBgShadowCount");
  edBGBlendValue = Spin(settings, 0, 100, "edBGBlendValue");
  int r = 0;
  const auto line = [&](const QString& label, QWidget* w, QWidget* after = nullptr) {
    g->addWidget(new QLabel(label, settings), r, 0);
    g->addWidget(w, r, 1);
    if (after) g->addWidget(after, r, 2);
    ++r;
  };
  line(lang::Editfrm_Text, edtAddText, btnAddText);
  line(lang::Editfrm_Left, seAddTextLeft);
  line(lang::Editfrm_Top, seAddTextTop);
  line(lang::LRC_FName, comboFontName);
  line(lang::LRC_FSize, edtFontSize);
  line(lang::LRC_FStyle, combFontStyle);
  line(lang::LRC_TextStroke, edtFontShadowCount, new QLabel(lang::LRC_Pixels, settings));
  line(lang::LRC_BeginCold, FontfColor);
  line(lang::LRC_EndColor, FonttColor);
  line(lang::LRC_GradientDirection, cmbDirection);
  line(lang::Editfrm_Transparency, sEAlphaBlendValue1);
  line(QStringLiteral("文字方向"), combTextDirection);
  line(QStringLiteral("旋转角度"), edTextRotate);
  g->addWidget(chbEnabledTextBg, r++, 0, 1, 2);
  line(QStringLiteral("文字底衬颜色："), cmbTextBgColor);
  line(QStringLiteral("底衬描边："), edtTextBgShadowCount, new QLabel(lang::LRC_Pixels, settings));
  line(QStringLiteral("底衬透明度："), edBGBlendValue);
  box->setWidget(settings);
  row->addWidget(box, 3);
  page->installEventFilter(this);
  return page;
}

void TfrmEdit::ConnectTextTab() {
  const auto writer = [this] { comboFontNameChange(); };
  for (QSpinBox* s : {seAddTextLeft, seAddTextTop, edtFontShadowCount, sEAlphaBlendValue1, edTextRotate,
                      edtTextBgShadowCount, edBGBlendValue})
    connect(s, &QSpinBox::valueChanged, this, writer);
  connect(edtFontSize, &QDoubleSpinBox::valueChanged, this, writer);
  for (QComboBox* c : {comboFontName, combFontStyle, cmbDirection, combTextDirection})
    connect(c, &QComboBox::currentIndexChanged, this, writer);
  connect(chbEnabledTextBg, &QCheckBox::toggled, this, writer);
  const std::pair<QPushButton*, nv::TColor*> colors[] = {
      {FontfColor, &fromColor_}, {FonttColor, &toColor_}, {cmbTextBgColor, &bgColor_}};
  for (const auto& [button, color] : colors)
    connect(button, &QPushButton::clicked, this, [this, button, color] {
      if (PickColor(button, color)) comboFontNameChange();
    });
  connect(edtAddText, &QLineEdit::textChanged, this, [this] { edtAddTextChange(); });
  connect(btnAddText, &QPushButton::clicked, this, [this] { btnAddTextClick(); });
  connect(btnDeleteText, &QPushButton::clicked, this, [this] { btnDeleteTextClick(); });
  connect(btnTextUp, &QPushButton::clicked, this, [this] { MoveText(-1); });
  connect(btnTextDown, &QPushButton::clicked, this, [this] { MoveText(1); });
  // Ticking or unticking a row.
  connect(chlbAddText, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    const int row = chlbAddText->row(item);
    textList_->SetTicked(row, item->checkState() == Qt::Checked);
    edits_.Texts = textList_->String();
    UpdatePreview();
    Changed();
  });
  // Selecting a row shows its values.
  connect(chlbAddText, &QListWidget::currentRowChanged, this, [this](int row) {
    if (isChangeList || row < 0) return;
    textList_->Select(row);
    isChangeList = true;
    TTextValues v = TextControls();
    ReadTextValues(textList_->Row(row).Item, v);
    ShowTextValues(v);
    isChangeList = false;
    if (isVisible()) UpdatePreview();
    TextEnabling();
  });
  connect(chlbAddText, &QListWidget::itemEntered, this,
          [this](QListWidgetItem*) { chlbAddText->setToolTip(edtAddText->text()); });
}

void TfrmEdit::SetColorButton(QPushButton* b, nv::TColor c) {
  const QColor q(nv::GetRValue(c), nv::GetGValue(c), nv::GetBValue(c));
  b->setStyleSheet(QStringLiteral("background-color: %1; min-width: 48px;").arg(q.name()));
  b->setToolTip(q.name());
}

bool TfrmEdit::PickColor(QPushButton* b, nv::TColor* c) {
  const QColor start(nv::GetRValue(*c), nv::GetGValue(*c), nv::GetBValue(*c));
  const QColor chosen = ChooseColor ? ChooseColor(start) : QColorDialog::getColor(start, this);
  if (!chosen.isValid()) return false;
  *c = nv::RGBColor(chosen.red(), chosen.green(), chosen.blue());
  SetColorButton(b, *c);
  return true;
}

bool TfrmEdit::WritersAllowed() const { return isVisible() && !loading_ && !isChangeList && !isChangeListI; }

TTextValues TfrmEdit::TextControls() const {
  TTextValues v;
  v.Text = edtAddText->text();
  v.Left = seAddTextLeft->value();
  v.Top = seAddTextTop->value();
  v.FontName = comboFontName->currentText();
  v.FontSize = edtFontSize->value();
  v.StrokeCount = edtFontShadowCount->value();
  v.FromColor = fromColor_;
  v.ToColor = toColor_;
  v.FontStyle = std::max(combFontStyle->currentIndex(), 0);
  v.GradientDirection = std::max(cmbDirection->currentIndex(), 0);
  v.Alpha = sEAlphaBlendValue1->value();
  v.TextDirection = std::max(combTextDirection->currentIndex(), 0);
  v.Rotate = edTextRotate->value();
  v.BgEnabled = chbEnabledTextBg->isChecked();
  v.BgColor = bgColor_;
  v.BgStrokeCount = edtTextBgShadowCount->value();
  v.BgAlpha = edBGBlendValue->value();
  return v;
}

// Under isChangeList: the writer stays out of it.
void TfrmEdit::ShowTextValues(const TTextValues& v) {
  edtAddText->setText(v.Text);
  seAddTextLeft->setValue(int(std::trunc(v.Left)));
  seAddTextTop->setValue(int(std::trunc(v.Top)));
  // A font the system does not have leaves the choice as it was.
  const int font = comboFontName->findText(v.FontName, Qt::MatchExactly | Qt::MatchCaseSensitive);
  if (font >= 0) comboFontName->setCurrentIndex(font);
  edtFontSize->setValue(v.FontSize);
  edtFontShadowCount->setValue(v.StrokeCount);
  fromColor_ = v.FromColor;
  toColor_ = v.ToColor;
  bgColor_ = v.BgColor;
  SetColorButton(FontfColor, fromColor_);
  SetColorButton(FonttColor, toColor_);
  SetColorButton(cmbTextBgColor, bgColor_);
  combFontStyle->setCurrentIndex(std::clamp(v.FontStyle, 0, 3));
  cmbDirection->setCurrentIndex(std::clamp(v.GradientDirection, 0, 3));
  sEAlphaBlendValue1->setValue(v.Alpha);
  combTextDirection->setCurrentIndex(std::clamp(v.TextDirection, 0, 1));
  edTextRotate->setValue(v.Rotate);
  chbEnabledTextBg->setChecked(v.BgEnabled);
  edtTextBgShadowCount->setValue(v.BgStrokeCount);
  edBGBlendValue->setValue(v.BgAlpha);
}

void TfrmEdit::ShowTextRows() {
  const QSignalBlocker block(chlbAddText);
  chlbAddText->clear();
  for (int i = 0; i < textList_->Count(); ++i) {
    auto* item = new QListWidgetItem(textList_->Row(i).Caption, chlbAddText);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(textList_->Row(i).Ticked ? Qt::Checked : Qt::Unchecked);
  }
  chlbAddText->setCurrentRow(textList_->Selected());
}

void TfrmEdit::TextEnabling() {
  const int sel = textList_->Selected(), n = textList_->Count();
  btnTextUp->setEnabled(n >= 2 && sel > 0);
  btnTextDown->setEnabled(sel >= 0 && sel < n - 1);
  btnDeleteText->setEnabled(sel >= 0);
  btnAddText->setEnabled(!edtAddText->text().isEmpty());
}

void TfrmEdit::GetAddTextParms(const QString& texts) {
  textList_->Load(texts);
  edits_.Texts = texts;
  isChangeList = true;
  ShowTextRows();
  TTextValues v = TextControls();
  if (textList_->Selected() < 0) {
    // The controls of no item; the colours by mode.
    TTextValues none;
    none.Text = lang::Main_InputText;
    none.FontName = QStringLiteral("Tahoma");
    none.FromColor = mode_ == edDescription ? 65280 : mode_ == edAlbumFrame ? fromColor_ : 16777215;
    none.ToColor = mode_ == edDescription ? 65535 : mode_ == edAlbumFrame ? toColor_ : 12810270;
    none.BgColor = 16777215;
    none.BgStrokeCount = 0;
    none.TextDirection = v.TextDirection;
    none.Rotate = v.Rotate;
    v = none;
  } else {
    ReadTextValues(textList_->Row(textList_->Selected()).Item, v);
  }
  ShowTextValues(v);
  isChangeList = false;
  TextEnabling();
}

// Rebuilds the text list string from the rows, the selected one from the
// controls.
void TfrmEdit::comboFontNameChange() {
  if (!WritersAllowed()) return;
  btnAddText->setEnabled(!edtAddText->text().isEmpty());
  const int sel = textList_->Selected();
  if (sel >= 0) {
    textList_->SetItem(sel, WriteTextValues(TextControls()));
    const QSignalBlocker block(chlbAddText);
    if (QListWidgetItem* item = chlbAddText->item(sel)) item->setText(textList_->Row(sel).Caption);
  }
  edits_.Texts = textList_->String();
  UpdatePreview();
  Changed();
}

void TfrmEdit::edtAddTextChange() {
  if (isChangeList) return;
  QString text = edtAddText->text();
  if (text.contains(u'\r') || text.contains(u'\n')) {
    text.remove(u'\r').remove(u'\n');
    const QSignalBlocker block(edtAddText);
    edtAddText->setText(text);
  }
  if (!IsStorableOverlayPayload(text)) {
    // Refused: the selected row keeps its text.
    host_.ShowError(OverlaySeparatorRefusal());
    if (textList_->Selected() >= 0) {
      const QSignalBlocker block(edtAddText);
      edtAddText->setText(textList_->Row(textList_->Selected()).Caption);
    }
    btnAddText->setEnabled(false);
    return;
  }
  btnAddText->setEnabled(!text.isEmpty());
  comboFontNameChange();
}

void TfrmEdit::btnAddTextClick() {
  const QSize work = shownSize_;
  isChangeList = true;
  seAddTextLeft->setValue(int(NextOverlayPosition(seAddTextLeft->value(), work.width())));
  seAddTextTop->setValue(int(NextOverlayPosition(seAddTextTop->value(), work.height())));
  edtFontSize->setValue(0.08 * work.height());
  edtFontShadowCount->setValue(int(std::trunc(edtFontSize->value() * 0.15 + 0.5)));
  const QString text = edtAddText->text().trimmed();
  if (text.isEmpty() || !IsStorableOverlayPayload(text)) {
    isChangeList = false;
    if (!text.isEmpty()) host_.ShowError(OverlaySeparatorRefusal());
    return;
  }
  TTextValues v = TextControls();
  v.Text = text;
  textList_->Insert(WriteTextValues(v));
  edits_.Texts = textList_->String();
  ShowTextRows();
  isChangeList = false;
  TextEnabling();
  if (WritersAllowed()) {
    UpdatePreview();
    Changed();
  }
}

void TfrmEdit::btnDeleteTextClick() {
  const int sel = textList_->Selected();
  if (sel < 0) return;
  textList_->Remove(sel);
  edits_.Texts = textList_->String();
  isChangeList = true;
  if (textList_->Count() == 0) edtAddText->setText(lang::Main_InputText);
  ShowTextRows();
  isChangeList = false;
  TextEnabling();
  UpdatePreview();
  Changed();
}

void TfrmEdit::MoveText(int delta) {
  if (!textList_->Move(textList_->Selected(), delta)) return;
  edits_.Texts = textList_->String();
  ShowTextRows();
  TextEnabling();
  UpdatePreview();
  Changed();
}

// A click on the tab's background: no text selected.
void TfrmEdit::tabAddTextMouseDown() {
  const bool had = textList_->Selected() >= 0;
  textList_->Select(-1);
  {
    const QSignalBlocker block(chlbAddText);
    chlbAddText->setCurrentRow(-1);
    chlbAddText->clearSelection();
  }
  isChangeList = true;
  edtAddText->setText(lang::Main_InputText);
  isChangeList = false;
  if (had) UpdatePreview();
  TextEnabling();
}

}  // namespace quill
