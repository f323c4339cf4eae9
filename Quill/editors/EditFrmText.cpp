// The text tab of the slide editor: the list of a slide's text overlays and
// the controls of the selected one.
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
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

// Makes a combo under parent, holding the given items in order.
QComboBox* Combo(QWidget* parent, const QStringList& items) {
  auto* c = new QComboBox(parent);
  c->addItems(items);
  return c;
}

}  // namespace

// The object name lets the spin be found by name, and the range bounds what the user can enter.
QSpinBox* NamedSpin(QWidget* parent, int min, int max, const char* name) {
  auto* s = new QSpinBox(parent);
  s->setRange(min, max);
  s->setObjectName(QLatin1String(name));
  return s;
}

// The list and buttons go out through the reference parameters, so the caller's member pointers
// are set directly. Tracking on the viewport as well as the list lets MouseMove reach the event
// filter (OverlayListEvent) with no button held. The list gets stretch 1, so the buttons keep
// their natural height.
QVBoxLayout* OverlayListColumn(QWidget* parent, const char* name, QListWidget*& list, QPushButton*& del,
                               QPushButton*& up, QPushButton*& down) {
  auto* column = new QVBoxLayout;
  list = new QListWidget(parent);
  list->setObjectName(QLatin1String(name));
  list->setMouseTracking(true);
  list->viewport()->setMouseTracking(true);
  column->addWidget(list, 1);
  auto* buttons = new QHBoxLayout;
  del = new QPushButton(lang::Editfrm_Delete, parent);
  up = new QPushButton(lang::Editfrm_Up, parent);
  down = new QPushButton(lang::Editfrm_Down, parent);
  for (QPushButton* b : {del, up, down}) buttons->addWidget(b);
  column->addLayout(buttons);
  return column;
}

void SetOverlayListHint(QListWidget* list, const QString& text) {
  list->setToolTip(text);
  // Items without a hint of their own show the viewport's.
  list->viewport()->setToolTip(text);
}

// The grid is built on box, so it becomes box's layout, and lines are counted from row 0.
TSettingsLines::TSettingsLines(QWidget* box) : box_(box), grid_(new QGridLayout(box)) {}

// The label goes in column 0, the control in column 1 and the optional after widget in column 2.
// The label is parented to box, and each call uses up one row.
void TSettingsLines::Line(const QString& label, QWidget* control, QWidget* after) {
  grid_->addWidget(new QLabel(label, box_), row_, 0);
  grid_->addWidget(control, row_, 1);
  if (after) grid_->addWidget(after, row_, 2);
  ++row_;
}

// Signals are blocked so that clearing and refilling do not fire itemChanged or currentRowChanged.
// Those handlers would write the ticks back and reload the controls. Each row is made checkable
// with the model's tick, and the model's selection is restored last; -1 leaves no row current.
void ShowOverlayRows(QListWidget* list, const TOverlayList& rows) {
  const QSignalBlocker block(list);
  list->clear();
  for (int i = 0; i < rows.Count(); ++i) {
    auto* item = new QListWidgetItem(rows.Row(i).Caption, list);
    item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
    item->setCheckState(rows.Row(i).Ticked ? Qt::Checked : Qt::Unchecked);
  }
  list->setCurrentRow(rows.Selected());
}

// Signals are blocked so that the currentRowChanged handler does not run. Both the current row and
// the selection are cleared.
void ClearOverlayRow(QListWidget* list) {
  const QSignalBlocker block(list);
  list->setCurrentRow(-1);
  list->clearSelection();
}

// Up needs a selection after the first row, down a selection before the last, and delete any
// selection. For example, with 3 rows and row 2 selected, up and delete are on and down is off.
// With nothing selected (-1), all three are off.
void EnableOverlayButtons(const TOverlayList& rows, QPushButton* up, QPushButton* down, QPushButton* del) {
  const int sel = rows.Selected(), n = rows.Count();
  up->setEnabled(n >= 2 && sel > 0);
  down->setEnabled(sel >= 0 && sel < n - 1);
  del->setEnabled(sel >= 0);
}

