/*
 * Builds a tabbed panel of three horizontal border lists and ties each item to a file by name
 * only, rebuilding the full path from the gallery's folder whenever it is needed. The constructor
 * lays out the tabs and wires item clicks, the import button and the imported list's context menu,
 * then calls GetImageEdge to fill the shipped and imported lists; the second list gets no file
 * items. Fill always puts a "无" item at row 0, so file items start at row 1 and every loop over
 * files begins there. A chosen item is reported as a path, empty for row 0, through
 * OnBorderChosen; TfrmEdit sets that hook and OnBorderDeleted to update its slide.
 */
#include "Quill/editors/BorderGallery.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Quill/editors/EditFrm.h"
#include "Quill/lists/PackageCopy.h"
#include "Quill/making/PicturePrep.h"
#include "platform/gfx/picturefile.h"

namespace quill {

namespace {

// The thumbnail size, also each list's icon size and, with margins, its grid cell and minimum
// height.
constexpr int kThumbW = 96, kThumbH = 72;

// The picture of item 0: no border.
QImage NoBorderPicture() {
  QImage img(kThumbW, kThumbH, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(0x2b, 0x30, 0x38));
  QPainter p(&img);
  p.setRenderHint(QPainter::Antialiasing);
  p.setPen(QPen(QColor(0x9a, 0xa4, 0xb0), 2));
  p.drawRect(QRectF(8, 8, kThumbW - 16, kThumbH - 16));
  p.setPen(QPen(QColor(0xe0, 0x55, 0x55), 3));
  p.drawLine(QPointF(14, kThumbH - 14), QPointF(kThumbW - 14, 14));
  return img;
}

// A border's gallery picture: the whole border squeezed into 96 x 72 over a
// dark ground, so its transparent middle shows.
QImage BorderThumbnail(const QString& file) {
  // A null image means the file is not a usable picture; callers take the empty result as "skip
  // this file".
  const QImage border = nv::ReadPictureFile(file);
  if (border.isNull()) return {};
  QImage img(kThumbW, kThumbH, QImage::Format_ARGB32_Premultiplied);
  img.fill(QColor(0x44, 0x4a, 0x55));
  QPainter p(&img);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  // Drawing into the whole rect scales without keeping the aspect, so every border is squeezed to
  // exactly 96 x 72.
  p.drawImage(img.rect(), border);
  return img;
}

}  // namespace

QStringList ListFiles(const QString& folder, const QString& mask) {
  // An empty folder string is refused here because QDir("") would list the current directory.
  if (folder.isEmpty() || !QDir(folder).exists()) return {};
  // The masks name extensions, which files here carry in any case.
  const QRegularExpression re(QRegularExpression::wildcardToRegularExpression(mask),
                              QRegularExpression::CaseInsensitiveOption);
  QStringList files;
  // Only regular files are listed, sorted without regard to case, so "b.png" comes after "A.png".
  for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files, QDir::Name | QDir::IgnoreCase))
    if (re.match(f.fileName()).hasMatch()) files << f.absoluteFilePath();
  return files;
}

