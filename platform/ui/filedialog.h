#pragma once
// The file dialogs of the suite. Qt's own icon provider names a file's type
// from its first bytes, read on the GUI thread: a file that never answers a
// read (/proc/kmsg as root) froze the dialog for good. The suite's dialogs
// name types from file names only, so no file a dialog lists is opened.
#include <QFileIconProvider>
#include <QMimeDatabase>
#include <QString>

class QFileDialog;
class QWidget;

namespace nv::ui {

class TFileNameIconProvider : public QFileIconProvider {
 public:
  TFileNameIconProvider();
  using QFileIconProvider::icon;
  QIcon icon(const QFileInfo& info) const override;
  QString type(const QFileInfo& info) const override;

 private:
  // Looks at names and at what stat() says, never at contents.
  QMimeType TypeByName(const QFileInfo& info) const;
  QMimeDatabase db_;
};

// The provider every dialog of the process shares (it lives as long as it).
TFileNameIconProvider* FileNameIconProvider();

// Sets up a dialog the suite made: Qt's own dialog with the provider above,
// then opened at `folder` (given here, after the provider is in place, so
// that not even the first listing reads a file).
void PrepareFileDialog(QFileDialog& dialog, const QString& folder = {});

// The folder chooser of the suite; empty when cancelled.
QString ChooseFolder(QWidget* parent, const QString& title, const QString& start);

}  // namespace nv::ui
