/*
 * Asks the session's file manager over D-Bus to select a file, and falls back to ShellOpen on its
 * folder.
 */
#include <QDBusConnection>
#include <QDBusMessage>
#include <QFileInfo>

#include "platform/desktop/shell.h"

namespace nv::desktop {

bool ShowInFolder(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists()) return false;
  // The file manager selects the file when it offers the freedesktop call.
  QDBusMessage call = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  call << QStringList{QUrl::fromLocalFile(fi.absoluteFilePath()).toString()} << QString();
  // Blocks for at most three seconds. An error reply and a timeout both fall back, and a folder is
  // opened itself rather than its parent.
  const QDBusMessage reply = QDBusConnection::sessionBus().call(call, QDBus::Block, 3000);
  if (reply.type() == QDBusMessage::ReplyMessage) return true;
  return ShellOpen(QUrl::fromLocalFile(fi.isDir() ? fi.absoluteFilePath() : fi.absolutePath()));
}

}  // namespace nv::desktop
