#pragma once
// The per-item output settings editor: nine tabs over one item's settings,
// loaded by InitOptions and stored by SaveOptions ("Finish", "Apply to All"),
// the active tab's values kept as the defaults of new items, and the trim
// clip list the main window turns into a trimmed item.
#include <QDialog>
#include <QRect>
#include <atomic>
#include <mutex>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>
#include <memory>

#include "converter/core/OutFileSet.h"
#include "converter/core/ScriptWriter.h"

class QCheckBox;
class QGroupBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSlider;
class QSpinBox;
class QTabWidget;
class QVBoxLayout;
class QWidget;

namespace nv {
struct TOverlayFields;
class TFFPlayer;
class TPlayerView;
}  // namespace nv

namespace zentor {

class TfrmOption : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmOption(QWidget* owner);

  // Set by the main window before InitOptions.
  QString OpFileName;
  uint8_t EditFileIndex = nkFile;
  QString OptionsFile;  // where "Save as default" writes [EditDefaultValue]
  std::function<void(const TOutFileSet&)> EditApplyToAll;
  std::function<void(const QString& text)> MessageHook;  // unset: a box is shown
  std::function<int(QDialog& dialog)> DialogHook;  // unset: the file and colour dialogs run
  std::function<void(const QString& line)> LogLine;  // the player's own words, for the log
  int SubtitleTag = 0;  // 1: the main window's subtitle command opens the editor (on its tab)

  void InitOptions(TOutFileSet& o);
  void SaveOptions();
  void UpdateTabVisibility();
  // Fills the clip list from a trimmed item's clip texts.
  void SetClips(const QStringList& captions);
  QStringList ClipCaptions() const;

  void btnOkClick();
  void btnCancelClick();
  void btnApplyToAllsClick();
  void btnSaveAsDefaultClick();
  void btnAddClipClick();
  void btnModifyClipClick();
  void btnDeleteClipClick();
  void lbClipListClick();
  // Leaving a time field after typing: rewrites, clamps and takes the time.
  void edtStartTimeExit();
  void edtEndTimeExit();

  QTabWidget* TntPageControl1 = nullptr;
  QWidget *tabTrim = nullptr, *tabAddText = nullptr, *tabImage = nullptr, *tabFilter = nullptr,
          *TabAudio = nullptr, *tabCropPad = nullptr, *tabSutitle = nullptr, *tabNorm = nullptr,
          *tabOthers = nullptr;
  QLineEdit *edtInputfile = nullptr, *edtStartTime = nullptr, *edtEndTime = nullptr;
  QListWidget* lbClipList = nullptr;
  QPushButton *btnAddClip = nullptr, *btnModifyClip = nullptr, *btnDeleteClip = nullptr;
  QCheckBox *chbMergeOneFile = nullptr, *chkCutClip = nullptr;
  QComboBox *grpNorm = nullptr, *grpAspectRatio = nullptr, *rgAudioFilter = nullptr, *cmbRotate = nullptr,
            *cboAutoPadBlackBarOrCropLeftRight = nullptr;
  QLabel* lblAutoPadBlackBarOrCropLeftRight = nullptr;
  QCheckBox *chkAudioVolume = nullptr, *chkCrop = nullptr, *chkCropAddBar = nullptr, *chkVertFlip = nullptr,
            *chkHoriFlip = nullptr, *chkNegate = nullptr, *chkCopyTimestamp = nullptr,
            *chkConvertToRGB32 = nullptr, *chbUseExternaDecoder = nullptr, *chkCBR = nullptr,
            *chkEnableSubtitle = nullptr;
  QSlider *tbAudioVolume = nullptr, *trbBrightness = nullptr, *trbHue = nullptr, *trbSaturation = nullptr;
  QLineEdit* edtAudioVolume = nullptr;  // the volume in percent; its tooltip keeps the stored text
  QPushButton* btnReSet = nullptr;
  void btnReSetClick();
  // The plug-in subtitle tab (OptionSubtitle.cpp).
  QLineEdit* edtSubtitleFile = nullptr;
  QPushButton *btnOpenSubtitleFile = nullptr, *btnPrimaryColour = nullptr, *btnOutlineColour = nullptr,
              *btnSubtitleSave = nullptr;
  QSpinBox *EdtSubtitleFontSize = nullptr, *edtMarginV = nullptr;
  QComboBox* cbxEncoding = nullptr;
  void btnOpenSubtitleFileClick();
  void btnSubtitleSaveClick();
  QSpinBox *edtCropTop = nullptr, *edtCropBottom = nullptr, *edtCropLeft = nullptr, *edtCropRight = nullptr;
  QPushButton *btnOk = nullptr, *btnCancel = nullptr, *btnApplyToAlls = nullptr, *btnSaveAsDefault = nullptr;

  int64_t FStartTime = 0, FEndTime = 0, StartPositionFrames = 0;

  // The preview (OptionPreview.cpp): the item's file with the edits drawn live.
  nv::TFFPlayer* FFPlayer1 = nullptr;
  nv::TPlayerView* ScreenPreview = nullptr;
  QPushButton *btnPlay = nullptr, *btnStop = nullptr;
  QSlider* trcPreview = nullptr;
  QLabel* lblCurrentPTS = nullptr;
  QWidget* PanelBuffering = nullptr;  // "please wait" over the screen while the preview opens
  QWidget* Image5 = nullptr;  // the thumb marker, following the position slider
  // Buttons and preview while the preview opens (false) and after (true).
  void EnableEditing(bool enable);
  QWidget* pnlMarkers = nullptr;  // the trim start and end markers under the slider
  int StartMarker = -1, EndMarker = 467;  // their left edges on the track
  void PlaceMarkers();
  int64_t FDuration = 0, FCurrentPTS = 0;
  void btnPlayClick();
  void btnStopClick();
  // Reopens the preview at its position (a new filter chain, e.g. the rotation).
  void RePlay();
  // The crop rectangle in frame pixels the preview shades around (empty: none).
  QRect CropRect() const;

