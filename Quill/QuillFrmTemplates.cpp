// The album template commands: the template menu and the template dialog.
#include <QAction>
#include <QDateTime>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/lists/Templates.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "platform/base/format.h"

namespace quill {

bool TfrmQuill::ChangeTemplate(const QString& name) {
  if (Prompts().Ask(nv::Format(lang::Dialog_ChangeTemplate, name), false) != TAnswer::Yes) return false;
  state_.ProjectModified = true;
  return true;
}

void TfrmQuill::UpdateTemplateChecked(int id) {
  settings_.Template = id;
  for (QAction* a : Menus->menuTemplates) a->setChecked(a->data().toInt() == id);
  SaveOptionsToINI(QStringLiteral("Template"), QString::number(id));
}

// Shared by every item of the template menu. A question answered No leaves
// the slides, the menu check and the current template as they were.
bool TfrmQuill::menuTemplateClick(int tag) {
  const int menuItem = TemplateMenuItem(tag);
  if (menuItem < 0) return false;
  // The item has ticked itself: the check follows the current template.
  for (QAction* a : Menus->menuTemplates) a->setChecked(a->data().toInt() == settings_.Template);
  if (!ChangeTemplate(TemplateName(menuItem))) return false;
  UpdateTemplateChecked(tag);
  // One seed per command: the draws of one command differ from each other.
  rng_.SetSeed(uint32_t(QDateTime::currentMSecsSinceEpoch()));
  ApplyTemplateToSlides(Slides(), tag, rng_, &settings_.PictureDelayTime, &settings_.TransitionDelayTime);
  PanelList->vsttree->viewport()->update();
  UpdateStatus(0);
  if (frmImageList) frmImageList->ReShowImage();
  return true;
}

// The dialog only chooses; the template command asks and applies.
void TfrmQuill::btnTemplateClick() {
  const int tag = Dialogs().ChooseTemplate(settings_.Template, state_.ProgramFolder);
  if (tag >= 0) menuTemplateClick(tag);
}

}  // namespace quill
