// The editor's text and image overlay tabs: the values, the rectangles that
// show and move the overlays over the preview, the overlays drawn into the
// preview's pictures as the conversion draws them, and the file the preview
// opens (the item's file or its preview script).
#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFontComboBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "converter/core/EditorParts.h"
#include "converter/core/Languages.h"
#include "converter/core/OverlayWindows.h"
#include "converter/core/PreviewScript.h"
#include "converter/core/Probe.h"
#include "converter/core/TaskHooks.h"
#include "converter/dialogs/OptionFrm.h"
#include "platform/media/encoder.h"
#include "platform/media/player.h"
#include "platform/media/player_view.h"
#include "platform/ui/filedialog.h"

namespace zentor {

using namespace lang;

namespace {

// A time field of an overlay window: Enter moves on; leaving it after typing
// rewrites the text in the fixed form (a time past the file's end brought
// back to it), or says what does not read and shows the last time that did.
class TWindowTimeField : public QObject {
 public:
  // Each callback is a job the dialog lends: message shows an error, within brings a time back
  // inside the file, changed refreshes the preview, next moves the focus. Parented to the edit,
  // the helper is destroyed with it.
  TWindowTimeField(QLineEdit* edit, std::function<void(const QString&)> message,
                   std::function<int64_t(int64_t)> within, std::function<void()> changed,
                   std::function<void()> next)
      : QObject(edit),
        edit_(edit),
        message_(std::move(message)),
        within_(std::move(within)),
        changed_(std::move(changed)),
        next_(std::move(next)) {
    // The filter sees Return and Enter before the line edit does, so they can be consumed and
    // turned into a focus move.
    edit->installEventFilter(this);
    // editingFinished also comes when the field merely loses focus. The isModified test means only
    // typed text is read, and not text that SetTime or Take wrote.
    QObject::connect(edit, &QLineEdit::editingFinished, this, [this] {
      if (edit_->isModified()) Take();
    });
  }
  // On a good read the time is clamped, rewritten in the fixed form and kept whole in the "us"
  // property. On a bad read the text goes back to the last good time and the user is told. Either
  // way the preview is refreshed.
  void Take() {
    int64_t us = 0;
    // The flag is cleared before anything can move the focus, such as the message box. A second
    // editingFinished then finds nothing modified and does not take the text again.
    edit_->setModified(false);
    if (ReadTimeField(edit_->text(), &us)) {
      us = within_(us);
      edit_->setText(FormatTimestamp(us));
      edit_->setProperty("us", qlonglong(us));
    } else {
      // The bad text is kept for the message before setText replaces it.
      const QString typed = edit_->text();
      // The "us" property always holds a time, because every field starts through SetTime(e, 0). A
      // bad entry therefore shows 0 at worst.
      edit_->setText(FormatTimestamp(edit_->property("us").toLongLong()));
      message_(QStringLiteral("%1 %2").arg(OutputSettings_DisplayTime, typed));
    }
    changed_();
  }

 protected:
  // Only Return and Enter are handled. Returning true keeps the key from the line edit, so its own
  // editingFinished does not fire for that key.
  bool eventFilter(QObject*, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // The text is taken before next_ moves the focus. Once it is taken the flag is clear, so the
    // focus loss does not take it again.
    if (edit_->isModified()) Take();
    next_();
    return true;
  }

