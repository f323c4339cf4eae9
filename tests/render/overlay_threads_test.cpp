// The editor's preview and a worker applying edits to all slides compose at
// the same time: each call must work on its own pictures. This program runs
// in the ThreadSanitizer set, so its layers stay simple and small: Qt's
// raster engine hands large scaled images, clipped drawing and wide strokes
// to its own thread pool, whose futex hand-offs the sanitizer cannot see.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Quill/render/slidecompose.h"
#include "overlay_fixtures.h"

namespace quill {
namespace {

TEST(OverlayThreads, CompositionsOnSeveralThreadsShareNothing) {
  test::PictureFolder files;
  PictureOverlayItem p;
  p.FileName = files.Png("p.png", test::Solid(30, 30, Qt::green));
  p.Left = p.Top = 10;
  p.Shape = osRectangle;
  p.FrameWidth = 0;
  const QString pictures = WritePictureOverlays({p});
  TextOverlayItem t;
  t.Text = QStringLiteral("并行 text");
  t.Left = 20;
  t.Top = 40;
  t.FontName = "Noto Sans CJK SC";
  t.FontSize = 14;
  t.FromColor = nv::clWhite;
  t.ToColor = nv::clRed;
  const QString texts = WriteTextOverlays({t});
  QImage edge(4, 4, QImage::Format_ARGB32);
  edge.fill(Qt::transparent);
  edge.setPixel(0, 0, qRgba(255, 255, 0, 255));
  const QString border = files.Png("edge.png", edge);
  const QImage source = test::Solid(90, 60, Qt::black);
  QImage expected;
  ASSERT_TRUE(ComposeEditorOverlays(expected, source, emPhoto, border, true, pictures, texts, 1.0));
  ASSERT_NE(expected, source);

  std::vector<QImage> results(4);
  std::vector<std::thread> threads;
  for (QImage& out : results)
    threads.emplace_back([&, target = &out] {
      for (int i = 0; i < 5; ++i)
        ComposeEditorOverlays(*target, source, emPhoto, border, true, pictures, texts, 1.0);
    });
  for (std::thread& th : threads) th.join();
  for (const QImage& out : results) EXPECT_EQ(out, expected);
}

}  // namespace
}  // namespace quill
