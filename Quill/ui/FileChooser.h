#pragma once
// The open-file dialogs of the adding commands, behind an interface tests
// replace, and the filters written as the programs write them.
#include <QString>
#include <QStringList>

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

class TFileDialogs : public IQuillFiles {
 public:
  explicit TFileDialogs(QWidget* owner) : owner_(owner) {}
  QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter,
                        bool multi) override;

 private:
  QWidget* owner_;
};

}  // namespace quill