 private:
  QLineEdit* edit_;
  std::function<void(const QString&)> message_;
  std::function<int64_t(int64_t)> within_;
  std::function<void()> changed_, next_;
};

// The field keeps its time whole (the text shows milliseconds).
void SetTime(QLineEdit* e, int64_t us) {
  // The text shows only milliseconds, so TimeOf reads the property, which keeps the exact
  // microseconds. Clearing modified keeps the field's own editingFinished from parsing this text
  // back.
  e->setText(FormatTimestamp(us));
  e->setProperty("us", qlonglong(us));
  e->setModified(false);
}

// The stored time is read and not the text. A field without the property reads as 0.
int64_t TimeOf(const QLineEdit* e) { return e->property("us").toLongLong(); }

// A rectangle over the preview: a dashed frame, transparent inside.
class TOverlayRect : public QWidget {
 public:
  // Mouse tracking lets moves without a pressed button reach the dialog's filter, which sets the
  // cursor. The rectangle starts hidden, and only PlaceOverlayRects shows it.
  TOverlayRect(QWidget* parent, const char* name, QColor colour) : QWidget(parent), colour_(colour) {
    setObjectName(QLatin1String(name));
    setMouseTracking(true);
    // The picture under the frame stays visible whatever the skin paints.
    setAttribute(Qt::WA_NoSystemBackground);
    setAutoFillBackground(false);
    setStyleSheet(QStringLiteral("background-color: transparent"));
    hide();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter p(this);
    p.setPen(QPen(colour_, 1, Qt::DashLine));
    // The shrink by one pixel keeps the right and bottom lines of the frame inside the widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
  }

