// bench_editor WORKDIR
//   Quillet's slide editor on 12 phone photos (4000x3000 noisy JPEG, every third one portrait:
//   stored turned, with its EXIF orientation), in the main window without a display. Times, each
//   per slide and divided by one full decode of a photo by Qt (the reference, in the same run):
//     open     the editor opened on a turned, cropped slide with a text and a picture overlay,
//              until its preview is drawn (goal 2.0)
//     change   one of 20 control changes (text size, transition time, a mirror tick), each until
//              the preview is drawn (goal 0.3)
//     apply    a border applied to all slides with Apply, until the run has ended (goal 1.5)
//     reopen   the document saved as .padx and opened by a fresh window, until every thumbnail
//              shows (goal 1.0)
//     big text OK on another slide given a size-999 text with a 150-pixel outline, until the
//              editor has closed (goal 3.0, not per slide)
//   The last line is "editor ratio=<the largest figure divided by its goal>".
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QImageReader>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QThread>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

#include "Quill/QuillFrm.h"
#include "Quill/core/MyRec.h"
#include "Quill/core/QuillSettings.h"
#include "Quill/editors/BorderGallery.h"
#include "Quill/editors/CropGeometry.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/editors/EditFrmWidgets.h"
#include "Quill/editors/ImageListUnit.h"
#include "Quill/ui/FileChooser.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/QuillPrompts.h"
#include "bench/common/phone_photos.h"

using namespace quill;

namespace {

constexpr int kPhotos = 12;

struct Dialogs : IQuillDialogs {
  QString document;
  bool ShowHint(const QString&, const QString&) override { return false; }
  TSelectAnswer ShowSelect(const TSelectRequest&) override { return {0, false}; }
  QString GetSaveDocumentName(const QString&, const QString&, const QString&) override { return document; }
  QString GetOpenDocumentName(const QString&, const QString&) override { return document; }
};

struct Prompts : IQuillPrompts {
  TAnswer Ask(const QString&, bool) override { return TAnswer::No; }
  void Warning(const QString& text) override { std::fprintf(stderr, "warning: %s\n", qPrintable(text)); }
  void Error(const QString& text) override { std::fprintf(stderr, "error: %s\n", qPrintable(text)); }
};

struct Files : IQuillFiles {
  QList<QStringList> answers;
  QStringList OpenFiles(const QString&, const QString&, const QString&, bool) override {
    return answers.isEmpty() ? QStringList() : answers.takeFirst();
  }
};

bool WaitFor(const std::function<bool()>& cond, int ms = 600000) {
  QDeadlineTimer deadline(ms);
  while (!cond()) {
    if (deadline.hasExpired()) return false;
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!cond()) QThread::usleep(200);
  }
  return true;
}

// The preview as the user sees it: events handled, the canvas painted.
void Drawn(TfrmEdit* e) {
  QCoreApplication::processEvents();
  e->ImagePreview->repaint();
}

int Fail(const char* what) {
  std::fprintf(stderr, "bench_editor: %s\n", what);
  return 1;
}

TQuillStartup Startup(const QString& data, Dialogs* dialogs, Files* files) {
  TQuillStartup s;
  s.ProgramFolder = QCoreApplication::applicationDirPath() + "/";
  s.ConfigFolder = s.DataFolder = data + "/";
  s.Dialogs = dialogs;
  s.Files = files;
  s.ServeWindowClass = false;
  return s;
}

