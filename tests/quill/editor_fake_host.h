#pragma once
// A slide editor host over a list of records held by the test: what the
// editor writes back, asks and reports.
#include <QStringList>
#include <functional>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/making/WorkPicture.h"
#include "quill_media_util.h"

namespace quill {

class TFakeHost : public IEditHost {
 public:
  std::vector<TMyRec> slides;
  std::vector<std::pair<int, TSlideEdits>> writes;
  int modified = 0;
  bool saveWhenAsked = false;
  int asks = 0;
  QStringList errors;

  int SlideCount() const override { return int(slides.size()); }
  const TMyRec* Slide(int i) const override {
    return i >= 0 && i < SlideCount() ? &slides[size_t(i)] : nullptr;
  }
  QImage SlideThumbnail(int) const override { return {}; }
  bool WriteBack(int index, const TSlideEdits& e, int mode) override {
    writes.emplace_back(index, e);
    WriteSlideEdits(e, mode, slides[size_t(index)]);
    return true;
  }
  void MarkModified() override { ++modified; }
  bool AskSaveChanged() override {
    ++asks;
    return saveWhenAsked;
  }
  void ShowError(const QString& text) override { errors << text; }
  double OutputRate() const override { return 16.0 / 9; }
  // The picture-in-picture file choice answers from here (empty: cancelled).
  QStringList chosen;
  QString ChooseOverlayPicture(const QString&) override {
    return chosen.isEmpty() ? QString() : chosen.takeFirst();
  }
  QString adornFolder;
  QString AdornFolder() const override { return adornFolder; }

  // Picture folders, dialogs and apply to all.
  QString programPictures, userPictures, dataFolder;
  QList<QStringList> chosenFiles;  // one answer per open dialog
  bool answerYes = true;
  QStringList questions, infos;
  QList<std::pair<int, int>> progress;
  std::function<void()> beforeRender;  // on the worker, before each render
  QString ProgramPictures() const override { return programPictures; }
  QString UserPictures() const override { return userPictures; }
  QStringList OpenFiles(const QString&, const QString&) override {
    return chosenFiles.isEmpty() ? QStringList() : chosenFiles.takeFirst();
  }
  bool Ask(const QString& text) override {
    questions << text;
    return answerYes;
  }
  void ShowInformation(const QString& text) override { infos << text; }
  TMyRec* EditableSlide(int i) override { return i >= 0 && i < SlideCount() ? &slides[size_t(i)] : nullptr; }
  TSlideRenderer SlideRenderer() const override {
    return [data = dataFolder, before = beforeRender](const TMyRec& rec) {
      if (before) before();
      TRenderedSlide out;
      out.Rec = rec;
      out.Ok = RenderWorkPicture(out.Rec, data, &out.Reports);
      return out;
    };
  }
  void ApplyProgress(int value, int maximum) override { progress.append({value, maximum}); }
};

// Slides p0, p1 ... of 320 x 240 pictures in `dir`, cut in after 3 s
// (style 5, 1 s), no crop; false when a picture could not be written.
inline bool AddPictureSlides(TFakeHost& host, const QTemporaryDir& dir, int count) {
  for (int i = 0; i < count; ++i) {
    TMyRec r;
    r.Id = QStringLiteral("p%1").arg(i);
    r.OriginalImageFileName = r.ImageFileName = dir.filePath(r.Id + ".png");
    if (!quilltest::MakePicture(r.OriginalImageFileName, 320, 240)) return false;
    r.TransitionID = 5;
    r.PictureDelay = 3000000;
    r.TransitionDelay = 1000000;
    r.CutImageMode = -1;
    host.slides.push_back(r);
  }
  return true;
}

}  // namespace quill
