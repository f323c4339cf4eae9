#pragma once
// Qt's own texts (the buttons of message boxes, the file dialogs' titles and
// buttons) in the language the programs speak.
#include <QString>

class QCoreApplication;

namespace nv::ui {

// The suite's programs speak Simplified Chinese (their language files are CHS).
inline const QString kSuiteLanguage = QStringLiteral("zh_CN");

// Installs Qt's translation "qtbase_<language>" from Qt's translations folder
// into `app`. False (and Qt stays in English) when it is not installed.
bool InstallQtTranslations(QCoreApplication& app, const QString& language = kSuiteLanguage);

}  // namespace nv::ui
