// The settings helpers of the main window: every write is checked, and a
// write that fails is logged and told to the user once a run.
#include <QPlainTextEdit>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/core/QuillSettings.h"

namespace quill {

void TfrmQuill::SaveOptionsToINI(const QString& key, const QString& value) {
  QString error;
  if (!SaveOption(state_.SettingsFileName, key, value, &error)) SettingsNotSaved(error);
}

void TfrmQuill::SettingsNotSaved(const QString& error) {
  if (error.isEmpty()) return;
  mmoLog->appendPlainText(state_.SettingsFileName + ": " + error);
  // Told once a run; without a settings folder the user heard it at the start.
  if (settingsSaveTold_ || !folderProblem_.isEmpty()) return;
  settingsSaveTold_ = true;
  Prompts().Warning(lang::Dialog_FileError + QStringLiteral("\n") + state_.SettingsFileName + ": " + error);
}

void TfrmQuill::ShowHintDialog(const QString& title, const QString& texts, const QString& section,
                               const QString& key) {
  QString error;
  quill::ShowHintDialog(state_.SettingsFileName, Dialogs(), title, texts, section, key, &error);
  SettingsNotSaved(error);
}

int TfrmQuill::ShowSelectDialog(const QString& caption, const QString& desTexts, const QString& item1,
                                const QString& item2, const QString& item3, const QString& section,
                                const QString& key, int defaultItem, int itemCount) {
  TSelectRequest r{caption, desTexts, item1, item2, item3, defaultItem, itemCount};
  QString error;
  const int answer = quill::ShowSelectDialog(state_.SettingsFileName, Dialogs(), r, section, key, &error);
  SettingsNotSaved(error);
  return answer;
}

}  // namespace quill
