/*
 * Loads Qt's base translation for one language and installs it into the application, answering
 * whether it took effect.
 */
#include "platform/ui/qttranslations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

namespace nv::ui {

bool InstallQtTranslations(QCoreApplication& app, const QString& language) {
  // Owned by app, so an installed translator lives as long as the application.
  auto* t = new QTranslator(&app);
  if (!t->load(QStringLiteral("qtbase_") + language, QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
      !QCoreApplication::installTranslator(t)) {
    delete t;
    return false;
  }
  return true;
}

}  // namespace nv::ui
