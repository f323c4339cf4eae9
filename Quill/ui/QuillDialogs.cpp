/*
 * Builds Quillet's small modal windows at fixed pixel sizes, and the wrappers that run them.
 * TQuillDialogs fills a dialog from a request, runs it with exec, and reads the answer back from
 * the dialog's fields (Tag, the check box) once it has closed. TMessagePrompts does the same with
 * message boxes and keeps a pointer to the question on screen, so WithdrawQuestion can answer it.
 * The share dialog draws its own button pictures into an image list and switches each button
 * between three of them as the mouse moves. The splash plays its picture in, stands, then plays it
 * out in another style.
 */
#include "Quill/ui/QuillDialogs.h"
#include "Quill/ui/TemplateFrm.h"

#include <algorithm>
#include <utility>
#include <QApplication>
#include <QCheckBox>
#include <QEventLoop>
#include <QTimer>
#include <QGroupBox>
#include <QLabel>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextLayout>

#include "Quill/core/Languages.h"
#include "platform/suite/site.h"
#include "Quill/render/picshow.h"
#include "platform/ui/pngimageview.h"

namespace quill {

// Fixed layout: the icon on the left, the read-only memo beside it, and the check box and OK
// below. OK is the default button, so Enter closes the hint.
TfrmHint::TfrmHint(QWidget* owner) : QDialog(owner) {
  setFixedSize(460, 169);
  auto* icon = new QLabel(this);
  icon->setGeometry(16, 16, 48, 48);
  icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(48, 48));
  Memo1 = new QPlainTextEdit(this);
  Memo1->setGeometry(78, 14, 366, 89);
  Memo1->setReadOnly(true);
  Memo1->setLineWrapMode(QPlainTextEdit::WidgetWidth);
  chbNoShowAgain = new QCheckBox(lang::fxHintNoShowAgain, this);
  chbNoShowAgain->setGeometry(78, 118, 250, 22);
  btnOK = new QPushButton(lang::fxHintOK, this);
  btnOK->setGeometry(364, 132, 80, 25);
  btnOK->setDefault(true);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

namespace {

// The height the memo's text takes as it wraps at `width`: long paragraphs
// take several lines.
qreal WrappedTextHeight(const QPlainTextEdit* memo, qreal width) {
  const QTextDocument* doc = memo->document();
  qreal height = 0;
  // Each text block (paragraph) is laid out on its own with the memo's font and the document's
  // wrap options, and the heights of all its lines are added up. An empty document gives 0.
  for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
    QTextLayout layout(b.text(), memo->font());
    layout.setTextOption(doc->defaultTextOption());
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      // Fixing each line's width is what makes the layout break the paragraph: a paragraph twice
      // as wide as `width` gives two lines.
      line.setLineWidth(width);
      height += line.height();
    }
    layout.endLayout();
  }
  return height;
}

}  // namespace

