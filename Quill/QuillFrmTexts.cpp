// The language texts of the main window: one row per control and text,
// naming the [section] key of the language file it shows. Fixed texts and
// texts put together from several parts follow the tables.
#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SlideArea.h"
#include "Quill/ui/StatusLine.h"
#include "Quill/ui/ToolBand.h"
#include "platform/base/format.h"

namespace quill {

namespace {

// Where a row's text goes.
enum class TSlot {
  // Rows with this slot may point at a QAction, any QAbstractButton or a QLabel; Apply tries them
  // in that order, and an object of any other type is left unchanged.
  Text,  // QAction, QAbstractButton or QLabel text
  // Rows with this slot must point at a QMenu, because Apply casts the object to QMenu without a
  // type check.
  MenuTitle,  // a main menu's title, three blanks either side
  // Rows with this slot must point at a QGroupBox, for the same reason.
  Title,  // QGroupBox title
  Hint,  // tool tip
};

// One row of the table GetLanguage walks. The widget is not owned here, and section and key are
// static strings passed to LangText. The slot defaults to Text, so most rows give only three
// fields.
struct TTextRow {
  QObject* widget;
  const char* section;
  const char* key;
  TSlot slot = TSlot::Text;
};

// A tool button: caption and a hint whose first line is its title.
struct TToolRow {
  // The caption and the hint title come from one key, while the hint body has its own section and
  // key. The start preview and start convert buttons use this to read their hints from the Menu
  // section.
  QToolButton* button;
  const char* section;
  const char* key;  // caption and hint title
  const char* hintSection;
  const char* hintKey;
};

// Sends one text to the property chosen by slot. Each text comes from LangText, so a key missing
// from the language table clears the property rather than keeping its old text.
void Apply(QObject* w, TSlot slot, const QString& text) {
  switch (slot) {
    case TSlot::Text:
      if (auto* a = qobject_cast<QAction*>(w)) a->setText(text);
      else if (auto* b = qobject_cast<QAbstractButton*>(w)) b->setText(text);
      else if (auto* l = qobject_cast<QLabel*>(w)) l->setText(text);
      break;
    case TSlot::MenuTitle: {
      // For example, "File" becomes "   File   ".
      const QString pad(3, QLatin1Char(' '));
      static_cast<QMenu*>(w)->setTitle(pad + text + pad);
      break;
    }
    case TSlot::Title: static_cast<QGroupBox*>(w)->setTitle(text); break;
    case TSlot::Hint: static_cast<QWidget*>(w)->setToolTip(text); break;
  }
}

// A tool button hint: title on the first line; "@" is shown as written.
QString HintText(const QString& title, const QString& hint) {
  // With an empty title the hint is returned alone, with no leading line break. "Options" and "Set
  // up" give "Options\nSet up". The share button passes two empty strings and so gets an empty
  // tooltip.
  return title.isEmpty() ? hint : title + QLatin1Char('\n') + hint;
}

}  // namespace

// Reads the language globals as they stand when it is called. Run before LoadLanguage, it shows
// the English defaults and leaves the fixed texts empty.
void TfrmQuill::GetLanguage() {
  using namespace lang;
  // Menus, ToolBand and Panel2 are dereferenced here, so they must already exist.
  const TQuillMenus& m = *Menus;
  const TToolBand& band = *ToolBand;
  const TOutputBar& out = *Panel2;
  // Short aliases keep each table row on one line.
  constexpr TSlot kTitle = TSlot::MenuTitle, kHint = TSlot::Hint;
  // Several rows share one key, such as a main menu item and its popup twin, so a single
  // translated text fills both controls.
  const TTextRow rows[] = {
      {m.menuFile, "Menu", "File", kTitle},
      {m.menuEdit, "Menu", "Edit", kTitle},
      {m.menuActions, "Menu", "Actions", kTitle},
      {m.menuHelp, "Menu", "Help", kTitle},
      {m.menuAddImageFile, "Menu", "AddImageFile"},
      {m.menuAddAudioFile, "Menu", "AddAudioFile"},
      {m.menuOpenFileLocation, "Menu", "OpenFileLocation"},
      {m.menuOpenOutputFolder, "Menu", "OpenOutputFolder"},
      {m.menuExit, "Menu", "Exit"},
      {m.menuRemoveSelectedImage, "Menu", "RemoveSelectedImage"},
      {m.menuRemoveSelectedAudio, "Menu", "RemoveSelectedAudio"},
      {m.menuClearAll, "Menu", "ClearAll"},
      {m.menuClearAllImages, "Menu", "ClearAllImages"},
      {m.menuClearAllAudios, "Menu", "ClearAllAudios"},
      {m.menuStartConverter, "Menu", "StartConverter"},
      {m.menuStartPreview, "Menu", "StartPreview"},
      {m.menuPause, "Menu", "Pause"},
      {m.menuResume, "Menu", "Resume"},
      {m.menuHelpContent, "Menu", "HelpContent"},
      {m.menuHomepage, "Menu", "Homepage"},
      {m.menuCheckforupdates, "Menu", "Checkforupdates"},
      {m.menuAbout, "Menu", "About"},
      {m.popupAddimage, "Menu", "AddImageFile"},
      {m.popupAddaudioFiles, "Menu", "AddAudioFile"},
      {m.popupOpenFilePath, "Menu", "OpenOutputFolder"},
      {m.popupRemoveSelectedImage, "Menu", "RemoveSelectedImage"},
      {m.popupRemoveSelectedAudio, "Menu", "RemoveSelectedAudio"},
      {m.popupmenuRemoveSelectedImage, "Menu", "RemoveSelectedImage"},
      {m.popupmenuRemoveSelectedAudio, "Menu", "RemoveSelectedAudio"},
      {m.popupmenuClearAll, "Menu", "ClearAll"},
      {m.popupOpenFileLocation, "Menu", "OpenFileLocation"},
      {m.popupMenuAddVideoFile, "Menu", "AddVideoFile"},
      {m.popupmenuClearAllImages, "Menu", "ClearAllImages"},
      {m.popupClearAllImages, "Menu", "ClearAllImages"},
      {m.popupmenuClearAllAudios, "Menu", "ClearAllAudios"},
      {m.popupClearAllAudios, "Menu", "ClearAllAudios"},
      {m.popmenuLyricsMaker, "LRC", "Make"},
      {btnVertFlip, "Editfrm", "Vertical", kHint},
      {btnHoriFlip, "Editfrm", "Horizontal", kHint},
      {btnTurnRigth90, "Editfrm", "TurnRight", kHint},
      {btnTurnRigth270, "Editfrm", "TurnLeft", kHint},
      {btnTurnRigth180, "Editfrm", "180", kHint},
      {btnAddText, "Editfrm", "AddTextHint", kHint},
      {btnAddEdge, "Editfrm", "AddEdgeHint", kHint},
      {StatusBar->Status1, "Status", "Ready"},
      {gbRealtimePreview, "Main", "Preview", TSlot::Title},
      {PanelList->btnCancelAdd, "Main", "Cancel"},
      {out.btnSettings, "Main", "Settings"},
      {out.lblProfile, "Selectfrm", "Formats"},
      {out.lblOutputForder, "Main", "OutputFolder"},
      {out.btnOpen, "Main", "OPen"},
  };
  // Tool buttons need two lookups each, a caption and a hint, so they sit in their own table.
  const TToolRow tools[] = {
      {band.btnAddImageFile, "ToolBar", "AddImageFile", "ToolBar", "AddImageFileHint"},
      {band.btnAddAudioFile, "ToolBar", "AddAudioFile", "ToolBar", "AddAudioFileHint"},
      {band.btnAddVideoFiles, "ToolBar", "AddVideoFile", "ToolBar", "AddVideoFileHint"},
      {band.btnRemoveSelected, "ToolBar", "RemoveSelected", "ToolBar", "RemoveSelectedHint"},
      {band.btnOptions, "ToolBar", "Options", "ToolBar", "OptionsHint"},
      {out.btnStartPreview, "ToolBar", "StartPreview", "Menu", "SPHint"},
      {out.btnStartConvert, "ToolBar", "StartConvert", "Menu", "SCHint1"},
      {band.btnLRCSet, "ToolBar", "LRCSet", "ToolBar", "LRCSetHint"},
  };
  // Rows are applied in table order. A control named by two rows keeps the later row's text.
  for (const TTextRow& r : rows) Apply(r.widget, r.slot, LangText(r.section, r.key));
  for (const TToolRow& t : tools) {
    const QString caption = LangText(t.section, t.key);
    t.button->setText(caption);
    // The caption just set is reused as the hint's first line, so the caption and the hint title
    // cannot differ.
    t.button->setToolTip(HintText(caption, LangText(t.hintSection, t.hintKey)));
  }

  // Fixed texts and texts made of several parts.
  m.MenuEaseHelp->setText(QStringLiteral("简易教程"));
  // These come from FixedTexts.inc, which LoadLanguage fills. They do not depend on the chosen
  // language file.
  m.menuOpenDoc->setText(fxOpenDoc);
  m.menuSaveDoc->setText(fxSaveDoc);
  m.menuSaveDoc1->setText(fxSaveDoc1);
  // In Qt, "&" before a letter makes it the item's keyboard accelerator, so "(&R)" appends an
  // underlined R.
  m.popupMenuReplace->setText(fxReplaceImage + "(&R)");
  m.popupMenuEdit->setText(ToolBar_EditImage + "(&E)");
  m.menuEditImage->setText(ToolBar_EditImage + "(&E)");
  m.popUpmenuLRC->setText(ToolBar_LRCSet + "(&L)");
  m.menuAddLRCFile->setText(ToolBar_LRCSet + "(&L)");
  m.menuTemplate->setTitle(fxTemplateMenu);
  // Each template action's data holds its tag. TemplateMenuItem turns the tag into a menu
  // position, and TemplateName yields an empty text for any position outside 0 to 13.
  for (QAction* a : m.menuTemplates) a->setText(TemplateName(TemplateMenuItem(a->data().toInt())));
  band.btnTemplate->setText(fxTemplateButton);
  band.btnTemplate->setToolTip(HintText(fxTemplateHintTitle, fxTemplateHint));
  band.btnShare->setText(fxShareButton);
  band.btnShare->setToolTip(HintText(QString(), QString()));
  band.ImageHelp->setToolTip(fxHelpImageHint);

  // The slide list has four column headers.
  PanelList->vsttree->setHeaderLabels({List_Columns00, List_Columns01, List_Columns02, List_Columns03});
  // The music list has six column headers, the last a literal "*" that no language file changes.
  MusicList->vsttree1->setHeaderLabels(
      {List_Columns10, List_Columns11, List_Columns12, List_Columns13, fxOperateColumn, "*"});

  lblSaving->setText(fxSaving);
  out.btnModifyFormat->setText(fxModifyFormat);
  // The labels start at a duration of 00:00:00 and a count of 0. The colon is the full-width form,
  // used in every language.
  out.lblImageTime->setText(fxInputImageTime + QStringLiteral("：00:00:00 ") + nv::Format(fxImageCount, 0));
  out.lblAudioTime->setText(fxInputAudioTime + QStringLiteral("：00:00:00 ") + nv::Format(fxAudioCount, 0));
  out.lblFormat->setText(fxOutputFormat + QStringLiteral("："));
  out.lblRe->setText(fxOutputResolution + QStringLiteral("："));
}

}  // namespace quill
