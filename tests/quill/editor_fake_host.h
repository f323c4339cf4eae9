#pragma once
// A slide editor host over a list of records held by the test: what the
// editor writes back, asks and reports.
#include <QStringList>
#include <QTemporaryDir>
#include <utility>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/editors/EditFrm.h"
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
