/*
 * Builds the main window's menu bar and two pop-up menus with empty item texts, keeping a pointer
 * to every item so the window can set texts and connect commands. The order of the Item calls is
 * the order on screen, with separators placed between calls.
 */
#include "Quill/ui/QuillMenus.h"

#include "Quill/lists/Templates.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace quill {

namespace {
// Every item starts without text; its text is set later.
QAction* Item(QMenu* m) { return m->addAction(QString()); }
}  // namespace

TQuillMenus::TQuillMenus(QWidget* window) {
  spSkinMainMenuBar1 = new QMenuBar(window);
  // The bar stays inside the window rather than moving to a system menu bar.
  spSkinMainMenuBar1->setNativeMenuBar(false);

  menuFile = spSkinMainMenuBar1->addMenu(QString());
  menuAddImageFile = Item(menuFile);
  menuAddAudioFile = Item(menuFile);
  menuFile->addSeparator();
  menuOpenDoc = Item(menuFile);
  menuSaveDoc = Item(menuFile);
  menuSaveDoc1 = Item(menuFile);
  menuFile->addSeparator();
  menuOpenFileLocation = Item(menuFile);
  menuOpenOutputFolder = Item(menuFile);
  menuFile->addSeparator();
  menuExit = Item(menuFile);

  menuEdit = spSkinMainMenuBar1->addMenu(QString());
  menuEditImage = Item(menuEdit);
  menuAddLRCFile = Item(menuEdit);
  // Hidden items keep their place in the menu and can be shown later without rebuilding it.
  menuEditImage->setVisible(false);
  menuAddLRCFile->setVisible(false);
  menuRemoveSelectedImage = Item(menuEdit);
  menuRemoveSelectedAudio = Item(menuEdit);
  menuEdit->addSeparator();
  menuClearAllImages = Item(menuEdit);
  menuClearAllAudios = Item(menuEdit);
  menuClearAll = Item(menuEdit);

  menuTemplate = spSkinMainMenuBar1->addMenu(QString());
  // TemplateMenuOrder gives template numbers in display order, with a negative entry for each
  // separator. For example, 3, 1, -1, 7 makes two items, a line, then a third item.
  for (int tag : TemplateMenuOrder()) {
    if (tag < 0) {
      menuTemplate->addSeparator();
      continue;
    }
    QAction* a = Item(menuTemplate);
    // Checkable, so the current template can be ticked; the action's data holds the template
    // number.
    a->setCheckable(true);
    a->setData(tag);  // Tag
    menuTemplates << a;
  }

  menuActions = spSkinMainMenuBar1->addMenu(QString());
  menuStartConverter = Item(menuActions);
  menuStartPreview = Item(menuActions);
  menuPause = Item(menuActions);
  menuResume = Item(menuActions);
  menuPause->setEnabled(false);
  menuResume->setEnabled(false);

  menuHelp = spSkinMainMenuBar1->addMenu(QString());
  menuHelpContent = Item(menuHelp);
  MenuEaseHelp = Item(menuHelp);
  menuHomepage = Item(menuHelp);
  menuCheckforupdates = Item(menuHelp);
  menuHelp->addSeparator();
  menuAbout = Item(menuHelp);

  spSkinPopupMenu1 = new QMenu(window);
  popupAddimage = Item(spSkinPopupMenu1);
  popupMenuReplace = Item(spSkinPopupMenu1);
  popupMenuAddVideoFile = Item(spSkinPopupMenu1);
  popupMenuAddVideoFile->setVisible(false);
  popupAddaudioFiles = Item(spSkinPopupMenu1);
  popupMenuEdit = Item(spSkinPopupMenu1);
  popUpmenuLRC = Item(spSkinPopupMenu1);
  popmenuLyricsMaker = Item(spSkinPopupMenu1);
  spSkinPopupMenu1->addSeparator();
  popupRemoveSelectedImage = Item(spSkinPopupMenu1);
  popupRemoveSelectedAudio = Item(spSkinPopupMenu1);
  popupClearAllImages = Item(spSkinPopupMenu1);
  popupClearAllAudios = Item(spSkinPopupMenu1);
  spSkinPopupMenu1->addSeparator();
  popupOpenFileLocation = Item(spSkinPopupMenu1);
  popupOpenFilePath = Item(spSkinPopupMenu1);

  // A second, shorter pop-up with only the remove and clear commands.
  spSkinPopupMenuRemove = new QMenu(window);
  popupmenuRemoveSelectedImage = Item(spSkinPopupMenuRemove);
  popupmenuRemoveSelectedAudio = Item(spSkinPopupMenuRemove);
  popupmenuClearAllImages = Item(spSkinPopupMenuRemove);
  popupmenuClearAllAudios = Item(spSkinPopupMenuRemove);
  popupmenuClearAll = Item(spSkinPopupMenuRemove);
}

}  // namespace quill
