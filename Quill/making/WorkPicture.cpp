#include "Quill/making/WorkPicture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/render/slidecompose.h"

namespace quill {

QString WorkPicturePath(const QString& dataFolder, const QString& id) {
  static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_-]+$"));
  if (!safe.match(id).hasMatch()) return {};
  QString folder = dataFolder;
  if (!folder.isEmpty() && !folder.endsWith('/')) folder += '/';
  return folder + QStringLiteral("Temp/") + id + QStringLiteral(".jpg");
}

bool RenderWorkPicture(TMyRec& rec, const QString& dataFolder, QStringList* reports, const TRenderWarn& warn,
                       QImage* rendered) {
  const auto report = [reports](const QString& text) {
    if (reports) reports->append(text);
  };
  const QString path = WorkPicturePath(dataFolder, rec.Id);
  if (path.isEmpty()) {
    report(lang::Messages_BadSlideId.arg(rec.Id));
    return false;
  }
  const QImage source = ReadCappedPicture(rec.OriginalImageFileName, reports);
  if (source.isNull()) return false;

  // The crop is given on the capped picture; an empty rectangle is no crop.
  TCrop crop;
  crop.Enabled = rec.CutImageMode >= 0 && rec.CutWidth >= 1 && rec.CutHeight >= 1;
  crop.X = rec.CutX;
  crop.Y = rec.CutY;
  crop.W = rec.CutWidth;
  crop.H = rec.CutHeight;
  // A picture within the size cap and not cropped is its own working
  // picture: drawing it again at its size would cost as much as reading it.
  const QImage work = !crop.Enabled && CapSize(source.size()).Size == source.size()
                          ? source.convertToFormat(QImage::Format_RGB32)
                          : GetBitmap(source, QString(), crop, 0, QSize(), reports).ToQImage(true);
  QImage out;
  const bool edited = ApplySlideEdits(out, work, rec, warn) || crop.Enabled;

  if (edited) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
      report(lang::Messages_FolderOfNotMade.arg(path));
      return false;
    }
    // Written beside and renamed, so a failed write leaves the old picture.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) ||
        !out.convertToFormat(QImage::Format_RGB32).save(&file, "JPG", 100) || !file.commit()) {
      report(lang::Messages_WorkPictureNotWritten.arg(path));
      return false;
    }
    rec.ImageFileName = path;
  } else {
    rec.ImageFileName = rec.OriginalImageFileName;
    QFile::remove(path);  // a failed deletion of an old picture is harmless
  }
  rec.beEdited = edited;
  rec.ImageSizeW = out.width();
  rec.ImageSizeH = out.height();
  if (rendered) *rendered = out;
  return true;
}

}  // namespace quill
