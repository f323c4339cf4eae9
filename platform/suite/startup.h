#pragma once
// The start-up rule every program of the suite follows before it makes its
// window: wait for an old instance when asked to ("/ReLoad" as the second
// argument), then take the named mutex or hand over to the running instance.
#include "platform/suite/mutex.h"
#include "platform/suite/window.h"

#include <QStringList>

#include <functional>

namespace nv::suite {

// How long a "/ReLoad" start waits for the old window to go.
constexpr int kReloadWaitMs = 15000;

// args is the whole command line (args[0] the program). When args[2] is
// "/ReLoad": polls every 100 ms while a window of class cls exists, at most
// reloadWaitMs (then it says on standard error why it gives up waiting), then
// waits reloadSettleMs. Then creates the mutex named cls. When another process owns
// it: calls notifyRunning with the running window's handle (when it has one)
// and answers false; the program ends without a window. True when this
// process may go on to make its window.
bool ClaimSingleInstance(NamedMutex& mutex, const QStringList& args, const QString& cls, int reloadSettleMs,
                         const std::function<void(WindowHandle running)>& notifyRunning,
                         int reloadWaitMs = kReloadWaitMs);

// The command-line arguments as texts, before any application object exists.
QStringList ArgumentsOf(int argc, char** argv);

}  // namespace nv::suite
