// The editor's plug-in subtitle tab: the subtitle file burnt into the
// picture and, for SRT and SSA files, its size, colours, bottom margin and
// character set. The tab writes these into the item as they change (they
// stay after Cancel) and can keep them as the defaults of new items.
#include <QCheckBox>
#include <QCoreApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "converter/core/Languages.h"
#include "converter/core/SubtitleStyle.h"
#include "converter/core/Subtitles.h"
#include "converter/core/ZentorSettings.h"
#include "converter/dialogs/OptionFrm.h"
#include "platform/ui/filedialog.h"

namespace zentor {

using namespace lang;

namespace {

// Colours are kept as the system's colour values: red in the low byte.
QColor ToQColor(int c) { return QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }
// Inverse of ToQColor, packing red into bits 0–7, green into 8–15 and blue into 16–23, so
// QColor(255, 0, 0) becomes 0x0000FF and white becomes 0xFFFFFF.
int FromQColor(const QColor& c) { return c.red() | (c.green() << 8) | (c.blue() << 16); }

// The packed value is kept in the "ColorValue" property, which SaveSubtitleTab,
// ChooseSubtitleColour and btnSubtitleSaveClick read back; the style sheet only paints the button
// in that colour.
void ShowColour(QPushButton* b, int c) {
  b->setProperty("ColorValue", c);
  b->setStyleSheet(QStringLiteral("background-color: %1").arg(ToQColor(c).name()));
}

// Enter in a spin moves the focus on, as Tab does.
class TEnterMovesOn : public QObject {
 public:
  using QObject::QObject;

