/*
 * Builds and fills the music list. The constructor makes the tree with its own delegate, fixed
 * column widths and an event filter on the viewport. The filter turns outside file drops into
 * FilesDropped and, after a move inside the list, renumbers the rows and emits Reordered.
 * RefreshNode fills each cell from the node's record through CellText. The delegate and
 * RefreshNode both colour the lyric command through LyricCommandColor, which adjusts a base colour
 * until it contrasts with the background.
 */
#include "Quill/ui/MusicList.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QHeaderView>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>
#include <QStyledItemDelegate>
#include <algorithm>
#include <cmath>

#include "Quill/core/Languages.h"
#include "Quill/lists/SlideOps.h"
#include "Quill/ui/ListTrees.h"
#include "platform/base/format.h"

namespace quill {

namespace {
// The fixed columns: source, format, duration, LRC, lyric command, remove.
constexpr int kColumnWidths[6] = {190, 65, 70, 0, 90, 25};
constexpr int kLrcColumn = 3;

// Reads a Windows colour value with red in the low byte: 0x800080 gives red 0x80, green 0 and blue
// 0x80.
QColor FromWindows(uint32_t c) { return QColor(c & 0xff, (c >> 8) & 0xff, (c >> 16) & 0xff); }

// Rows 40 pixels high; the lyric command keeps its own colour when the row
// is selected and the list has the focus.
class TMusicDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;
  QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
    return QSize(QStyledItemDelegate::sizeHint(option, index).width(), 40);
  }
  void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override {
    QStyledItemDelegate::initStyleOption(option, index);
    // Only the lyric command column is recoloured. The flag that RefreshNode stores under
    // Qt::UserRole tells whether a lyric file exists.
    if (index.column() != TMusicList::kLyricColumn) return;
    const bool lyrics = index.data(Qt::UserRole).toBool();
    // A row counts here if it is selected and either has the focus or is in the active window;
    // this picks the colour drawn over the selection highlight.
    const bool focused = (option->state & QStyle::State_Selected) &&
                         (option->state & QStyle::State_HasFocus || option->state & QStyle::State_Active);
    option->palette.setColor(
        QPalette::HighlightedText,
        TMusicList::LyricCommandColor(lyrics, focused, option->palette.color(QPalette::Highlight)));
  }
};
}  // namespace

TMusicList::TMusicList(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  vsttree1 = MakeListTree(this);
  // Replaces the row-height delegate that MakeListTree set, while keeping the 40-pixel rows.
  vsttree1->setItemDelegate(new TMusicDelegate(vsttree1));
  vsttree1->setColumnCount(6);
  vsttree1->setContextMenuPolicy(Qt::CustomContextMenu);
  // The LRC column's zero width is skipped here and left to Layout.
  for (int c = 0; c < 6; ++c)
    if (kColumnWidths[c]) vsttree1->setColumnWidth(c, kColumnWidths[c]);
  vsttree1->header()->setMinimumSectionSize(20);
  vsttree1->viewport()->installEventFilter(this);
  vsttree1->viewport()->setMouseTracking(true);
  connect(vsttree1->header(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    // The source column stays between 100 and 500 pixels.
    if (col == 0 && (size < 100 || size > 500)) {
      // Setting the clamped width fires this handler again with a size in range, and that second
      // call runs Layout. Dragging the column to 80 pixels gives 100.
      vsttree1->setColumnWidth(0, std::clamp(size, 100, 500));
      return;
    }
    if (col != kLrcColumn) Layout();
  });
  connect(vsttree1, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* node, int column) {
    if (column == kLyricColumn || column == kRemoveColumn) emit CommandClicked(node, column);
  });
}

bool TMusicList::eventFilter(QObject* watched, QEvent* e) {
  if (watched == vsttree1->viewport()) {
    // The event is not consumed here and still reaches the tree.
    if (e->type() == QEvent::MouseMove) emit PointerOver();
    const bool drag = e->type() == QEvent::DragMove || e->type() == QEvent::DragEnter;
    if (drag || e->type() == QEvent::Drop) {
      auto* d = static_cast<QDropEvent*>(e);
      // Files from outside are the window's to add, not rows to move.
      const bool outside = d->source() != vsttree1;
      // While Locked, every drag is refused, including drags from inside the list. Outside data
      // without URLs is refused as well.
      if (Locked || (outside && !d->mimeData()->hasUrls())) {
        d->ignore();
        return true;
      }
      // Outside drops are consumed here, so the tree never inserts anything. Only local files are
      // passed on, and the list may be empty.
      if (outside) {
        d->acceptProposedAction();
        if (e->type() == QEvent::Drop) {
          QStringList files;
          for (const QUrl& u : d->mimeData()->urls())
            if (u.isLocalFile()) files << u.toLocalFile();
          emit FilesDropped(files);
        }
        return true;
      }
    }
    if (e->type() == QEvent::Drop) {
      // The tree moves the rows itself; the numbers in column 0 follow.
      QMetaObject::invokeMethod(
          this,
          [this] {
            RefreshNodes();
            emit Reordered();
          },
          Qt::QueuedConnection);
    }
  }
  return QWidget::eventFilter(watched, e);
}

