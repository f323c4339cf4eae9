// The main window's output profiles and output folder: the profiles are
// loaded at start into PicPram columns 10 and 11, the profile list shows
// each profile's name and size, the format and size labels follow the
// chosen profile, and the parameter dialog opens from the "change" and
// settings buttons.
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>

#include "Quill/QuillFrm.h"
#include "Quill/core/Languages.h"
#include "Quill/profiles/OutputOptions.h"
#include "Quill/profiles/ProfileString.h"
#include "Quill/profiles/ProfileTable.h"
#include "Quill/ui/MusicList.h"
#include "Quill/ui/OutputBar.h"
#include "Quill/ui/OutputSession.h"
#include "Quill/ui/QuillMenus.h"
#include "Quill/ui/SettingsFrm.h"
#include "Quill/ui/SlideArea.h"
#include "platform/desktop/shell.h"

namespace quill {

namespace {

// The size text of a profile for the list and the size label: "1280*720 (16:9)".
QString SizeWithAspect(const QString& size) {
  const QString aspect = SizeAspectText(1, size);
  return aspect.isEmpty() ? size : size + QStringLiteral(" (") + aspect + QLatin1Char(')');
}

// The open profile list shows the name of each profile and, below it, its size.
class TProfileItemDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  static constexpr int kSizeRole = Qt::UserRole + 1;

  void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    QStyleOptionViewItem o = option;
    initStyleOption(&o, index);
    const QString size = index.data(kSizeRole).toString();
    if (!size.isEmpty()) o.text += QChar::LineSeparator + lang::Main_Resolution + QStringLiteral(": ") + size;
    o.features |= QStyleOptionViewItem::WrapText;
    o.displayAlignment = Qt::AlignLeft | Qt::AlignVCenter;
    QStyle* style = o.widget ? o.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
  }
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    const QSize s = QStyledItemDelegate::sizeHint(option, index);
    return {std::max(s.width(), 240), std::max(s.height(), 2 * option.fontMetrics.height() + 8)};
  }
};

}  // namespace

TOutputSession TfrmQuill::OutputSession() {
  TOutputSession s(state_, settings_, PicPram);
  s.MainProfiles = Panel2->cbxProfile;
  s.hasSelectedResolution = &hasSelectedResolution;
  s.Prompts = &Prompts();
  s.MusicCount = MusicList->vsttree1->topLevelItemCount();
  s.SaveOption = [this](const QString& key, const QString& value) { SaveOptionsToINI(key, value); };
  s.SettingsNotSaved = [this](const QString& error) { SettingsNotSaved(error); };
  s.UpdateOutputSize = [this] { UpdateOutputSize(); };
  s.ShowFormatLabels = [this](const QString& title, const QString& size) { ShowFormatLabels(title, size); };
  s.ShowAlbumExtras = [this](int page) { ShowAlbumExtras(page); };
  return s;
}

void TfrmQuill::ConnectOutput() {
  TOutputBar* bar = Panel2;
  QComboBox* list = bar->cbxProfile;
  list->setItemDelegate(new TProfileItemDelegate(list));
  list->view()->setMinimumWidth(260);
  bar->btnModifyFormat->setFixedSize(48, 24);
  connect(list, &QComboBox::activated, this, &TfrmQuill::cbxProfileChange);
  connect(bar->btnModifyFormat, &QPushButton::clicked, this,
          [this] { btnSettingsClick(Panel2->btnModifyFormat); });
  connect(bar->btnSettings, &QPushButton::clicked, this, [this] { btnSettingsClick(Panel2->btnSettings); });
  connect(bar->btnOpen, &QPushButton::clicked, this, [this] { btnOpenClick(Panel2->btnOpen); });
  for (QAction* a : {Menus->menuOpenOutputFolder, Menus->popupOpenFilePath})
    connect(a, &QAction::triggered, this, &TfrmQuill::menuOpenOutputFolderClick);
}

void TfrmQuill::StartOutputProfiles() {
  ConnectOutput();
  // The table is written for the executable of this folder.
  const QString folder = state_.ProgramFolder;
  const TProfileLoad r = LoadProfiles(folder + QString::fromLatin1(kProfileTableFileName),
                                      FileCrc32(folder + QStringLiteral("Quillet")), state_.SettingsFileName,
                                      settings_.ProfileVersion, PicPram);
  state_.ProfileCount = r.ProfileCount;
  for (const QString& line : r.Log) mmoLog->appendPlainText(line);
  // Said once the window is up, not from inside its creation.
  if (!r.Warning.isEmpty()) QTimer::singleShot(0, this, [this, w = r.Warning] { Prompts().Warning(w); });

  QComboBox* profiles = Panel2->cbxProfile;
  for (int row = 0; row < state_.ProfileCount && row < profiles->count(); ++row) UpdateProfileItem(row, 0);
  if (settings_.ProfileIndex < 0 || settings_.ProfileIndex >= profiles->count()) settings_.ProfileIndex = 0;
  profiles->setCurrentIndex(settings_.ProfileIndex);
  state_.Profile = PicPram.Cell(TPicPram::colProfile, settings_.ProfileIndex);
  UpdateProfileItem(settings_.ProfileIndex, 1);
  UpdateOutputSize();
}

