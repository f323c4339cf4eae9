#pragma once
// Opening addresses and folders through the user's desktop.
#include <QUrl>

namespace nv::desktop {

// Opens a web address (http or https) or a local file or folder with the
// desktop's handler; never through a shell string. False for any other kind
// of address or when the desktop refuses it.
bool ShellOpen(const QUrl& url);

// Shows a file in the user's file manager, selected, through the
// freedesktop file-manager call; without one, opens its folder. False when
// the file does not exist or nothing could be opened.
bool ShowInFolder(const QString& path);

}  // namespace nv::desktop
