/*
 * Opens only http or https addresses that have a host, and local files, through QDesktopServices;
 * any other address is refused first.
 */
#include "platform/desktop/shell.h"

#include <QDesktopServices>

namespace nv::desktop {

bool ShellOpen(const QUrl& url) {
  if (!url.isValid()) return false;
  const QString scheme = url.scheme().toLower();
  if (scheme == QLatin1String("http") || scheme == QLatin1String("https")) {
    if (url.host().isEmpty()) return false;
  } else if (!url.isLocalFile()) {
    return false;
  }
  return QDesktopServices::openUrl(url);
}

}  // namespace nv::desktop