// The list column takes stretch 2 and the settings scroll area stretch 3. Event filters on the
// scroll area's viewport and on the page let this object's eventFilter see their events.
QWidget* TfrmEdit::CreateTextTab() {
  auto* page = new QWidget;
  auto* row = new QHBoxLayout(page);
  row->addLayout(OverlayListColumn(page, "chlbAddText", chlbAddText, btnDeleteText, btnTextUp, btnTextDown),
                 2);

  auto* box = new QScrollArea(page);
  box->setObjectName("spSkinScrollBoxAddText");
  box->viewport()->installEventFilter(this);
  box->setWidgetResizable(true);
  auto* settings = new QWidget;
  TSettingsLines lines(settings);
  edtAddText = new QLineEdit(settings);
  edtAddText->setObjectName("edtAddText");
  btnAddText = new QPushButton(lang::Editfrm_AddText, settings);
  seAddTextLeft = NamedSpin(settings, kOverlayPositionRange.Min, kOverlayPositionRange.Max, "seAddTextLeft");
  seAddTextTop = NamedSpin(settings, kOverlayPositionRange.Min, kOverlayPositionRange.Max, "seAddTextTop");
  comboFontName = new QComboBox(settings);
  // Font families whose names contain '@' are left out of the list.
  for (const QString& f : QFontDatabase::families())
    if (!f.contains(u'@')) comboFontName->addItem(f);
  // The fonts of the Chinese texts first, where they are installed.
  const int cjk = comboFontName->findText(QStringLiteral("Noto Sans CJK SC"));
  // findText returns -1 when the font is not installed, so std::max falls back to the first
  // family.
  comboFontName->setCurrentIndex(std::max(cjk, 0));
  edtFontSize = new QDoubleSpinBox(settings);
  edtFontSize->setRange(kFontSizeRange.Min, kFontSizeRange.Max);
  edtFontSize->setDecimals(2);
  edtFontShadowCount = NamedSpin(settings, 0, 150, "edtFontShadowCount");
  FontfColor = new QPushButton(settings);
  FonttColor = new QPushButton(settings);
  combFontStyle = Combo(settings, {lang::LRC_Style1, lang::LRC_Style2, lang::LRC_Style3, lang::LRC_Style4});
  cmbDirection = Combo(settings, {lang::LRC_GD1, lang::LRC_GD2, lang::LRC_GD3, lang::LRC_GD4});
  sEAlphaBlendValue1 = NamedSpin(settings, 0, 100, "sEAlphaBlendValue1");
  combTextDirection = Combo(settings, {QStringLiteral("水平"), QStringLiteral("垂直")});
  edTextRotate = NamedSpin(settings, 0, 360, "edTextRotate");
  edTextRotate->setWrapping(true);  // up at 360 gives 0
  chbEnabledTextBg = new QCheckBox(QStringLiteral("文字加底衬"), settings);
  cmbTextBgColor = new QPushButton(settings);
  edtTextBgShadowCount = NamedSpin(settings, 0, 150, "edtTextBgShadowCount");
  edBGBlendValue = NamedSpin(settings, 0, 100, "edBGBlendValue");
  lines.Line(lang::Editfrm_Text, edtAddText, btnAddText);
  lines.Line(lang::Editfrm_Left, seAddTextLeft);
  lines.Line(lang::Editfrm_Top, seAddTextTop);
  lines.Line(lang::LRC_FName, comboFontName);
  lines.Line(lang::LRC_FSize, edtFontSize);
  lines.Line(lang::LRC_FStyle, combFontStyle);
  lines.Line(lang::LRC_TextStroke, edtFontShadowCount, new QLabel(lang::LRC_Pixels, settings));
  lines.Line(lang::LRC_BeginCold, FontfColor);
  lines.Line(lang::LRC_EndColor, FonttColor);
  lines.Line(lang::LRC_GradientDirection, cmbDirection);
  lines.Line(lang::Editfrm_Transparency, sEAlphaBlendValue1);
  lines.Line(QStringLiteral("文字方向"), combTextDirection);
  lines.Line(QStringLiteral("旋转角度"), edTextRotate);
  // The background checkbox spans columns 0 and 1 on a row of its own. Skip advances the row count
  // because Line was not used for it.
  lines.Grid()->addWidget(chbEnabledTextBg, lines.Row(), 0, 1, 2);
  lines.Skip();
  lines.Line(QStringLiteral("文字底衬颜色："), cmbTextBgColor);
  lines.Line(QStringLiteral("底衬描边："), edtTextBgShadowCount, new QLabel(lang::LRC_Pixels, settings));
  lines.Line(QStringLiteral("底衬透明度："), edBGBlendValue);
  box->setWidget(settings);
  row->addWidget(box, 3);
  page->installEventFilter(this);
  return page;
}

