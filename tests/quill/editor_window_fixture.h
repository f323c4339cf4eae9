#pragma once
// The slide editor window test fixture: two picture slides and a video slide.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDoubleSpinBox>
#include <QMenu>
#include <QFileInfo>
#include <QLineEdit>
#include <QListWidget>
#include <QSemaphore>
#include <QSpinBox>
#include <QTabWidget>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QApplication>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <atomic>
#include <QDeadlineTimer>
#include <QThread>
#include <vector>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/making/WorkPicture.h"
#include "Quill/render/effects.h"
#include "platform/base/crc32.h"
#include "platform/base/format.h"
#include "editor_fake_host.h"
#include "quill_media_util.h"
#include "tests/common/oriented_jpeg.h"

namespace quill {

class EditorWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(AddPictureSlides(host, dir, 2));
    TMyRec video = host.slides[0];
    video.Id = QStringLiteral("v");
    video.isVideo = true;
    host.slides.push_back(video);
  }
  QTemporaryDir dir;
  TFakeHost host;

  // Shows the editor, mirrors its slide, ticks the mirror for Apply to all
  // and clicks Apply; the other slides render in the background.
  static void MirrorAndApplyToAll(TfrmEdit& e) {
    e.show();
    e.PageControl1->setCurrentWidget(e.tabRotationFlip);
    e.chbFlipReverse->click();
    e.ApplyItems[aiFlipH]->trigger();
    QTest::mouseClick(e.btnApplication, Qt::LeftButton);
  }
};

}  // namespace quill