 private:
  QColor colour_;
};

// The colour int keeps red in the low byte, green next and blue above. For example 0x00FF80 gives
// rgb(128,255,0).
QString ColourStyle(int c) {
  return QStringLiteral("background-color: rgb(%1,%2,%3)")
      .arg(c & 0xff)
      .arg((c >> 8) & 0xff)
      .arg((c >> 16) & 0xff);
}

}  // namespace

// This needs the tab pages, ScreenPreview, chkCrop, cboAutoPadBlackBarOrCropLeftRight and
// TntPageControl1 to exist already. UpdateOverlayPreview does nothing until ImageAddTextRect is
// made, so values set while building do not reach the player.
void TfrmOption::CreateOverlayTabs() {
  auto time = [this](QWidget* parent) {
    auto* e = new QLineEdit(parent);
    e->setAlignment(Qt::AlignCenter);
    SetTime(e, 0);
    // The helper is owned by the edit, so nothing here keeps or deletes it.
    new TWindowTimeField(
        e, [this](const QString& t) { Message(t); }, [this](int64_t us) { return WithinClip(us); },
        [this] { UpdateOverlayPreview(); }, [this] { focusNextChild(); });
    return e;
  };
  auto spin = [](int lo, int hi, int value, QWidget* parent) {
    auto* s = new QSpinBox(parent);
    s->setRange(lo, hi);
    s->setValue(value);
    return s;
  };
  // This fills one grid row of a tab with its display window: the start field, a dash and the end
  // field.
  auto window = [&](QGridLayout* g, int row, QWidget* parent, QLineEdit** start, QLineEdit** end) {
    g->addWidget(new QLabel(OutputSettings_DisplayTime, parent), row, 0);
    auto* r = new QHBoxLayout;
    *start = time(parent);
    *end = time(parent);
    r->addWidget(*start);
    r->addWidget(new QLabel(QStringLiteral("—"), parent));
    r->addWidget(*end);
    r->addStretch();
    g->addLayout(r, row, 1, 1, 3);
  };

  // The checkable group of a tab, with the row of the position fields.
  auto group = [&](QWidget* tab, const QString& caption, QGroupBox** box, QSpinBox** left, QSpinBox** top,
                   int design) {
    // Each tab gets one checkable group. Its row 1 holds the left and top position spin boxes,
    // which start at the design value (15 for text, 10 for the image).
    auto* page = new QVBoxLayout(tab);
    *box = new QGroupBox(caption, tab);
    (*box)->setCheckable(true);
    page->addWidget(*box);
    auto* g = new QGridLayout(*box);
    *left = spin(0, kMaxOverlayPosition, design, *box);
    *top = spin(0, kMaxOverlayPosition, design, *box);
    g->addWidget(new QLabel(OutputSettings_Left, *box), 1, 0);
    g->addWidget(*left, 1, 1);
    g->addWidget(new QLabel(OutputSettings_Top, *box), 1, 2);
    g->addWidget(*top, 1, 3);
    return g;
  };

  // Text.
  auto* t = group(tabAddText, OutputSettings_EnableText, &chkAddTxt, &sEdAddTextLeft, &sEdAddTextTop, 15);
  edtHookTxt = new QLineEdit(chkAddTxt);
  btnAddTextFont = new QPushButton(QStringLiteral("A"), chkAddTxt);
  btnAddTextFont->setToolTip(OutputSettings_SetFont);
  t->addWidget(edtHookTxt, 0, 0, 1, 3);
  t->addWidget(btnAddTextFont, 0, 3);
  window(t, 2, chkAddTxt, &edtAddTextStartTime, &edtAddTextEndTime);

  // Image.
  auto* g = group(tabImage, OutputSettings_EnableImage, &chkAddImage, &sEdAddImageLeft, &sEdAddImageTop, 10);
  edtImageFile = new QLineEdit(chkAddImage);
  edtImageFile->setReadOnly(true);
  btnAddImageBrower = new QPushButton(QStringLiteral("..."), chkAddImage);
  g->addWidget(new QLabel(OutputSettings_ImageFile, chkAddImage), 0, 0);
  g->addWidget(edtImageFile, 0, 1, 1, 4);
  g->addWidget(btnAddImageBrower, 0, 5);
  btnTransparentColor = new QPushButton(chkAddImage);
  btnTransparentColor->setFixedWidth(40);
  edtAlphaBlendValue = spin(0, 255, 100, chkAddImage);
  edtAlphaBlendValue->setToolTip(OutputSettings_AlphaBendDescription);
  g->addWidget(new QLabel(OutputSettings_TransparentColor, chkAddImage), 2, 0);
  g->addWidget(btnTransparentColor, 2, 1);
  g->addWidget(new QLabel(OutputSettings_AlphaBlendValue, chkAddImage), 2, 2);
  g->addWidget(edtAlphaBlendValue, 2, 3);
  window(g, 3, chkAddImage, &edtAddImgStartTime, &edtAddImgEndTime);
  auto* description = new QLabel(OutputSettings_AlphaBendDescription, chkAddImage);
  description->setWordWrap(true);
  g->addWidget(description, 4, 0, 1, 6);

  // These rectangles are children of the preview view, so they are drawn over the picture. They
  // start hidden until PlaceOverlayRects positions them.
  ImageAddTextRect = new TOverlayRect(ScreenPreview, "ImageAddTextRect", QColor(255, 220, 0));
  ImageAddImageRect = new TOverlayRect(ScreenPreview, "ImageAddImageRect", QColor(0, 200, 255));

  connect(btnAddTextFont, &QPushButton::clicked, this, &TfrmOption::btnAddTextFontClick);
  connect(btnAddImageBrower, &QPushButton::clicked, this, &TfrmOption::btnAddImageBrowerClick);
  connect(btnTransparentColor, &QPushButton::clicked, this, &TfrmOption::btnTransparentColorClick);
  // Switching an overlay on or off changes which tabs show and what the video hook draws.
  for (QGroupBox* b : {chkAddTxt, chkAddImage})
    connect(b, &QGroupBox::toggled, this, [this] {
      UpdateTabVisibility();
      UpdateOverlayPreview();
    });
  connect(edtHookTxt, &QLineEdit::textChanged, this, &TfrmOption::UpdateOverlayPreview);
  for (QSpinBox* s : {sEdAddTextLeft, sEdAddTextTop, sEdAddImageLeft, sEdAddImageTop, edtAlphaBlendValue})
    connect(s, &QSpinBox::valueChanged, this, &TfrmOption::UpdateOverlayPreview);
  // Each rectangle shows only on its own tab, so changing tabs places them again.
  connect(TntPageControl1, &QTabWidget::currentChanged, this, &TfrmOption::PlaceOverlayRects);
  // Mouse events on the rectangles reach this dialog's eventFilter.
  for (QWidget* r : {ImageAddTextRect, ImageAddImageRect}) r->installEventFilter(this);
  // The crop group leaves the automatic bars and side crop out of the
  // preview script: a preview that has them opens again without.
  connect(chkCrop, &QCheckBox::toggled, this, [this](bool on) {
    if (on && cboAutoPadBlackBarOrCropLeftRight->currentIndex() != 0) RePlay();
  });
  // This runs after the rectangles exist, so the button gets its colour and the overlay state is
  // built once.
  SetTransparentColor(TransparentColor);
}

// The picture is decoded from the item's stored bytes. Empty or unreadable bytes leave a null
// image, which OverlaysOn and PlaceOverlayRects treat as no image.
void TfrmOption::LoadOverlayTabs(const TOutFileSet& o) {
  overlayPicture_ = QImage::fromData(o.AddBitmap);
  chkAddTxt->setChecked(o.chkAddTextChecked);
  edtHookTxt->setText(o.edtAddTextText);
  sEdAddTextLeft->setValue(o.sEdAddTextLeftValue);
  sEdAddTextTop->setValue(o.sEdAddTextTopValue);
  TextFontDalog = o.TextFontDalog;
  chkAddImage->setChecked(o.chkAddImageChecked);
  edtImageFile->setText(o.edtImageFileText);
  sEdAddImageLeft->setValue(o.sEdAddImageLeftValue);
  sEdAddImageTop->setValue(o.sEdAddImageTopValue);
  edtAlphaBlendValue->setValue(o.edtAlphaBlendValue);
  SetTransparentColor(o.btnTransparentColorColorValue);
  // A window without an end lasts the whole file: its end field shows the
  // file's length, and "Finish" keeps that.
  textEndFromFile_ = o.AddTextEndTimeValue == 0 && o.IFP_IOFileDuration <= 0;
  imageEndFromFile_ = o.AddImgEndTimeValue == 0 && o.IFP_IOFileDuration <= 0;
  SetTime(edtAddTextStartTime, o.AddTextStartTimeValue);
  SetTime(edtAddTextEndTime, o.AddTextEndTimeValue != 0 ? o.AddTextEndTimeValue : o.IFP_IOFileDuration);
  SetTime(edtAddImgStartTime, o.AddImgStartTimeValue);
  SetTime(edtAddImgEndTime, o.AddImgEndTimeValue != 0 ? o.AddImgEndTimeValue : o.IFP_IOFileDuration);
  // previewSet_ starts from the loaded item, so GetPreviewFileName has its marks from the start.
  previewSet_ = o;
  // The rectangles must be placed again for the new item.
  overlayPlaced_ = false;
  MouseDragText = MouseDragImage = false;
  UpdateOverlayPreview();
}

// The times come from the fields' stored microseconds and not from their text. The overlay picture
// bytes are not written here.
void TfrmOption::StoreOverlayTabs(TOutFileSet& o) const {
  o.chkAddTextChecked = chkAddTxt->isChecked();
  o.edtAddTextText = edtHookTxt->text();
  o.sEdAddTextLeftValue = sEdAddTextLeft->value();
  o.sEdAddTextTopValue = sEdAddTextTop->value();
  o.TextFontDalog = TextFontDalog;
  o.AddTextStartTimeValue = TimeOf(edtAddTextStartTime);
  o.AddTextEndTimeValue = TimeOf(edtAddTextEndTime);
  o.chkAddImageChecked = chkAddImage->isChecked();
  o.edtImageFileText = edtImageFile->text();
  o.sEdAddImageLeftValue = sEdAddImageLeft->value();
  o.sEdAddImageTopValue = sEdAddImageTop->value();
  o.edtAlphaBlendValue = edtAlphaBlendValue->value();
  o.btnTransparentColorColorValue = TransparentColor;
  o.AddImgStartTimeValue = TimeOf(edtAddImgStartTime);
  o.AddImgEndTimeValue = TimeOf(edtAddImgEndTime);
}

// Only the half for one tab is copied, so saving the text tab's defaults leaves the image defaults
// as they were, and the other way round.
void TfrmOption::OverlayDefaults(TEditDefaults& d, bool image) const {
  TOutFileSet o;
  StoreOverlayTabs(o);
  if (image) {
    d.chkAddImageChecked = o.chkAddImageChecked, d.edtImageFileText = o.edtImageFileText;
    d.sEdAddImageLeftValue = o.sEdAddImageLeftValue, d.sEdAddImageTopValue = o.sEdAddImageTopValue;
    d.btnTransparentColorColorValue = o.btnTransparentColorColorValue;
    d.edtAlphaBlendValue = o.edtAlphaBlendValue;
    d.AddImgStartTimeValue = o.AddImgStartTimeValue, d.AddImgEndTimeValue = o.AddImgEndTimeValue;
  } else {
    d.chkAddTextChecked = o.chkAddTextChecked, d.edtAddTextText = o.edtAddTextText;
    d.sEdAddTextLeftValue = o.sEdAddTextLeftValue, d.sEdAddTextTopValue = o.sEdAddTextTopValue;
    d.AddTextStartTimeValue = o.AddTextStartTimeValue, d.AddTextEndTimeValue = o.AddTextEndTimeValue;
    d.TextFont = o.TextFontDalog;
  }
}

void TfrmOption::SetTextFont(const TFontSpec& font) {
  TextFontDalog = font;
  UpdateOverlayPreview();
}

// The value is cut to 24 bits, red in the low byte, like ColourStyle and the colour dialog
// conversions.
void TfrmOption::SetTransparentColor(int color) {
  TransparentColor = color & 0xFFFFFF;
  btnTransparentColor->setStyleSheet(ColourStyle(TransparentColor));
  UpdateOverlayPreview();
}

void TfrmOption::btnTransparentColorClick() {
  const int c = TransparentColor;
  // The packed value is unpacked into a QColor and packed back the same way. A cancelled dialog
  // gives an invalid colour and leaves the value alone.
  const QColor chosen = QColorDialog::getColor(QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff), this);
  if (chosen.isValid()) SetTransparentColor(chosen.red() | chosen.green() << 8 | chosen.blue() << 16);
}

