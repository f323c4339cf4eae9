/*
 * Grid geometry and loader scheduling with no widgets, plus thumbnail makers that use only QImage,
 * QPainter and the platform decoders so the loader threads can call them. The geometry shares
 * kGridCell and kGridMargin with the panel, and GetNewLocationIndex maps a dragged corner to a
 * drop slot. A load of n files is cut into batches of LoaderBatchSize files; loader slot s runs
 * batch s, then s + loaders, and so on, each next batch found by NextLoaderBatch, and LoaderPlan
 * lists those chains.
 */
#include "Quill/editors/ImageListPlan.h"

#include <QFileInfo>
#include <QPainter>
#include <algorithm>

#include "Quill/lists/SlideOps.h"
#include "platform/gfx/picturefile.h"
#include "platform/media/decoder.h"
#include "platform/media/mediainfo.h"

namespace quill {

// At least one column, even for a panel narrower than a cell.
int GridColumns(int panelWidth) { return std::max(1, (panelWidth - kGridMargin) / kGridCell); }
// Slot 6 with 4 columns sits at (204, 104).
int SlotLeft(int slot, int columns) { return slot % columns * kGridCell + kGridMargin; }
int SlotTop(int slot, int columns) { return slot / columns * kGridCell + kGridMargin; }

int GetNewLocationIndex(int x, int y, int columns, int total, int selected) {
  const int c = std::max(1, columns);
  const int last = total - 1;
  if (last < 0) return -1;
  // Corner coordinates are taken 2 pixels in, and the cell found is clamped to the last slot.
  const int col = x < 3 ? 0 : (x - 2) / kGridCell;
  const int row = y < 3 ? 0 : (y - 2) / kGridCell;
  const int s = std::min(col + c * row, last);
  // Default: in the lower half of a cell the target is past the slot below, s + c + 1; the upper
  // half targets s + 1.
  int t = s + c + 1;
  if (x >= 2 && y >= 2) {
    if (y < SlotTop(s, c) + 50) t = s + 1;
  } else if (x >= 2) {
    t = s + 1;
  } else if (y < 2) {
    t = 0;
  } else {
    t = y < SlotTop(s, c) + 50 ? s : s + c;
  }
  // The dragged slot leaves its place first, so a target after it shifts down by one: slot 6 aimed
  // at 7 lands at 6.
  if (selected < t) --t;
  return std::min(last, t);
}

// Up to four loaders, one per file below that, none for an empty load.
int LoaderSlots(int n) { return n > kMaxLoaders ? kMaxLoaders : std::max(0, n); }
// Ten files give batches of min(10 / 4, 4) = 2; a hundred files give 4; four or fewer give 1.
int LoaderBatchSize(int n) { return n > kMaxLoaders ? std::min(n / kMaxLoaders, kMaxLoaders) : 1; }

bool NextLoaderBatch(int n, int number, TLoaderBatch* next) {
  const int loaders = LoaderSlots(n), b = LoaderBatchSize(n);
  // The batch after `number` is number + loaders, on the same slot; the last is cut at file n - 1.
  // For n = 10 (batches of 2), batch 0 is followed by batch 4 (files 8 to 9) on slot 0, and batch
  // 1 has no successor.
  const int k = number + loaders;
  if (loaders == 0 || k * b >= n) return false;
  *next = {k * b, std::min(n - 1, (k + 1) * b - 1), number % loaders, k};
  return true;
}

QList<QList<TLoaderBatch>> LoaderPlan(int n) {
  QList<QList<TLoaderBatch>> plan;
  const int b = LoaderBatchSize(n);
  for (int k = 0; k < LoaderSlots(n); ++k) {
    // Each slot starts with its own first batch and follows its chain until NextLoaderBatch
    // refuses.
    QList<TLoaderBatch> slot{{b * k, b * (k + 1) - 1, k, k}};
    TLoaderBatch next;
    while (NextLoaderBatch(n, slot.last().number, &next)) slot.append(next);
    plan.append(slot);
  }
  return plan;
}

namespace {
// At most 192 pixels on the longer side, halves rounded up.
QSize FitInto192(QSize s) {
  // 4000 x 3000 becomes 192 x 144.
  const int longer = std::max(s.width(), s.height());
  if (longer <= 192 || longer <= 0) return s;
  return QSize(std::max(1, int(s.width() * 192.0 / longer + 0.5)),
               std::max(1, int(s.height() * 192.0 / longer + 0.5)));
}

void Outline(QPainter& p) {
  p.setPen(QColor(0, 0, 0, 200));
  p.setBrush(Qt::NoBrush);
  p.drawRect(0, 0, kThumbSize - 1, kThumbSize - 1);
}

void DrawCentredSquare(QPainter& p, const QImage& picture) {
  const int w = picture.width(), h = picture.height();
  const int side = std::min(w, h);
  // The middle square of the longer side: from 192 x 144 it takes x 24 to 167, then scales that to
  // 96 x 96.
  const QRect src(w > h ? (w - h) / 2 : 0, h > w ? (h - w) / 2 : 0, side, side);
  p.setRenderHint(QPainter::SmoothPixmapTransform);
  p.drawImage(QRect(0, 0, kThumbSize, kThumbSize), picture, src);
}

QString SizeText(QSize s) { return QStringLiteral("%1*%2").arg(s.width()).arg(s.height()); }
}  // namespace

QImage SquareThumbnail(const QImage& picture, const QImage& alphaBg) {
  QImage out(kThumbSize, kThumbSize, QImage::Format_ARGB32_Premultiplied);
  // The white base shows under transparent pictures when no alphaBg is given; alphaBg is drawn
  // only under pictures with an alpha channel.
  out.fill(Qt::white);
  QPainter p(&out);
  if (picture.hasAlphaChannel() && !alphaBg.isNull()) p.drawImage(out.rect(), alphaBg);
  DrawCentredSquare(p, picture);
  Outline(p);
  return out;
}

TThumbnail MakePictureThumbnail(const QString& fileName, const QImage& alphaBg) {
  TThumbnail t;
  // The size from the file is asked first so the read can reduce the picture; when it is unknown
  // the full decode is scaled afterwards. SizeText always reports the source size, not the reduced
  // one.
  QSize size = nv::PictureFileSize(fileName);
  QImage picture = nv::ReadPictureFile(fileName, size.isValid() ? FitInto192(size) : QSize());
  if (picture.isNull()) return t;
  if (!size.isValid()) {
    size = picture.size();
    picture = picture.scaled(FitInto192(size), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  }
  t.SizeText = SizeText(size);
  t.Image = SquareThumbnail(picture, alphaBg);
  t.Ok = true;
  return t;
}

TThumbnail PictureThumbnail(const QImage& picture, const QImage& alphaBg) {
  TThumbnail t;
  if (picture.isNull()) return t;
  t.SizeText = SizeText(picture.size());
  t.Image = SquareThumbnail(
      picture.scaled(FitInto192(picture.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation), alphaBg);
  t.Ok = true;
  return t;
}

TThumbnail MakeVideoThumbnail(const QString& fileName, const QImage& badge) {
  TThumbnail t;
  QImage frame;
  nv::TFFDecoder decoder;
  // A clip that cannot be opened, decoded or copied to a frame returns a thumbnail that is not Ok.
  if (!decoder.LoadFile(fileName) || !decoder.Decode() || !decoder.CopyToBitmap(frame) || frame.isNull())
    return t;
  int64_t us = 0;
  nv::TMediaInfo mi;
  if (mi.Open(fileName)) {
    mi.Option(QStringLiteral("Complete"), QString());
    // The information's Duration is multiplied by 1000 into us, the unit DurationClock is given.
    us = int64_t(nv::MediaInfoFloat(mi.Get(nv::mskVideo, 0, QStringLiteral("Duration")), 0)) * 1000;
  }
  // A clip whose information gives no length shows the decoder's.
  if (us <= 0) us = std::max<int64_t>(0, decoder.Duration());
  // This returns not Ok even when a frame was decoded.
  if (mi.ReaderFailed()) {
    // A file the information reader stops on is named with the files that
    // cannot be read.
    t.ReaderMissing = mi.ReaderMissing();
    return t;
  }
  t.SizeText = SizeText(frame.size());
  const QImage fitted =
      frame.scaled(FitInto192(frame.size()), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  QImage out(kThumbSize, kThumbSize, QImage::Format_ARGB32_Premultiplied);
  out.fill(Qt::white);
  QPainter p(&out);
  DrawCentredSquare(p, fitted);
  // The badge, or a dark strip without one, covers the bottom 20 pixels, with the duration written
  // from x 30.
  if (!badge.isNull()) p.drawImage(QRect(0, 76, 96, 20), badge);
  else p.fillRect(QRect(0, 76, 96, 20), QColor(0, 0, 0, 150));
  QFont f(QStringLiteral("Microsoft Sans Serif"));
  f.setPointSize(10);
  f.setBold(true);
  p.setFont(f);
  p.setPen(Qt::white);
  p.drawText(QRect(30, 78, 66, 18), Qt::AlignLeft | Qt::AlignVCenter, DurationClock(us));
  Outline(p);
  p.end();
  t.Image = out;
  t.Ok = true;
  return t;
}

}  // namespace quill