bool AllThumbnails(const TfrmQuill& w) {
  return !w.Opening && w.frmImageList && !w.frmImageList->Loading() && w.Slides().size() == kPhotos;
}

}  // namespace

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  if (argc != 2) return Fail("usage: bench_editor WORKDIR");
  const QDir work(QString::fromLocal8Bit(argv[1]));
  if (!WritePhonePhotos(work.filePath("photos"), kPhotos)) return Fail("the photos cannot be written");
  QStringList photos;
  for (int i = 0; i < kPhotos; ++i) photos << PhonePhotoName(work.filePath("photos"), i);
  // A picture overlay and a border of the user's.
  const QString overlay = work.filePath("overlay.png"), border = work.filePath("frame.png");
  {
    QImage o = PhonePhoto(40, false).scaled(800, 600);
    if (!o.save(overlay)) return Fail("the overlay cannot be written");
    QImage b(1920, 1080, QImage::Format_ARGB32);
    b.fill(Qt::transparent);
    QPainter p(&b);
    p.setPen(QPen(QColor(230, 190, 60), 60));
    p.drawRect(b.rect().adjusted(30, 30, -30, -30));
    p.end();
    if (!b.save(border)) return Fail("the border cannot be written");
  }

  // The reference: each photo decoded whole by Qt, upright; best of three.
  double decode = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    QElapsedTimer t;
    t.start();
    for (const QString& f : photos) {
      QImageReader r(f);
      r.setAutoTransform(true);
      if (r.read().isNull()) return Fail("a photo cannot be decoded");
    }
    decode = std::min(decode, t.nsecsElapsed() / 1e9 / kPhotos);
  }

  Dialogs dialogs;
  Prompts prompts;
  Files files;
  work.mkpath("data1");
  TfrmQuill w(Startup(work.filePath("data1"), &dialogs, &files));
  w.SetPrompts(&prompts);
  files.answers << photos;
  w.btnAddImageFileClick();
  if (!WaitFor([&] { return AllThumbnails(w); })) return Fail("the photos were not added");

  // The first slide (a portrait photo, stored turned) is turned once more,
  // cropped to its middle, and gets a text and a picture overlay through the
  // editor.
  TfrmEdit* e = w.EditImages(0);
  if (!e) return Fail("the editor did not open");
  e->PageControl1->setCurrentWidget(e->tabRotationFlip);
  e->chbTurnRigth->click();
  e->chbTurnRigth90->click();
  e->PageControl1->setCurrentWidget(e->TabCut);
  e->cboCutMode->setCurrentIndex(cmFree);
  e->edtCutWidth->setValue(e->SourceSize().width() / 2);
  e->edtCutHeight->setValue(e->SourceSize().height() / 2);
  e->edtCutLeft->setValue(e->SourceSize().width() / 4);
  e->edtCutTop->setValue(e->SourceSize().height() / 4);
  e->btnCutImage->click();
  e->PageControl1->setCurrentWidget(e->tabAddText);
  e->edtAddText->setText(QStringLiteral("Happy New Year!!!"));
  e->btnAddText->click();
  e->PageControl1->setCurrentWidget(e->TabPicInPic);
  files.answers << QStringList{overlay};
  e->btnAddImageBrower->click();
  e->btnOk->click();
  if (!WaitFor([&] { return w.Editor() == nullptr; })) return Fail("the editor did not close");
  const TMyRec* first = w.Slides()[0];
  if (!first->AddTexts.contains("Happy") || !first->hasAddImage) return Fail("the overlays were not written");
  if (first->Rotate != 90 || first->CutImageMode < 0) return Fail("the turn and the crop were not written");

  // Opening: best of three.
  double open = 1e9;
  for (int pass = 0; pass < 3; ++pass) {
    QElapsedTimer t;
    t.start();
    e = w.EditImages(0);
    if (!e) return Fail("the editor did not open");
    Drawn(e);
    open = std::min(open, t.nsecsElapsed() / 1e9);
    if (e->ShownPicture().isNull()) return Fail("the editor shows nothing");
    if (pass == 2) break;
    e->btnCancel->click();
    if (!WaitFor([&] { return w.Editor() == nullptr; })) return Fail("the editor did not close");
  }

  // Twenty control changes, each until the preview is drawn.
  e->PageControl1->setCurrentWidget(e->tabAddText);
  e->chlbAddText->setCurrentRow(0);
  Drawn(e);
  const QImage before = e->ShownPicture();
  QElapsedTimer changes;
  changes.start();
  for (int i = 0; i < 20; ++i) {
    switch (i % 3) {
      case 0: e->edtFontSize->setValue(e->edtFontSize->value() + 4); break;
      case 1:
        e->seTransitionDelay->setValue(
            e->seTransitionDelay->value() >= 5 ? 1.0 : e->seTransitionDelay->value() + 0.2);
        break;
      default: e->chbFlipReverse->click(); break;
    }
    Drawn(e);
  }
  const double change = changes.nsecsElapsed() / 1e9 / 20;
  if (e->ShownPicture() == before) return Fail("the preview did not follow the controls");

  // A border applied to all slides with Apply.
  e->PageControl1->setCurrentWidget(e->tabAddEdge);
  files.answers << QStringList{border};
  e->BorderGalleries->btnMoreBorder->click();
  QListWidget* imported = e->BorderGalleries->Gallery(TBorderGalleries::kImported);
  if (imported->count() < 2) return Fail("the border was not imported");
  emit imported->itemClicked(imported->item(1));
  e->ApplyItems[aiBorder]->trigger();
  QElapsedTimer applying;
  applying.start();
  e->btnApplication->click();
  if (!WaitFor([&] { return !e->ApplyToAllRunning(); })) return Fail("apply to all did not end");
  const double apply = applying.nsecsElapsed() / 1e9 / kPhotos;
  for (const TMyRec* r : w.Slides())
    if (r->AddEdgeImage.isEmpty() || !r->beEdited) return Fail("a slide has no border");
  e->btnOk->click();
  if (!WaitFor([&] { return w.Editor() == nullptr; })) return Fail("the editor did not close");

  // OK on a slide with a size-999 text and the widest outline, most of it
  // past the picture's edges.
  e = w.EditImages(1);
  if (!e) return Fail("the editor did not open");
  e->PageControl1->setCurrentWidget(e->tabAddText);
  e->edtAddText->setText(QStringLiteral("Happy New Year!!!"));
  e->btnAddText->click();
  e->edtFontSize->setValue(999);
  e->edtFontShadowCount->setValue(150);
  Drawn(e);
  QElapsedTimer big;
  big.start();
  e->btnOk->click();
  if (!WaitFor([&] { return w.Editor() == nullptr; })) return Fail("the editor did not close");
  const double bigText = big.nsecsElapsed() / 1e9;
  if (!w.Slides()[1]->AddTexts.contains("Happy")) return Fail("the big text was not written");

  // Saved as a complete document, opened by a fresh window.
  dialogs.document = work.filePath("album.padx");
  w.Menus->menuSaveDoc1->trigger();
  if (w.State().DocumentFileName != dialogs.document) return Fail("the document was not saved");
  work.mkpath("data2");
  TfrmQuill fresh(Startup(work.filePath("data2"), &dialogs, &files));
  fresh.SetPrompts(&prompts);
  QElapsedTimer reopening;
  reopening.start();
  fresh.Menus->menuOpenDoc->trigger();
  if (!WaitFor([&] { return AllThumbnails(fresh); })) return Fail("the document did not open");
  const double reopen = reopening.nsecsElapsed() / 1e9 / kPhotos;
  for (const TMyRec* r : fresh.Slides())
    if (!r->beEdited) return Fail("a reopened slide lost its edits");

  const struct {
    const char* name;
    double seconds, goal;
  } rows[] = {{"editor open", open, 2.0},
              {"one control change", change, 0.3},
              {"apply to all per slide", apply, 1.5},
              {"reopen per slide", reopen, 1.0},
              {"OK on a slide with a size-999 outlined text", bigText, 3.0}};
  double worst = 0;
  std::printf("one full decode by Qt: %.3fs\n", decode);
  for (const auto& r : rows) {
    const double ratio = r.seconds / decode;
    worst = std::max(worst, ratio / r.goal);
    std::printf("%s: %.3fs, ratio=%.3f (goal %.1f)\n", r.name, r.seconds, ratio, r.goal);
  }
  double load[1] = {0};
  if (getloadavg(load, 1) == 1)
    std::printf("load average: %.1f (cores: %d)\n", load[0], QThread::idealThreadCount());
  std::printf("editor ratio=%.3f\n", worst);
  std::fflush(stdout);
  return 0;
}