// The font dialog edits copies of the font's values. Nothing reaches TextFontDalog unless the
// dialog ends with OK.
void TfrmOption::btnAddTextFontClick() {
  QDialog f(this);
  f.setWindowTitle(OutputSettings_SetFont);
  auto* form = new QFormLayout(&f);
  auto* name = new QFontComboBox(&f);
  name->setCurrentFont(QFont(TextFontDalog.Name));
  auto* size = new QSpinBox(&f);
  size->setRange(1, kMaxOverlayFontSize);
  size->setValue(TextFontDalog.Size);
  form->addRow(name);
  form->addRow(size);
  QCheckBox* styles[4];
  const bool on[4] = {TextFontDalog.Bold, TextFontDalog.Italic, TextFontDalog.Underline,
                      TextFontDalog.StrikeOut};
  const char* names[4] = {"B", "I", "U", "S"};
  auto* row = new QHBoxLayout;
  for (int i = 0; i < 4; ++i) {
    styles[i] = new QCheckBox(QLatin1String(names[i]), &f);
    styles[i]->setChecked(on[i]);
    row->addWidget(styles[i]);
  }
  int colour = TextFontDalog.Color;
  auto* colourButton = new QPushButton(&f);
  colourButton->setStyleSheet(ColourStyle(colour));
  row->addWidget(colourButton);
  form->addRow(row);
  // The lambda captures locals by reference. They live until exec returns, and the dialog with its
  // button is destroyed at the end of this scope.
  connect(colourButton, &QPushButton::clicked, &f, [&] {
    const QColor c =
        QColorDialog::getColor(QColor(colour & 0xff, (colour >> 8) & 0xff, (colour >> 16) & 0xff), &f);
    if (!c.isValid()) return;
    colour = c.red() | c.green() << 8 | c.blue() << 16;
    colourButton->setStyleSheet(ColourStyle(colour));
  });
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &f);
  form->addRow(buttons);
  connect(buttons, &QDialogButtonBox::accepted, &f, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, &f, &QDialog::reject);
  if (f.exec() != QDialog::Accepted) return;
  TFontSpec font;
  font.Name = name->currentFont().family();
  font.Size = size->value();
  font.Color = colour;
  font.Bold = styles[0]->isChecked(), font.Italic = styles[1]->isChecked();
  font.Underline = styles[2]->isChecked(), font.StrikeOut = styles[3]->isChecked();
  SetTextFont(font);
}