TBorderGalleries::TBorderGalleries(IEditHost& host, QWidget* parent) : QWidget(parent), host_(host) {
  auto* all = new QVBoxLayout(this);
  all->setContentsMargins(0, 0, 0, 0);
  PageControlEdge = new QTabWidget(this);
  PageControlEdge->setObjectName("PageControlEdge");
  tabPutong = new QWidget;
  tabTaobao = new QWidget;
  tabLocalInport = new QWidget;
  // lists_ holds the same three pointers so code indexed by gallery number (kShipped, kSecond,
  // kImported) reaches that tab's list.
  spSkinHorzListBox1 = MakeGallery(tabPutong);
  spSkinHorzListBox2 = MakeGallery(tabTaobao);
  spSkinHorzListBox3 = MakeGallery(tabLocalInport);
  lists_[0] = spSkinHorzListBox1;
  lists_[1] = spSkinHorzListBox2;
  lists_[2] = spSkinHorzListBox3;
  PageControlEdge->addTab(tabPutong, QStringLiteral("装饰美化"));
  PageControlEdge->addTab(tabTaobao, QStringLiteral("淘宝专用"));
  PageControlEdge->addTab(tabLocalInport, QStringLiteral("本地导入"));
  all->addWidget(PageControlEdge, 1);
  btnMoreBorder = new QPushButton(QStringLiteral("本地导入"), this);
  btnMoreBorder->setObjectName("btnMoreBorder");
  auto* row = new QHBoxLayout;
  row->addStretch();
  row->addWidget(btnMoreBorder);
  all->addLayout(row);

  spSkinPopupMenu2 = new QMenu(this);
  menuInportBorder = spSkinPopupMenu2->addAction(QStringLiteral("导入边框..."));
  popupMenuDelete = spSkinPopupMenu2->addAction(QStringLiteral("删除"));
  // Only the imported gallery has the context menu, since only its files may be deleted.
  spSkinHorzListBox3->setContextMenuPolicy(Qt::CustomContextMenu);
  connect(spSkinHorzListBox3, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
    // The row is read before the menu opens; Delete is disabled for row 0 ("无") and for -1 when no
    // item is current.
    const int row = spSkinHorzListBox3->currentRow();
    popupMenuDelete->setEnabled(row > 0);
    QAction* chosen = spSkinPopupMenu2->exec(spSkinHorzListBox3->viewport()->mapToGlobal(at));
    if (chosen == popupMenuDelete) popupMenuDeleteClick(row);
    else if (chosen == menuInportBorder) InportImageEdge();
  });
  connect(btnMoreBorder, &QPushButton::clicked, this, [this] { InportImageEdge(); });
  // g is captured by value so each list reports its own gallery number with the clicked item's
  // row.
  for (int g = 0; g < 3; ++g)
    connect(lists_[g], &QListWidget::itemClicked, this,
            [this, g](QListWidgetItem* item) { ItemClicked(g, lists_[g]->row(item)); });
  GetImageEdge();
}

QListWidget* TBorderGalleries::MakeGallery(QWidget* page) {
  auto* list = new QListWidget(page);
  list->setViewMode(QListView::IconMode);
  list->setFlow(QListView::LeftToRight);
  list->setWrapping(false);
  list->setMovement(QListView::Static);
  list->setIconSize(QSize(kThumbW, kThumbH));
  list->setGridSize(QSize(kThumbW + 14, kThumbH + 28));
  list->setMinimumHeight(kThumbH + 48);
  list->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  auto* l = new QVBoxLayout(page);
  l->setContentsMargins(2, 2, 2, 2);
  l->addWidget(list);
  return list;
}

QString TBorderGalleries::Folder(int gallery) const {
  // The imported gallery lives under the user's pictures, the other two under the program's; no
  // separator is added, so the host's folder must already end in one. An empty top gives an empty
  // result, which callers read as "no folder".
  const QString top = gallery == kImported ? host_.UserPictures() : host_.ProgramPictures();
  if (top.isEmpty()) return {};
  return top + (gallery == kShipped ? "rim/" : gallery == kSecond ? "rim1/" : "rim2/");
}

void TBorderGalleries::GetImageEdge() {
  Fill(kShipped);
  Fill(kImported);
  // The imported tab shows only when it holds a file besides "无"; the second tab is always hidden.
  PageControlEdge->setTabVisible(PageControlEdge->indexOf(tabLocalInport), spSkinHorzListBox3->count() > 1);
  PageControlEdge->setTabVisible(PageControlEdge->indexOf(tabTaobao), false);
  const bool shipped = spSkinHorzListBox1->count() > 1;
  PageControlEdge->setTabVisible(PageControlEdge->indexOf(tabPutong), shipped);
  // With no shipped borders the imported tab is made current even when it is hidden.
  PageControlEdge->setCurrentWidget(shipped ? tabPutong : tabLocalInport);
}

