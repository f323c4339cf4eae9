/*
 * Implements TBitmap, whose pixels live in a QImage stored upside down, so the QImage's first row
 * is the picture's bottom row. A picture also keeps a handle, a stretch mode and its own copy of a
 * clip region. Copies share the image data and take a fresh handle. A move carries the handle over
 * and gives the moved-from object a new one. The QImage conversions flip rows, and BeginPaint
 * makes a painter draw upright.
 */
#include "platform/gfx/bitmap.h"
#include "platform/gfx/region.h"
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <atomic>
#include <cstring>

namespace nv {
namespace {
// One counter serves every picture; relaxed ordering is enough because only distinct values
// matter.
std::atomic<uint32_t> g_nextHandle{0x1001};
uint32_t NewHandle() { return g_nextHandle.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

TRect Intersect(const TRect& a, const TRect& b) {
  TRect r{std::max(a.Left, b.Left), std::max(a.Top, b.Top), std::min(a.Right, b.Right),
          std::min(a.Bottom, b.Bottom)};
  // Rectangles that do not overlap give the all-zero rectangle: {0,0,5,5} and {10,10,20,20} give
  // {10,10,5,5}, which is empty.
  if (r.IsEmpty()) return TRect{};
  return r;
}

TBitmap::TBitmap() : handle_(NewHandle()) {}

TBitmap::TBitmap(int width, int height) : handle_(NewHandle()) { SetSize(width, height); }

TBitmap::TBitmap(const TBitmap& other) : handle_(NewHandle()) { Assign(other); }

TBitmap& TBitmap::operator=(const TBitmap& other) {
  if (this != &other) Assign(other);
  return *this;
}

TBitmap::TBitmap(TBitmap&& other) noexcept
    : img_(std::move(other.img_)),
      w_(other.w_),
      h_(other.h_),
      handle_(other.handle_),
      stretchMode_(other.stretchMode_),
      clip_(other.clip_) {
  // The moved-from object drops the clip pointer so only one destructor deletes it, and takes a
  // new handle so the two objects do not share one.
  other.clip_ = nullptr;
  other.w_ = other.h_ = 0;
  other.img_ = QImage();
  other.handle_ = NewHandle();
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
  if (this != &other) {
    // The clip this object owns is freed before it takes the other's pointer.
    delete clip_;
    img_ = std::move(other.img_);
    w_ = other.w_;
    h_ = other.h_;
    handle_ = other.handle_;
    stretchMode_ = other.stretchMode_;
    clip_ = other.clip_;
    other.clip_ = nullptr;
    other.w_ = other.h_ = 0;
    other.img_ = QImage();
    other.handle_ = NewHandle();
  }
  return *this;
}

TBitmap::~TBitmap() { delete clip_; }

void TBitmap::SetSize(int width, int height) {
  if (width <= 0 || height <= 0) {
    img_ = QImage();
    w_ = h_ = 0;
    return;
  }
  // The image is reallocated only on a size change or a null image; otherwise the memset below
  // clears the existing memory.
  if (width != w_ || height != h_ || img_.isNull()) {
    img_ = QImage(width, height, QImage::Format_ARGB32);
    w_ = width;
    h_ = height;
  }
  // QImage yields a null image when it cannot allocate.
  if (img_.isNull()) {  // out of memory: stay an empty picture
    w_ = h_ = 0;
    return;
  }
  std::memset(img_.bits(), 0, size_t(img_.sizeInBytes()));
}

void TBitmap::Assign(const TBitmap& other) {
  if (this == &other) return;
  // Stretch mode and clip region are not taken over.
  img_ = other.img_;  // shared until written; Pixels() detaches
  w_ = other.w_;
  h_ = other.h_;
}

uint32_t* TBitmap::Pixels() {
  if (img_.isNull()) return nullptr;
  return reinterpret_cast<uint32_t*>(img_.bits());
}

const uint32_t* TBitmap::Pixels() const {
  if (img_.isNull()) return nullptr;
  return reinterpret_cast<const uint32_t*>(img_.constBits());
}

void TBitmap::Fill(uint32_t bgra) {
  uint32_t* p = Pixels();
  if (!p) return;
  // The size_t product keeps large pictures from overflowing int.
  std::fill(p, p + size_t(w_) * size_t(h_), bgra);
}

void TBitmap::FillRect(const TRect& r, uint32_t bgra) {
  TRect c = Intersect(r, TRect{0, 0, w_, h_});
  if (c.IsEmpty()) return;
  if (!clip_) {
    for (int y = c.Top; y < c.Bottom; ++y) std::fill(ScanLine(y) + c.Left, ScanLine(y) + c.Right, bgra);
    return;
  }
  // Each clip band's rows are cut to c's rows, and each span to c's columns.
  for (const TRegion::Band& b : clip_->Bands()) {
    int y0 = std::max(b.Top, c.Top), y1 = std::min(b.Bottom, c.Bottom);
    for (int y = y0; y < y1; ++y)
      for (const TRegion::Span& s : b.Spans) {
        int x0 = std::max(s.X0, c.Left), x1 = std::min(s.X1, c.Right);
        if (x0 < x1) std::fill(ScanLine(y) + x0, ScanLine(y) + x1, bgra);
      }
  }
}

void TBitmap::SetClipRegion(const TRegion* region) {
  if (region == clip_) return;
  // The copy is made before the old region is freed.
  TRegion* copy = region ? new TRegion(*region) : nullptr;
  delete clip_;
  clip_ = copy;
}

QImage TBitmap::ToQImage(bool opaque) const {
  if (img_.isNull()) return QImage();
  QImage out = img_.mirrored(false, true);
  if (opaque) {
    // Every fourth byte is set to 0xFF, and the image is then relabelled RGB32 without converting
    // it.
    out = out.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < out.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(out.scanLine(y));
      for (int x = 0; x < out.width(); ++x) row[x] |= 0xFF000000u;
    }
    out.reinterpretAsFormat(QImage::Format_RGB32);
  }
  return out;
}

TBitmap TBitmap::FromQImage(const QImage& image) {
  TBitmap b;
  if (image.isNull()) return b;
  const bool alpha = image.hasAlphaChannel();
  QImage conv = image.convertToFormat(alpha ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  if (conv.isNull()) return b;
  conv = conv.mirrored(false, true);
  // Converting to RGB32 writes 0xFF into the fourth byte; it is cleared to 0 here so a picture
  // without alpha stores 0.
  if (!alpha) {
    for (int y = 0; y < conv.height(); ++y) {
      auto* row = reinterpret_cast<uint32_t*>(conv.scanLine(y));
      for (int x = 0; x < conv.width(); ++x) row[x] &= 0x00FFFFFFu;
    }
  }
  conv.reinterpretAsFormat(QImage::Format_ARGB32);
  b.img_ = conv;
  b.w_ = conv.width();
  b.h_ = conv.height();
  return b;
}

bool TBitmap::BeginPaint(QPainter& painter) {
  if (img_.isNull()) return false;
  // Detaching keeps painting from writing into pixels still shared with another picture through
  // Assign.
  img_.detach();
  if (!painter.begin(&img_)) return false;
  // The transform maps y to h_ - y. With h_ = 10, picture row 0 (y from 0 to 1) lands on image row
  // 9.
  painter.setTransform(QTransform(1, 0, 0, -1, 0, h_));
  return true;
}

}  // namespace nv
