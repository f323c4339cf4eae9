#pragma once
// The program options dialog: encoder count and priority, the action after a
// run, the output and snapshot folders, the snapshot format and the switches.
// It edits the main window's values in place and writes them to the options
// file.
#include <QDialog>
#include <QString>
#include <functional>

#include "converter/core/ZentorSettings.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace zentor {

// The values of the main window the dialog reads and writes.
struct TMainSetTarget {
  TZentorOptions* Options = nullptr;  // ThreadCount ... MTE, ImgOPP (the snapshot folder)
  int* AfterDoneMode = nullptr;
  QString* OutputFolder = nullptr;  // the main window's output folder text
  QString OptionsFile;
  int CPUThreadsCount = 1;
};

class TfrmMainSet : public QDialog {
  Q_OBJECT
 public:
  TfrmMainSet(const TMainSetTarget& target, QWidget* owner);

  // Tests answer the folder choice (the chosen folder, "" for cancel) and
  // the message boxes here; unset, the dialogs are shown.
  std::function<QString(const QString& title, const QString& start)> ChooseFolder;
  std::function<void(const QString& text)> MessageHook;
  // Called with the action the dialog chose once OK has taken it over.
  std::function<void(int afterDone)> AfterDoneChanged;

  QTabWidget* spSkinPageControl1 = nullptr;
  QButtonGroup* rgThreadPriority = nullptr;
  QButtonGroup* rgImageFormats = nullptr;
  QComboBox *ThreadMode = nullptr, *cmbAfterConversionDone = nullptr;
  QLineEdit *edOutPath = nullptr, *edSnapshot = nullptr;
  QPushButton *spSkinButton1 = nullptr, *spSkinButton2 = nullptr, *btnOK = nullptr, *btnCancel = nullptr;
  QCheckBox *chkAutoOpt = nullptr, *chbAutoLoadSubtitle = nullptr, *chbRealTimePreview = nullptr,
            *chbCheckNewVer = nullptr, *chbMultiThreadingEncoding = nullptr;

  void btnOKClick();
  void edOutPathButtonClick();
  void edSnapshotButtonClick();

 protected:
  void done(int r) override;

 private:
  void FormCreate();
  void UpdateLanguage();
  // The folder check of every close; answers whether the dialog may close.
  bool FormCloseQuery(bool ok);
  QString PickFolder(const QString& title, const QString& start);
  void Message(const QString& text, const QString& caption, bool error);

  TMainSetTarget t_;
  QLabel *lblProcesses = nullptr, *lblAfterDone = nullptr, *lblOutputAVFolder = nullptr,
         *lblSnapshotFolder = nullptr;
  QGroupBox *gbPriority = nullptr, *gbOutput = nullptr, *gbFormats = nullptr;
  bool okClose_ = false;
};

}  // namespace zentor
