/*
 * Dialog for the extras of a video album: a header and a trailer clip (picture or video), the
 * album frame, a background picture and colour, and the watermark. The pages are built in the
 * constructor, and their widgets are stored in member pointers. Clip(which) gathers the header or
 * trailer controls into one record so that both pages share the same code. The controls are filled
 * from host_.Album through LoadControls, read back by Values and applied to the album only on OK.
 * Edits made through the slide editor go to the album directly. Every change goes through
 * Modified, which ignores calls until loading_ is cleared at the end of the constructor. The file
 * fields cannot be typed into: eventFilter lets only Backspace change them, and it clears the
 * file.
 */
#include "Quill/editors/MoreSet.h"

#include <QCheckBox>
#include <QColorDialog>
#include <QEvent>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include "Quill/core/Languages.h"
#include "Quill/editors/EditFrm.h"
#include "Quill/making/PicturePrep.h"
#include "Quill/ui/FileChooser.h"
#include "Quill/ui/QuillPrompts.h"
#include "platform/base/color.h"
#include "platform/base/format.h"

namespace quill {

namespace {

// Page descriptions in UTF-8, turned into plain-text labels by Description.
const char* const kHeaderDescription =
    "在要制作的视频相册前面，可以加上一个静态的图片作为视频片头。只需在下面选定一张作为片头的图片即可。"
    "片头图片还可以进行编辑，在图片中加入一些文字、点缀图或者其他图片。";
const char* const kTrailerDescription =
    "在要制作的视频相册后面，可以加上一个静态的图片作为视频片尾。只需在下面选定一张作为片尾的图片即可。"
    "片尾图片还可以进行编辑，在图片中加入一些文字、点缀图或者其他图片。";
const char* const kFrameDescription =
    "在要制作的视频相册画面边上，可以加上一个相册相框，加入相框后，整个视频相册的所有图片都在相框中切换"
    "显示播放。";
const char* const kBGDescription =
    "在要制作的视频相册画面后面，可以加上一个默认背景图片，当某些相册图片尺寸较小，或者图片比例与输出视频"
    "相册分辨率不一致时，图片将会显示在背景图（默认是黑色背景）之上。";
const char* const kLogoDescription =
    "在要制作的整个视频相册画面上，可以加上多行文字和多个图片（如LOGO）水印，水印文字和图片将会在整个视频"
    "相册画面固定位置中显示。";
// WarnEmptyList fills %s with the caption of the button that was pressed.
const char* const kEmptyListWarning = "请先添加图片，然后再%s。";
// Semicolon-separated patterns, placed after the pipe of the video filter that SelectClipFile
// builds.
const char* const kVideoPatterns =
    "*.MP4;*.AVI;*.MKV;*.RMVB;*.RM;*.MOV;*.FLV;*.F4V;*.M4V;*.WebM;*.WMV;*.MPEG;*.MPG;*.ASF;*.VOB;*.TS;*.SWF;"
    "*.M2V;*.MTS;*M2TS;*.MOD;*.TOD;*.3GP;*.3G2;*.DAT;";
// Size of every preview label, and the box that pictures are scaled into with their aspect kept.
constexpr QSize kPreviewSize(256, 144);

QString Text(const char* utf8) { return QString::fromUtf8(utf8); }

// The filter is a list of description and pattern pairs separated by pipes, which QtFileFilter
// converts where it is used. The indexed specifier %1:s repeats the second argument, the
// image-format word, in the GIF and JPEG entries.
QString PictureFilter() {
  return nv::Format(QStringLiteral("%s (*.gif;*.png;*.jpg;*.jpe;*.jpeg;*.bmp)|*.gif;*.png;*.jpg;*.jpe;*.jpeg;"
                                   "*.bmp|GIF %1:s (*.gif)|*.gif|Portable Network Graphics (*.png)|*.png|"
                                   "JPEG %1:s (*.jpg;*.jpe;*.jpeg)|*.jpg;*.jpe;*.jpeg|Bitmaps (*.bmp)|*.bmp"),
                    lang::Dialog_AllSupportedFile, lang::Dialog_ImageFormat);
}

QLabel* Description(const char* text, QWidget* parent) {
  auto* l = new QLabel(Text(text), parent);
  // Plain text stops the description from being read as rich text.
  l->setTextFormat(Qt::PlainText);
  l->setWordWrap(true);
  return l;
}

// A file field shows the file's name; its hint holds the full path.
QLineEdit* FileField(QWidget* parent, QObject* filter) {
  // With no context menu, no drops and no input method, only the key path in eventFilter (filter
  // is the dialog) can change the field.
  auto* e = new QLineEdit(parent);
  e->setContextMenuPolicy(Qt::NoContextMenu);
  e->setAcceptDrops(false);
  e->setAttribute(Qt::WA_InputMethodEnabled, false);
  e->installEventFilter(filter);
  return e;
}

// The picture of file scaled into the preview; an empty picture when it
// cannot be read.
QPixmap PreviewOf(const QString& file) {
  // The reports from the picture reader are collected and then dropped.
  QStringList reports;
  const QImage img = ReadPicture(file, &reports);
  if (img.isNull()) return {};
  // Palette pictures are scaled in colour, not as one-bit masks.
  return QPixmap::fromImage(img.convertToFormat(QImage::Format_ARGB32_Premultiplied)
                                .scaled(kPreviewSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// The slide editor's host for a picture of the dialog's own: one record,
// written in place.
class TClipEditHost : public IEditHost {
 public:
  // Holds references to r and host, so it must not outlive either; RunOtherEditor keeps it on the
  // stack for the whole modal run.
  TClipEditHost(TMyRec& r, double rate, const TMoreSetHost& host)
      : r_(r), rate_(rate), prompts_(host.Prompts), modified_(host.DocumentModified), host_(host) {}
  // There is exactly one slide: index 0 is the record, and any other index gives null.
  int SlideCount() const override { return 1; }
  const TMyRec* Slide(int index) const override { return index == 0 ? &r_ : nullptr; }
  QImage SlideThumbnail(int) const override { return {}; }
  // Edits are written straight into the caller's record and always report success.
  bool WriteBack(int, const TSlideEdits& e, int mode) override {
    WriteSlideEdits(e, mode, r_);
    return true;
  }
  void MarkModified() override {
    if (modified_) *modified_ = true;
  }
  // The dialog's own pictures are never offered for saving from the editor.
  bool AskSaveChanged() override { return false; }
  void ShowError(const QString& text) override {
    if (prompts_) prompts_->Error(text);
  }
  double OutputRate() const override { return rate_; }
  QString ChooseOverlayPicture(const QString& filter) override {
    return host_.ChooseOverlayPicture ? host_.ChooseOverlayPicture(filter) : QString();
  }
  QString AdornFolder() const override { return host_.AdornFolder; }
  // The border page of a header or trailer picture.
  QString ProgramPictures() const override { return programPictures; }
  QString UserPictures() const override { return userPictures; }
  QStringList OpenFiles(const QString& title, const QString& filter) override {
    // The chooser starts in the home folder and allows several files; without a files service the
    // list is empty.
    return files ? files->OpenFiles(title, QDir::homePath(), QtFileFilter(filter), true) : QStringList();
  }
  // Any answer but Yes, or having no prompts, counts as No.
  bool Ask(const QString& text) override { return prompts_ && prompts_->Ask(text, false) == TAnswer::Yes; }
  void ShowInformation(const QString& text) override {
    if (prompts_) prompts_->Information(text);
  }
  // These fields are set by RunOtherEditor after construction.
  QString programPictures, userPictures;
  IQuillFiles* files = nullptr;

 private:
  TMyRec& r_;
  double rate_;
  IQuillPrompts* prompts_;
  bool* modified_;
  const TMoreSetHost& host_;
};

// The picture the watermark is placed on: the first picture slide fitted
// and centred in the output size, under the album frame when that is on;
// black where nothing could be drawn.
QImage WatermarkBackground(QSize out, const QString& picture, const TAlbumSettings& album) {
  QImage bmp(out, QImage::Format_RGB32);
  bmp.fill(Qt::black);
  QPainter p(&bmp);
  QStringList reports;
  const QImage img = picture.isEmpty() ? QImage() : ReadPicture(picture, &reports);
  if (!img.isNull()) {
    const double W = out.width(), H = out.height(), w = img.width(), h = img.height();
    // Compares the picture's height with the height it would have at the output's proportions. For
    // an output of 1280x720 and a picture of 1000x500, 1000*720/1280 rounds to 563. Since 500 <
    // 563, the picture fills the width at 1280x640 with its top at 40. Otherwise it fills the
    // height and is centred across.
    if (h < int(w * H / W + 0.5))
      p.drawImage(QRect(0, int((H - W * h / w) / 2 + 0.5), int(W), int(W * h / w + 0.5)), img);
    else p.drawImage(QRect(int((W - H * w / h) / 2 + 0.5), 0, int(H * w / h + 0.5), int(H)), img);
  }
  QImage frame;
  // The frame is stretched over the whole output rectangle, on top of the picture.
  if (album.FrameEnabled && LoadFrameImage(album.FrameImageFile, frame, &reports))
    p.drawImage(bmp.rect(), frame);
  return bmp;
}

QLabel* PreviewLabel(QWidget* parent) {
  auto* l = new QLabel(parent);
  l->setFixedSize(kPreviewSize);
  l->setAlignment(Qt::AlignCenter);
  l->setFrameShape(QFrame::StyledPanel);
  return l;
}

QHBoxLayout* Row(std::initializer_list<QWidget*> widgets, bool stretch = true) {
  auto* row = new QHBoxLayout;
  for (QWidget* w : widgets) row->addWidget(w);
  // A trailing stretch keeps the widgets packed to the left.
  if (stretch) row->addStretch(1);
  return row;
}

}  // namespace

// The controls of the header (0) or trailer (1) page.
struct TfrmMoreSet::ClipControls {
  QGroupBox* group;
  QGroupBox* mode;
  // Array of two buttons: [0] picture, [1] video.
  QRadioButton** kind;
  QLineEdit* field;
  QSpinBox* spin;
  QLabel *time, *second, *preview;
  QCheckBox* music;
  QPushButton *edit, *remove;
  // Points into headerPath_ or trailerPath_, the full path behind the field, which shows only the
  // file name.
  QString* path;
  // The host's last folder for this clip; it may be null.
  QString* folder;
  // Option key used to store the folder through host_.SaveOption.
  const char* folderKey;
};

// const_cast lets const methods such as Values obtain the mutable pointers. Any which other than 0
// gives the trailer.
TfrmMoreSet::ClipControls TfrmMoreSet::Clip(int which) const {
  auto* self = const_cast<TfrmMoreSet*>(this);
  if (which == 0)
    return {gbAddHeader,     gbHeaderMode,       self->rbHeaderKind, edtHeaderFile, sedtHeader,
            lblHeaderTime,   lblHeaderSecond,    ImageHeader,        chkHeaderMute, btnEditHeaderFile,
            btnRemoveHeader, &self->headerPath_, host_.HeaderFolder, "HOD"};
  return {gbAddTrailer,     gbTrailerMode,       self->rbTrailerKind, edtTrailerFile, sedtTrailer,
          lblTrailerTime,   lblTrailerSecond,    ImageTrailer,        chbTrailerMute, btnEditTrailerFile,
          btnRemoveTrailer, &self->trailerPath_, host_.TrailerFolder, "TOD"};
}

TfrmMoreSet::TfrmMoreSet(TMoreSetHost& host, QWidget* owner) : QDialog(owner), host_(host) {
  setObjectName(QStringLiteral("frmMoreSet"));
  spSkinPageControl1 = new QTabWidget(this);
  // The order of the tabs must match the tab index constants that GetLanguage and SetActivePage
  // use.
  spSkinPageControl1->addTab(MakeClipPage(0), QString());
  spSkinPageControl1->addTab(MakeClipPage(1), QString());
  spSkinPageControl1->addTab(
      MakeLayerPage(kFrameDescription, "设置相册相框", "片头显示相册相框", "片尾显示相册相框",
                    btnSetVideoEdge, chbShowEdgeInHeader, chbShowEdgeInTrailer),
      QString());
  spSkinPageControl1->addTab(MakeBGPage(), QString());
  spSkinPageControl1->addTab(
      MakeLayerPage(kLogoDescription, "设置相册水印", "片头显示相册水印", "片尾显示相册水印", btnSetWaterMark,
                    chbShowLogoInHeader, chbShowLogoInTrailer),
      QString());

  btnOK = new QPushButton(this);
  btnCancel = new QPushButton(this);
  btnOK->setDefault(true);
  auto* main = new QVBoxLayout(this);
  main->addWidget(spSkinPageControl1, 1);
  auto* buttons = new QHBoxLayout;
  buttons->addStretch(1);
  buttons->addWidget(btnOK);
  buttons->addWidget(btnCancel);
  main->addLayout(buttons);
  resize(580, 560);

  // btnColorClick picks colours through this member, so it can be replaced.
  ChooseColor = [this](const QColor& start) { return QColorDialog::getColor(start, this); };

  connect(btnOK, &QPushButton::clicked, this, &TfrmMoreSet::btnOkClick);
  connect(btnCancel, &QPushButton::clicked, this, &TfrmMoreSet::btnCancelClick);
  // These connects need the widgets that the page builders created above.
  connect(btnSelectHeaderFile, &QPushButton::clicked, this, &TfrmMoreSet::btnSelectHeaderFileClick);
  connect(btnSelectTrailerFile, &QPushButton::clicked, this, &TfrmMoreSet::btnSelectTrailerFileClick);
  connect(btnRemoveHeader, &QPushButton::clicked, this, &TfrmMoreSet::btnRemoveHeaderClick);
  connect(btnRemoveTrailer, &QPushButton::clicked, this, &TfrmMoreSet::btnRemoveTrailerClick);
  connect(btnSelectBG, &QPushButton::clicked, this, &TfrmMoreSet::btnSelectBGClick);
  connect(btnRemoveBG, &QPushButton::clicked, this, &TfrmMoreSet::btnRemoveBGClick);
  connect(btnColor, &QPushButton::clicked, this, &TfrmMoreSet::btnColorClick);
  connect(btnEditHeaderFile, &QPushButton::clicked, this, [this] { EditClipPicture(0); });
  connect(btnEditTrailerFile, &QPushButton::clicked, this, [this] { EditClipPicture(1); });
  connect(btnSetVideoEdge, &QPushButton::clicked, this, &TfrmMoreSet::btnSetVideoEdgeClick);
  connect(btnSetWaterMark, &QPushButton::clicked, this, &TfrmMoreSet::spSkinButton2Click);
  for (int which : {0, 1}) {
    const ClipControls c = Clip(which);
    // Turning a clip group on or off refreshes its buttons and preview through ClipChanged.
    connect(c.group, &QGroupBox::toggled, this, [this, which] { ClipChanged(which); });
    connect(c.spin, &QSpinBox::valueChanged, this, &TfrmMoreSet::Modified);
    connect(c.music, &QCheckBox::toggled, this, &TfrmMoreSet::Modified);
  }
  connect(gbBG, &QGroupBox::toggled, this, &TfrmMoreSet::BGChanged);
  for (QCheckBox* c : {chbShowEdgeInHeader, chbShowEdgeInTrailer, chbShowLogoInHeader, chbShowLogoInTrailer})
    connect(c, &QCheckBox::toggled, this, &TfrmMoreSet::Modified);

  // FormCreate
  GetLanguage();
  spSkinPageControl1->setCurrentIndex(tabHeader);
  // Without an album the controls keep the defaults set by the page builders.
  if (host_.Album) LoadControls(LoadMoreSetValues(*host_.Album));
  UpdateEditorButtons();
  // From here on, control changes mark the document modified.
  loading_ = false;
}

QWidget* TfrmMoreSet::MakeClipPage(int which) {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Description(which == 0 ? kHeaderDescription : kTrailerDescription, page));
  auto* group = new QGroupBox(page);
  group->setCheckable(true);
  group->setChecked(false);
  layout->addWidget(group, 1);
  auto* g = new QVBoxLayout(group);

  // The kind can only come from a stored album: the choice stays hidden.
  auto* mode = new QGroupBox(group);
  auto* modeRow = new QHBoxLayout(mode);
  QRadioButton** kind = which == 0 ? rbHeaderKind : rbTrailerKind;
  const char* kinds[2][2] = {{"图片片头", "视频片头"}, {"图片片尾", "视频片尾"}};
  for (int i = 0; i < 2; ++i) {
    kind[i] = new QRadioButton(Text(kinds[which][i]), mode);
    modeRow->addWidget(kind[i]);
  }
  // Picture is the default kind.
  kind[0]->setChecked(true);
  mode->hide();
  g->addWidget(mode);

  auto* fileLabel = new QLabel(group);
  fileLabel->setObjectName(QStringLiteral("lblFile"));
  // The dialog is passed as the event filter, so key presses in the field reach eventFilter.
  auto* field = FileField(group, this);
  auto* browse = new QPushButton(group);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(fileLabel);
  fileRow->addWidget(field, 1);
  fileRow->addWidget(browse);
  g->addLayout(fileRow);

  auto* time = new QLabel(group);
  auto* spin = new QSpinBox(group);
  // Duration in seconds, from 1 to 100, starting at 5.
  spin->setRange(1, 100);
  spin->setValue(5);
  auto* second = new QLabel(group);
  g->addLayout(Row({time, spin, second}));
  auto* music = new QCheckBox(group);
  g->addWidget(music);
  auto* preview = PreviewLabel(group);
  g->addWidget(preview);
  auto* edit = new QPushButton(group);
  auto* remove = new QPushButton(group);
  g->addLayout(Row({edit, remove}));
  g->addStretch(1);

  // The member pointers are set only here, so Clip(which) is usable only after both clip pages
  // exist.
  if (which == 0) {
    gbAddHeader = group, gbHeaderMode = mode, edtHeaderFile = field, btnSelectHeaderFile = browse;
    lblHeaderTime = time, sedtHeader = spin, lblHeaderSecond = second, chkHeaderMute = music;
    ImageHeader = preview, btnEditHeaderFile = edit, btnRemoveHeader = remove;
  } else {
    gbAddTrailer = group, gbTrailerMode = mode, edtTrailerFile = field, btnSelectTrailerFile = browse;
    lblTrailerTime = time, sedtTrailer = spin, lblTrailerSecond = second, chbTrailerMute = music;
    ImageTrailer = preview, btnEditTrailerFile = edit, btnRemoveTrailer = remove;
  }
  return page;
}

// The album frame and watermark pages: a description, the button that
// starts the slide editor, and whether the layer covers header and trailer.
QWidget* TfrmMoreSet::MakeLayerPage(const char* description, const char* button, const char* inHeader,
                                    const char* inTrailer, QPushButton*& b, QCheckBox*& header,
                                    QCheckBox*& trailer) {
  // The button and the two check boxes are returned through the reference parameters.
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Description(description, page));
  b = new QPushButton(Text(button), page);
  header = new QCheckBox(Text(inHeader), page);
  trailer = new QCheckBox(Text(inTrailer), page);
  layout->addLayout(Row({b}));
  layout->addWidget(header);
  layout->addWidget(trailer);
  layout->addStretch(1);
  return page;
}

QWidget* TfrmMoreSet::MakeBGPage() {
  auto* page = new QWidget;
  auto* layout = new QVBoxLayout(page);
  layout->addWidget(Description(kBGDescription, page));
  gbBG = new QGroupBox(Text("启用背景图"), page);
  gbBG->setCheckable(true);
  gbBG->setChecked(false);
  auto* g = new QVBoxLayout(gbBG);
  // The background field shares the read-only key handling of the clip fields.
  edtBGFile = FileField(gbBG, this);
  btnSelectBG = new QPushButton(gbBG);
  btnRemoveBG = new QPushButton(gbBG);
  auto* fileRow = new QHBoxLayout;
  fileRow->addWidget(new QLabel(Text("图片文件："), gbBG));
  fileRow->addWidget(edtBGFile, 1);
  fileRow->addWidget(btnSelectBG);
  fileRow->addWidget(btnRemoveBG);
  g->addLayout(fileRow);
  ImageBG = PreviewLabel(gbBG);
  g->addWidget(ImageBG);
  layout->addWidget(gbBG);
  auto* colorGroup = new QGroupBox(Text("背景色"), page);
  btnColor = new QPushButton(colorGroup);
  btnColor->setFixedSize(60, 24);
  auto* c = new QHBoxLayout(colorGroup);
  c->addWidget(new QLabel(Text("设置背景色："), colorGroup));
  c->addWidget(btnColor);
  c->addStretch(1);
  layout->addWidget(colorGroup);
  layout->addStretch(1);
  return page;
}

void TfrmMoreSet::GetLanguage() {
  setWindowTitle(lang::Selectfrm_MoreFrmCaption);
  spSkinPageControl1->setTabText(tabHeader, lang::Selectfrm_Header);
  spSkinPageControl1->setTabText(tabTrailer, lang::Selectfrm_Trailer);
  spSkinPageControl1->setTabText(tabVideoFrame, lang::Selectfrm_FrameCaption);
  spSkinPageControl1->setTabText(tabAddBG, Text("背景图"));
  spSkinPageControl1->setTabText(TabSheetLogo, Text("相册水印"));
  for (int which : {0, 1}) {
    const ClipControls c = Clip(which);
    c.group->setTitle(which == 0 ? lang::Selectfrm_AddHeader : lang::Selectfrm_AddTrailer);
    // The file label is not kept as a member, so it is found again by its object name.
    c.group->findChild<QLabel*>(QStringLiteral("lblFile"))
        ->setText(which == 0 ? lang::Selectfrm_HeaderFile : lang::Selectfrm_TrailerFile);
    c.time->setText(which == 0 ? lang::Selectfrm_HeaderTime : lang::Selectfrm_TrailerTime);
    c.second->setText(lang::Previewfrm_Second);
    c.edit->setText(lang::Selectfrm_Edit);
    c.remove->setText(lang::Selectfrm_RemoveFrame);
  }
  btnSelectHeaderFile->setText(lang::Selectfrm_SelectFrame);
  btnSelectTrailerFile->setText(lang::Selectfrm_SelectFrame);
  // The background's own buttons: the frame captions would name the wrong thing.
  btnSelectBG->setText(Text("浏览..."));
  btnRemoveBG->setText(Text("移除"));
  btnOK->setText(lang::Main_OK);
  btnCancel->setText(lang::Main_Cancel);
}

// Pages outside tabHeader..TabSheetLogo are ignored.
void TfrmMoreSet::SetActivePage(int page) {
  if (page >= tabHeader && page <= TabSheetLogo) spSkinPageControl1->setCurrentIndex(page);
}

void TfrmMoreSet::LoadControls(const TMoreSetValues& v) {
  for (int which : {0, 1}) {
    const ClipControls c = Clip(which);
    const TMoreSetClip& clip = which == 0 ? v.Header : v.Trailer;
    // Any Kind other than 1 selects picture.
    c.kind[clip.Kind == 1 ? 1 : 0]->setChecked(true);
    c.music->setChecked(clip.MusicChecked);
    *c.path = clip.File;
    c.field->setText(QFileInfo(clip.File).fileName());
    c.field->setToolTip(clip.File);
    c.spin->setValue(clip.Seconds);
    c.group->setChecked(clip.Checked);
    // Called explicitly because setChecked emits nothing when the state does not change.
    ClipChanged(which);
  }
  chbShowEdgeInHeader->setChecked(v.FrameInHeader);
  chbShowEdgeInTrailer->setChecked(v.FrameInTrailer);
  chbShowLogoInHeader->setChecked(v.LogoInHeader);
  chbShowLogoInTrailer->setChecked(v.LogoInTrailer);
  // The colour is kept as a TColor value and shown on the button by ShowColor.
  color_ = v.BGColor;
  ShowColor();
  bgPath_ = v.BGFile;
  edtBGFile->setText(QFileInfo(v.BGFile).fileName());
  edtBGFile->setToolTip(v.BGFile);
  gbBG->setChecked(v.BGChecked);
  // Like ClipChanged above, this refreshes the preview whether or not the group toggled.
  BGChanged();
}

TMoreSetValues TfrmMoreSet::Values() const {
  TMoreSetValues v;
  for (int which : {0, 1}) {
    const ClipControls c = Clip(which);
    TMoreSetClip& clip = which == 0 ? v.Header : v.Trailer;
    clip.Checked = c.group->isChecked();
    clip.Kind = c.kind[1]->isChecked() ? 1 : 0;
    // The full path comes from the stored string, not from the field that shows only the name.
    clip.File = *c.path;
    clip.Seconds = c.spin->value();
    clip.MusicChecked = c.music->isChecked();
  }
  v.BGChecked = gbBG->isChecked();
  v.BGFile = bgPath_;
  v.BGColor = color_;
  v.FrameInHeader = chbShowEdgeInHeader->isChecked();
  v.FrameInTrailer = chbShowEdgeInTrailer->isChecked();
  v.LogoInHeader = chbShowLogoInHeader->isChecked();
  v.LogoInTrailer = chbShowLogoInTrailer->isChecked();
  return v;
}

void TfrmMoreSet::Modified() {
  // Ignored while loading, or when the host has no modified flag.
  if (!loading_ && host_.DocumentModified) *host_.DocumentModified = true;
}

// ---------------------------------------------------------------- clips

void TfrmMoreSet::SelectClipFile(int which) {
  // Nothing happens without a files service. Only the first chosen file is used.
  if (!host_.Files) return;
  const ClipControls c = Clip(which);
  const bool video = c.kind[1]->isChecked();
  // The video filter has a single entry, whose patterns come from kVideoPatterns.
  const QString filter =
      video ? nv::Format(QStringLiteral("%s (%s)|%1:s"), lang::Dialog_AllSupportedFile, Text(kVideoPatterns))
            : PictureFilter();
  const QStringList files =
      host_.Files->OpenFiles(c.group->title(), c.folder ? *c.folder : QString(), QtFileFilter(filter), false);
  if (files.isEmpty()) return;
  const QString folder = QFileInfo(files.first()).absolutePath();
  // The folder is remembered for the next chooser and also saved under "HOD" or "TOD".
  if (c.folder) *c.folder = folder;
  if (host_.SaveOption) host_.SaveOption(QString::fromLatin1(c.folderKey), folder);
  SetClipFile(which, files.first());
}

void TfrmMoreSet::SetClipFile(int which, const QString& path) {
  const ClipControls c = Clip(which);
  *c.path = path;
  c.field->setText(QFileInfo(path).fileName());
  c.field->setToolTip(path);
  ClipChanged(which);
}

void TfrmMoreSet::ClipChanged(int which) {
  Modified();
  const ClipControls c = Clip(which);
  // A path that exists but is not a regular file counts as missing.
  const bool exists = !c.path->isEmpty() && QFileInfo(*c.path).isFile();
  if (c.kind[0]->isChecked()) {
    // For a picture, edit, remove and the preview work only when the file exists and the group is
    // on.
    const bool on = exists && c.group->isChecked();
    c.remove->setEnabled(on);
    c.edit->setEnabled(on);
    c.preview->setPixmap(on ? PreviewOf(*c.path) : QPixmap());
  } else {
    c.edit->setEnabled(false);
    // For a video, the editor is never offered, and remove works for any stored path, even a
    // missing one.
    c.remove->setEnabled(!c.path->isEmpty());
    c.preview->clear();
  }
  ApplyKindLayout(which);
}

void TfrmMoreSet::ApplyKindLayout(int which) {
  const ClipControls c = Clip(which);
  const bool video = c.kind[1]->isChecked();
  // A field holding a file of the other kind is emptied.
  if (!c.path->isEmpty() && IsClipPictureName(*c.path) == video) {
    c.path->clear();
    c.field->clear();
    c.field->setToolTip(QString());
    c.preview->clear();
    c.remove->setEnabled(false);
  }
  if (video) {
    c.music->setText(lang::Selectfrm_VideoMate);
    c.music->show();
  } else {
    c.music->setText(lang::Selectfrm_FromHeader);
    // For a picture, the music box appears only on the header page.
    c.music->setVisible(which == 0);
  }
  for (QWidget* w :
       {static_cast<QWidget*>(c.time), static_cast<QWidget*>(c.spin), static_cast<QWidget*>(c.second)})
    w->setVisible(!video);
  // Duration controls and the preview appear only for a picture; the preview also needs the group
  // on and a path.
  c.preview->setVisible(!video && c.group->isChecked() && !c.path->isEmpty());
}

// ---------------------------------------------------------------- background

void TfrmMoreSet::btnSelectBGClick() {
  if (!host_.Files) return;
  const QStringList files = host_.Files->OpenFiles(
      gbBG->title(), host_.BGFolder ? *host_.BGFolder : QString(), QtFileFilter(PictureFilter()), false);
  if (files.isEmpty()) return;
  const QString folder = QFileInfo(files.first()).absolutePath();
  if (host_.BGFolder) *host_.BGFolder = folder;
  // The background folder is saved under "BOD".
  if (host_.SaveOption) host_.SaveOption(QStringLiteral("BOD"), folder);
  SetBGFile(files.first());
}

void TfrmMoreSet::SetBGFile(const QString& path) {
  bgPath_ = path;
  edtBGFile->setText(QFileInfo(path).fileName());
  edtBGFile->setToolTip(path);
  BGChanged();
}

void TfrmMoreSet::BGChanged() {
  Modified();
  // The preview and the remove button appear only when the group is on and the file exists.
  const bool on = gbBG->isChecked() && !bgPath_.isEmpty() && QFileInfo(bgPath_).isFile();
  ImageBG->setPixmap(on ? PreviewOf(bgPath_) : QPixmap());
  ImageBG->setVisible(on);
  btnRemoveBG->setEnabled(on);
}

void TfrmMoreSet::ShowColor() {
  // The stored TColor is split into channels to build the button's background colour.
  const QColor c(nv::GetRValue(nv::TColor(color_)), nv::GetGValue(nv::TColor(color_)),
                 nv::GetBValue(nv::TColor(color_)));
  btnColor->setStyleSheet(QStringLiteral("background-color: %1; border: 1px solid gray;").arg(c.name()));
}

void TfrmMoreSet::btnColorClick() {
  const nv::TColor now = nv::TColor(color_);
  const QColor chosen = ChooseColor(QColor(nv::GetRValue(now), nv::GetGValue(now), nv::GetBValue(now)));
  // Cancelling the colour dialog gives an invalid colour and keeps the current one.
  if (!chosen.isValid()) return;
  color_ = uint32_t(nv::RGBColor(chosen.red(), chosen.green(), chosen.blue()));
  ShowColor();
}

// ---------------------------------------------------------------- slide editor runs

// The editor buttons are usable where a message comes before the editor
// would open, and where the host can run it.
void TfrmMoreSet::UpdateEditorButtons() {
  // A host without a slide count counts as having no slides.
  const bool empty = !host_.SlideCount || host_.SlideCount() == 0;
  const bool resolution = host_.HasSelectedResolution && host_.HasSelectedResolution();
  // With no slides, the button stays usable so that the warning can be shown.
  btnSetVideoEdge->setEnabled(empty || bool(host_.EditAlbumFrame));
  // The watermark button is usable when a message will come first (no slides, or no chosen
  // resolution) or when the host can supply the first picture.
  btnSetWaterMark->setEnabled(empty || !resolution || bool(host_.FirstPictureFile));
}

void TfrmMoreSet::EditClipPicture(int which) {
  const ClipControls c = Clip(which);
  // Needs an album and a chosen file; the edits go straight into the album's clip, not through
  // Values.
  if (!host_.Album || c.path->isEmpty()) return;
  TAlbumClip& clip = which == 0 ? host_.Album->Header : host_.Album->Trailer;
  TMyRec r;
  r.Id = which == 0 ? QStringLiteral("Header") : QStringLiteral("Trailer");
  r.OriginalImageFileName = r.ImageFileName = *c.path;
  r.PictureDelay = 3000000;
  r.TransitionDelay = 1000000;
  r.TransitionID = 0;
  r.AddTexts = clip.Texts;
  r.AddImages = clip.Images;
  r.AddEdgeImage = clip.EdgeImage;
  // hasAddImage is set only for the header, and only when its images hold the "|%|1" marker.
  r.hasAddImage = which == 0 && clip.Images.contains(QStringLiteral("|%|1"));
  const QImage shown = RunOtherEditor(r, which);
  // The edited fields are copied back after every run of the editor, whether or not anything was
  // changed.
  clip.File = r.OriginalImageFileName;
  clip.Texts = r.AddTexts;
  clip.Images = r.AddImages;
  clip.EdgeImage = r.AddEdgeImage;
  // The preview is replaced only when the editor returned a picture, scaled to the label's size.
  if (!shown.isNull())
    c.preview->setPixmap(
        QPixmap::fromImage(shown.scaled(c.preview->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation)));
}

QImage TfrmMoreSet::RunOtherEditor(TMyRec& r, int id) {
  // The editor's output rate is derived from the host's output resolution, or from an empty string
  // when the host has none.
  TClipEditHost edit(r, OutputAspect(host_.OutputResolution ? host_.OutputResolution() : QString()), host_);
  edit.programPictures = host_.ProgramPictures;
  edit.userPictures = host_.UserPictures;
  edit.files = host_.Files;
  TfrmEdit editor(edit, edSlide, 0, this);
  editor.SetOtherEdited(id);
  // The editor runs modally, so the host object and r stay valid until it closes.
  editor.exec();
  return editor.ShownPicture();
}

void TfrmMoreSet::EditWatermark() {
  if (!host_.Album) return;
  TAlbumSettings& album = *host_.Album;
  const QString resolution = host_.OutputResolution ? host_.OutputResolution() : QString();
  const QSize out = OutputSize(resolution);
  // With no usable output size, nothing is written and the editor does not open.
  if (out.isEmpty()) return;
  // Disabled while the editor runs; spSkinButton2Click restores it through UpdateEditorButtons.
  btnSetWaterMark->setEnabled(false);
  const QDir temp(host_.TempFolder.isEmpty() ? QDir::tempPath() : host_.TempFolder);
  QDir().mkpath(temp.path());
  TMyRec r;
  r.Id = QStringLiteral("TexTLogo");
  // The background is written as "~logo.bmp" in the temp folder, which is created first if needed,
  // and the editor opens it.
  r.OriginalImageFileName = r.ImageFileName = temp.filePath(QStringLiteral("~logo.bmp"));
  WatermarkBackground(out, host_.FirstPictureFile ? host_.FirstPictureFile() : QString(), album)
      .save(r.OriginalImageFileName, "BMP");
  r.PictureDelay = 3000000;
  r.TransitionDelay = 1000000;
  r.TransitionID = 0;
  r.AddTexts = album.LogoTexts;
  r.AddImages = album.LogoImages;
  r.hasAddImage = album.LogoImages.contains(QStringLiteral("|%|1"));
  RunOtherEditor(r, 2);
  album.LogoTexts = r.AddTexts;
  album.LogoImages = r.AddImages;
  // The resolution is recorded only when the texts or images carry the "|%|1" marker.
  if (r.AddTexts.contains(QStringLiteral("|%|1")) || r.AddImages.contains(QStringLiteral("|%|1")))
    album.LogoResolution = resolution;
}

bool TfrmMoreSet::WarnEmptyList(const QString& caption) {
  // True, with a warning, when there are no slides or the host cannot count them.
  if (host_.SlideCount && host_.SlideCount() > 0) return false;
  if (host_.Prompts) host_.Prompts->Warning(nv::Format(Text(kEmptyListWarning), caption));
  return true;
}

void TfrmMoreSet::btnSetVideoEdgeClick() {
  if (!WarnEmptyList(btnSetVideoEdge->text()) && host_.EditAlbumFrame) {
    btnSetVideoEdge->setEnabled(false);
    // The button stays disabled while the host's frame editor runs; UpdateEditorButtons then sets
    // it again.
    host_.EditAlbumFrame();
  }
  UpdateEditorButtons();
}

void TfrmMoreSet::spSkinButton2Click() {
  if (!WarnEmptyList(btnSetWaterMark->text())) {
    // Without a chosen resolution, the output settings open in place of the editor.
    if (!(host_.HasSelectedResolution && host_.HasSelectedResolution())) {
      if (host_.OutputSettings) host_.OutputSettings();
    } else if (host_.FirstPictureFile) {
      EditWatermark();
    }
  }
  UpdateEditorButtons();
}

// ---------------------------------------------------------------- confirm

void TfrmMoreSet::btnOkClick() {
  // The control values reach the album only here; Cancel leaves the album as it was.
  if (host_.Album) ApplyMoreSetValues(Values(), *host_.Album);
  accept();
}

bool TfrmMoreSet::eventFilter(QObject* watched, QEvent* e) {
  const bool header = watched == edtHeaderFile, trailer = watched == edtTrailerFile,
             bg = watched == edtBGFile;
  if ((header || trailer || bg) && e->type() == QEvent::KeyPress) {
    // Typing is ignored; Backspace clears the file.
    const int key = static_cast<QKeyEvent*>(e)->key();
    // Keys for navigation and closing the dialog keep their usual handling.
    if (key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return || key == Qt::Key_Enter ||
        key == Qt::Key_Escape)
      return QDialog::eventFilter(watched, e);
    if (key == Qt::Key_Backspace) {
      // Backspace clears the file through the same setters as a choice, so buttons and previews
      // follow.
      if (bg) SetBGFile(QString());
      else SetClipFile(header ? 0 : 1, QString());
    }
    // Every other key is swallowed, so nothing can be typed.
    return true;
  }
  return QDialog::eventFilter(watched, e);
}

}  // namespace quill
