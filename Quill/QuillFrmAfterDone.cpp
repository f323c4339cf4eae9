// The after-done action: once the end of a run has been fully handled
// (progress window closed, main window enabled), the chosen action runs on
// the main thread.
#include <QApplication>
#include <QLabel>
#include <QTimer>

#include "Quill/QuillFrm.h"
#include "Quill/QuillFrmMaking.h"
#include "Quill/ui/StatusLine.h"
#include "platform/desktop/power.h"

namespace quill {

namespace {

class TWindowSide : public IAfterDoneWindow {
 public:
  TWindowSide(TfrmQuill* w, IQuillPrompts& prompts) : w_(w), prompts_(prompts) {}
  void Flash() override { QApplication::alert(w_, 0); }
  void SetStatus(const QString& text) override { w_->StatusBar->Status1->setText(text); }
  void Information(const QString& text) override { prompts_.Information(text); }
  void Error(const QString& text) override { prompts_.Error(text); }
  void OpenOutputFolder() override { w_->btnOpenClick(nullptr); }
  void CloseMainWindow() override { w_->close(); }

 private:
  TfrmQuill* w_;
  IQuillPrompts& prompts_;
};

// The desktop's login manager, reached only when a power action is asked for.
class TLogindPower : public IPowerActions {
 public:
  bool Request(TPowerAction action, QString* error) override {
    using nv::desktop::TPowerAction;
    if (!control_) control_ = nv::desktop::MakeLogindPowerControl();
    const TPowerAction a = action == quill::TPowerAction::PowerOff    ? TPowerAction::PowerOff
                           : action == quill::TPowerAction::Hibernate ? TPowerAction::Hibernate
                                                                      : TPowerAction::Suspend;
    return control_->Request(a, error);
  }

 private:
  std::unique_ptr<nv::desktop::IPowerControl> control_;
};

}  // namespace

void TfrmQuill::ConnectAfterDone() {
  if (!power_) power_ = std::make_shared<TLogindPower>();
  connect(making_, &TMakingControl::RunEnded, this, [this](bool finished, bool stopped, const QString&) {
    const TRunEnd end = finished                 ? TRunEnd::Finished
                        : making_->NothingMade() ? TRunEnd::NothingMade
                        : stopped                ? TRunEnd::Stopped
                                                 : TRunEnd::Failed;
    QTimer::singleShot(1, this, [this, end] {
      TWindowSide side(this, Prompts());
      RunAfterDone(Settings().AfterDoneIndex, end, side, power_.get());
    });
  });
}

}  // namespace quill
