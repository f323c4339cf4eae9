#pragma once
// The main window set up for making a video: the shared slideshow put
// straight into its slide list, or a user's window with its own folders; the
// output choice answered; a run waited for.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <cstdlib>
#include <memory>
#include <vector>

#include "Quill/QuillFrm.h"
#include "Quill/QuillFrmMaking.h"
#include "Quill/ui/ListTrees.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SelectFrm.h"
#include "Quill/ui/SlideArea.h"
#include "tests/quill/making_fixture.h"
#include "tests/quill/quill_media_util.h"
#include "tests/quill/quill_test_util.h"

namespace makingtest {

using namespace quilltest;

struct Env : WindowEnv {
  QTemporaryDir media;
  std::vector<TMyRec> slides;
  TAlbumSettings album;
  std::unique_ptr<TfrmQuill> w;

  explicit Env(int64_t display = 0) {
    MakeSlideshow(media, slides, album);
    if (display > 0)
      for (TMyRec& r : slides) r.PictureDelay = display;
    w = std::make_unique<TfrmQuill>(Startup());
    w->SetPrompts(&prompts);
    // Prepared slides go straight into the slide list; the grid is not needed to make a video.
    for (TMyRec r : slides) {
      r.Id = kPictureIdPrefix + QString::number(w->PanelList->vsttree->topLevelItemCount() + 1);
      AppendNode(w->PanelList->vsttree, r);
    }
    w->MutableSettings().OutputPath = media.path();
    w->MutableSettings().TensileID = 100;  // enlarge, without asking
    w->MutableSettings().EnlargeSmallPictures = true;
    w->Making()->AlbumSource = [this] { return album; };
  }
  // A music item of a tone of that many seconds with its lyric file; no
  // lyric file when it cannot be written.
  TMyRec Song(int seconds, const QByteArray& lyrics) {
    TMyRec music;
    music.Id = QString::fromLatin1(kMusicIdPrefix) + "1";
    music.ImageFileName = media.filePath("song.mp3");
    MakeTone(music.ImageFileName, 440, 44100, 2, seconds);
    music.MusicDuration = seconds * int64_t(1000000);
    QFile lrc(media.filePath("song.lrc"));
    if (lrc.open(QIODevice::WriteOnly) && lrc.write(lyrics) == lyrics.size())
      music.LrcFileName = lrc.fileName();
    return music;
  }
  void Choose(const TMakingOutput& out, const QString& name) {
    w->Making()->OutputSource = [out] { return out; };
    w->Making()->ChooseOutput = [name](const TOutputChoiceRequest&) {
      return TOutputChoice{omEndWithPictures, name};
    };
  }
};

// A window with its own folders, as a user starts it; its open-file dialogs
// answer from `files`.
struct UserWindow : WindowEnv {
  TfrmQuill w{ScriptedStartup()};
  UserWindow() { w.SetPrompts(&prompts); }
  // Adds pictures as the grid hands them over; true once they are slides.
  bool AddPictures(const QStringList& files) {
    w.AddImageFiles(files);
    return WaitFor([&] { return !w.Opening && qsizetype(w.Slides().size()) == files.size(); });
  }
  // Opens a document through the menu; true once it is open.
  bool OpenDocument(const QString& doc) {
    dialogs.openName = doc;
    w.Menus->menuOpenDoc->trigger();
    return WaitFor([&] { return !w.Opening; });
  }
};

// Chooses the profile of that title in the window's list as a user does: its
// index, -1 when there is none.
inline int ChooseProfile(TfrmQuill& w, const QString& title) {
  const int index = w.Panel2->cbxProfile->findText(title);
  if (index < 0) return index;
  w.Panel2->cbxProfile->setCurrentIndex(index);
  w.cbxProfileChange(index);
  return index;
}

// Answers the output choice dialog as soon as it is up: OK or Cancel, and
// tells the file name it showed.
inline void AnswerOutputChoice(bool ok, QString* name) {
  auto* poll = new QTimer;
  QObject::connect(poll, &QTimer::timeout, [poll, ok, name] {
    auto* dlg = qobject_cast<TfrmSelect*>(QApplication::activeModalWidget());
    if (!dlg) return;
    poll->stop();
    poll->deleteLater();
    *name = dlg->edtOutputFile->text();
    (ok ? dlg->btnOK : dlg->btnCancel)->click();
  });
  poll->start(20);
}

inline bool Near(QRgb p, QRgb q, int tol = 60) {
  return std::abs(qRed(p) - qRed(q)) <= tol && std::abs(qGreen(p) - qGreen(q)) <= tol &&
         std::abs(qBlue(p) - qBlue(q)) <= tol;
}

// The runs here make a few seconds of video; the cap on their end only
// catches a run that never ends, also in a sanitizer build on a busy machine
// (many times slower).
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int kRunEndCapMs = 1200000;
#else
constexpr int kRunEndCapMs = 300000;
#endif

inline bool WaitForEnd(TfrmQuill& w) {
  bool ended = false;
  QMetaObject::Connection conn = QObject::connect(w.Making(), &TMakingControl::RunEnded,
                                                  [&](bool, bool, const QString&) { ended = true; });
  const bool r = WaitFor([&] { return ended; }, kRunEndCapMs);
  QObject::disconnect(conn);
  return r;
}

// Starts the run into `folder` with small pictures enlarged, confirming the
// output choice, and waits for its end: the output file's name, empty when
// it did not start or end.
inline QString MakeVideoInto(TfrmQuill& w, const QString& folder) {
  w.MutableSettings().OutputPath = folder;
  w.MutableSettings().TensileID = 100;
  w.MutableSettings().EnlargeSmallPictures = true;
  QString name;
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  if (!w.Making()->Running() || !WaitForEnd(w)) return {};
  return name;
}

}  // namespace makingtest
