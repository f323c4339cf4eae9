#pragma once
// The main menu and the two pop-up menus of the main window. The items are
// made here, in menu order; the window connects them to its commands.
#include <QList>

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quill {

class TQuillMenus {
 public:
  explicit TQuillMenus(QWidget* window);

  QMenuBar* spSkinMainMenuBar1;
  QMenu *menuFile, *menuEdit, *menuTemplate, *menuActions, *menuHelp;
  QAction *menuAddImageFile, *menuAddAudioFile, *menuOpenDoc, *menuSaveDoc, *menuSaveDoc1,
      *menuOpenFileLocation, *menuOpenOutputFolder, *menuExit;
  QAction *menuEditImage, *menuAddLRCFile, *menuRemoveSelectedImage, *menuRemoveSelectedAudio,
      *menuClearAllImages, *menuClearAllAudios, *menuClearAll;
  QList<QAction*> menuTemplates;  // in menu order; Tag (data) = the template number
  QAction *menuStartConverter, *menuStartPreview, *menuPause, *menuResume;
  QAction *menuHelpContent, *MenuEaseHelp, *menuHomepage, *menuCheckforupdates, *menuAbout;

  QMenu* spSkinPopupMenu1;
  QAction *popupAddimage, *popupMenuReplace, *popupMenuAddVideoFile, *popupAddaudioFiles, *popupMenuEdit,
      *popUpmenuLRC, *popmenuLyricsMaker, *popupRemoveSelectedImage, *popupRemoveSelectedAudio,
      *popupClearAllImages, *popupClearAllAudios, *popupOpenFileLocation, *popupOpenFilePath;

  QMenu* spSkinPopupMenuRemove;
  QAction *popupmenuRemoveSelectedImage, *popupmenuRemoveSelectedAudio, *popupmenuClearAllImages,
      *popupmenuClearAllAudios, *popupmenuClearAll;
};

}  // namespace quill
