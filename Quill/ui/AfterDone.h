#pragma once
// What the program does when a video has been made, as chosen in the
// options: nothing, open the output folder, close the program, power the
// computer off, hibernate or stand by. The action follows a run that
// finished. After a stop the status says so and only the output folder is
// opened (without the completion message); after a failure the end of the
// run has already said what happened and nothing more is done. No power
// action follows either. The window and the power calls are behind
// interfaces so that tests power nothing off.
#include <QString>

namespace quill {

enum TAfterDoneIndex : int {
  adNothing = 0,
  adOpenFolder = 1,
  adCloseProgram = 2,
  adPowerOff = 3,
  adHibernate = 4,
  adStandBy = 5
};

enum class TPowerAction { PowerOff, Hibernate, StandBy };

// How the run ended; NothingMade: stopped before its first picture, no file.
enum class TRunEnd { Finished, Stopped, NothingMade, Failed };

// The system's power requests: ordinary ones, never forced. False with a
// reason when the request was refused or could not be made.
class IPowerActions {
 public:
  virtual ~IPowerActions() = default;
  virtual bool Request(TPowerAction action, QString* error) = 0;
};

// The main window's side of the actions.
class IAfterDoneWindow {
 public:
  virtual ~IAfterDoneWindow() = default;
  // Draws the user's attention until the window comes to the front.
  virtual void Flash() = 0;
  virtual void SetStatus(const QString& text) = 0;
  // An information box that is waited for.
  virtual void Information(const QString& text) = 0;
  virtual void Error(const QString& text) = 0;
  virtual void OpenOutputFolder() = 0;
  // Closes through the window's usual close handling.
  virtual void CloseMainWindow() = 0;
};

// The power action of an after-done choice; false for the others.
bool AfterDonePowerAction(int index, TPowerAction* action);

// Carries out the chosen action for a run that ended as `end` says.
void RunAfterDone(int index, TRunEnd end, IAfterDoneWindow& window, IPowerActions* power);

}  // namespace quill
