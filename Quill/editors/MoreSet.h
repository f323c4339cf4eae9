#pragma once
// The album extras dialog (`TfrmMoreSet`): header and trailer clip, album
// frame, background and watermark of the album, and whether frame and
// watermark also cover header and trailer. It edits the album settings of
// the main window through a host and writes them only on OK; Cancel leaves
// them as they were. The control values and the OK step are plain functions
// (LoadMoreSetValues, ApplyMoreSetValues), so they are tested without a window.
#include <QDialog>
#include <QString>
#include <cstdint>
#include <functional>

#include "Quill/core/MyRec.h"
#include "Quill/lists/AlbumSettings.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;

namespace quill {

class IQuillFiles;
class IQuillPrompts;

// What the controls of one clip page hold.
struct TMoreSetClip {
  bool Checked = false;  // the page's check group
  int Kind = 0;  // 0 picture, 1 video
  QString File;  // full path; empty: none
  int Seconds = 5;  // duration spin, 1..100
  bool MusicChecked = false;  // music starts with the clip / the clip keeps its sound
};

struct TMoreSetValues {
  TMoreSetClip Header;
  TMoreSetClip Trailer;
  bool BGChecked = false;
  QString BGFile;
  uint32_t BGColor = 0;  // TColor, 0x00BBGGRR
  bool FrameInHeader = false, FrameInTrailer = false;
  bool LogoInHeader = true, LogoInTrailer = true;
};

// The controls as the dialog loads them from the album settings.
TMoreSetValues LoadMoreSetValues(const TAlbumSettings& album);

// Fills the video fields of d (length in PictureDelay, hasAudio,
// AspectRatio, VideoFrameRate) from the clip file d.ImageFileName.
using TClipProbe = std::function<void(TMyRec& d)>;

// The OK step: writes the controls into the album settings. A clip or
// background whose file does not exist is stored as off with its path kept;
// an emptied clip field also drops the clip's texts, pictures and border.
// Video clips are probed (GetVideoInfo unless `probe` is given) for their
// length, sound, aspect and frame rate.
void ApplyMoreSetValues(const TMoreSetValues& v, TAlbumSettings& album, const TClipProbe& probe = {});

// True for the picture extensions the clip fields take (jpg, jpeg, jpe, bmp, gif, png).
bool IsClipPictureName(const QString& file);

// What the dialog needs of the main window. GUI thread only.
struct TMoreSetHost {
  TAlbumSettings* Album = nullptr;
  bool* DocumentModified = nullptr;
  IQuillFiles* Files = nullptr;  // the open-file dialogs
  IQuillPrompts* Prompts = nullptr;
  // The last folders of the three file choices (settings keys "HOD", "TOD", "BOD").
  QString *HeaderFolder = nullptr, *TrailerFolder = nullptr, *BGFolder = nullptr;
  // Writes a key of section "options".
  std::function<void(const QString& key, const QString& value)> SaveOption;
  std::function<int()> SlideCount;
  // An output size was chosen in this session; without one the watermark
  // button runs the output settings command instead.
  std::function<bool()> HasSelectedResolution;
  std::function<void()> OutputSettings;
  // The output size text ("width*height").
  std::function<QString()> OutputResolution;
  // The first slide that is a picture ("" none), and the folder the
  // watermark's background picture is written to.
  std::function<QString()> FirstPictureFile;
  QString TempFolder;
  // The picture folders of the program and of the user (the border page).
  QString ProgramPictures, UserPictures;
  // Runs the slide editor on the album frame and returns when it closed.
  std::function<void()> EditAlbumFrame;
  // The slide editor's picture-in-picture file choice and the folder of its
  // adornment pictures, for the header, trailer and watermark runs.
  std::function<QString(const QString& filter)> ChooseOverlayPicture;
  QString AdornFolder;
};

class TfrmMoreSet : public QDialog {
  Q_OBJECT
 public:
  enum Page { tabHeader = 0, tabTrailer = 1, tabVideoFrame = 2, tabAddBG = 3, TabSheetLogo = 4 };

