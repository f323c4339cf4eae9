/*
 * Encodes pictures as GIF89a bytes. Each picture is converted to 32-bit RGB, mapped by Quantize to
 * indexes into a fixed cube of 6 x 7 x 6 colours, and packed by Compress, which looks strings up
 * in TTable and hands codes to TCodeWriter to be split into length-prefixed sub-blocks. Header
 * writes the screen descriptor and the cube as the global colour table, so every picture and frame
 * shares it and none carries its own. The Save functions check the size with Writable before any
 * bytes are built.
 */
#include "platform/gfx/gifwriter.h"

#include "platform/base/savefile.h"

#include <algorithm>
#include <array>
#include <vector>

namespace nv {

namespace {

// 6 levels of red, 7 of green, 6 of blue.
constexpr int kR = 6, kG = 7, kB = 6;

// Level rounds v in 0..255 to the nearest of n levels and Value maps a level back; e.g. v = 200, n
// = 6: (1000 + 127) / 255 = 4, and Value(4, 6) = 204, an error of -4.
int Level(int v, int n) { return (v * (n - 1) + 127) / 255; }
int Value(int l, int n) { return l * 255 / (n - 1); }

// Palette indexes of the picture, with Floyd-Steinberg error diffusion or
// without (the nearest colours).
std::vector<uint8_t> Quantize(const QImage& img, bool diffuse) {
  const int w = img.width(), h = img.height();
  std::vector<uint8_t> out(size_t(w) * h);
  // err holds the errors carried into the current row, next those for the row below, both in
  // sixteenths and shifted by one, so index x + 1 is column x and the neighbours x - 1 and x + 1
  // stay in range.
  std::vector<std::array<int, 3>> err(size_t(w) + 2), next(size_t(w) + 2);
  for (int y = 0; y < h; ++y) {
    std::fill(next.begin(), next.end(), std::array<int, 3>{0, 0, 0});
    const auto* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
    for (int x = 0; x < w; ++x) {
      // The pixel plus the error carried to it, clamped back to 0..255 before it is quantised.
      const int c[3] = {std::clamp(qRed(line[x]) + err[x + 1][0] / 16, 0, 255),
                        std::clamp(qGreen(line[x]) + err[x + 1][1] / 16, 0, 255),
                        std::clamp(qBlue(line[x]) + err[x + 1][2] / 16, 0, 255)};
      const int lr = Level(c[0], kR), lg = Level(c[1], kG), lb = Level(c[2], kB);
      // Index r * 42 + g * 6 + b; the largest is 5 * 42 + 6 * 6 + 5 = 251, so 252 palette entries
      // are used.
      out[size_t(y) * w + x] = uint8_t(lr * kG * kB + lg * kB + lb);
      if (!diffuse) continue;
      const int e[3] = {c[0] - Value(lr, kR), c[1] - Value(lg, kG), c[2] - Value(lb, kB)};
      for (int i = 0; i < 3; ++i) {
        // Floyd-Steinberg weights in sixteenths: 7 to the right, 3 below-left, 5 below and 1
        // below-right.
        err[x + 2][i] += e[i] * 7;
        next[x][i] += e[i] * 3;
        next[x + 1][i] += e[i] * 5;
        next[x + 2][i] += e[i];
      }
    }
    // The errors gathered for the row below become current; the old row is cleared at the top of
    // the next pass.
    std::swap(err, next);
  }
  return out;
}

// LZW codes packed least significant bit first, in sub-blocks.
class TCodeWriter {
 public:
  explicit TCodeWriter(QByteArray& out) : out_(out) {}
  // Appends size bits above those pending; fewer than 8 bits remain after each call and codes have
  // at most 12 bits, so 32 bits hold them.
  void Put(int code, int size) {
    bits_ |= uint32_t(code) << nbits_;
    nbits_ += size;
    while (nbits_ >= 8) {
      Byte(uint8_t(bits_ & 0xFF));
      bits_ >>= 8;
      nbits_ -= 8;
    }
  }
  // Pads the last partial byte with zeros, writes any partial sub-block, then the zero-length
  // block that ends the data.
  void Finish() {
    if (nbits_ > 0) Byte(uint8_t(bits_ & 0xFF));
    if (!block_.isEmpty()) Flush();
    out_.append('\0');
  }

 private:
  void Byte(uint8_t b) {
    block_.append(char(b));
    // A sub-block holds at most 255 bytes, as its single length byte counts them.
    if (block_.size() == 255) Flush();
  }
  void Flush() {
    out_.append(char(block_.size()));
    out_.append(block_);
    block_.clear();
  }
  QByteArray& out_;
  QByteArray block_;
  uint32_t bits_ = 0;
  int nbits_ = 0;
};

// The string table: (prefix code, next index) -> code, open addressing.
class TTable {
 public:
  TTable() : keys_(kSize), codes_(kSize) { Clear(); }
  void Clear() { std::fill(keys_.begin(), keys_.end(), -1); }
  // Linear probing: an empty slot ends the search, and one always exists since fewer than 4096
  // keys share 9973 slots. Prefixes stay below 4096, so a key fits in 20 bits.
  int Find(int prefix, int c) const {
    const int key = (prefix << 8) | c;
    for (size_t i = Slot(key);; i = (i + 1) % kSize) {
      if (keys_[i] == -1) return -1;
      if (keys_[i] == key) return codes_[i];
    }
  }
  void Add(int prefix, int c, int code) {
    const int key = (prefix << 8) | c;
    size_t i = Slot(key);
    while (keys_[i] != -1) i = (i + 1) % kSize;
    keys_[i] = key;
    // Codes stay below 4096, so int16_t holds them.
    codes_[i] = int16_t(code);
  }

