// The album extras dialog as the main window opens it (the Preview command
// and the output choice dialog), and the taskbar progress of the runs.
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QProgressBar>
#include <QToolButton>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/editors/MoreSet.h"
#include "Quill/editors/SlideEdits.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "platform/desktop/taskbar.h"

namespace quill {

void TfrmQuill::ConnectExtras() {
  connect(Panel2->btnStartPreview, &QToolButton::clicked, this, &TfrmQuill::btnStartPreviewClick);
  connect(Menus->menuStartPreview, &QAction::triggered, this, &TfrmQuill::btnStartPreviewClick);
  // Windows nobody sees (tests, the offscreen platform) tell no launcher.
  std::unique_ptr<nv::desktop::ILauncherSink> sink;
  if (QGuiApplication::platformName() != QLatin1String("offscreen"))
    sink = nv::desktop::MakeSessionBusLauncher();
  SetTaskbar(std::make_unique<nv::desktop::TTaskbarProgress>(QStringLiteral("norvane-quillet.desktop"),
                                                             std::move(sink)));
  // While files are being added the taskbar shows the adding gauge: on while
  // the panel shows, off when it goes, the gauge's value in between.
  QWidget* panel = PanelList->PanelAddProgress;
  panel->installEventFilter(this);
  QProgressBar* gauge = PanelList->spSkinGauge2;
  connect(gauge, &QProgressBar::valueChanged, this, [this, panel, gauge](int value) {
    if (TaskbarUsable() && panel->isVisible() && gauge->maximum() > 0)
      taskbar_->SetValue(value, gauge->maximum());
  });
}

void TfrmQuill::AddPanelShownOrHidden(QEvent::Type type) {
  if (TaskbarUsable() && (type == QEvent::Show || type == QEvent::Hide))
    SetProgressState(type == QEvent::Show ? 2 : 0);
}

void TfrmQuill::btnStartPreviewClick() { ShowAlbumExtras(-1); }

void TfrmQuill::ShowAlbumExtras(int page) {
  TMoreSetHost host;
  host.Album = &Album;
  host.DocumentModified = &state_.ProjectModified;
  host.Files = &Files();
  host.Prompts = &Prompts();
  host.HeaderFolder = &settings_.HOD;
  host.TrailerFolder = &settings_.TOD;
  host.BGFolder = &settings_.BOD;
  host.SaveOption = [this](const QString& key, const QString& value) { SaveOptionsToINI(key, value); };
  host.SlideCount = [this] { return PanelList->vsttree->topLevelItemCount(); };
  host.HasSelectedResolution = [this] { return hasSelectedResolution; };
  host.OutputSettings = [this] { btnSettingsClick(nullptr); };
  host.OutputResolution = [this] { return state_.OutputResolution; };
  host.FirstPictureFile = [this] {
    for (const TMyRec* r : Slides())
      if (!r->isVideo) return r->ImageFileName;
    return QString();
  };
  host.TempFolder = state_.DataFolder + "Temp";
  host.ProgramPictures = state_.ProgramFolder + "pictures/";
  if (!state_.DataFolder.isEmpty()) host.UserPictures = state_.DataFolder + "pictures/";
  host.EditAlbumFrame = [this] { EditImages(kAlbumFrameRequest); };
  host.ChooseOverlayPicture = [this](const QString& filter) { return ChooseOverlayPicture(filter); };
  host.AdornFolder = state_.ProgramFolder + QStringLiteral("pictures/adorn/");
  TfrmMoreSet dlg(host, this);
  dlg.SetActivePage(page);
  dlg.exec();
}

// The system the program was written for had a taskbar progress on one
// version only; here it is there whenever a session bus can carry the
// launcher signal.
bool TfrmQuill::TaskbarUsable() const { return taskbar_ && taskbar_->Available(); }

int TfrmQuill::SetProgressState(int id) {
  using namespace nv::desktop;
  const int state = id == 1   ? tbpIndeterminate
                    : id == 2 ? tbpNormal
                    : id == 3 ? tbpError
                    : id == 4 ? tbpPaused
                              : tbpNoProgress;
  if (taskbar_) taskbar_->SetState(state);
  return state;
}

void TfrmQuill::SetTaskbarProgress(int percent) {
  if (taskbar_) taskbar_->SetValue(percent, 100);
}

void TfrmQuill::SetTaskbar(std::unique_ptr<nv::desktop::TTaskbarProgress> taskbar) {
  taskbar_ = std::move(taskbar);
  if (TaskbarUsable()) SetProgressState(0);
}

}  // namespace quill
