/*
 * Gives the suite's file dialogs one shared icon provider that names file types from names and
 * stat() alone, and opens Qt's own widget dialog with it. PrepareFileDialog puts the provider in
 * place before any folder is set, so even the first listing goes through it. ChooseFolder builds a
 * folder-only dialog on top of PrepareFileDialog.
 */
#include "platform/ui/filedialog.h"

#include <QFileDialog>
#include <QFileInfo>

namespace nv::ui {

// Folders get the plain Folder icon rather than a per-folder custom one.
TFileNameIconProvider::TFileNameIconProvider() { setOptions(DontUseCustomDirectoryIcons); }

QMimeType TFileNameIconProvider::TypeByName(const QFileInfo& info) const {
  // MatchExtension: devices, FIFOs and sockets are told by stat(), other
  // files by their names; the file itself is never opened.
  return db_.mimeTypeForFile(info, QMimeDatabase::MatchExtension);
}

QIcon TFileNameIconProvider::icon(const QFileInfo& info) const {
  // Roots and folders take the provider's standard icons with no type lookup at all.
  if (info.isRoot()) return icon(Drive);
  if (info.isDir()) return icon(Folder);
  const QMimeType type = TypeByName(info);
  // The type's own theme icon first, its generic icon as the fallback, and the plain File icon
  // when the theme has neither.
  const QIcon themed = QIcon::fromTheme(type.iconName(), QIcon::fromTheme(type.genericIconName()));
  return themed.isNull() ? icon(File) : themed;
}

QString TFileNameIconProvider::type(const QFileInfo& info) const {
  // Qt's answer for drives and folders reads nothing.
  if (info.isRoot() || info.isDir()) return QFileIconProvider::type(info);
  const QMimeType type = TypeByName(info);
  // A type the database gives no comment for is shown by its type name.
  return type.comment().isEmpty() ? type.name() : type.comment();
}

TFileNameIconProvider* FileNameIconProvider() {
  // Made on the first call and kept until the process ends, so dialogs never hold a dangling
  // provider.
  static TFileNameIconProvider provider;
  return &provider;
}

void PrepareFileDialog(QFileDialog& dialog, const QString& folder) {
  // The provider only takes effect in Qt's widget dialog; a native dialog would not use it.
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  dialog.setIconProvider(FileNameIconProvider());
  dialog.setOption(QFileDialog::DontUseCustomDirectoryIcons);
  if (!folder.isEmpty()) dialog.setDirectory(folder);
}

QString ChooseFolder(QWidget* parent, const QString& title, const QString& start) {
  QFileDialog dialog(parent, title);
  PrepareFileDialog(dialog, start);
  dialog.setFileMode(QFileDialog::Directory);
  dialog.setOption(QFileDialog::ShowDirsOnly);
  // A cancelled dialog, or one with nothing selected, answers an empty string.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
  return dialog.selectedFiles().first();
}

}  // namespace nv::ui