void TfrmQuill::UpdateProfileItem(int row, int mode) {
  QComboBox* list = Panel2->cbxProfile;
  if (row < 0 || row >= list->count()) return;
  const QString profile = PicPram.Cell(TPicPram::colProfile, row);
  const QString title = ProfileTitle(profile), size = ProfileSize(profile);
  list->setItemText(row, title);
  list->setItemData(row, SizeWithAspect(size), TProfileItemDelegate::kSizeRole);
  if (mode != 1) return;
  ShowFormatLabels(title, SizeWithAspect(size));
}

void TfrmQuill::ShowFormatLabels(const QString& title, const QString& sizeText) {
  TOutputBar* bar = Panel2;
  bar->lblFormat->setText(lang::fxOutputFormat + QStringLiteral("：") + title);
  bar->lblRe->setText(lang::fxOutputResolution + QStringLiteral("：") + sizeText);
  const int textWidth = bar->lblRe->fontMetrics().horizontalAdvance(bar->lblRe->text());
  bar->lblRe->resize(std::max(bar->lblRe->width(), textWidth), bar->lblRe->height());
  bar->btnModifyFormat->move(bar->lblRe->x() + textWidth + 5, bar->lblRe->y() - 6);
  bar->btnModifyFormat->show();
  hasSelectedResolution = true;
  bar->lblFormat->repaint();
  bar->lblRe->repaint();
}

void TfrmQuill::cbxProfileChange(int index) {
  if (index < 0) return;
  settings_.ProfileIndex = index;
  state_.Profile = PicPram.Cell(TPicPram::colProfile, index);
  UpdateProfileItem(index, 1);
  UpdateOutputSize();
}

// The output choice a picture list carries, taken as the user's own choice:
// the stored profile string goes to its row, and the combo, the labels, the
// state and the settings all follow that row.
void TfrmQuill::SelectStoredProfile(const TAlbumSettings& a) {
  // The custom size only within what the parameter dialog offers.
  if (a.CustomWidth >= 100 && a.CustomWidth <= 5120 && a.CustomHeight >= 100 && a.CustomHeight <= 5120) {
    settings_.CustomWidth = a.CustomWidth;
    settings_.CustomHeight = a.CustomHeight;
  }
  QComboBox* profiles = Panel2->cbxProfile;
  const int row = a.ProfileIndex;
  if (row < 0 || row >= profiles->count() || row >= std::max(1, state_.ProfileCount)) return;
  if (!a.ProfileString.isEmpty()) {
    QString error;
    if (CheckProfile(a.ProfileString, &error)) {
      PicPram.SetCell(TPicPram::colProfile, row, a.ProfileString);
    } else {
      // The row keeps its own profile; the list's is not fit to make a video.
      mmoLog->appendPlainText(error);
      Prompts().Warning(error);
    }
  }
  profiles->setCurrentIndex(row);
  cbxProfileChange(row);
}

void TfrmQuill::UpdateOutputSize() {
  TFrameSizeInputs in;
  QTreeWidget* slides = PanelList->vsttree;
  for (int i = 0; i < slides->topLevelItemCount(); ++i) {
    const PMyRec rec = NodeData(slides->topLevelItem(i));
    if (rec && rec->ImageSizeH < rec->ImageSizeW) {
      in.HasLandscapeSlide = true;
      in.SlideW = in.ImageWidth = rec->ImageSizeW;
      in.SlideH = in.ImageHeight = rec->ImageSizeH;
      break;
    }
  }
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    in.ScreenW = screen->size().width();
    in.ScreenH = screen->size().height();
  }
  GetOutputFrameWidth(state_.Profile, state_.OutputWidthText, state_.OutputResolution, in);
}

void TfrmQuill::btnSettingsClick(QObject* sender) {
  TOutputSession session = OutputSession();
  const int before = settings_.ProfileIndex;
  TfrmSettings dlg(session, sender != nullptr, this);
  dlg.exec();
  Panel2->btnModifyFormat->show();
  if (dlg.Tag != 1) {
    // A profile chosen in the dialog stays chosen, also after Cancel.
    if (settings_.ProfileIndex != before) {
      UpdateProfileItem(settings_.ProfileIndex, 1);
      UpdateOutputSize();
    }
    return;
  }
  UpdateProfileItem(settings_.ProfileIndex, 0);
  Panel2->cbxProfile->update();
  UpdateOutputSize();
}

void TfrmQuill::btnOpenClick(QObject*) {
  const QString folder = Panel2->edtOutput->text();
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // nowhere to show it
  nv::desktop::ShellOpen(QUrl::fromLocalFile(folder));
}

void TfrmQuill::menuOpenOutputFolderClick() { btnOpenClick(nullptr); }

}  // namespace quill
