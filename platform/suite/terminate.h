#pragma once
// A kill, Ctrl+C or the end of the session (SIGTERM, SIGINT, SIGHUP) ends a
// program of the suite the way its own close does, on the GUI thread. The
// signal handler only writes a byte to a socket the event loop watches.
#include <QObject>

#include <functional>

class QSocketNotifier;

namespace nv::suite {

class TerminateSignals : public QObject {
 public:
  // From now on the signals call onSignal on this thread instead of ending
  // the process at once. A signal that was ignored when the program started
  // (nohup) stays ignored. One object at a time; when it goes, the signals
  // are handled as before.
  explicit TerminateSignals(std::function<void()> onSignal = {}, QObject* parent = nullptr);
  ~TerminateSignals() override;
  // Sets what a signal does; one that came while nothing was set is handled
  // by the event loop now. The signals are taken before the window is made,
  // its close set once it exists.
  void OnSignal(std::function<void()> onSignal);
  // False when the signals could not be taken (then they act as before).
  bool Active() const { return notifier_ != nullptr; }

 private:
  void Drain();

  std::function<void()> onSignal_;
  bool pending_ = false;
  int fds_[2] = {-1, -1};
  QSocketNotifier* notifier_ = nullptr;
  struct Saved;
  Saved* saved_ = nullptr;
};

}  // namespace nv::suite