// Every control change runs comboFontNameChange, which writes all the controls into the selected
// row. A colour button does so only when a colour was actually picked.
void TfrmEdit::ConnectTextTab() {
  const auto writer = [this] { comboFontNameChange(); };
  for (QSpinBox* s : {seAddTextLeft, seAddTextTop, edtFontShadowCount, sEAlphaBlendValue1, edTextRotate,
                      edtTextBgShadowCount, edBGBlendValue})
    connect(s, &QSpinBox::valueChanged, this, writer);
  connect(edtFontSize, &QDoubleSpinBox::valueChanged, this, writer);
  for (QComboBox* c : {comboFontName, combFontStyle, cmbDirection, combTextDirection})
    connect(c, &QComboBox::currentIndexChanged, this, writer);
  connect(chbEnabledTextBg, &QCheckBox::toggled, this, writer);
  // Each colour button is paired with the member that holds its colour. The lambda captures that
  // pointer, so PickColor updates the right member.
  const std::pair<QPushButton*, nv::TColor*> colors[] = {
      {FontfColor, &fromColor_}, {FonttColor, &toColor_}, {cmbTextBgColor, &bgColor_}};
  for (const auto& [button, color] : colors)
    connect(button, &QPushButton::clicked, this, [this, button, color] {
      if (PickColor(button, color)) comboFontNameChange();
    });
  connect(edtAddText, &QLineEdit::textChanged, this, [this] { edtAddTextChange(); });
  connect(btnAddText, &QPushButton::clicked, this, [this] { btnAddTextClick(); });
  connect(btnDeleteText, &QPushButton::clicked, this, [this] { btnDeleteTextClick(); });
  // Up and down move the selected text row by one place; false chooses the text list in
  // MoveOverlay.
  connect(btnTextUp, &QPushButton::clicked, this, [this] { MoveOverlay(false, -1); });
  connect(btnTextDown, &QPushButton::clicked, this, [this] { MoveOverlay(false, 1); });
  // Ticking or unticking a row.
  connect(chlbAddText, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
    // A tick change goes straight to textList_, rebuilds edits_.Texts, refreshes the preview and
    // marks the edit as changed. isChangeList does not stop this handler; ShowOverlayRows blocks
    // the list's signals instead.
    const int row = chlbAddText->row(item);
    textList_->SetTicked(row, item->checkState() == Qt::Checked);
    edits_.Texts = textList_->String();
    UpdatePreview();
    Changed();
  });
  // Selecting a row shows its values.
  connect(chlbAddText, &QListWidget::currentRowChanged, this, [this](int row) {
    // Skipped while isChangeList is set, as during GetAddTextParms, and for -1 when the list is
    // cleared. isChangeList stays set while the controls are filled, so the writers connected
    // above return early through WritersAllowed and never store half-filled values. The values
    // start from the current controls, so any field that ReadTextValues leaves unset keeps what is
    // shown.
    if (isChangeList || row < 0) return;
    textList_->Select(row);
    isChangeList = true;
    TTextValues v = TextControls();
    ReadTextValues(textList_->Row(row).Item, v);
    ShowTextValues(v);
    isChangeList = false;
    // The preview is refreshed only while the editor is visible.
    if (isVisible()) UpdatePreview();
    TextEnabling();
  });
  for (QObject* o : std::initializer_list<QObject*>{chlbAddText->viewport(), edtAddText})
    o->installEventFilter(this);
}

// Returns early until both lists exist. A mouse move over either list's viewport sets that list's
// hint to the text of its edit. Focus on the text edit copies its text into its tooltip, and focus
// on the image list switches the image page control to page 1.
void TfrmEdit::OverlayListEvent(QObject* watched, QEvent* e) {
  if (!chlbAddText || !chlbAddImage) return;  // still being made
  if (e->type() == QEvent::MouseMove) {
    if (watched == chlbAddText->viewport()) SetOverlayListHint(chlbAddText, edtAddText->text());
    else if (watched == chlbAddImage->viewport()) SetOverlayListHint(chlbAddImage, edtImageFile->text());
  } else if (e->type() == QEvent::FocusIn) {
    if (watched == edtAddText) edtAddText->setToolTip(edtAddText->text());
    else if (watched == chlbAddImage) spSkinPageControlAddImage->setCurrentIndex(1);
  }
}

