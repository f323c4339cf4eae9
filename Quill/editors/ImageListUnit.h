#pragma once
// The thumbnail grid (`TfrmImageList`): the picture side of the slide list,
// docked in the main window. Slot i always shows slide i: the window adds,
// moves and removes slides only through the signals below, and the grid
// keeps its per-slot lists in the same order.
//
// Loading: ShowImage creates the slots of a batch at once and starts up to
// four loader threads. Each loader makes QImages only (the thumbnail and the
// size text) and hands every file's result to the GUI thread with a queued
// call; the GUI thread stores it and repaints the slot. When the last loader
// of a load has ended, slots whose file could not be read are dropped
// before the window is told (BatchLoaded), so a slide is never made for
// them.
#include <QHash>
#include <QImage>
#include <QList>
#include <QSet>
#include <QStringList>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

#include "Quill/editors/ImageListPlan.h"

class QLabel;
class QScrollArea;
class QThread;
class QToolButton;

namespace quill {

struct TLoaderBatch;
class TGridPanel;

class TfrmImageList : public QWidget {
  Q_OBJECT
  Q_PROPERTY(int ImageSelectedID READ ImageSelectedIDValue)
 public:
  explicit TfrmImageList(QWidget* parent = nullptr);
  ~TfrmImageList() override;

  // The load protocol of the window: files are appended to ImageFileList and
  // tempList, SizeList gets an empty entry per file, then ShowImage is called
  // with the index of the first new slot. OpenMode 1 takes pictures only,
  // 2 video clips only (their first frame as thumbnail).
  void ShowImage(const QStringList& images, int formIndex, int openMode);
  bool Loading() const { return runningLoaders_ > 0; }

  void ReShowImage();
  // The description text of every slot ("" none) and which slots are video.
  void UpdateDescription(const QStringList& descriptions, const QList<bool>& isVideo);
  // Removes slot index (and asks the window to remove its slide).
  void DeleteImageVideoItem(int index);
  // Removes every slot whose thumbnail failed, last first, with its slide.
  void ClearBadImageVideo();
  // Makes the thumbnail of fn into slot index (the replace command); false,
  // and nothing changed, when fn cannot be read.
  bool GetImageFile(const QString& fn, int index);
  // The same with a thumbnail made elsewhere (MakePictureThumbnail).
  void ShowThumbnail(int index, const QString& fn, const QImage& thumb, const QString& sizeText);
  // Removes every slot (no slide is touched; the window clears its tree).
  void btnClearImageClick();
  // Moves slot `from` to `to` (the window moved its slide already).
  void MoveSlot(int from, int to);

  // Selection (the frames).
  QList<int> SelectedSlots() const;
  bool IsSelected(int slot) const { return selected_.value(slot, false); }
  void SetSelected(int slot, bool on);
  int ImageSelectedIDValue() const { return ImageSelectedID; }

  QStringList ImageFileList;
  QStringList SizeList;
  QStringList tempList;
  int ImageTotalCount() const { return int(ImageFileList.size()); }
  int ImageSelectedID = -1;  // the slot under the pointer or being dragged
  int ImageInsertedID = -1;  // the drop position of a drag
  int SelectionAnchor = -1;  // the last slot clicked without Shift
  bool addvideofile = false;
  bool RestoreMode = false;  // a saved list is being restored
  // A clip of the last load failed because the media-information reader
  // could not be started (the installation is broken).
  bool InfoReaderMissing = false;
  // Thumbnails already made of files of the next batch (work pictures just
  // rendered), by file name; ShowImage takes them instead of reading those
  // files again.
  QHash<QString, TThumbnail> MadeThumbnails;
  // Whether the window has an output size yet (unset: it has).
  std::function<bool()> HasSelectedResolution;
  QImage ImageAlphaBg;  // behind transparent pictures
  QImage VideoBadge;  // the strip of video thumbnails
  // Answers the removal question of the hover bar (Yes = true).
  std::function<bool(const QString&)> Confirm;

  const QImage& Thumbnail(int slot) const { return thumbs_[slot]; }
  bool SlotLoaded(int slot) const { return state_.value(slot) == 1; }
  QString Description(int slot) const { return descriptions_.value(slot); }
  bool SlotIsVideo(int slot) const { return isVideo_.value(slot, false); }
  QScrollArea* ScrollBox1;
  TGridPanel* Panel1;
  QLabel* ImageU;  // the hover bar
  QToolButton *btnPreview, *btnRemoved;

 signals:
  // All loaders of a load ended: the slots from fromId on hold loaded
  // pictures; `failed` names the files that were dropped.
  void BatchLoaded(int fromId, bool isVideo, const QStringList& failed);
  // The same for a restored list, whose failed slots went with their
  // slides (RemoveSlide) before this.
  void RestoreLoaded(const QStringList& failed);
  void RemoveSlide(int index);
  void ItemMoved(int selectedId, int insertedId);
  void EditRequested(int id);
  void SettingsRequested();
  void PopupRequested(bool onItem);
  void StatusText(const QString& text);
  void ProgressStep();
  void ThumbnailShown();

 protected:
  void resizeEvent(QResizeEvent* e) override;
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  friend class TGridPanel;
  struct TLoad;
  void StartLoader(const TLoaderBatch& batch);
  void ThumbnailArrived(int generation, int slot, const TThumbnail& th, bool picture);
  void LoaderEnded(int generation, int number);
  void LoadEnded();
  void RemoveSlot(int index);
  void ShowHoverBar(int slot);
  void HideHoverBar();
  void RemoveHovered();

  QList<QImage> thumbs_;
  QList<int> state_;  // 0 loading, 1 loaded, 2 failed, 3 not a picture
  QList<bool> selected_;
  QStringList descriptions_;
  QList<bool> isVideo_;
  // The load in progress: its files (a copy the loaders read), first slot,
  // open mode. Generation changes when the grid is cleared, so results of
  // an abandoned load are dropped.
  QStringList loadFiles_;
  int loadFrom_ = 0, loadMode_ = 0;
  QHash<QString, TThumbnail> loadMade_;  // MadeThumbnails of the batch loading
  int generation_ = 0;
  int runningLoaders_ = 0;
  int hoverBarSlot_ = -1;
  QList<QThread*> threads_;
  std::shared_ptr<std::atomic<bool>> cancel_;
};

}  // namespace quill
