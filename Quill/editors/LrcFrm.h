#pragma once
// The lyrics dialog: attaches an LRC file to one music item, styles the
// one-line lyric display of the video, shifts the lyric times against the
// music and shows the result in a sample played against the music.
// The main window fills the public fields, shows it modally and reads them
// back when btnOK's Tag is 1.
#include <QDialog>
#include <QString>
#include <QToolButton>
#include <cstdint>

#include "Quill/editors/LrcPreview.h"
#include "Quill/lyrics/Lyrics.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;

namespace nv {
class TAudioPlayer;
}

namespace quill {

// What the dialog needs of the main window.
class ILrcFrmHost {
 public:
  virtual ~ILrcFrmHost() = default;
  // The main window's open-file dialog (filter as QFileDialog takes it);
  // empty after Cancel.
  virtual QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter,
                                bool multi) = 0;
  // The last lyrics folder (settings key "LOD") and its change.
  virtual QString LastLyricsFolder() const = 0;
  virtual void SetLastLyricsFolder(const QString& folder) = 0;
  virtual void ShowHintDialog(const QString& title, const QString& texts, const QString& section,
                              const QString& key) = 0;
  virtual void Warning(const QString& text) = 0;
  // A line for the hidden log (a decoder's own words).
  virtual void Log(const QString& line) { (void)line; }
  virtual void SetDocumentModified() = 0;
  // The settings file ("" when settings are not kept) and a failed write.
  virtual QString SettingsFileName() const = 0;
  virtual void SettingsNotSaved(const QString& error) = 0;
  // Traditional characters of lyric files become simplified ones.
  virtual bool LyricsToSimplified() const = 0;
  // While the dialog exists no other blocking window may open.
  virtual void SetNoModalWindow(bool on) = 0;
  // Installed font names ("@" names left out by the dialog).
  virtual QStringList FontNames() const = 0;
};

// A button showing a colour (TColor); a click asks for another one.
class TColorButton : public QToolButton {
  Q_OBJECT
 public:
  explicit TColorButton(QWidget* parent);
  int Color() const { return color_; }
  void SetColor(int color);  // emits ColorChanged when it differs
 signals:
  void ColorChanged();

 private:
  int color_ = -1;
};

class TLRCFrm : public QDialog {
  Q_OBJECT
 public:
  // Creation reads lrc into the controls; OK writes them back into lrc.
  // lrcWidthRate = output width / 632.
  TLRCFrm(ILrcFrmHost& host, TLrcStyle& lrc, TKscStyle& ksc, double lrcWidthRate, QWidget* parent = nullptr);
  ~TLRCFrm() override;

  // Fields set by the main window before showing and read back after.
  bool Started = false;
  QString LrcText;
  QString AudioFileName;
  int64_t AudioFileDuration = 0;  // µs
  int64_t AudioDelayTime = 0;  // µs, positive: lyrics earlier
  int LyricsMode = 0;  // 0 one-line LRC, 255 an existing file that is not LRC
  int64_t CurPTS = 0;
  bool FTrackChanging = false;
  bool presetChanged = false;
  int64_t FirstTime = 0;
  bool LRCPreviewed = false;
  double LrcWidthRate = 1;
  int aSpaceToBotton = 0, aSpaceToLeftAndRight = 0, aSpaceLines = 0;
  QString aPinYinFontName;
  int aPinYinFontStyle = 0, aPinYinFontSize = 0;
  int LineMode = 0;

  // The file box: Hint (tool tip) keeps the full path, Text the name.
  void SetLrcFile(const QString& path);
  QString LrcFilePath() const { return lrcPath_; }
  bool Confirmed() const { return okTag_ == 1; }

  // Commands and handlers (public for the main window and the tests).
  void btnAddLRCClick();
  void btnDeleteClick();
  void btnOKClick();
  void btnResetClick();
  void btnPlayClick();
  void ShiftLyrics(int64_t step);  // the four sync buttons
  void pngLrcPresetClick(int index);
  void DrawLrcPreview();
  bool SetLRC(const QString& fileName);
  void SetTextFontName(QComboBox* combo, const QString& name);
  const TLyricTimeline& Timeline() const { return timeline_; }
  const QImage& SampleImage() const { return painter_.Canvas; }
  bool Playing() const;

  // Controls.
  QComboBox *comboFontName, *cboStyle, *cboLocation, *cboDirection, *cmbTextStrokeMode1;
  QDoubleSpinBox* edtSize;
  QSpinBox *sEAlphaBlendValue0, *edtPixels;
  QCheckBox* chbFadeIn;
  TColorButton *spSkinColorButton1, *spSkinColorButton2, *spSkinColorButton9;
  QLineEdit* edtLRCFile;
  QPushButton *btnAddLRC, *btnDelete, *btnOK, *btnCancel, *btnReset, *btnPlay, *btnMakeLyrics;
  QToolButton *btnBack1, *btnBack01, *btnForward01, *btnForward1;
  QLabel *lblMusicFile, *lblFile, *Image1, *lblAudioTimeStr;
  QSlider* trcPreview;
  QGroupBox *gbLRCText, *gbTextEffects, *gbSample, *gbSync, *gbPresets;
  nv::TAudioPlayer* Player;

 protected:
  void showEvent(QShowEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CreateControls();
  void GetLanguage();
  void LoadStyleControls(const TLrcStyle& s);
  void StoreStyleControls(TLrcStyle& s) const;
  void edtLRCFileChange();
  void StyleEdited();
  void FormActivate();
  void StopPreview();
  void PlayerState(int state);
  void PlayerPosition(int64_t pos);
  void trcPreviewChange(int value);
  TLrcSampleStyle SampleStyle() const;
  void ShowSample();

  ILrcFrmHost& host_;
  TLrcStyle& lrc_;
  TKscStyle& ksc_;
  QString lrcPath_;
  int okTag_ = 0;
  int playTag_ = 0;
  bool activated_ = false;
  TLyricTimeline timeline_;
  int cursor_ = 0;
  TLrcSamplePainter painter_;
};

}  // namespace quill