void TBorderGalleries::Fill(int gallery) {
  QListWidget* list = lists_[gallery];
  // Clearing first lets GetImageEdge refill a gallery without duplicating items.
  list->clear();
  auto* none = new QListWidgetItem(QIcon(QPixmap::fromImage(NoBorderPicture())), QStringLiteral("无"));
  list->addItem(none);
  const QString folder = Folder(gallery);
  // Files that do not load as pictures are dropped by AddItem, so a row number is not an index
  // into ListFiles' answer.
  for (const QString& file : ListFiles(folder, QStringLiteral("*.png"))) AddItem(gallery, file);
}

// A file that is not a readable picture gets no item: the items stay the
// files they show.
bool TBorderGalleries::AddItem(int gallery, const QString& file) {
  const QImage thumb = BorderThumbnail(file);
  if (thumb.isNull()) return false;
  AddItem(gallery, file, thumb);
  return true;
}

void TBorderGalleries::AddItem(int gallery, const QString& file, const QImage& thumb) {
  const QFileInfo f(file);
  // The item names the file; its path is always rebuilt from the folder.
  auto* item = new QListWidgetItem(QIcon(QPixmap::fromImage(thumb)), f.completeBaseName());
  // Only the file name is stored; ItemClicked, SelectBorder and the delete handler join it to
  // Folder(gallery).
  item->setData(Qt::UserRole, f.fileName());
  item->setToolTip(f.completeBaseName());
  lists_[gallery]->addItem(item);
}

void TBorderGalleries::SelectBorder(const QString& edgeFileName) {
  // Every gallery is cleared first, so at most one item is current afterwards and an empty name
  // leaves none.
  for (QListWidget* list : lists_) {
    list->clearSelection();
    list->setCurrentRow(-1);
  }
  if (edgeFileName.isEmpty()) return;
  const QWidget* pages[] = {tabPutong, tabTaobao, tabLocalInport};
  // A border that came back in a complete document names the document's
  // copy: it is the gallery's item with the same bytes, or else the one
  // with the same file name.
  const QString name = QFileInfo(edgeFileName).fileName();
  // Each pass runs over all galleries, so an exact path anywhere beats a byte match, which beats a
  // name match: "doc/x.png" with the bytes of imported "y.png" selects y.png in pass 1 even when
  // the shipped gallery has "x.png".
  for (int pass = 0; pass < 3; ++pass) {
    for (int g = 0; g < 3; ++g) {
      const QString folder = Folder(g);
      // The second gallery has only its "无" item, so its inner loop never runs.
      if (folder.isEmpty()) continue;
      for (int i = 1; i < lists_[g]->count(); ++i) {
        const QString itemName = lists_[g]->item(i)->data(Qt::UserRole).toString();
        const QString file = folder + itemName;
        const bool same = pass == 0   ? file.compare(edgeFileName, Qt::CaseInsensitive) == 0
                          : pass == 1 ? SameFileContent(file, edgeFileName)
                                      : itemName.compare(name, Qt::CaseInsensitive) == 0;
        if (!same) continue;
        lists_[g]->setCurrentRow(i);
        // const_cast is needed only because pages is declared as an array of const pointers.
        PageControlEdge->setCurrentWidget(const_cast<QWidget*>(pages[g]));
        return;
      }
    }
  }
}

void TBorderGalleries::ItemClicked(int gallery, int row) {
  QString file;
  // Row 0 ("无") or -1 leaves file empty, which means no border.
  if (row >= 1) file = Folder(gallery) + lists_[gallery]->item(row)->data(Qt::UserRole).toString();
  if (OnBorderChosen) OnBorderChosen(file);
}

void TBorderGalleries::InportImageEdge() {
  // The filter is a "description|pattern|" pair handed to the host's open dialog.
  const QStringList files = host_.OpenFiles(QStringLiteral("导入边框..."),
                                            QStringLiteral("Portable Network Graphics (*.png)|*.png|"));
  ImportFiles(files);
}

