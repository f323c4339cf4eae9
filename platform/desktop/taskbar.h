#pragma once
// Taskbar progress of a program's launcher entry. Docks and panels (Plasma,
// Dash to Dock, Unity, Plank) show a progress bar on a program's icon when
// the program sends the launcher-entry signal Update on the session bus:
//   interface com.canonical.Unity.LauncherEntry, member Update,
//   arguments (s app_uri "application://<desktop file id>", a{sv} properties)
// with the properties "progress" (double 0..1), "progress-visible" (bool)
// and "urgent" (bool). Without a session bus there is no taskbar progress
// and every call does nothing. GUI thread only.
#include <QString>
#include <QVariantMap>
#include <memory>

namespace nv::desktop {

// The taskbar states the programs pass (the values of the Windows taskbar
// flags): none, indeterminate, normal, error, paused.
enum TTaskbarState : int {
  tbpNoProgress = 0,
  tbpIndeterminate = 1,
  tbpNormal = 2,
  tbpError = 4,
  tbpPaused = 8,
};

// Where the Update signals go; tests record them.
class ILauncherSink {
 public:
  virtual ~ILauncherSink() = default;
  virtual void Update(const QString& appUri, const QVariantMap& properties) = 0;
};

// The session bus, or nullptr when there is none.
std::unique_ptr<ILauncherSink> MakeSessionBusLauncher();

// The launcher has no look for a paused or indeterminate bar: those keep
// the bar visible; an error also asks for attention (urgent).
QVariantMap LauncherStateProperties(int state);

class TTaskbarProgress {
 public:
  // desktopId: the program's desktop file name, e.g. "norvane-quillet.desktop".
  TTaskbarProgress(const QString& desktopId, std::unique_ptr<ILauncherSink> sink);
  ~TTaskbarProgress();

  // A launcher can be told: there is a session bus.
  bool Available() const { return sink_ != nullptr; }
  QString AppUri() const { return appUri_; }
  int State() const { return state_; }

  // Sets the bar's state (TTaskbarState; other values mean none).
  void SetState(int state);
  // Sets the bar's value; a bar without progress or an indeterminate one
  // becomes a normal one, as on the system the programs were written for.
  void SetValue(qint64 completed, qint64 total);

 private:
  QString appUri_;
  std::unique_ptr<ILauncherSink> sink_;
  int state_ = tbpNoProgress;
};

}  // namespace nv::desktop
