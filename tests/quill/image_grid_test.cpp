#include <gtest/gtest.h>

#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include "Quill/editors/ImageListPanel.h"
#include "Quill/editors/ImageListPlan.h"
#include "Quill/editors/ImageListUnit.h"
#include "tests/quill/quill_media_util.h"
#include "tests/quill/quill_test_util.h"

using namespace quill;

namespace {

TEST(QuillGridPlan, DropPositions) {
  // Five columns, twelve slots; (x, y) is the dragged thumbnail's corner.
  struct Case {
    int x, y, selected, expected;
  };
  const Case cases[] = {
      {204, 4, 0, 2},  // first thumbnail onto the third cell
      {4, 4, 2, 1},  // onto the first cell from slot 2: after it
      {4, 4, 0, 0},  // a click without movement stays
      {1, 1, 5, 0},  // top-left corner
      {1, 30, 5, 0},  // left edge, upper half of row 0: before slot 0
      {1, 80, 5, 5},  // left edge, lower half: the slot below
      {150, 1, 9, 2},  // top edge: after the cell
      {404, 104, 0, 9},  // row 1, last column, upper half
      {404, 160, 0, 11},  // lower half of that cell: a row further, clamped to the last
      {950, 950, 3, 11},  // far off: the last slot
  };
  for (const Case& c : cases)
    EXPECT_EQ(GetNewLocationIndex(c.x, c.y, 5, 12, c.selected), c.expected) << c.x << "," << c.y;
  EXPECT_EQ(GridColumns(504), 5);
  EXPECT_EQ(GridColumns(50), 1);
}

TEST(QuillGridPlan, LoaderBatches) {
  using B = TLoaderBatch;
  // Three files: three loaders of one file each.
  EXPECT_EQ(LoaderPlan(3), (QList<QList<B>>{{{0, 0, 0, 0}}, {{1, 1, 1, 1}}, {{2, 2, 2, 2}}}));
  // Ten files: batches of two, loader 0 also takes files 8 and 9.
  const QList<QList<B>> ten = LoaderPlan(10);
  ASSERT_EQ(ten.size(), 4);
  EXPECT_EQ(ten[0], (QList<B>{{0, 1, 0, 0}, {8, 9, 0, 4}}));
  EXPECT_EQ(ten[3], (QList<B>{{6, 7, 3, 3}}));
  // A hundred: four loaders of batches of four, loader k taking k, k + 4, ...
  const QList<QList<B>> hundred = LoaderPlan(100);
  ASSERT_EQ(hundred.size(), 4);
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(hundred[k].size(), k == 0 ? 7 : 6);
    for (int j = 0; j < hundred[k].size(); ++j) {
      EXPECT_EQ(hundred[k][j].number, k + 4 * j);
      EXPECT_EQ(hundred[k][j].from, 4 * (k + 4 * j));
      EXPECT_EQ(hundred[k][j].to, 4 * (k + 4 * j) + 3);
    }
  }
  int files = 0;
  for (const auto& slot : hundred)
    for (const B& b : slot) files += b.to - b.from + 1;
  EXPECT_EQ(files, 100);
}

TEST(QuillGridPlan, ThumbnailsTakeTheCentredSquare) {
  QTemporaryDir dir;
  // Left third red, middle green, right third blue: the square is the green.
  QImage wide(4000, 3000, QImage::Format_RGB32);
  wide.fill(Qt::green);
  for (int y = 0; y < 3000; ++y)
    for (int x = 0; x < 500; ++x) {
      wide.setPixel(x, y, qRgb(255, 0, 0));
      wide.setPixel(3999 - x, y, qRgb(0, 0, 255));
    }
  ASSERT_TRUE(wide.save(dir.filePath("wide.png")));
  const TThumbnail t = MakePictureThumbnail(dir.filePath("wide.png"), QImage());
  ASSERT_TRUE(t.Ok);
  EXPECT_EQ(t.SizeText, "4000*3000");
  EXPECT_EQ(t.Image.size(), QSize(96, 96));
  for (QPoint p : {QPoint(3, 48), QPoint(48, 48), QPoint(92, 48)})
    EXPECT_EQ(QColor(t.Image.pixel(p)).green(), 255) << p.x();
  // The outline: black at alpha 200 over the picture.
  EXPECT_LT(QColor(t.Image.pixel(0, 48)).green(), 80);
  // A small picture keeps its size text; a broken file is no thumbnail.
  ASSERT_TRUE(quilltest::MakePicture(dir.filePath("small.jpg"), 150, 100));
  EXPECT_EQ(MakePictureThumbnail(dir.filePath("small.jpg"), QImage()).SizeText, "150*100");
  ASSERT_TRUE(quilltest::WriteBytes(dir.filePath("bad.jpg"), "not a picture"));
  EXPECT_FALSE(MakePictureThumbnail(dir.filePath("bad.jpg"), QImage()).Ok);
}