 private:
  static constexpr size_t kSize = 9973;  // prime, more than twice the 4096 codes
  static size_t Slot(int key) { return (uint32_t(key) * 2654435761u) % kSize; }
  std::vector<int> keys_;
  std::vector<int16_t> codes_;
};

void Compress(const std::vector<uint8_t>& px, QByteArray& out) {
  // Codes 256 and 257 are clear and end, so the first string code assigned is 258 and codes start
  // 9 bits wide.
  constexpr int kMin = 8, kClear = 1 << kMin, kEnd = kClear + 1;
  out.append(char(kMin));
  TCodeWriter wr(out);
  TTable table;
  int size = kMin + 1, max = kEnd;
  wr.Put(kClear, size);
  // cur is the code of the longest string of pixels found in the table so far; -1 before the first
  // pixel.
  int cur = -1;
  for (const uint8_t c : px) {
    if (cur < 0) {
      cur = c;
      continue;
    }
    const int found = table.Find(cur, c);
    if (found >= 0) {
      cur = found;
      continue;
    }
    // The longer string is unknown: emit the known prefix and record prefix plus pixel as the next
    // code.
    wr.Put(cur, size);
    table.Add(cur, c, ++max);
    // The width grows once the last assigned code needs it; e.g. at size 9, assigning code 512
    // makes further codes 10 bits wide.
    if (max >= (1 << size)) ++size;
    // At 4095 the 12-bit space is full: a clear code, written at the current width, restarts the
    // table and the width at 9 bits.
    if (max == 4095) {
      wr.Put(kClear, size);
      table.Clear();
      size = kMin + 1;
      max = kEnd;
    }
    cur = c;
  }
  // With no pixels only the clear and end codes are written.
  if (cur >= 0) wr.Put(cur, size);
  wr.Put(kEnd, size);
  wr.Finish();
}

// Little-endian 16-bit value, the byte order of every GIF field.
void Word(QByteArray& b, int v) {
  b.append(char(v & 0xFF));
  b.append(char((v >> 8) & 0xFF));
}

// The header: the screen size and the fixed palette as the global table.
void Header(QByteArray& b, QSize size) {
  b.append("GIF89a");
  Word(b, size.width());
  Word(b, size.height());
  b.append(char(0xF7));  // global table of 256 colours, 8 bits per primary
  // Background colour index 0 and no pixel aspect ratio.
  b.append('\0');
  b.append('\0');
  for (int i = 0; i < 256; ++i) {
    const int r = i / (kG * kB), g = (i / kB) % kG, bl = i % kB;
    // Indexes past the 252 cube colours are black, completing the 256-entry table the flags
    // announce.
    const bool used = i < kR * kG * kB;
    b.append(char(used ? Value(r, kR) : 0));
    b.append(char(used ? Value(g, kG) : 0));
    b.append(char(used ? Value(bl, kB) : 0));
  }
}

// One picture covering the screen (in RGB32).
void Image(QByteArray& b, const QImage& img, bool diffuse) {
  // Image descriptor at (0, 0) with the picture's size; the zero flags byte means no local colour
  // table and no interlacing, so the global palette applies.
  b.append(',');
  Word(b, 0);
  Word(b, 0);
  Word(b, img.width());
  Word(b, img.height());
  b.append('\0');
  Compress(Quantize(img, diffuse), b);
}

bool Writable(QSize size, const QString& fileName, QString* error) {
  if (size.isEmpty()) {
    if (error) *error = QStringLiteral("No picture");
    return false;
  }
  // The format keeps each side in 16 bits.
  if (size.width() > 0xFFFF || size.height() > 0xFFFF) {
    if (error)
      *error = QStringLiteral("%1: a GIF picture is at most 65535 pixels wide and high").arg(fileName);
    return false;
  }
  return true;
}

}  // namespace

QByteArray GifBytes(const QImage& image) {
  // RGB32 so that Quantize can read every scan line as QRgb values.
  const QImage img = image.convertToFormat(QImage::Format_RGB32);
  QByteArray b;
  Header(b, img.size());
  Image(b, img, true);
  b.append(';');
  return b;
}

QByteArray GifAnimationBytes(const std::vector<TGifFrame>& frames) {
  if (frames.empty()) return {};
  const QSize size = frames.front().Image.size();
  QByteArray b;
  Header(b, size);
  b.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loops for ever
  for (const TGifFrame& f : frames) {
    // Graphic control: the frame stays under the next one, for its delay.
    b.append("\x21\xF9\x04\x04", 4);
    Word(b, std::clamp(f.DelayCs, 0, 0xFFFF));
    b.append('\0');
    b.append('\0');
    QImage img = f.Image.convertToFormat(QImage::Format_RGB32);
    // A frame of another size is stretched to the first one's, without keeping its proportions.
    if (img.size() != size) img = img.scaled(size);
    // The nearest colours: diffused errors would shimmer from frame to frame
    // (and weigh several times as much).
    Image(b, img, false);
  }
  b.append(';');
  return b;
}

bool SaveGif(const QImage& image, const QString& fileName, QString* error) {
  if (!Writable(image.size(), fileName, error)) return false;
  return SaveFileWhole(fileName, GifBytes(image), error);
}

bool SaveGifAnimation(const std::vector<TGifFrame>& frames, const QString& fileName, QString* error) {
  // An empty list gives an invalid size, which Writable reports as no picture.
  if (!Writable(frames.empty() ? QSize() : frames.front().Image.size(), fileName, error)) return false;
  return SaveFileWhole(fileName, GifAnimationBytes(frames), error);
}

}  // namespace nv
