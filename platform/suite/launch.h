#pragma once
// Starting the suite's programs. A started program gets an argument vector
// (never a shell string), the caller's environment and current folder, none
// of the caller's descriptors, and its own session, so it keeps running when
// the starter ends. One wait thread per launch blocks on the process and hands
// "process ended" to the receiver's thread.
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

namespace nv::suite {

// Starts program with args (args[0] is the program's own name as it sees it;
// when args is empty, program is used). onEnded runs on receiver's thread
// when the process has ended, unless receiver is gone by then. False, with no
// thread started, when the program cannot be started; *pid gets the id.
// Call it on receiver's thread.
bool StartProcess(const QString& program, const QStringList& args, QObject* receiver,
                  std::function<void()> onEnded, qint64* pid = nullptr);

}  // namespace nv::suite
