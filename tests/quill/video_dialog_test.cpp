// The video slide dialog: the crop rules as a table, and the spins of the
// dialog following each other as the user types.
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QSpinBox>

#include "Quill/editors/EditVideoFrm.h"
#include "Quill/editors/VideoCrop.h"

using namespace quill;

// Output aspect takes the largest centred rectangle of the rate that fits the frame. At 1920x1080
// and 4/3 that is 1440x1080 at X (1920 - 1440) / 2 = 240. At 720x1280 and 16/9 it is 720x405 at Y
// 437, since 437.5 is truncated. A zero rate or an empty frame turns the mode to vcFree and keeps
// the crop.
TEST(VideoCrop, ModeTable) {
  struct Case {
    int w, h;
    double rate;
    int mode, wantMode;
    TVideoCrop want;
  };
  const TVideoCrop start{10, 20, 300, 200};
  // clang-format off
  const Case cases[] = {
    {1920, 1080, 4.0 / 3,  vcOutputAspect, vcOutputAspect, {240, 0, 1440, 1080}},
    {720, 1280, 16.0 / 9,  vcOutputAspect, vcOutputAspect, {0, 437, 720, 405}},
    {1920, 1080, 0,        vcOutputAspect, vcFree,         start},  // output aspect unknown
    {1920, 1080, 16.0 / 9, vcFree,         vcFree,         start},
    {1920, 1080, 16.0 / 9, vcNone,         vcNone,         start},
    {0, 0, 16.0 / 9,       vcOutputAspect, vcFree,         start},
  };
  // clang-format on
  for (const Case& c : cases) {
    // The mode is copied because CropForMode can change it through the pointer.
    int mode = c.mode;
    const TVideoCrop got = CropForMode(start, &mode, c.w, c.h, c.rate);
    EXPECT_EQ(mode, c.wantMode) << c.w << "x" << c.h;
    EXPECT_EQ(got, c.want) << c.w << "x" << c.h << " -> " << got.X << "," << got.Y << " " << got.W << "x"
                           << got.H;
  }
}

// In the 1920x1080 frame, an edited position that overruns shrinks the size, and an edited size
// that overruns moves the position back. 1000 + 1200 gives width 920 or X 720. With the output
// aspect the other side follows at 4/3, so 800 wide gives 600 high. When the follower would
// overrun, both shrink: 1800 wide wants 1350 high, so the crop becomes 1440x1080.
TEST(VideoCrop, EditTable) {
  struct Case {
    const char* what;
    TVideoCrop in;
    TCropField field;
    int mode;
    TVideoCrop want;
  };
  const double rate = 4.0 / 3;
  // clang-format off
  const Case cases[] = {
    {"X past the right edge shrinks the width", {1000, 0, 1200, 600}, TCropField::X, vcFree, {1000, 0, 920, 600}},
    {"width past the edge moves X left", {1000, 0, 1200, 600}, TCropField::Width, vcFree, {720, 0, 1200, 600}},
    {"Y past the bottom shrinks the height", {0, 900, 800, 600}, TCropField::Y, vcFree, {0, 900, 800, 180}},
    {"height past the bottom moves Y up", {0, 900, 800, 600}, TCropField::Height, vcFree, {0, 480, 800, 600}},
    {"aspect: the width sets the height", {0, 0, 800, 10}, TCropField::Width, vcOutputAspect, {0, 0, 800, 600}},
    {"aspect: the height sets the width", {0, 0, 10, 600}, TCropField::Height, vcOutputAspect, {0, 0, 800, 600}},
    {"aspect: a follower past the frame shrinks both", {0, 0, 1800, 10}, TCropField::Width, vcOutputAspect,
     {0, 0, 1440, 1080}},
    {"never negative", {-5, -5, 3000, 3000}, TCropField::X, vcFree, {0, 0, 1920, 1080}},
  };
  // clang-format on
  for (const Case& c : cases) {
    const TVideoCrop got = CropAfterEdit(c.in, c.field, 1920, 1080, rate, c.mode);
    EXPECT_EQ(got, c.want) << c.what << ": " << got.X << "," << got.Y << " " << got.W << "x" << got.H;
  }
}

TEST(VideoSlideDialog, SpinsFollowEachOtherAndTheSoundBoxGatesTheVolumes) {
  TfrmEditVideo dlg;
  dlg.RRate = 4.0 / 3;
  dlg.SetFrameSize(1920, 1080);
  EXPECT_EQ(dlg.edtX->maximum(), 1820);
  EXPECT_EQ(dlg.edtH->maximum(), 1080);
  EXPECT_TRUE(dlg.gbCut->title().endsWith("(1920 x 1080)"));
  dlg.SetCrop({0, 0, 1920, 1080});
  dlg.cboCutMode->setCurrentIndex(vcOutputAspect);
  EXPECT_EQ(dlg.Crop(), (TVideoCrop{240, 0, 1440, 1080}));
  dlg.edtW->setValue(800);  // as typed: the height follows, once
  EXPECT_EQ(dlg.Crop(), (TVideoCrop{240, 0, 800, 600}));
  dlg.cboCutMode->setCurrentIndex(vcFree);
  // 1500 + 800 passes 1920, so the width shrinks to 420 as in the edit table.
  dlg.edtX->setValue(1500);
  EXPECT_EQ(dlg.Crop(), (TVideoCrop{1500, 0, 420, 600}));

  dlg.RRate = 0;
  dlg.cboCutMode->setCurrentIndex(vcNone);
  dlg.cboCutMode->setCurrentIndex(vcOutputAspect);
  // With RRate zero the output aspect is unknown, so the mode falls back to free, as in the
  // table's zero-rate row.
  EXPECT_EQ(dlg.cboCutMode->currentIndex(), vcFree);

  // Unticking sound disables both volume spins, and ticking it enables them again.
  dlg.chbEnableAudio->setChecked(false);
  EXPECT_FALSE(dlg.spSkinSpinEdit1->isEnabled());
  EXPECT_FALSE(dlg.spSkinSpinEdit2->isEnabled());
  dlg.chbEnableAudio->setChecked(true);
  EXPECT_TRUE(dlg.spSkinSpinEdit1->isEnabled());
}