// RunDialog is used so that DialogHook, when set, takes the place of the file dialog.
void TfrmOption::btnAddImageBrowerClick() {
  QFileDialog d(this, Main_OpenDialogTitle);
  nv::ui::PrepareFileDialog(d);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setNameFilters({QStringLiteral("All Images (*.bmp *.jpeg *.jpg *.jpe *.gif *.png *.tif *.tiff *.xpm)"),
                    QStringLiteral("Bitmaps (*.bmp)"), QStringLiteral("JPEG (*.jpg *jpeg *.jpe)"),
                    QStringLiteral("GIF (*.gif)"), QStringLiteral("PNG (*.png)"),
                    QStringLiteral("TIFF (*.tif *.tiff)"), QStringLiteral("XPM (*.xpm)"),
                    QStringLiteral("All Files (*)")});
  if (RunDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QString file = d.selectedFiles().first();
  if (!file.isEmpty()) LoadOverlayPicture(file);
}

// ReadOverlayPicture returns both the file's bytes and the decoded picture. On failure its error
// text is shown and nothing in the editor or the item changes.
bool TfrmOption::LoadOverlayPicture(const QString& file) {
  QByteArray bytes;
  QImage picture;
  QString error;
  if (!ReadOverlayPicture(file, &bytes, &picture, &error)) {
    Message(error);
    return false;
  }
  // The picture goes into the item at once, and its name with it, so that
  // the two agree whether the editor ends with "Finish" or "Cancel".
  if (FOutFileSet) {
    FOutFileSet->AddBitmap = bytes;
    FOutFileSet->edtImageFileText = file;
  }
  overlayPicture_ = picture;
  edtImageFile->setText(file);
  UpdateOverlayPreview();
  return true;
}

// The picture is passed only while a file name is shown, so a picture without a name draws
// nothing.
nv::TOverlayFields TfrmOption::PreviewOverlays() const {
  TOutFileSet o;
  StoreOverlayTabs(o);
  nv::TOverlayFields f;
  OverlayFieldsOf(o, o.edtImageFileText.isEmpty() ? QImage() : overlayPicture_, &f);
  return f;
}

// An overlay counts only when its group is checked and there is something to draw: a non-empty
// text, or a named image that decoded.
bool TfrmOption::OverlaysOn() const {
  if (!chkAddTxt) return false;  // still being built
  return (chkAddTxt->isChecked() && !edtHookTxt->text().isEmpty()) ||
         (chkAddImage->isChecked() && !edtImageFile->text().isEmpty() && !overlayPicture_.isNull());
}

// A fresh object is swapped in under FLock, and the hook only copies the pointer. The hook thread
// therefore never sees a half-written set. The hook is switched on only while mirroring, negating
// or an overlay needs each frame.
void TfrmOption::UpdateOverlayPreview() {
  if (!ImageAddTextRect) return;  // still being built
  auto f = std::make_shared<nv::TOverlayFields>(PreviewOverlays());
  {
    std::lock_guard<std::mutex> l(FLock);
    overlay_ = f;
  }
  if (FFPlayer1) FFPlayer1->SetVideoHook(mirror_ || negate_ || OverlaysOn());
  // During a drag the rectangle is left where the mouse has it. The fields still hold the old
  // position until release.
  if (!MouseDragText && !MouseDragImage) PlaceOverlayRects();
}

// The lock is held only to copy the pointer. Drawing happens outside it, so the UI thread is not
// kept waiting for a frame.
void TfrmOption::DrawOverlayPreview(QImage& bmp, int64_t pts) {
  std::shared_ptr<const nv::TOverlayFields> f;
  {
    std::lock_guard<std::mutex> l(FLock);
    f = overlay_;
  }
  if (f) DrawOverlays(*f, bmp, pts);
}

// This is called once the preview knows its length. Flags still set from LoadOverlayTabs fill the
// end fields, and clearing them makes this happen only once per item.
void TfrmOption::OverlayFileOpened() {
  // The end of a window that lasts the whole file, once the length is known.
  if (textEndFromFile_ && FDuration > 0) SetTime(edtAddTextEndTime, FDuration);
  if (imageEndFromFile_ && FDuration > 0) SetTime(edtAddImgEndTime, FDuration);
  textEndFromFile_ = imageEndFromFile_ = false;
  overlayPlaced_ = false;
  UpdateOverlayPreview();
}

// Overlay positions are in frame pixels and are mapped into the player's display rectangle. While
// the player is not open or the frame size is unknown, both rectangles stay hidden.
void TfrmOption::PlaceOverlayRects() {
  const QRect video = FFPlayer1 && FFPlayer1->Opened() ? FFPlayer1->DisplayRect() : QRect();
  QSize frame;
  {
    std::lock_guard<std::mutex> l(FLock);
    frame = frameSize_;
  }
  const nv::TOverlayFields f = PreviewOverlays();
  QWidget* page = TntPageControl1->currentWidget();
  const bool placeable = video.isValid() && !frame.isEmpty();
  overlayPlaced_ = placeable;
  auto place = [&](QWidget* r, bool shown, QPoint at, QSize size) {
    r->setVisible(placeable && shown);
    if (!r->isVisible()) return;
    // The size is at least 4×4, so an overlay with a tiny or empty size still has a rectangle to
    // grab.
    r->setGeometry(QRect(OverlayScreenPos(video, frame, at.x(), at.y()),
                         OverlayScreenSize(video, frame, size).expandedTo(QSize(4, 4))));
    // raise keeps the rectangle above the preview's other children.
    r->raise();
  };
  place(ImageAddTextRect, page == tabAddText && chkAddTxt->isChecked() && !edtHookTxt->text().isEmpty(),
        QPoint(f.AddTextLeft, f.AddTextTop), TextOverlaySize(f));
  place(ImageAddImageRect,
        page == tabImage && chkAddImage->isChecked() && !edtImageFile->text().isEmpty() &&
            !overlayPicture_.isNull(),
        QPoint(f.AddImageLeft, f.AddImageTop), overlayPicture_.size());
}

bool TfrmOption::OverlayRectMouse(QWidget* rect, QEvent* event) {
  const QEvent::Type t = event->type();
  if (t != QEvent::MouseButtonPress && t != QEvent::MouseMove && t != QEvent::MouseButtonRelease)
    return false;
  const bool text = rect == ImageAddTextRect;
  // On the other tab the rectangle's mouse events are swallowed and nothing moves.
  if (TntPageControl1->currentWidget() != (text ? tabAddText : tabImage)) {
    rect->unsetCursor();
    return true;
  }
  auto* m = static_cast<QMouseEvent*>(event);
  const QPoint p = m->position().toPoint();
  bool& dragging = text ? MouseDragText : MouseDragImage;
  QSpinBox* left = text ? sEdAddTextLeft : sEdAddImageLeft;
  QSpinBox* top = text ? sEdAddTextTop : sEdAddImageTop;
  QSize frame;
  {
    std::lock_guard<std::mutex> l(FLock);
    frame = frameSize_;
  }
  const QRect video = FFPlayer1->DisplayRect();
  if (t == QEvent::MouseButtonPress) {
    // The press point is in the rectangle's own coordinates. The rectangle moves with the mouse,
    // so that point stays the grip. For example, a press at (10,5) and a move to (13,5) shifts the
    // rectangle 3 pixels right, and the mouse is back at (10,5) within it.
    if (m->button() == Qt::LeftButton) Old_X = p.x(), Old_Y = p.y();
    return true;
  }
  if (t == QEvent::MouseButtonRelease) {
    if (dragging) {
      // The fields take the rectangle's place in video pixels.
      const QPoint v = OverlayVideoPos(video, frame, rect->pos());
      left->setValue(v.x());
      top->setValue(v.y());
      dragging = false;
      UpdateOverlayPreview();
    }
    return true;
  }
  const bool active = text ? chkAddTxt->isChecked() && !edtHookTxt->text().isEmpty()
                           : chkAddImage->isChecked() && !edtImageFile->text().isEmpty();
  rect->setCursor(active ? Qt::PointingHandCursor : Qt::ArrowCursor);
  // A move without the left button only sets the cursor.
  if (!(m->buttons() & Qt::LeftButton)) return true;
  dragging = true;
  // A move waits for no one: while the frame hook holds the lock it is skipped.
  std::unique_lock<std::mutex> l(FLock, std::try_to_lock);
  if (!l.owns_lock()) return true;
  rect->move(rect->pos() + QPoint(p.x() - Old_X, p.y() - Old_Y));
  // The preview draws the overlay where the rectangle is while it moves.
  if (overlay_) {
    auto f = std::make_shared<nv::TOverlayFields>(*overlay_);
    const QPoint v = OverlayVideoPos(video, frame, rect->pos());
    (text ? f->AddTextLeft : f->AddImageLeft) = v.x();
    (text ? f->AddTextTop : f->AddImageTop) = v.y();
    overlay_ = f;
  }
  return true;
}

// The item is copied fresh, but three marks are saved first and put back afterwards, so the marks
// earlier preview scripts set survive the copy. The file name and extra options are the editor's
// own. The script is built with toAVSFile cleared.
QString TfrmOption::GetPreviewFileName(QString* error) {
  // The item as the tabs that write into it directly (the subtitle) left
  // it, with the marks earlier preview scripts set.
  const bool pad = previewSet_.hasAutoPadBlackBar, crop = previewSet_.hasAutoCropLeftRight;
  const QString dar = previewSet_.ChangeToDisplayAspectRatio;
  if (FOutFileSet) previewSet_ = *FOutFileSet;
  previewSet_.hasAutoPadBlackBar = pad, previewSet_.hasAutoCropLeftRight = crop;
  previewSet_.ChangeToDisplayAspectRatio = dar;
  previewSet_.FileName = fFileName;
  previewSet_.MyExtOptions = AExtOptions;
  previewSet_.toAVSFile = false;
  TPreviewControls c;
  c.UseExternalDecoder = chbUseExternaDecoder->isChecked();
  c.AspectChange = cboAutoPadBlackBarOrCropLeftRight->currentIndex();
  // A checked but disabled subtitle box counts as off.
  c.SubtitleChecked = chkEnableSubtitle->isChecked() && chkEnableSubtitle->isEnabled();
  c.SubtitleFile = previewSet_.SubtitleFile;
  c.CropChecked = chkCrop->isChecked();
  c.HideOwnSubtitle = HideOwnSubtitle;
  // The controls are read from the tabs as they are now, not from the stored item, so the preview
  // follows edits that are not yet saved.
  return GetAVSFileName(previewSet_, c, PreviewContext, error);
}

}  // namespace zentor
