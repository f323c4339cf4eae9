/*
 * Tests colours stored as one integer with red in the low byte: their conversion to and from
 * QColor and to and from stored text. It also checks CRC-32 over a buffer, over a buffer fed in
 * pieces, and over a file.
 */
#include "platform/base/color.h"
#include "platform/base/crc32.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

TEST(Color, TColorAndQColor) {
  struct {
    nv::TColor c;
    QColor q;
  } cases[] = {
      {255, QColor(255, 0, 0)},  // 0x0000FF is red
      {16777215, QColor(255, 255, 255)},
      {0x800000, QColor(0, 0, 128)},  // navy
      {0x123456, QColor(0x56, 0x34, 0x12)},
      {nv::clBtnFace, QColor(212, 208, 200)},  // a system colour
      {nv::clNone, QColor(0, 0, 0)},
  };
  // System colours such as clBtnFace resolve to fixed RGB values, and clNone comes out black.
  for (auto& c : cases) EXPECT_EQ(nv::TColorToQColor(c.c), c.q) << c.c;
  // Alpha is dropped: a QColor with alpha 10 still maps to 0x123456.
  EXPECT_EQ(nv::QColorToTColor(QColor(0x56, 0x34, 0x12, 10)), 0x123456);
  EXPECT_EQ(nv::ColorToRGB(nv::clWindow), 0xFFFFFF);
}

TEST(Color, StoredTexts) {
  // Colours are stored as decimal text, and system colours are negative, so clBtnFace is written
  // "-2147483633".
  EXPECT_EQ(nv::ColorToString(16737843), "16737843");
  EXPECT_EQ(nv::ColorToString(nv::clBtnFace), "-2147483633");
  struct {
    const char* text;
    bool ok;
    nv::TColor c;
  } cases[] = {
      {"255", true, 255},
      {"-2147483633", true, nv::clBtnFace},
      {"$00FF6633", true, 0xFF6633},
      {"0x80", true, 0x80},
      {"clRed", true, 0x0000FF},
      {"CLNAVY", true, 0x800000},
      {" clWhite ", true, 0xFFFFFF},
      {"red", false, 0},
      {"", false, 0},
      {"12.5", false, 0},
  };
  // Accepted forms are decimal, $ or 0x hex, and cl names in any case with surrounding blanks
  // trimmed. Plain "red", empty text and fractions fail. v is only compared when parsing succeeds.
  for (auto& c : cases) {
    nv::TColor v = -1;
    EXPECT_EQ(nv::TryStringToColor(c.text, &v), c.ok) << c.text;
    if (c.ok) {
      EXPECT_EQ(v, c.c) << c.text;
    }
  }
  // When parsing fails, StringToColor returns the given default, 128 here.
  EXPECT_EQ(nv::StringToColor("junk", 128), 128);
}

TEST(Crc32, BufferAndFile) {
  // 0xCBF43926 is the standard CRC-32 check value for "123456789", and empty input gives 0.
  EXPECT_EQ(nv::Crc32("123456789"), 0xCBF43926u);
  EXPECT_EQ(nv::Crc32(QByteArray()), 0u);
  // Running CRC over pieces equals the CRC of the whole.
  QByteArray big(300000, Qt::Uninitialized);
  // i*7 alone repeats every 256 bytes; adding i>>9 shifts the pattern every 512 bytes, so the
  // pieces differ.
  for (int i = 0; i < big.size(); ++i) big[i] = char(i * 7 + (i >> 9));
  // Crc32Update is seeded with 0, the CRC of nothing, and its result is fed back in. A split after
  // 1000 bytes must match Crc32 over the whole buffer.
  uint32_t run = nv::Crc32Update(0, big.constData(), 1000);
  run = nv::Crc32Update(run, big.constData() + 1000, size_t(big.size() - 1000));
  EXPECT_EQ(run, nv::Crc32(big));

  QTemporaryDir dir;
  const QString path = dir.filePath("data.bin");
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(big);
  f.close();
  uint32_t crc = 0;
  QString err;
  ASSERT_TRUE(nv::FileCrc32(path, &crc, &err)) << err.toStdString();
  EXPECT_EQ(crc, nv::Crc32(big));
  // A missing file fails, and the error text names the path.
  EXPECT_FALSE(nv::FileCrc32(dir.filePath("missing"), &crc, &err));
  EXPECT_TRUE(err.contains("missing"));
}

}  // namespace
