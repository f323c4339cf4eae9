// The main window's side of its dialogs: the program options, the profile
// editor and the About window.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include "converter/core/Languages.h"
#include "converter/core/ProfileEdit.h"
#include "converter/dialogs/MainSetFrm.h"
#include "converter/dialogs/SettingsFrm.h"
#include "converter/dialogs/WelcomeFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/ui/pngimageview.h"

namespace zentor {

using nv::ui::PngImageView;

void TfrmMain::ConnectDialogs() {
  btnOptions->setProperty("later", false);
  btnOptions->setToolTip(lang::Hint_OptionsHint);
  connect(btnOptions, &PngImageView::Click, this, [this] { btnOptionsClick(0); });
  btnSettings->setProperty("later", false);
  btnSettings->setToolTip(QString());
  connect(btnSettings, &QPushButton::clicked, this, &TfrmMain::btnSettingsClick);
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
  d.AfterDoneChanged = [this](int action) { SetAfterConverterDone(action); };
  if (page > 0) d.spSkinPageControl1->setCurrentIndex(page);
  RunDialog(d);
  edOutPath->setText(outPath);
  List->OutputFolder = outPath;
  UpdateCommands();
}

void TfrmMain::btnSettingsClick() {
  if (Converting) return;
  TProfileStore store(Profiles, ProfileTableFile, lang::Main_Userdefined);
  store.SourceFile = ProfileTableSource;
  // The focused item's own settings, where the edit rule allows.
  TOutFileSet* item = nullptr;
  const std::vector<TTaskNode*> sel = SelectedNodes();
  if (sel.size() == 1 && !sel[0]->Rec.Merged && sel[0]->Rec.OutFileSet) item = sel[0]->Rec.OutFileSet.get();
  TfrmSettings d(Profiles, store, item, this);
  d.DialogHook = DialogHook;
  d.MessageHook = MessageHook;
  d.QuestionHook = QuestionHook;
  d.SettingsApplyToAll = [this](const QString& cell, int i, int j) { List->SettingsApplyToAll(cell, i, j); };
  d.Select(cbxProfile1->currentIndex(), cbxProfile2->currentIndex());
  RunDialog(d);
  // Saved, renamed and deleted profiles show in the combos; an accepted
  // editor's profile goes to the selected items.
  if (d.Accepted()) {
    LoadProfileCombos(d.Category(), d.Profile());
    cbxProfile2Change();
  } else {
    LoadProfileCombos(cbxProfile1->currentIndex(), cbxProfile2->currentIndex());
  }
}

void TfrmMain::menuAboutClick() {
  TfrmWelcome d(this);
  d.move(geometry().center() - d.rect().center());
  d.Timer1->stop();  // stays until it is clicked
  RunDialog(d);
}

}  // namespace zentor