  // Text and image overlay tabs, their rectangles over the preview, and the
  // preview script (OptionOverlay.cpp).
  QGroupBox *chkAddTxt = nullptr, *chkAddImage = nullptr;
  QLineEdit *edtHookTxt = nullptr, *edtImageFile = nullptr;
  QPushButton *btnAddTextFont = nullptr, *btnAddImageBrower = nullptr, *btnTransparentColor = nullptr;
  QSpinBox *sEdAddTextLeft = nullptr, *sEdAddTextTop = nullptr, *sEdAddImageLeft = nullptr,
           *sEdAddImageTop = nullptr, *edtAlphaBlendValue = nullptr;
  QLineEdit *edtAddTextStartTime = nullptr, *edtAddTextEndTime = nullptr, *edtAddImgStartTime = nullptr,
            *edtAddImgEndTime = nullptr;
  QWidget *ImageAddTextRect = nullptr, *ImageAddImageRect = nullptr;
  TFontSpec TextFontDalog;  // the overlay font the font dialog edits
  int TransparentColor = 0xFFFFFF;  // the colour button's value (red in the low byte)
  void btnAddTextFontClick();
  void btnAddImageBrowerClick();
  void btnTransparentColorClick();
  // The picture chosen with the browse button: loaded into the item at once,
  // with its name; a file that cannot be read changes neither.
  bool LoadOverlayPicture(const QString& file);
  void SetTextFont(const TFontSpec& font);
  void SetTransparentColor(int color);
  // What the preview draws and opens.
  TScriptContext PreviewContext;  // folders and subtitle copies of the preview script
  bool HideOwnSubtitle = false;  // a Matroska file's own subtitles are hidden
  QString GetPreviewFileName(QString* error);
  // The overlay values the preview draws (the tabs as they are now).
  nv::TOverlayFields PreviewOverlays() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void showEvent(QShowEvent* e) override;
  void hideEvent(QHideEvent* e) override;

 private:
  void ClearFrameView();
  void TimeTextChanged();
  void SeekPreview(int64_t us);
  void EnableClipButtons();
  void Message(const QString& text);
  bool TimeField(QLineEdit* e, int64_t* us);
  // A typed time past the end of the file is brought back to its length, and
  // the user told.
  int64_t WithinClip(int64_t us);

  void CreatePreview(QVBoxLayout* top);
  void CreateTabExtras();  // OptionTabs.cpp
  void CreateWaitPanel();
  void PlaceThumb();
  void SetVolumeText(int trackValue);
  bool volumeTyping_ = false;
  void CreateSubtitleTab();  // OptionSubtitle.cpp
  void InitSubtitleTab(const TOutFileSet& o);
  void SaveSubtitleTab(TOutFileSet& o) const;
  void UpdateSubtitleEnabling();
  void ChooseSubtitleColour(QPushButton* button, int TOutFileSet::*field);
  int RunDialog(QDialog& dialog);
  void UpdatePreviewSwitches();
  // The crop rectangle changed with the mouse over the preview.
  bool CropMouse(QEvent* event);
  bool MarkerEvent(QEvent* event);
  QString obj;  // the marker being dragged: "start" or "end"
  int grip_ = 0;
  int64_t replayAt_ = -1;
  QRect CropScreenRect() const;
  int iResizing = 0, Old_X = 0, Old_Y = 0;
  void SendHue(const QString& command, double value);
  QString PreviewFilters() const;
  // Why the preview shows nothing, in the time label.
  void ShowPreviewMessage(const QString& text);
  // The player could not open: why, in the language of the texts (`words`,
  // the player's own, go to the log).
  void ShowPlayerFailure(const QString& words);

  // Shared with the player's hooks (their threads), guarded by FLock.
  mutable std::mutex FLock;
  QRect R;  // crop rectangle in frame pixels; empty when the crop group is off
  std::atomic<bool> mirror_{false}, negate_{false};
  std::atomic<int> channel_{0};
  QSize frameSize_;

  void CreateOverlayTabs();
  void LoadOverlayTabs(const TOutFileSet& o);
  void StoreOverlayTabs(TOutFileSet& o) const;
  void OverlayDefaults(TEditDefaults& d, bool image) const;
  void UpdateOverlayPreview();
  void PlaceOverlayRects();
  void OverlayFileOpened();
  bool OverlayRectMouse(QWidget* rect, QEvent* event);
  void DrawOverlayPreview(QImage& bmp, int64_t pts);
  bool OverlaysOn() const;
  QImage overlayPicture_;  // the item's overlay picture, decoded
  std::shared_ptr<const nv::TOverlayFields> overlay_;  // what the video hook draws; guarded by FLock
  bool overlayPlaced_ = false, MouseDragText = false, MouseDragImage = false;
  bool textEndFromFile_ = false, imageEndFromFile_ = false;  // the end fields wait for the length
  TOutFileSet previewSet_;  // the item as the preview script last saw it, with the script's marks

  TOutFileSet* FOutFileSet = nullptr;
  TOutFileSet kept_;  // values of the tabs whose controls come later, carried through
  QString fFileName, AProfileStr, AExtOptions;
};

}  // namespace zentor
