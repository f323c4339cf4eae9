#pragma once
// The suite's one dark skin: a palette and a style sheet for every program.
#include <QString>

class QApplication;

namespace nv::ui {

QString SuiteStyleSheet();
// Applies the Fusion style, the dark palette and the style sheet.
void ApplySuiteSkin(QApplication& app);

}  // namespace nv::ui
