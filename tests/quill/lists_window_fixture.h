#pragma once
// The main window with its lists, set up as a user starts it, for the tests of
// the picture grid, the slide list and the music list.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTreeWidget>
#include <memory>

#include "Quill/QuillFrm.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/SlideArea.h"
#include "tests/quill/quill_media_util.h"
#include "tests/quill/quill_test_util.h"

namespace quilltest {

class QuillListsWindow : public ::testing::Test {
 protected:
  QuillListsWindow() {
    w_ = std::make_unique<quill::TfrmQuill>(env_.ScriptedStartup());
    w_->SetPrompts(&prompts_);
  }
  ~QuillListsWindow() override {
    prompts_.answers = {quill::TAnswer::No};
    w_->close();
  }
  QString Picture(const QString& name, int width, int height) {
    const QString path = media_.filePath(name);
    EXPECT_TRUE(MakePicture(path, width, height, QColor::fromHsv(int(qHash(name) % 360), 160, 200)));
    return path;
  }
  // Adds pictures through the command and waits for the slides.
  void AddPictures(const QStringList& files, int expectSlides) {
    files_.answers << files;
    w_->btnAddImageFileClick();
    ASSERT_TRUE(WaitFor([&] { return !w_->Opening && Slides() == expectSlides; }));
  }
  // Adds clips as the grid hands a batch of them over and waits for the slides.
  void AddClips(const QStringList& files, int expectSlides) {
    w_->AddImageFiles(files, true);
    ASSERT_TRUE(WaitFor([&] { return !w_->Opening && Slides() == expectSlides; }));
  }
  int Slides() const { return w_->PanelList->vsttree->topLevelItemCount(); }
  void ClearForTable() {
    w_->PanelList->vsttree->clear();
    w_->MusicList->vsttree1->clear();
    w_->frmImageList->btnClearImageClick();
  }
  QStringList SlideFiles() const {
    QStringList out;
    for (const quill::TMyRec* r : w_->Slides()) out << r->ImageFileName;
    return out;
  }
  WindowEnv env_;
  FakeDialogs& dialogs_ = env_.dialogs;
  FakePrompts& prompts_ = env_.prompts;
  ScriptedFiles& files_ = env_.files;
  QTemporaryDir media_;
  std::unique_ptr<quill::TfrmQuill> w_;
};

}  // namespace quilltest