void TfrmHint::showEvent(QShowEvent* e) {
  // The vertical bar only when the wrapped text is taller than the memo;
  // never the horizontal one.
  Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The vertical bar goes off before the viewport is measured, so the width compared is the one
  // without a bar.
  Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  // The document margin lies on both sides, so twice its value comes off the viewport's width and
  // height.
  const qreal margin = 2 * Memo1->document()->documentMargin();
  const bool tall =
      WrappedTextHeight(Memo1, Memo1->viewport()->width() - margin) > Memo1->viewport()->height() - margin;
  // The choice is made once per show; text set while the hint is visible does not change the bar.
  Memo1->setVerticalScrollBarPolicy(tall ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  QDialog::showEvent(e);
}

// Three radio buttons sit side by side, 160 pixels apart, in one group box; SetItemCount
// rearranges them once their texts are known.
TfrmSelectDlg::TfrmSelectDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Select"));
  setFixedSize(519, 168);
  lblDescription = new QLabel(this);
  lblDescription->setTextFormat(Qt::PlainText);
  lblDescription->setWordWrap(true);
  lblDescription->setGeometry(14, 10, 491, 40);
  auto* group = new QGroupBox(this);
  group->setGeometry(14, 52, 491, 56);
  for (int i = 0; i < 3; ++i) {
    Items[i] = new QRadioButton(group);
    Items[i]->setGeometry(10 + i * 160, 18, 156, 24);
  }
  chbNoShowAgain = new QCheckBox(lang::fxSelectNoAskAgain, this);
  chbNoShowAgain->setGeometry(14, 128, 260, 22);
  btnOK = new QPushButton(lang::fxSelectOK, this);
  btnOK->setGeometry(344, 128, 75, 25);
  btnCancel = new QPushButton(lang::fxSelectCancel, this);
  btnCancel->setGeometry(430, 128, 75, 25);
  // Only OK sets Sid to 1. Cancel, Escape or closing the window leave it at -1, which done turns
  // into a Tag of -1.
  connect(btnOK, &QPushButton::clicked, this, [this] {
    Sid = 1;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmSelectDlg::SetItemCount(int count) {
  Items[2]->setVisible(count == 3);
  // With two answers, the dialog, the buttons, the description and the group each give up 20
  // pixels. The two radio buttons widen to 230 and the second moves to x 250, so they share the
  // narrower group.
  if (count != 3) {
    setFixedSize(width() - 20, height());
    for (QWidget* w : std::initializer_list<QWidget*>{btnOK, btnCancel}) w->move(w->x() - 20, w->y());
    lblDescription->resize(lblDescription->width() - 20, lblDescription->height());
    Items[0]->parentWidget()->resize(Items[0]->parentWidget()->width() - 20, 56);
    for (QRadioButton* r : Items) r->resize(230, 24);
    Items[1]->move(250, 18);
  }
  // Answers too long for their place go one per line, the group and the
  // dialog growing to hold them.
  bool fits = true;
  // An answer fits when its preferred width is no wider than its button; only the first `count`
  // buttons are measured.
  for (int i = 0; i < count && i < 3; ++i) fits &= Items[i]->sizeHint().width() <= Items[i]->width();
  if (fits) return;
  QWidget* group = Items[0]->parentWidget();
  const int oldHeight = group->height();
  // All three buttons are restacked, hidden or not, but the group's height counts only the shown
  // ones. With two answers the height is 18 + 2 * 24 + 8 = 74, which is 18 more than the old 56,
  // so the check box, OK and Cancel move down 18 and the dialog grows by 18.
  for (int i = 0; i < 3; ++i) Items[i]->setGeometry(10, 18 + i * 24, group->width() - 20, 24);
  group->resize(group->width(), 18 + std::min(count, 3) * 24 + 8);
  const int extra = group->height() - oldHeight;
  for (QWidget* w : std::initializer_list<QWidget*>{chbNoShowAgain, btnOK, btnCancel})
    w->move(w->x(), w->y() + extra);
  setFixedSize(width(), height() + extra);
}

// A checked visible button wins; failing that, a checked hidden one still counts. -1 means nothing
// is checked.
int TfrmSelectDlg::SelectedItem() const {
  for (int i = 0; i < 3; ++i)
    if (Items[i]->isVisible() && Items[i]->isChecked()) return i;
  for (int i = 0; i < 3; ++i)
    if (Items[i]->isChecked()) return i;
  return -1;
}

void TfrmSelectDlg::done(int r) {
  // done runs for every way of closing, so Tag is always set: the chosen index after OK, -1 after
  // anything else.
  Tag = Sid <= 0 ? -1 : SelectedItem();
  QDialog::done(r);
}

namespace {

// The buttons' own pictures: normal, hover and pressed of each, 149 x 32.
QImage ShareButtonPicture(int button, int state) {
  // A picture's index in the list is button * 3 + state. State 0 is normal, 1 is hover (lighter),
  // and 2 is pressed (darker, with the text shifted one pixel down and right).
  static const QColor colours[3] = {QColor(214, 62, 50), QColor(40, 128, 200), QColor(242, 170, 30)};
  static const char* const texts[3] = {"分享到微博", "分享到微博 2", "一键分享到空间"};
  // The image is filled transparent, so the rounded corners stay see-through.
  QImage img(149, 32, QImage::Format_ARGB32_Premultiplied);
  img.fill(Qt::transparent);
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  const QColor c = colours[button];
  p.setBrush(state == 1 ? c.lighter(120) : state == 2 ? c.darker(130) : c);
  p.setPen(Qt::NoPen);
  p.drawRoundedRect(QRectF(0.5, 0.5, 148, 31), 5, 5);
  p.setPen(Qt::white);
  p.drawText(img.rect().translated(state == 2 ? 1 : 0, state == 2 ? 1 : 0), Qt::AlignCenter,
             QString::fromUtf8(texts[button]));
  return img;
}

// Keys go in as they are; only the values are percent-encoded. The pairs are then joined with '&',
// e.g. title=a%20b&site=...
QString Query(const QList<std::pair<QString, QString>>& items) {
  QStringList parts;
  for (const auto& [k, v] : items) parts << k + '=' + QString::fromLatin1(QUrl::toPercentEncoding(v));
  return parts.join('&');
}

}  // namespace

QUrl SharePageUrl(int button) {
  const QString site = QString::fromLatin1(nv::suite::kProductSite);
  // The first two buttons open the product site's share page with id 1 or 2. The whole URL, site
  // included, is lower-cased.
  if (button < 2)
    return QUrl((site + QStringLiteral("/share/go.php?sid=201&id=%1").arg(button + 1)).toLower());
  // The social network's one-click share page; the values keep their case.
  QUrl u(QString::fromLatin1(kSocialShareHost) + QStringLiteral("/cgi-bin/qzshare/cgi_qzshare_onekey"));
  // Query has already percent-encoded the values, so the query string is handed over in encoded
  // form.
  u.setQuery(Query({{"title", QString::fromUtf8("Quillet 音乐相册制作")},
                    {"url", site + QStringLiteral("/mtv.html")},
                    {"summary", QString::fromUtf8("用照片、MP3 音乐和歌词，几步就能做出音乐视频相册。")},
                    {"site", site},
                    {"pics", site + QStringLiteral("/images/Quillet-share.jpg")}}),
             QUrl::StrictMode);
  return u;
}

TfrmShare::TfrmShare(QWidget* owner) : QDialog(owner) {
  setFixedSize(561, 191);
  lblTitle =
      new QLabel(QString::fromUtf8("予人玫瑰，手留余香——如果您觉得软件还不错，请赶快分享到微博吧！"), this);
  lblTitle->setGeometry(16, 12, 529, 24);
  auto* group = new QGroupBox(this);
  group->setGeometry(16, 44, 529, 72);
  // Nine pictures go into the list, three per button in state order, so each button's pictures
  // start at its Tag.
  spPngImageListWB = new nv::ui::PngImageList(this);
  spPngImageListWB->SetSize(149, 32);
  for (int b = 0; b < 3; ++b)
    for (int state = 0; state < 3; ++state) spPngImageListWB->Add(ShareButtonPicture(b, state));
  nv::ui::PngImageView** buttons[3] = {&btnSinaWB, &btnTXWB, &btnQQKJ};
  for (int b = 0; b < 3; ++b) {
    auto* v = new nv::ui::PngImageView(group);
    *buttons[b] = v;
    v->SetImageList(spPngImageListWB);
    // Tag is the button's normal picture (0, 3 or 6); hover is Tag + 1 and pressed is Tag + 2. For
    // the second button that is 3, 4 and 5.
    v->Tag = b * 3;
    v->SetImageIndex(v->Tag);
    v->move(14 + b * 172, 20);
    v->setCursor(Qt::PointingHandCursor);
    connect(v, &nv::ui::PngImageView::MouseDown, this, [v](Qt::MouseButton button, QPoint) {
      if (button == Qt::LeftButton) v->SetImageIndex(v->Tag + 2);
    });
    // Hover is set only from the normal picture, so a button held down keeps its pressed picture
    // while the mouse moves.
    connect(v, &nv::ui::PngImageView::MouseMove, this, [v](QPoint) {
      if (v->ImageIndex() == v->Tag) v->SetImageIndex(v->Tag + 1);
    });
    // Release and leaving the button both go back to the normal picture.
    connect(v, &nv::ui::PngImageView::MouseUp, this,
            [v](Qt::MouseButton, QPoint) { v->SetImageIndex(v->Tag); });
    connect(v, &nv::ui::PngImageView::MouseLeave, this, [v] { v->SetImageIndex(v->Tag); });
    // Nothing opens unless the opener has set OpenPage.
    connect(v, &nv::ui::PngImageView::Click, this, [this, b] {
      if (OpenPage) OpenPage(SharePageUrl(b));
    });
  }
  Panel1 = new QWidget(this);
  Panel1->hide();
  chbNoShowAgain = new QCheckBox(QString::fromUtf8("我已经分享过了，不要再提醒我了"), this);
  chbNoShowAgain->setGeometry(16, 150, 300, 22);
  btnOK = new QPushButton(lang::Main_OK, this);
  btnOK->setGeometry(470, 150, 75, 25);
  connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
}

TSplashForm::TSplashForm(const QImage& picture, QWidget* owner) : QDialog(owner) {
  // No frame and always on top: the picture is the whole window.
  setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
  setFixedSize(469, 250);
  auto* image = new QLabel(this);
  image->setGeometry(0, 0, 469, 250);
  image->setPixmap(QPixmap::fromImage(picture));
  // When the player is hidden, clicks on the still picture fall through the label to the dialog,
  // which closes on any press.
  image->setAttribute(Qt::WA_TransparentForMouseEvents);
  PicShow = new nv::TPicShow(this);
  PicShow->setGeometry(0, 0, 469, 250);
  PicShow->SetStyle(52);
  PicShow->SetDelay(30);
  PicShow->SetStep(6);
  PicShow->SetThreaded(false);
  PicShow->SetBgMode(nv::bmCentered);
  PicShow->SetPicture(picture);
  PicShow->OnClick = [this](QObject*) { accept(); };
  // Played in, the picture stands for two seconds and then goes out again in
  // style ID. The stand lets events run: the window is never held.
  PicShow->OnProgress = [this, turned = false](QObject*) mutable {
    // `turned` lets this happen only once: the second play, out in style ID, also reaches 100 and
    // must not turn again.
    if (turned || PicShow->Progress() < 100) return;
    turned = true;
    PicShow->SetStyle(ID);
    PicShow->SetReverse(!PicShow->Reverse());
    QEventLoop stand;
    QTimer::singleShot(2000, &stand, &QEventLoop::quit);
    stand.exec();
  };
}

// Any press on the dialog itself closes the splash as accepted.
void TSplashForm::mousePressEvent(QMouseEvent*) { accept(); }

bool TQuillDialogs::ShowHint(const QString& title, const QString& texts) {
  TfrmHint hint(owner_);
  hint.setWindowTitle(title);
  // Each "\n\r" pair becomes one "\n". The check box is read however the hint was closed.
  hint.Memo1->setPlainText(QString(texts).replace(QStringLiteral("\n\r"), QStringLiteral("\n")));
  hint.exec();
  return hint.chbNoShowAgain->isChecked();
}

int TQuillDialogs::ChooseTemplate(int current, const QString& programFolder) {
  TfrmTemplate dlg(current, programFolder, owner_);
  dlg.exec();
  // Any Tag but 1 gives -1, the no-choice answer.
  return dlg.Tag == 1 ? dlg.SelectedTag() : -1;
}

// The texts go in before SetItemCount, which measures them to decide whether the answers go one
// per line.
TSelectAnswer TQuillDialogs::ShowSelect(const TSelectRequest& r) {
  TfrmSelectDlg dlg(owner_);
  dlg.setWindowTitle(r.Caption);
  dlg.lblDescription->setText(r.DesTexts);
  dlg.Items[0]->setText(r.Item1);
  dlg.Items[1]->setText(r.Item2);
  dlg.Items[2]->setText(r.Item3);
  dlg.SetItemCount(r.ItemCount);
  // OK and Cancel take the general texts here, replacing the ones the constructor set.
  dlg.btnOK->setText(lang::Main_OK);
  dlg.btnCancel->setText(lang::Main_Cancel);
  // A Default outside 0 to 2 leaves nothing checked, and OK then answers -1.
  if (r.Default >= 0 && r.Default < 3) dlg.Items[r.Default]->setChecked(true);
  dlg.exec();
  return {dlg.Tag, dlg.chbNoShowAgain->isChecked()};
}

TAnswer TMessagePrompts::Ask(const QString& text, bool withCancel) {
  QMessageBox box(QMessageBox::Question, QString::fromLatin1(kApplicationTitle), text,
                  withCancel ? (QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel)
                             : (QMessageBox::Yes | QMessageBox::No),
                  owner_);
  box.setTextFormat(Qt::PlainText);
  // A question asked while another is open saves the outer one and restores it afterwards, so
  // WithdrawQuestion reaches the question on top. The QPointer turns null once a box is gone.
  const QPointer<QMessageBox> outer = std::exchange(question_, &box);
  const int r = box.exec();
  question_ = outer;
  if (r == QMessageBox::Yes) return TAnswer::Yes;
  if (r == QMessageBox::No) return TAnswer::No;
  // Cancel, Escape or closing the box gives Cancel where Cancel was offered, and No otherwise. A
  // withdrawn question ends with No.
  return withCancel ? TAnswer::Cancel : TAnswer::No;
}

void TMessagePrompts::WithdrawQuestion() {
  // Nothing happens when no question is open.
  if (question_) question_->done(QMessageBox::No);
}

void TMessagePrompts::Warning(const QString& text) {
  QMessageBox box(QMessageBox::Warning, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok,
                  owner_);
  // Plain text, so markup-like text in a message shows exactly as written.
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TMessagePrompts::Information(const QString& text) {
  QMessageBox box(QMessageBox::Information, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok,
                  owner_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

void TMessagePrompts::Error(const QString& text) {
  QMessageBox box(QMessageBox::Critical, QString::fromLatin1(kApplicationTitle), text, QMessageBox::Ok,
                  owner_);
  box.setTextFormat(Qt::PlainText);
  box.exec();
}

}  // namespace quill
