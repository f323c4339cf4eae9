#pragma once
// The border galleries of the slide editor's border page: the borders that
// come with the program (ProgramFolder + "pictures/rim/") and those the user
// imported (DataFolder + "pictures/rim2/"), each a row of 96 x 72 pictures
// whose first item, "无", stands for no border. A click chooses a border;
// the imported gallery's menu imports PNG files (under names that never
// overwrite another border) and deletes imported ones. GUI thread only.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <functional>

class QListWidget;
class QMenu;
class QAction;
class QPushButton;
class QTabWidget;

namespace quill {

class IEditHost;

// The files of `folder` whose names match `mask` ("*.png"; extensions
// without regard to case), not recursive, in name order; none for a
// missing folder.
QStringList ListFiles(const QString& folder, const QString& mask);

class TBorderGalleries : public QWidget {
  Q_OBJECT
 public:
  TBorderGalleries(IEditHost& host, QWidget* parent = nullptr);

  enum { kShipped = 0, kSecond = 1, kImported = 2 };
  // The folders of the three galleries, with a trailing "/" (the second
  // set is never filled).
  QString Folder(int gallery) const;
  // Fills the shipped and imported galleries from their folders.
  void GetImageEdge();
  // Selects the item whose file is `edgeFileName` (without regard to case),
  // else the item whose file has its bytes, else the item of its file name,
  // or nothing; shows its gallery. Chooses nothing.
  void SelectBorder(const QString& edgeFileName);
  // Asks for PNG files and imports them into the imported gallery.
  void InportImageEdge();
  // Imports the files (the dialog's answer); answers the names stored.
  QStringList ImportFiles(const QStringList& files);
  // Deletes imported item `index` (>= 1) after asking.
  void popupMenuDeleteClick(int index);
  QListWidget* Gallery(int gallery) const { return lists_[gallery]; }

  QTabWidget* PageControlEdge = nullptr;
  QWidget *tabPutong = nullptr, *tabTaobao = nullptr, *tabLocalInport = nullptr;
  QListWidget *spSkinHorzListBox1 = nullptr, *spSkinHorzListBox2 = nullptr, *spSkinHorzListBox3 = nullptr;
  QPushButton* btnMoreBorder = nullptr;  // "本地导入"
  QMenu* spSkinPopupMenu2 = nullptr;
  QAction *menuInportBorder = nullptr, *popupMenuDelete = nullptr;

  // The user chose a border: its file, empty for none.
  std::function<void(const QString&)> OnBorderChosen;
  // An imported border's file was deleted.
  std::function<void(const QString&)> OnBorderDeleted;

 private:
  QListWidget* MakeGallery(QWidget* page);
  void Fill(int gallery);
  bool AddItem(int gallery, const QString& file);
  void AddItem(int gallery, const QString& file, const QImage& thumb);
  void ItemClicked(int gallery, int row);
  void ShowImportedTab(bool activate);

  IEditHost& host_;
  QListWidget* lists_[3] = {};
};

}  // namespace quill