// The TColor is split into red, green and blue, and the button shows the colour as its background
// with the colour's name as its tooltip. min-width keeps a button without text wide enough to see.
void TfrmEdit::SetColorButton(QPushButton* b, nv::TColor c) {
  const QColor q(nv::GetRValue(c), nv::GetGValue(c), nv::GetBValue(c));
  b->setStyleSheet(QStringLiteral("background-color: %1; min-width: 48px;").arg(q.name()));
  b->setToolTip(q.name());
}

// Uses the ChooseColor hook when it is set, or QColorDialog otherwise, starting from the current
// colour. An invalid result, such as a cancelled dialog, returns false and leaves *c and the
// button unchanged.
bool TfrmEdit::PickColor(QPushButton* b, nv::TColor* c) {
  const QColor start(nv::GetRValue(*c), nv::GetGValue(*c), nv::GetBValue(*c));
  const QColor chosen = ChooseColor ? ChooseColor(start) : QColorDialog::getColor(start, this);
  if (!chosen.isValid()) return false;
  *c = nv::RGBColor(chosen.red(), chosen.green(), chosen.blue());
  SetColorButton(b, *c);
  return true;
}

// Writers stay off while the editor is hidden, while loading_ is set, and while either list flag
// is set.
bool TfrmEdit::WritersAllowed() const { return isVisible() && !loading_ && !isChangeList && !isChangeListI; }

// The index fields are floored at 0, because currentIndex() is -1 for a combo with no current
// item.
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
  // Left and Top are truncated toward zero to fit the integer spins; for example, 12.9 shows as 12
  // and -3.7 as -3.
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
  // Stored indices are clamped to each combo's items, 4 styles, 4 gradient directions and 2 text
  // directions, so a style of 7 shows as 3.
  combFontStyle->setCurrentIndex(std::clamp(v.FontStyle, 0, 3));
  cmbDirection->setCurrentIndex(std::clamp(v.GradientDirection, 0, 3));
  sEAlphaBlendValue1->setValue(v.Alpha);
  combTextDirection->setCurrentIndex(std::clamp(v.TextDirection, 0, 1));
  edTextRotate->setValue(v.Rotate);
  chbEnabledTextBg->setChecked(v.BgEnabled);
  edtTextBgShadowCount->setValue(v.BgStrokeCount);
  edBGBlendValue->setValue(v.BgAlpha);
}

void TfrmEdit::ShowTextRows() { ShowOverlayRows(chlbAddText, *textList_); }

void TfrmEdit::TextEnabling() {
  EnableOverlayButtons(*textList_, btnTextUp, btnTextDown, btnDeleteText);
  // Adding needs some text in the edit.
  btnAddText->setEnabled(!edtAddText->text().isEmpty());
}

// Loads the overlay string into textList_, keeps it as edits_.Texts and shows the rows, all under
// isChangeList. With no row selected the controls get default values; otherwise they show the
// selected row's values read over the current controls.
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
    // The colours depend on mode_: the description mode and every mode other than the album frame
    // get fixed literal values, while the album frame mode keeps the current colours. Text
    // direction and rotation carry over from the controls, and every other field takes
    // TTextValues' own default.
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
  // isChangeList is cleared only after ShowTextValues, so every signal it fired found the writers
  // switched off.
  isChangeList = false;
  TextEnabling();
}