  explicit TfrmMoreSet(TMoreSetHost& host, QWidget* owner = nullptr);

  void GetLanguage();
  void SetActivePage(int page);
  // The controls' values now.
  TMoreSetValues Values() const;

  void btnOkClick();
  void btnCancelClick() { reject(); }
  void btnSelectHeaderFileClick() { SelectClipFile(0); }
  void btnSelectTrailerFileClick() { SelectClipFile(1); }
  void btnSelectBGClick();
  void btnRemoveHeaderClick() { SetClipFile(0, QString()); }
  void btnRemoveTrailerClick() { SetClipFile(1, QString()); }
  void btnRemoveBGClick() { SetBGFile(QString()); }
  void btnColorClick();
  void btnSetVideoEdgeClick();
  void spSkinButton2Click();  // the watermark button

  // Replaceable colour choice (tests); answers an invalid colour when cancelled.
  std::function<QColor(const QColor& start)> ChooseColor;

  QTabWidget* spSkinPageControl1;
  // Header page (the trailer page has the same set).
  QGroupBox *gbAddHeader, *gbAddTrailer;
  QGroupBox *gbHeaderMode, *gbTrailerMode;
  QRadioButton *rbHeaderKind[2], *rbTrailerKind[2];
  QLineEdit *edtHeaderFile, *edtTrailerFile;
  QPushButton *btnSelectHeaderFile, *btnSelectTrailerFile;
  QSpinBox *sedtHeader, *sedtTrailer;
  QLabel *lblHeaderTime, *lblTrailerTime, *lblHeaderSecond, *lblTrailerSecond;
  QPushButton *btnEditHeaderFile, *btnEditTrailerFile;
  QCheckBox *chkHeaderMute, *chbTrailerMute;
  QLabel *ImageHeader, *ImageTrailer;
  QPushButton *btnRemoveHeader, *btnRemoveTrailer;
  // Album frame page.
  QPushButton* btnSetVideoEdge;
  QCheckBox *chbShowEdgeInHeader, *chbShowEdgeInTrailer;
  // Background page.
  QGroupBox* gbBG;
  QLineEdit* edtBGFile;
  QPushButton *btnSelectBG, *btnRemoveBG, *btnColor;
  QLabel* ImageBG;
  // Watermark page.
  QPushButton* btnSetWaterMark;
  QCheckBox *chbShowLogoInHeader, *chbShowLogoInTrailer;
  QPushButton *btnOK, *btnCancel;

 protected:
  bool eventFilter(QObject* watched, QEvent* e) override;

 private:
  struct ClipControls;
  ClipControls Clip(int which) const;
  QWidget* MakeClipPage(int which);
  QWidget* MakeLayerPage(const char* description, const char* button, const char* inHeader,
                         const char* inTrailer, QPushButton*& b, QCheckBox*& header, QCheckBox*& trailer);
  QWidget* MakeBGPage();
  void LoadControls(const TMoreSetValues& v);
  void SelectClipFile(int which);
  void SetClipFile(int which, const QString& path);
  void ClipChanged(int which);
  void ApplyKindLayout(int which);
  void SetBGFile(const QString& path);
  void BGChanged();
  void ShowColor();
  void UpdateEditorButtons();
  // The header (0) or trailer (1) picture in the slide editor; its texts,
  // pictures and border are written into the album at once.
  void EditClipPicture(int which);
  // The watermark's texts and pictures in the slide editor, on the first
  // picture slide fitted into the output size.
  void EditWatermark();
  // Runs the slide editor modally on a record of the dialog's own; answers
  // the picture it showed last.
  QImage RunOtherEditor(TMyRec& r, int id);
  void Modified();
  // Warns that the slide list is empty; true when it is.
  bool WarnEmptyList(const QString& caption);

  TMoreSetHost& host_;
  QString headerPath_, trailerPath_, bgPath_;  // the fields' full paths (their hints)
  uint32_t color_ = 0;
  bool loading_ = true;
};

}  // namespace quill