QStringList TBorderGalleries::ImportFiles(const QStringList& files) {
  QStringList stored;
  const QString folder = Folder(kImported);
  // mkpath creates the imported folder if it is missing; when that fails nothing is copied, but
  // the tab is still updated below.
  if (!files.isEmpty() && !folder.isEmpty() && QDir().mkpath(folder)) {
    for (const QString& file : files) {
      const QFileInfo chosen(file);
      // Files without a .png suffix are skipped without a message.
      if (chosen.suffix().compare(QLatin1String("png"), Qt::CaseInsensitive) != 0) continue;
      const QString plain = folder + chosen.completeBaseName() + ".png";
      // An answer equal to the chosen file itself is taken to mean the file already is the stored
      // border.
      const QString target = GetUniqueCopyName(file, plain);
      if (target != file) {
        // Read before it is copied: a device or FIFO is refused here, and a
        // picture too large to decode is named instead of skipped silently.
        const QImage thumb = BorderThumbnail(file);
        if (thumb.isNull()) {
          host_.ShowError(FileReadErrorText(file));
          continue;
        }
        // QFile::copy does not overwrite an existing file, so the target is removed first.
        QFile::remove(target);
        if (!QFile::copy(file, target)) continue;  // a failed copy skips the file
        // The thumbnail read from the source is reused, so the copy is not read again.
        AddItem(kImported, target, thumb);
        stored << target;
        continue;
      }
      // Already there under its own name: shown, not copied.
      for (int i = 1; i < spSkinHorzListBox3->count(); ++i) {
        const QString existing = folder + spSkinHorzListBox3->item(i)->data(Qt::UserRole).toString();
        if (existing.compare(plain, Qt::CaseInsensitive) == 0) spSkinHorzListBox3->setCurrentRow(i);
      }
      host_.ShowInformation(QStringLiteral("此边框已经存在，不需要重复导入！"));
    }
  }
  // Runs even when nothing was stored, so an import into an empty gallery still leaves its tab
  // hidden.
  ShowImportedTab(true);
  return stored;
}

void TBorderGalleries::ShowImportedTab(bool activate) {
  // More than one item means at least one file besides "无".
  const bool any = spSkinHorzListBox3->count() > 1;
  PageControlEdge->setTabVisible(PageControlEdge->indexOf(tabLocalInport), any);
  if (any && activate) PageControlEdge->setCurrentWidget(tabLocalInport);
}

void TBorderGalleries::popupMenuDeleteClick(int index) {
  // Refuses row 0 ("无") and any row out of range, including -1.
  if (index < 1 || index >= spSkinHorzListBox3->count()) return;
  QListWidgetItem* item = spSkinHorzListBox3->item(index);
  if (!host_.Ask(QStringLiteral("确定要删除边框 “ %1 ” 吗？").arg(item->text()))) return;
  const QString file = Folder(kImported) + item->data(Qt::UserRole).toString();
  QFile::remove(file);  // a failed delete leaves the file, not the item
  // takeItem hands the item's ownership back, so it must be deleted here.
  delete spSkinHorzListBox3->takeItem(index);
  spSkinHorzListBox3->setCurrentRow(-1);
  // false keeps the current tab; deleting the last imported border hides the tab.
  ShowImportedTab(false);
  // The full path is reported, which BorderDeleted compares with the slide's border.
  if (OnBorderDeleted) OnBorderDeleted(file);
}

// ------------------------------------------------------------ editor side

QWidget* TfrmEdit::CreateBorderTab() {
  auto* page = new QWidget;
  auto* l = new QVBoxLayout(page);
  BorderGalleries = new TBorderGalleries(host_, page);
  l->addWidget(BorderGalleries);
  // The galleries report to the editor only through these two hooks.
  BorderGalleries->OnBorderChosen = [this](const QString& file) { BorderChosen(file); };
  BorderGalleries->OnBorderDeleted = [this](const QString& file) { BorderDeleted(file); };
  return page;
}

// In the album-frame mode the border is the album frame.
void TfrmEdit::BorderChosen(const QString& file) {
  // The border is stored first so UpdatePreview draws with it, then the edit is marked as changed.
  edits_.Border = file;
  UpdatePreview();
  Changed();
}

// The slide loses its border only when it was the deleted one.
void TfrmEdit::BorderDeleted(const QString& file) {
  // Compared without regard to case, as SelectBorder matches paths.
  if (edits_.Border.isEmpty() || edits_.Border.compare(file, Qt::CaseInsensitive) != 0) return;
  BorderChosen(QString());
}

}  // namespace quill
