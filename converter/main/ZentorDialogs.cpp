// The main window's side of its dialogs: the program options, the profile
// editor and the About window.
#include <QLineEdit>

#include "converter/core/Languages.h"
#include "converter/dialogs/MainSetFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/ui/pngimageview.h"

namespace zentor {

using nv::ui::PngImageView;

void TfrmMain::ConnectDialogs() {
  btnOptions->setProperty("later", false);
  btnOptions->setToolTip(lang::Hint_OptionsHint);
  connect(btnOptions, &PngImageView::Click, this, [this] { btnOptionsClick(0); });
}

void TfrmMain::btnOptionsClick(int page) {
  QString outPath = edOutPath->text();
  TMainSetTarget t;
  t.Options = &Options;
  t.AfterDoneMode = &AfterConversionDoneMode;
  t.OutputFolder = &outPath;
  t.OptionsFile = OptionsFile;
  t.CPUThreadsCount = CPUThreadsCount;
  TfrmMainSet d(t, this);
  d.MessageHook = MessageHook;
  d.ChooseFolder = ChooseFolderHook;
  if (page > 0) d.spSkinPageControl1->setCurrentIndex(page);
  RunDialog(d);
  edOutPath->setText(outPath);
  List->OutputFolder = outPath;
  for (QAction* a : menuAfterDoneItems) a->setChecked(a->data().toInt() == AfterConversionDoneMode);
  UpdateCommands();
}

}  // namespace zentor
