#pragma once
// The per-user folder that holds the suite's locks and window sockets.
#include <QString>

namespace nv::suite {

// NORVANE_RUNTIME_DIR when set (tests isolate themselves with it), else
// $XDG_RUNTIME_DIR/norvane, else the user's cache folder's norvane/run
// ($XDG_CACHE_HOME or ~/.cache). The folder is created with mode 0700 and
// must be a real folder of this user, closed to others; an empty string means
// no usable folder (said on standard error).
QString RuntimeFolder();

// A class or mutex name usable as a file name: letters, digits, '_', '-', '.'
// (not leading), at most 64 characters.
bool IsValidObjectName(const QString& name);

// Full path of an object of the runtime folder ("" when there is none or the
// name is not valid).
QString RuntimePath(const QString& name, const QString& suffix);

}  // namespace nv::suite
