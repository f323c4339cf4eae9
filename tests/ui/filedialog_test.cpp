// The suite's file dialogs name file types by name only: Qt's own provider
// reads a file's first bytes on the GUI thread, and a file that never
// answers a read (/proc/kmsg as root) froze the dialog for good.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QImage>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QThread>
#include <sys/stat.h>

#include "platform/ui/filedialog.h"

TEST(FileDialogs, TypesAreNamedByFileNameAndAFifoIsListedUnopened) {
  QTemporaryDir dir;
  QByteArray png;
  QBuffer buffer(&png);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
  ASSERT_TRUE(QImage(4, 4, QImage::Format_RGB32).save(&buffer, "PNG"));
  // PNG bytes under names that say otherwise: read, both would be PNG images.
  for (const char* name : {"picture", "notes.txt"}) {
    QFile f(dir.filePath(name));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(png);
  }
  // No writer: opening it would block the dialog.
  const QString fifo = dir.filePath("pipe.png");
  ASSERT_EQ(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

  QFileDialog d;
  nv::ui::PrepareFileDialog(d, dir.path());
  EXPECT_EQ(d.iconProvider(), nv::ui::FileNameIconProvider());
  EXPECT_TRUE(d.testOption(QFileDialog::DontUseNativeDialog));
  EXPECT_TRUE(d.iconProvider()->options().testFlag(QAbstractFileIconProvider::DontUseCustomDirectoryIcons));
  d.setFilter(d.filter() | QDir::System);  // FIFOs listed too
  auto* model = d.findChild<QFileSystemModel*>();
  ASSERT_TRUE(model);
  d.show();
  const QMimeDatabase db;
  const std::pair<QString, const char*> cases[] = {
      {dir.filePath("picture"), "application/octet-stream"},
      {dir.filePath("notes.txt"), "text/plain"},
      {fifo, "inode/fifo"},
  };
  for (const auto& [path, mime] : cases) {
    SCOPED_TRACE(path.toStdString());
    const QModelIndex index = model->index(path);
    ASSERT_TRUE(index.isValid());
    // The type is filled in once the dialog's listing of the folder is in.
    QDeadlineTimer deadline(20000);
    while (model->type(index).isEmpty() && !deadline.hasExpired()) {
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
      QThread::msleep(5);
    }
    EXPECT_EQ(model->type(index), db.mimeTypeForName(mime).comment());
    EXPECT_FALSE(model->fileIcon(index).isNull());
  }
}
