#include "Quill/ui/FileChooser.h"

#include <QFileDialog>
#include <QFileInfo>

namespace quill {

QString QtFileFilter(const QString& pairs) {
  const QStringList parts = pairs.split(QLatin1Char('|'));
  QStringList filters;
  for (int i = 0; i + 1 < parts.size(); i += 2) {
    QString name = parts[i];
    const int paren = name.indexOf(QLatin1Char('('));
    if (paren >= 0) name = name.left(paren);
    QStringList patterns;
    for (const QString& p : parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
      for (const QString& v : {p, p.toLower(), p.toUpper()})
        if (!patterns.contains(v)) patterns << v;
    }
    if (!patterns.isEmpty()) filters << name.trimmed() + " (" + patterns.join(QLatin1Char(' ')) + ")";
  }
  return filters.join(QStringLiteral(";;"));
}

QStringList TFileDialogs::OpenFiles(const QString& title, const QString& folder, const QString& filter,
                                    bool multi) {
  QFileDialog dlg(owner_, title, folder, filter);
  dlg.setFileMode(multi ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
  dlg.setOption(QFileDialog::ReadOnly, false);
  dlg.setObjectName(QStringLiteral("OpenDialog"));
  if (dlg.exec() != QDialog::Accepted) return {};
  QStringList files;
  for (const QString& f : dlg.selectedFiles())
    if (QFileInfo(f).isFile()) files << f;
  return files;
}

}  // namespace quill