void TMusicList::Layout() {
  vsttree1->setGeometry(0, 0, width(), height());
  // The LRC column takes what the others leave.
  int others = 25;
  for (int c : {0, 1, 2, 4, 5}) others += vsttree1->columnWidth(c);
  // Blocks sectionResized so that this width change does not re-enter the resize handler.
  const QSignalBlocker block(vsttree1->header());
  vsttree1->setColumnWidth(kLrcColumn, std::max(20, vsttree1->width() - others));
}

void TMusicList::SetCommandIcons(const QIcon& addLyrics, const QIcon& setLyrics, const QIcon& remove) {
  addLyrics_ = addLyrics;
  setLyrics_ = setLyrics;
  remove_ = remove;
  RefreshNodes();
}

QTreeWidgetItem* TMusicList::AddNode(const TMyRec& rec, const QIcon& icon) {
  TMyNode* node = AppendNode(vsttree1, rec);
  node->setIcon(0, icon);
  RefreshNode(node);
  return node;
}

void TMusicList::RefreshNodes() {
  for (int i = 0; i < vsttree1->topLevelItemCount(); ++i) RefreshNode(vsttree1->topLevelItem(i));
}

void TMusicList::RefreshNode(QTreeWidgetItem* node) {
  const PMyRec r = NodeData(node);
  if (!r) return;
  // Column 5 carries only its icon, so the texts stop at column 4.
  for (int c = 0; c < 5; ++c) node->setText(c, CellText(node, c));
  const bool lyrics = !r->LrcFileName.isEmpty();
  node->setIcon(kLyricColumn, lyrics ? setLyrics_ : addLyrics_);
  node->setIcon(kRemoveColumn, remove_);
  // The delegate reads this to pick the lyric command colour when the row is selected.
  node->setData(kLyricColumn, Qt::UserRole, lyrics);
  // Rows that are not selected use the colour adjusted against the list's base background.
  node->setForeground(kLyricColumn,
                      LyricCommandColor(lyrics, false, vsttree1->palette().color(QPalette::Base)));
  // Every column first gets the drag hint; the two command columns then get their own hints in its
  // place.
  for (int c = 0; c < 6; ++c) node->setToolTip(c, lang::List_DrapHint);
  node->setToolTip(kLyricColumn, lyrics ? lang::fxSetLyricsDisplay
                                        : QStringLiteral("添加此音乐的歌词文件，设置歌词显示参数"));
  node->setToolTip(kRemoveColumn, QStringLiteral("移除音乐文件"));
}

uint32_t TMusicList::LyricColumnColor(bool hasLyrics, bool selectedAndFocused) {
  if (hasLyrics) return selectedAndFocused ? 0x000080 : 0x800080;
  return selectedAndFocused ? 0xFF00FF : 0xFF0000;
}

namespace {
// Relative luminance and contrast ratio as the accessibility guidelines
// define them; 4.5 is what body text needs.
double Luminance(const QColor& c) {
  auto ch = [](double v) { return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4); };
  return 0.2126 * ch(c.redF()) + 0.7152 * ch(c.greenF()) + 0.0722 * ch(c.blueF());
}
double Contrast(const QColor& a, const QColor& b) {
  const double x = Luminance(a), y = Luminance(b);
  return (std::max(x, y) + 0.05) / (std::min(x, y) + 0.05);
}
}  // namespace

QColor TMusicList::LyricCommandColor(bool hasLyrics, bool selectedAndFocused, const QColor& bg) {
  QColor c = FromWindows(LyricColumnColor(hasLyrics, selectedAndFocused));
  // A luminance under 0.18 counts as a dark background, on which the colour is lightened instead
  // of darkened.
  const bool darkBg = Luminance(bg) < 0.18;
  // Each step moves the lightness 20% toward white on a dark background, or multiplies it by 0.8
  // on a light one (0.5, 0.4, 0.32, and so on). After 24 steps the last colour is returned even if
  // the ratio is still below 4.5.
  for (int step = 0; step < 24 && Contrast(c, bg) < 4.5; ++step) {
    float h, s, l, a;
    c.getHslF(&h, &s, &l, &a);
    c.setHslF(h, s, darkBg ? l + (1 - l) * 0.2f : l * 0.8f, a);
  }
  return c;
}

QString TMusicList::CellText(QTreeWidgetItem* node, int column) {
  const PMyRec r = NodeData(node);
  if (!r || !IsMusicId(r->Id)) return {};
  // A node that is not in a tree counts as the first row.
  const int index = node->treeWidget() ? node->treeWidget()->indexOfTopLevelItem(node) : 0;
  switch (column) {
    // The third row, named Intro, reads "3.Intro".
    case 0: return nv::Format(QStringLiteral("%d.%s"), index + 1, r->Text);
    case 1: {
      // Only the part before the first '(' is kept, trimmed and upper-cased: "mp3 (MPEG)" gives
      // "MP3". Without a '(' the cell is empty.
      const int p = r->MusicFormat.indexOf(QLatin1Char('('));
      return p < 0 ? QString() : r->MusicFormat.left(p).trimmed().toUpper();
    }
    case 2: return DurationClock(r->MusicDuration);
    case 3: return QFileInfo(r->LrcFileName).fileName();
    case 4: return r->LrcFileName.isEmpty() ? lang::fxAddLyrics : lang::fxSetLyrics;
    default: return {};
  }
}

}  // namespace quill