 protected:
  // Events other than a Return or Enter key press pass through untouched. Returning true swallows
  // the Enter, so it does not go on to the dialog.
  bool eventFilter(QObject* watched, QEvent* e) override {
    if (e->type() != QEvent::KeyPress) return false;
    const int key = static_cast<QKeyEvent*>(e)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter) return false;
    // As a Tab press would.
    QKeyEvent tab(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // The Tab is sent at once to the same spin and passes through this filter too, but it is not
    // Enter, so it goes through without a loop.
    QCoreApplication::sendEvent(watched, &tab);
    return true;
  }
};

}  // namespace

// When DialogHook is set, it gives the result in place of the modal exec; both the subtitle file
// dialog and the colour dialog run through here.
int TfrmOption::RunDialog(QDialog& dialog) { return DialogHook ? DialogHook(dialog) : dialog.exec(); }

void TfrmOption::CreateSubtitleTab() {
  auto* top = new QVBoxLayout(tabSutitle);
  chkEnableSubtitle = new QCheckBox(OutputSettings_EnableSubtitle, tabSutitle);
  top->addWidget(chkEnableSubtitle);
  auto* g = new QGridLayout;
  top->addLayout(g);
  top->addStretch();
  edtSubtitleFile = new QLineEdit(tabSutitle);
  edtSubtitleFile->setReadOnly(true);
  btnOpenSubtitleFile = new QPushButton(QStringLiteral("..."), tabSutitle);
  EdtSubtitleFontSize = new QSpinBox(tabSutitle);
  // The size is limited to 8–500 and starts at 26; InitSubtitleTab later shows the item's own
  // value.
  EdtSubtitleFontSize->setRange(8, 500);
  EdtSubtitleFontSize->setValue(26);
  btnPrimaryColour = new QPushButton(tabSutitle);
  btnOutlineColour = new QPushButton(tabSutitle);
  // Starting colours in packed form: 0x0000FF is red and 0xFFFFFF is white, until an item's values
  // replace them.
  ShowColour(btnPrimaryColour, 0x0000FF);
  ShowColour(btnOutlineColour, 0xFFFFFF);
  edtMarginV = new QSpinBox(tabSutitle);
  edtMarginV->setRange(1, 3000);
  edtMarginV->setValue(20);
  cbxEncoding = new QComboBox(tabSutitle);
  // The rows follow kSubtitleCharsets in order; SubtitleCharsetNumber and SubtitleCharsetIndex
  // translate between a row and the number stored in the item.
  for (const TSubtitleCharset& c : kSubtitleCharsets) cbxEncoding->addItem(QLatin1String(c.Text));
  btnSubtitleSave = new QPushButton(OutputSettings_SaveAsDefault, tabSutitle);
  g->addWidget(new QLabel(OutputSettings_SubtitleFile, tabSutitle), 0, 0);
  g->addWidget(edtSubtitleFile, 0, 1, 1, 3);
  g->addWidget(btnOpenSubtitleFile, 0, 4);
  g->addWidget(new QLabel(OutputSettings_SubtitleFontSize, tabSutitle), 1, 0);
  g->addWidget(EdtSubtitleFontSize, 1, 1);
  g->addWidget(new QLabel(OutputSettings_MarginV, tabSutitle), 1, 2);
  g->addWidget(edtMarginV, 1, 3);
  g->addWidget(new QLabel(OutputSettings_PrimaryColor, tabSutitle), 2, 0);
  g->addWidget(btnPrimaryColour, 2, 1);
  g->addWidget(new QLabel(OutputSettings_OutlineColor, tabSutitle), 2, 2);
  g->addWidget(btnOutlineColour, 2, 3);
  g->addWidget(new QLabel(OutputSettings_Encoding, tabSutitle), 3, 0);
  g->addWidget(cbxEncoding, 3, 1);
  g->addWidget(btnSubtitleSave, 3, 3);
  g->setColumnStretch(1, 1);
  g->setColumnStretch(3, 1);
  // These buttons are not auto-default, so Enter in this tab cannot click them.
  for (QPushButton* b : {btnOpenSubtitleFile, btnPrimaryColour, btnOutlineColour, btnSubtitleSave})
    b->setAutoDefault(false);
  auto* enter = new TEnterMovesOn(this);
  EdtSubtitleFontSize->installEventFilter(enter);
  edtMarginV->installEventFilter(enter);

  // The unchecking for a merged item runs with signals blocked, so this handler is not entered
  // again. The preview reopens only when this tab is showing, SubtitleTag is 0 and a file has been
  // chosen.
  connect(chkEnableSubtitle, &QCheckBox::toggled, this, [this](bool on) {
    if (on && EditFileIndex == nkMerged) {
      // A merged item takes its subtitles from its parts.
      const QSignalBlocker b(chkEnableSubtitle);
      chkEnableSubtitle->setChecked(false);
      Message(OutputSettings_AddSubInfo);
      return;
    }
    UpdateTabVisibility();
    if (TntPageControl1->currentWidget() == tabSutitle && SubtitleTag == 0 &&
        !edtSubtitleFile->text().isEmpty())
      RePlay();
  });
  // The file name, size and margin go straight into the item as they change; with no FOutFileSet,
  // only the widgets change.
  connect(edtSubtitleFile, &QLineEdit::textChanged, this, [this](const QString& file) {
    if (FOutFileSet) FOutFileSet->SubtitleFile = file;
  });
  connect(btnOpenSubtitleFile, &QPushButton::clicked, this, &TfrmOption::btnOpenSubtitleFileClick);
  connect(EdtSubtitleFontSize, &QSpinBox::valueChanged, this, [this](int v) {
    if (FOutFileSet) FOutFileSet->SubtitleFontSize = v;
  });
  connect(edtMarginV, &QSpinBox::valueChanged, this, [this](int v) {
    if (FOutFileSet) FOutFileSet->SubMarginV = v;
  });
  // Once typing is finished, the preview is reopened so that the burnt subtitle shows the new
  // size.
  connect(EdtSubtitleFontSize, &QSpinBox::editingFinished, this, [this] {
    if (!edtSubtitleFile->text().isEmpty()) RePlay();
  });
  connect(edtMarginV, &QSpinBox::editingFinished, this, [this] {
    if (!edtMarginV->text().isEmpty()) RePlay();
  });
  connect(btnPrimaryColour, &QPushButton::clicked, this,
          [this] { ChooseSubtitleColour(btnPrimaryColour, &TOutFileSet::btnPrimaryColourValue); });
  connect(btnOutlineColour, &QPushButton::clicked, this,
          [this] { ChooseSubtitleColour(btnOutlineColour, &TOutFileSet::btnOutlineColourValue); });
  // A row with no charset number (negative) leaves the item's encoding as it was, yet the preview
  // is still reopened. RePlay does nothing while the window is hidden.
  connect(cbxEncoding, &QComboBox::currentIndexChanged, this, [this](int index) {
    const int number = SubtitleCharsetNumber(index);
    if (number >= 0 && FOutFileSet) FOutFileSet->SubtitleEncoding = uint8_t(number);
    RePlay();
  });
  connect(btnSubtitleSave, &QPushButton::clicked, this, &TfrmOption::btnSubtitleSaveClick);
}

// The colour buttons need no blocker, because ShowColour only sets a property and a style sheet.
void TfrmOption::InitSubtitleTab(const TOutFileSet& o) {
  // Loading shows the item's values; nothing is written back or reopened.
  const QSignalBlocker b1(chkEnableSubtitle), b2(edtSubtitleFile), b3(EdtSubtitleFontSize), b4(edtMarginV),
      b5(cbxEncoding);
  chkEnableSubtitle->setChecked(o.SubtitleEnabled);
  edtSubtitleFile->setText(o.SubtitleFile);
  EdtSubtitleFontSize->setValue(o.SubtitleFontSize);
  edtMarginV->setValue(o.SubMarginV);
  ShowColour(btnPrimaryColour, o.btnPrimaryColourValue);
  ShowColour(btnOutlineColour, o.btnOutlineColourValue);
  // A number the box does not list leaves the box as it was.
  const int charset = SubtitleCharsetIndex(o.SubtitleEncoding);
  if (charset >= 0) cbxEncoding->setCurrentIndex(charset);
  // The subtitle command opens the editor on this tab; from then on the
  // group's check reopens the preview as it does in any editor.
  if (SubtitleTag == 1) {
    TntPageControl1->setCurrentWidget(tabSutitle);
    SubtitleTag = 0;
  }
}

// The encoding is not copied here; the combo's handler has already written it into the item when
// it changed.
void TfrmOption::SaveSubtitleTab(TOutFileSet& o) const {
  o.SubtitleEnabled = chkEnableSubtitle->isChecked();
  o.SubtitleFile = edtSubtitleFile->text();
  o.SubtitleFontSize = EdtSubtitleFontSize->value();
  o.SubMarginV = edtMarginV->value();
  o.btnPrimaryColourValue = btnPrimaryColour->property("ColorValue").toInt();
  o.btnOutlineColourValue = btnOutlineColour->property("ColorValue").toInt();
}

// The style controls are enabled only when subtitles are on and SubtitleTakesStyle accepts the
// current file name; otherwise they stay greyed.
void TfrmOption::UpdateSubtitleEnabling() {
  const bool on = chkEnableSubtitle->isChecked();
  edtSubtitleFile->setEnabled(on);
  btnOpenSubtitleFile->setEnabled(on);
  const bool style = on && SubtitleTakesStyle(edtSubtitleFile->text());
  for (QWidget* w : std::initializer_list<QWidget*>{EdtSubtitleFontSize, btnPrimaryColour, btnOutlineColour,
                                                    edtMarginV, cbxEncoding})
    w->setEnabled(style);
}

// A cancelled dialog or an empty selection leaves everything as it was. A refused file is
// reported, and the field keeps the old name. An accepted name reaches the item through the
// textChanged handler, and the preview reopens only when the name differs from before.
void TfrmOption::btnOpenSubtitleFileClick() {
  QFileDialog d(this, OutputSettings_OpenSubtitleFile);
  nv::ui::PrepareFileDialog(d);
  d.setFileMode(QFileDialog::ExistingFile);
  d.setNameFilters(SubtitleOpenFilters());
  if (!edtSubtitleFile->text().isEmpty()) d.selectFile(edtSubtitleFile->text());
  if (RunDialog(d) != QDialog::Accepted || d.selectedFiles().isEmpty()) return;
  const QString previous = edtSubtitleFile->text();
  const QString file = d.selectedFiles().first();
  const QString refusal = SubtitleFileRefusal(file);
  if (!refusal.isEmpty()) {
    Message(refusal);
    return;
  }
  edtSubtitleFile->setText(file);
  UpdateTabVisibility();
  if (file != previous && !file.isEmpty()) RePlay();
}

// field is a pointer to a member, so one routine serves both colours. The button is repainted on
// every accept, but the item is written and the preview reopened only when the colour differs from
// the item's.
void TfrmOption::ChooseSubtitleColour(QPushButton* button, int TOutFileSet::*field) {
  QColorDialog d(ToQColor(button->property("ColorValue").toInt()), this);
  d.setOption(QColorDialog::DontUseNativeDialog);
  if (RunDialog(d) != QDialog::Accepted) return;
  const int c = FromQColor(d.currentColor());
  ShowColour(button, c);
  if (FOutFileSet && FOutFileSet->*field != c) {
    FOutFileSet->*field = c;
    RePlay();
  }
}

// The in-memory defaults are updated first, with the encoding taken from the item rather than the
// combo. With no OptionsFile, they stay in memory only. Writing stops at the first key that fails,
// so any keys before it are already stored.
void TfrmOption::btnSubtitleSaveClick() {
  TSubtitleDefaults& d = SubtitleDefaults();
  d.FontSize = EdtSubtitleFontSize->value();
  d.MarginV = edtMarginV->value();
  d.PrimaryColour = btnPrimaryColour->property("ColorValue").toInt();
  d.OutlineColour = btnOutlineColour->property("ColorValue").toInt();
  if (FOutFileSet) d.Encoding = FOutFileSet->SubtitleEncoding;
  if (OptionsFile.isEmpty()) return;
  const std::pair<const char*, int> keys[] = {{"SubTitleFontSize", d.FontSize},
                                              {"SubTitleMarginV", d.MarginV},
                                              {"SubTitleColorValue", d.PrimaryColour},
                                              {"SubTitleOutlineColorValue", d.OutlineColour},
                                              {"SubtitleEncoding", d.Encoding}};
  for (const auto& [key, value] : keys)
    if (!WriteOptionInteger(OptionsFile, QLatin1String(key), value)) {
      Message(QStringLiteral("The subtitle defaults cannot be kept in %1.").arg(OptionsFile));
      return;
    }
}

}  // namespace zentor
