#pragma once
// The open-file dialogs of the adding commands, behind an interface tests
// replace, and the filters written as the programs write them.
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace quill {

class IQuillFiles {
 public:
  virtual ~IQuillFiles() = default;
  // The chosen existing files, in the dialog's order; empty after Cancel.
  // `filter` is a dialog filter as QFileDialog takes it.
  virtual QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter,
                                bool multi) = 0;
};

// "Name (*.a;*.b)|*.a;*.b|..." pairs -> "Name (*.a *.b);;...". Each pattern
// also matches its other case, since the patterns are written in one case
// and file names on Linux keep theirs.
QString QtFileFilter(const QString& pairs);

// The dialogs themselves. A chosen device, FIFO or socket is left out and
// said through `refuse`, once per dialog, with one line per file.
class TFileDialogs : public IQuillFiles {
 public:
  TFileDialogs(QWidget* owner, std::function<void(const QString&)> refuse)
      : owner_(owner), refuse_(std::move(refuse)) {}
  QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter,
                        bool multi) override;

 private:
  QWidget* owner_;
  std::function<void(const QString&)> refuse_;
};

}  // namespace quill
