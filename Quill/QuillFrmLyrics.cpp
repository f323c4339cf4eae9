// The lyric-settings command of the main window: the window is the host of
// the command and of the lyrics dialog it opens.
#include <QPlainTextEdit>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/editors/LrcFrm.h"
#include "Quill/lyrics/LyricSettings.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/QuillFonts.h"

namespace quill {

// Adapter through which the lyric-settings command and the lyrics dialog reach the window. It
// holds a reference to the window, so it lives only for the call that makes it, as in
// menuAddLRCFileClick.
class TLyricsHost : public ILyricSettingsHost, public ILrcFrmHost {
 public:
  explicit TLyricsHost(TfrmQuill& w) : w_(w) {}

  // The command.
  bool HasSelectedResolution() const override { return w_.hasSelectedResolution; }
  // The first choice of the output size: the reduced form.
  void OpenOutputSettings() override { w_.btnSettingsClick(nullptr); }
  int MusicCount() const override { return w_.MusicList->vsttree1->topLevelItemCount(); }
  // Returns the first selected song in list order, which need not be the current item; returns
  // null when none is selected.
  TMyRec* FirstSelectedMusic() override {
    QTreeWidget* tree = w_.MusicList->vsttree1;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
      QTreeWidgetItem* node = tree->topLevelItem(i);
      if (!node->isSelected()) continue;
      return NodeData(node);  // the modal dialog keeps the list as it is
    }
    return nullptr;
  }
  void ShowMessage(const QString& text) override { w_.Prompts().Warning(text); }
  void Log(const QString& line) override { w_.mmoLog->appendPlainText(line); }
  void AddMusic() override { w_.btnAddAudioFileClick(); }
  void ShowHintDialog(const QString& title, const QString& texts, const QString& section,
                      const QString& key) override {
    w_.ShowHintDialog(title, texts, section, key);
  }
  QString OutputWidthText() const override { return w_.OutputWidthText(); }
  // The width comes from the state's output width text, else from OutputWidthText(). When neither
  // parses to a positive number the rate is 1; otherwise it is the width over the sample painter's
  // width.
  double LyricsPreviewRate() const override {
    int width = w_.state_.OutputWidthText.toInt();
    if (width <= 0) width = w_.OutputWidthText().toInt();
    return width > 0 ? width / double(TLrcSamplePainter::kWidth) : 1;
  }
  // Copies the settings into a modal dialog and runs it. With chooseFileFirst the file chooser
  // opens before the dialog; otherwise the hint file is set. Only a confirmed dialog writes back,
  // so on cancel d keeps its values and only Confirmed changes. The audio name and duration only
  // go in, and LyricsMode only comes out.
  void RunLyricsDialog(TLyricsDialogData& d, bool chooseFileFirst, TLrcStyle& lrc, TKscStyle& ksc) override {
    TLRCFrm frm(*this, lrc, ksc, d.LrcWidthRate, &w_);
    if (!chooseFileFirst) frm.SetLrcFile(d.LrcFileHint);
    frm.AudioDelayTime = d.AudioDelayTime;
    frm.AudioFileName = d.AudioFileName;
    frm.AudioFileDuration = d.AudioFileDuration;
    frm.LineMode = d.LineMode;
    frm.aSpaceToBotton = d.aSpaceToBotton;
    frm.aSpaceToLeftAndRight = d.aSpaceToLeftAndRight;
    frm.aSpaceLines = d.aSpaceLines;
    frm.aPinYinFontName = d.aPinYinFontName;
    frm.aPinYinFontStyle = d.aPinYinFontStyle;
    frm.aPinYinFontSize = d.aPinYinFontSize;
    if (chooseFileFirst) frm.btnAddLRCClick();
    frm.exec();
    d.Confirmed = frm.Confirmed();
    if (!d.Confirmed) return;
    d.LrcFileHint = frm.LrcFilePath();
    d.LineMode = frm.LineMode;
    d.aSpaceToBotton = frm.aSpaceToBotton;
    d.aSpaceToLeftAndRight = frm.aSpaceToLeftAndRight;
    d.aSpaceLines = frm.aSpaceLines;
    d.aPinYinFontName = frm.aPinYinFontName;
    d.aPinYinFontStyle = frm.aPinYinFontStyle;
    d.aPinYinFontSize = frm.aPinYinFontSize;
    d.LrcWidthRate = frm.LrcWidthRate;
    d.LyricsMode = frm.LyricsMode;
    d.AudioDelayTime = frm.AudioDelayTime;
  }

  // The dialog.
  QStringList OpenFiles(const QString& title, const QString& folder, const QString& filter,
                        bool multi) override {
    return w_.Files().OpenFiles(title, folder, filter, multi);
  }
  QString LastLyricsFolder() const override { return w_.settings_.LOD; }
  // The folder is kept both in the settings and in the INI under LOD.
  void SetLastLyricsFolder(const QString& folder) override {
    w_.settings_.LOD = folder;
    w_.SaveOptionsToINI(QStringLiteral("LOD"), folder);
  }
  void Warning(const QString& text) override { w_.Prompts().Warning(text); }
  void SetDocumentModified() override { w_.state_.ProjectModified = true; }
  QString SettingsFileName() const override { return w_.state_.SettingsFileName; }
  void SettingsNotSaved(const QString& error) override { w_.SettingsNotSaved(error); }
  bool LyricsToSimplified() const override { return w_.settings_.LRCBig2GB; }
  void SetNoModalWindow(bool on) override { w_.state_.NoModalWindow = on; }
  QStringList FontNames() const override { return InstalledFontNames(); }

 private:
  TfrmQuill& w_;
};

void TfrmQuill::menuAddLRCFileClick() {
  TLyricsHost host(*this);
  quill::menuAddLRCFileClick(host, settings_.LrcStyle, settings_.KscStyle);
  // The lyric column shows the file the item names now.
  MusicList->RefreshNodes();
}

}  // namespace quill