// A grid loaded with real pictures, driven with the pointer.
class QuillGrid : public ::testing::Test {
 protected:
  void Load(int n, const QStringList& extra = {}) {
    QStringList files;
    for (int i = 0; i < n; ++i) {
      files << dir_.filePath(QString("p%1.jpg").arg(i));
      ASSERT_TRUE(quilltest::MakePicture(files.last(), 120 + i, 80));
    }
    files += extra;
    grid_.resize(520, 420);
    grid_.show();
    grid_.ImageFileList = files;
    for (int i = 0; i < files.size(); ++i) grid_.SizeList << QString();
    grid_.tempList = files;
    QSignalSpy loaded(&grid_, &TfrmImageList::BatchLoaded);
    grid_.ShowImage(files, 0, 0);
    ASSERT_TRUE(quilltest::WaitFor([&] { return loaded.count() == 1; }));
    failed_ = loaded[0][2].toStringList();
    grid_.Panel1->setEnabled(true);  // the window does this once it added the slides
  }
  QPoint Centre(int slot) { return grid_.Panel1->ThumbRect(slot).center(); }
  void Click(int slot, Qt::KeyboardModifiers mods = {}) {
    QTest::mouseClick(grid_.Panel1, Qt::LeftButton, mods, Centre(slot));
  }
  QTemporaryDir dir_;
  TfrmImageList grid_;
  QStringList failed_;
};

TEST_F(QuillGrid, LoadsDropBadFilesAndKeepTheOrder) {
  const QString bad = dir_.filePath("broken.png");
  ASSERT_TRUE(quilltest::WriteBytes(bad, "broken"));
  Load(10, {bad});
  EXPECT_EQ(failed_, QStringList{bad});
  ASSERT_EQ(grid_.ImageTotalCount(), 10);
  for (int i = 0; i < 10; ++i) {
    EXPECT_TRUE(grid_.SlotLoaded(i));
    EXPECT_EQ(grid_.SizeList[i], QString("%1*80").arg(120 + i));
  }
}

TEST_F(QuillGrid, ShiftSelectsARangeAndCtrlToggles) {
  Load(8);
  Click(2);
  EXPECT_EQ(grid_.SelectedSlots(), QList<int>{2});
  Click(5, Qt::ShiftModifier);
  EXPECT_EQ(grid_.SelectedSlots(), (QList<int>{2, 3, 4, 5}));
  Click(3, Qt::ControlModifier);
  EXPECT_EQ(grid_.SelectedSlots(), (QList<int>{2, 4, 5}));
  Click(3, Qt::ControlModifier);
  EXPECT_EQ(grid_.SelectedSlots(), (QList<int>{2, 3, 4, 5}));
  Click(7);
  EXPECT_EQ(grid_.SelectedSlots(), QList<int>{7});
}

TEST_F(QuillGrid, DraggingMovesTheSlotAndTellsTheWindow) {
  Load(6);
  QSignalSpy moved(&grid_, &TfrmImageList::ItemMoved);
  const QString first = grid_.ImageFileList[0];
  QTest::mousePress(grid_.Panel1, Qt::LeftButton, {}, Centre(0));
  // Pointer moves carry the thumbnail; its corner lands on the third cell.
  QMouseEvent move(QEvent::MouseMove, QPointF(Centre(0) + QPoint(200, 0)), QPointF(), Qt::NoButton,
                   Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(grid_.Panel1, &move);
  QTest::mouseRelease(grid_.Panel1, Qt::LeftButton, {}, Centre(0) + QPoint(200, 0));
  ASSERT_EQ(moved.count(), 1);
  EXPECT_EQ(moved[0][0].toInt(), 0);
  EXPECT_EQ(moved[0][1].toInt(), 2);
  EXPECT_EQ(grid_.ImageFileList[2], first);
  EXPECT_EQ(grid_.SelectedSlots(), QList<int>{2});
}

}  // namespace
