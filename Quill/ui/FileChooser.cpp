/*
 * Converts pipe-separated filter pairs into Qt dialog filters and runs the open dialog behind the
 * interface, keeping only the chosen paths that NotAFileMessage accepts and reporting the rest
 * once through the refuse callback.
 */
#include "Quill/ui/FileChooser.h"

#include <QFileDialog>

#include "Quill/core/Languages.h"
#include "platform/ui/filedialog.h"

namespace quill {

QString QtFileFilter(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  // A trailing name without its pattern half is dropped because i + 1 must be in range, so
  // "Pictures|*.jpg|Odd" yields only the first pair.
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const int paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0) name = name.left(paren);
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      // Each pattern enters as written, lower-cased and upper-cased, with duplicates skipped:
      // "*.Jpg" gives "*.Jpg *.jpg *.JPG", and "*.jpg" gives "*.jpg *.JPG".
      for (const QString& v : {p, p.toLower(), p.toUpper()})
        if (!patterns.contains(v)) patterns << v;
    }
    if (!patterns.isEmpty()) filters << name.trimmed() + " (" + patterns.join(QLatin1Char(' ')) + ")";
  }
  return filters.join(QStringLiteral(";;"));
}

QStringList TFileDialogs::OpenFiles(const QString& title, const QString& folder, const QString& filter,
                                    bool multi) {
  QFileDialog dlg(owner_, title, QString(), filter);
  nv::ui::PrepareFileDialog(dlg, folder);
  dlg.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::ReadOnly, false);
  dlg.setObjectName(QStringLiteral("OpenDialog"));
  if (dlg.exec() != QDialog::Accepted) return {};
  // The dialog takes any name typed in that exists: a device or a FIFO would
  // be read without end (or block) by the loaders.
  QStringList files, refused;
  for (const QString& f : dlg.selectedFiles()) {
    const QString why = NotAFileMessage(f);
    if (why.isEmpty()) files << f;
    else refused << why;
  }
  if (!refused.isEmpty() && refuse_) refuse_(refused.join(QLatin1Char('\n')));
  return files;
}

}  // namespace quill