// Rebuilds the text list string from the rows, the selected one from the
// controls.
void TfrmEdit::comboFontNameChange() {
  // With a selected row, that row is replaced by the serialised controls, and its caption is
  // updated with the list's signals blocked so that itemChanged does not fire. With no selection,
  // the string is still rebuilt, the preview refreshed and the edit marked as changed.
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
  // Line breaks are removed, and the cleaned text is put back with the edit's signals blocked so
  // that this handler does not run again for it.
  if (text.contains(u'\r') || text.contains(u'\n')) {
    text.remove(u'\r').remove(u'\n');
    const QSignalBlocker block(edtAddText);
    edtAddText->setText(text);
  }
  if (!IsStorableOverlayPayload(text)) {
    // Refused: the selected row keeps its text.
    host_.ShowError(OverlaySeparatorRefusal());
    // With no selected row the refused text stays in the edit, but the add button is still
    // disabled.
    if (textList_->Selected() >= 0) {
      const QSignalBlocker block(edtAddText);
      edtAddText->setText(textList_->Row(textList_->Selected()).Caption);
    }
    btnAddText->setEnabled(false);
    return;
  }
  btnAddText->setEnabled(!text.isEmpty());
  // This also stores a text accepted here into the selected row, if there is one.
  comboFontNameChange();
}

// The position steps on from the current values through NextOverlayPosition, within the shown
// picture's size. The font size is set to 8% of the height and the stroke to 15% of that, rounded.
// For example, a height of 600 gives a size of 48 and a stroke of int(7.2+0.5) = 7. These changes
// happen under isChangeList, so no writer fires, and they stay even when the text is then refused.
void TfrmEdit::btnAddTextClick() {
  const QSize work = shownSize_;
  isChangeList = true;
  seAddTextLeft->setValue(int(NextOverlayPosition(seAddTextLeft->value(), work.width())));
  seAddTextTop->setValue(int(NextOverlayPosition(seAddTextTop->value(), work.height())));
  edtFontSize->setValue(0.08 * work.height());
  edtFontShadowCount->setValue(int(std::trunc(edtFontSize->value() * 0.15 + 0.5)));
  const QString text = edtAddText->text().trimmed();
  // Text that is empty after trimming is dropped without a message; text that cannot be stored
  // shows the separator error.
  if (text.isEmpty() || !IsStorableOverlayPayload(text)) {
    isChangeList = false;
    if (!text.isEmpty()) host_.ShowError(OverlaySeparatorRefusal());
    return;
  }
  TTextValues v = TextControls();
  v.Text = text;
  textList_->Insert(WriteTextValues(v));
  isChangeList = false;
  // The preview is refreshed and the edit marked as changed only when writers are allowed, for
  // example not while the editor is hidden.
  OverlayListChanged(false, WritersAllowed());
}

void TfrmEdit::btnDeleteTextClick() {
  const int sel = textList_->Selected();
  if (sel < 0) return;
  textList_->Remove(sel);
  isChangeList = true;
  // When the last row goes, the edit is reset to the prompt under isChangeList, so the writers do
  // not act on it.
  if (textList_->Count() == 0) {
    edtAddText->setText(lang::Main_InputText);
    edtAddText->setToolTip({});
  }
  isChangeList = false;
  OverlayListChanged(false);
}

void TfrmEdit::MoveOverlay(bool pictures, int delta) {
  TOverlayList& list = pictures ? *pictureList_ : *textList_;
  // When Move returns false, nothing is refreshed.
  if (list.Move(list.Selected(), delta)) OverlayListChanged(pictures);
}

// Rebuilds the list's string into edits_ and shows the rows and button states again; the picture
// branch also recomputes HasPictures. The preview and Changed run only when mark is true.
void TfrmEdit::OverlayListChanged(bool pictures, bool mark) {
  if (pictures) {
    edits_.Pictures = pictureList_->String();
    edits_.HasPictures = HasDrawnOverlay(edits_.Pictures);
    ShowImageRows();
    ImageEnabling();
  } else {
    edits_.Texts = textList_->String();
    ShowTextRows();
    TextEnabling();
  }
  if (!mark) return;
  UpdatePreview();
  Changed();
}

// A click on the tab's background: no text selected.
void TfrmEdit::tabAddTextMouseDown() {
  // The preview is refreshed only if some row was selected before. The prompt is put back under
  // isChangeList, so edtAddTextChange does not store it anywhere.
  const bool had = textList_->Selected() >= 0;
  textList_->Select(-1);
  ClearOverlayRow(chlbAddText);
  isChangeList = true;
  edtAddText->setText(lang::Main_InputText);
  isChangeList = false;
  if (had) UpdatePreview();
  TextEnabling();
}

}  // namespace quill
