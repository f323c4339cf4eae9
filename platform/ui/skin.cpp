/*
 * Gives every program of the suite one dark look: the Fusion style, a palette built from the
 * colour constants below, and a style sheet that uses the same constants. ApplySuiteSkin sets the
 * style, then the palette, then the sheet, all on the application. SuiteStyleSheet builds only the
 * sheet text and can be used on its own.
 */
#include "platform/ui/skin.h"

#include <QApplication>
#include <QPalette>
#include <QStyleFactory>

namespace nv::ui {

namespace {
// Near-black surfaces with a cobalt accent.
constexpr const char* kWindow = "#15171c";
// Surface of editors, views, progress bars and checkbox indicators.
constexpr const char* kBase = "#1d2027";
// Alternate rows, headers, menus, tabs and tool tips, and the palette's button colour.
constexpr const char* kAlternate = "#23262e";
constexpr const char* kText = "#d9dde6";
// Placeholder text and labels whose "muted" property is true.
constexpr const char* kMuted = "#8c93a3";
// Selection, highlight, links, the checked-indicator fill, progress chunks, and the borders of
// hovered, focused and default controls.
constexpr const char* kAccent = "#3b7bea";
}  // namespace

// The markers take the arg values in order: %1 window, %2 base, %3 alternate, %4 text, %5 muted,
// %6 accent. For example, "QProgressBar::chunk { background-color: %6; }" gets the accent colour.
QString SuiteStyleSheet() {
  return QStringLiteral(R"(
QWidget { background-color: %1; color: %4; font-size: 9pt; }
QLabel { background: transparent; }
QLabel[muted="true"] { color: %5; }
QToolTip { background-color: %3; color: %4; border: 1px solid #3a3f4b; padding: 3px; }
QPushButton {
  background-color: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #2d313b, stop:1 #1f222a);
  border: 1px solid #3a3f4b; border-radius: 4px; padding: 4px 14px; min-height: 18px;
}
QPushButton:hover { border-color: %6; }
QPushButton:pressed { background-color: #181a20; }
QPushButton:default { border-color: %6; }
QPushButton:disabled, QToolButton:disabled, QMenu::item:disabled { color: #5c6270; }
QLineEdit, QSpinBox, QDoubleSpinBox, QComboBox, QTextEdit, QPlainTextEdit {
  background-color: %2; border: 1px solid #343845; border-radius: 3px; padding: 2px 4px;
  selection-background-color: %6;
}
QLineEdit:focus, QSpinBox:focus, QComboBox:focus, QTextEdit:focus { border-color: %6; }
QComboBox QAbstractItemView { background-color: %2; selection-background-color: %6; }
QTreeView, QListView, QTableView {
  background-color: %2; alternate-background-color: %3; border: 1px solid #2c303a;
  selection-background-color: %6;
}
QHeaderView::section { background-color: %3; color: %4; border: 0; border-right: 1px solid #2c303a; padding: 3px; }
QMenuBar, QMenu { background-color: %3; }
QMenu::item:selected, QMenuBar::item:selected { background-color: %6; }
QTabWidget::pane { border: 1px solid #2c303a; }
QTabBar::tab { background: %3; padding: 5px 12px; border: 1px solid #2c303a; }
QTabBar::tab:selected { background: %2; border-bottom-color: %6; }
QProgressBar { background-color: %2; border: 1px solid #343845; border-radius: 3px; text-align: center; }
QProgressBar::chunk { background-color: %6; }
QScrollBar:vertical, QScrollBar:horizontal { background: %1; border: 0; }
QScrollBar::handle { background: #3a3f4b; border-radius: 3px; min-height: 20px; min-width: 20px; }
QCheckBox::indicator, QRadioButton::indicator, QGroupBox::indicator {
  width: 12px; height: 12px; background-color: %2; border: 1px solid #6a7080; border-radius: 2px;
}
QRadioButton::indicator { border-radius: 7px; }
QCheckBox::indicator:hover, QRadioButton::indicator:hover, QGroupBox::indicator:hover { border-color: %6; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked, QGroupBox::indicator:checked {
  background-color: %6; border-color: %6;
}
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled, QGroupBox::indicator:disabled {
  border-color: #3a3f4b;
}
)")
      .arg(QLatin1String(kWindow), QLatin1String(kBase), QLatin1String(kAlternate), QLatin1String(kText),
           QLatin1String(kMuted), QLatin1String(kAccent));
}

void ApplySuiteSkin(QApplication& app) {
  // When Fusion cannot be made, the current style stays, and the palette and sheet are still set.
  if (QStyle* fusion = QStyleFactory::create(QStringLiteral("Fusion"))) app.setStyle(fusion);
  QPalette p;
  p.setColor(QPalette::Window, QColor(kWindow));
  p.setColor(QPalette::WindowText, QColor(kText));
  p.setColor(QPalette::Base, QColor(kBase));
  p.setColor(QPalette::AlternateBase, QColor(kAlternate));
  p.setColor(QPalette::Text, QColor(kText));
  // Buttons share the alternate surface.
  p.setColor(QPalette::Button, QColor(kAlternate));
  p.setColor(QPalette::ButtonText, QColor(kText));
  p.setColor(QPalette::ToolTipBase, QColor(kAlternate));
  p.setColor(QPalette::ToolTipText, QColor(kText));
  p.setColor(QPalette::Highlight, QColor(kAccent));
  // Highlighted text is plain white, not one of the constants.
  p.setColor(QPalette::HighlightedText, Qt::white);
  p.setColor(QPalette::Link, QColor(kAccent));
  p.setColor(QPalette::PlaceholderText, QColor(kMuted));
  // The disabled grey is the same one the sheet uses for disabled buttons and menu items, so the
  // palette and the sheet agree.
  p.setColor(QPalette::Disabled, QPalette::Text, QColor("#5c6270"));
  p.setColor(QPalette::Disabled, QPalette::WindowText, QColor("#5c6270"));
  p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor("#5c6270"));
  app.setPalette(p);
  // Set last; for the widgets and properties its rules cover, the sheet takes precedence over the
  // palette.
  app.setStyleSheet(SuiteStyleSheet());
}

}  // namespace nv::ui
