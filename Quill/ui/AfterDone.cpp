/*
 * Turns an after-done choice into window and power calls once a run ends: a failure does nothing,
 * every other end flashes the window and sets the status, and only a finished run goes on to a
 * power action or the remaining choices.
 */
#include "Quill/ui/AfterDone.h"

#include "Quill/core/Languages.h"

namespace quill {

bool AfterDonePowerAction(int index, TPowerAction* action) {
  switch (index) {
    case adPowerOff: *action = TPowerAction::PowerOff; return true;
    case adHibernate: *action = TPowerAction::Hibernate; return true;
    case adStandBy: *action = TPowerAction::StandBy; return true;
    default: return false;
  }
}

void RunAfterDone(int index, TRunEnd end, IAfterDoneWindow& window, IPowerActions* power) {
  if (end == TRunEnd::Failed) return;
  window.Flash();
  if (end == TRunEnd::NothingMade) {
    window.SetStatus(lang::Messages_NothingMade);
    return;
  }
  if (end == TRunEnd::Stopped) {
    window.SetStatus(lang::Status_Stoped);
    if (index == adOpenFolder) window.OpenOutputFolder();
    return;
  }
  window.SetStatus(lang::Status_Finished);
  TPowerAction action;
  if (AfterDonePowerAction(index, &action)) {
    QString error;
    // A missing power interface, or a refusal that gives no reason, still ends in an error box,
    // with the generic failure message as the fallback.
    if (!power) error = lang::Messages_NoPowerActions;
    else if (power->Request(action, &error)) return;
    window.Error(error.isEmpty() ? lang::Messages_PowerFailed : error);
    return;
  }
  switch (index) {
    case adOpenFolder:
      window.Information(lang::Dialog_Finished);
      window.OpenOutputFolder();
      break;
    case adCloseProgram: window.CloseMainWindow(); break;
    default: break;
  }
}

}  // namespace quill
