/*
 * Builds a dialog that lists the templates in template-menu order and plays the selected one's GIF
 * preview. fn holds each row's template tag as text, in step with the list rows, so SelectedTag
 * and the row handler map a row back to its tag. Confirming sets Tag to 1 before accepting and
 * leaves the choice to be read through SelectedTag. Each new preview movie replaces the previous
 * one.
 */
#include "Quill/ui/TemplateFrm.h"

#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QMovie>
#include <QPushButton>
#include <QVBoxLayout>

#include "Quill/core/Languages.h"
#include "Quill/lists/Templates.h"

namespace quill {

TfrmTemplate::TfrmTemplate(int current, const QString& programFolder, QWidget* owner)
    : QDialog(owner), programFolder_(programFolder) {
  setWindowTitle(QStringLiteral("模版设置"));
  auto* all = new QVBoxLayout(this);
  auto* top = new QHBoxLayout;
  auto* left = new QVBoxLayout;
  left->addWidget(new QLabel(QStringLiteral("相册模版："), this));
  spSkinListBox1 = new QListWidget(this);
  spSkinListBox1->setObjectName("spSkinListBox1");
  spSkinListBox1->setFixedWidth(160);
  left->addWidget(spSkinListBox1, 1);
  top->addLayout(left);
  auto* group = new QGroupBox(QStringLiteral("模版预览"), this);
  auto* g = new QVBoxLayout(group);
  Image1 = new QLabel(group);
  Image1->setObjectName("Image1");
  Image1->setFixedSize(320, 240);
  Image1->setAlignment(Qt::AlignCenter);
  Image1->setScaledContents(false);
  g->addWidget(Image1, 0, Qt::AlignCenter);
  top->addWidget(group, 1);
  all->addLayout(top, 1);
  btnOK = new QPushButton(lang::Main_OK, this);
  btnCancel = new QPushButton(lang::Main_Cancel, this);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch();
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  all->addLayout(buttons);

  // The rows follow the template menu, without its separator.
  for (int tag : TemplateMenuOrder()) {
    // Skipping here, before both the row and the fn entry are added, keeps fn index-aligned with
    // the list rows.
    if (tag < 0) continue;
    spSkinListBox1->addItem(TemplateName(TemplateMenuItem(tag)));
    fn << QString::number(tag);
    // The row is chosen after the append, so fn.size() - 1 is the new row's index. This happens
    // before the row-change connection exists, so no preview shows yet.
    if (tag == current) spSkinListBox1->setCurrentRow(int(fn.size()) - 1);
  }
  connect(spSkinListBox1, &QListWidget::currentRowChanged, this,
          [this](int row) { spSkinListBox1ListBoxClick(row); });
  connect(btnOK, &QPushButton::clicked, this, [this] {
    Tag = 1;
    accept();
  });
  connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
  setFixedSize(sizeHint());
  // Shows the starting preview by the tag's number, so a tag with no row still tries its file.
  ShowPreview(QString::number(current));
}

int TfrmTemplate::SelectedTag() const {
  const int row = spSkinListBox1->currentRow();
  // Gives -1 when currentRow is -1 (no selection) and when the row has no entry in fn.
  return row >= 0 && row < fn.size() ? fn[row].toInt() : -1;
}

void TfrmTemplate::spSkinListBox1ListBoxClick(int row) {
  if (row >= 0 && row < fn.size()) ShowPreview(fn[row]);
}

// A preview that is missing or cannot be read leaves a word in its place;
// the choice works all the same.
void TfrmTemplate::ShowPreview(const QString& tag) {
  if (movie_) {
    // Detaching first means the label never holds the movie after it is deleted.
    Image1->setMovie(nullptr);
    delete movie_;
    movie_ = nullptr;
  }
  // programFolder_ must end with a separator; tag 3 gives programFolder_ followed by
  // Template/T3.gif.
  const QString file = programFolder_ + QStringLiteral("Template/T%1.gif").arg(tag);
  auto* movie = new QMovie(file, QByteArray(), this);
  if (!QFileInfo::exists(file) || !movie->isValid()) {
    delete movie;
    Image1->setText(QStringLiteral("（无预览）"));
    return;
  }
  movie_ = movie;
  // Frame 0 is decoded so its size can be read. Only larger frames are shrunk, keeping their
  // aspect ratio: 640 x 360 becomes 320 x 180. Smaller frames keep their own size and are centred.
  movie_->jumpToFrame(0);
  const QSize size = movie_->currentImage().size();
  if (size.width() > 320 || size.height() > 240)
    movie_->setScaledSize(size.scaled(320, 240, Qt::KeepAspectRatio));
  Image1->setMovie(movie_);
  movie_->start();
}

}  // namespace quill
