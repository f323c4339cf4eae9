#include "Quill/ui/MusicList.h"

#include <QFileInfo>
#include <QHeaderView>
#include <algorithm>

#include "Quill/core/Languages.h"
#include "Quill/ui/ListTrees.h"
#include "platform/base/format.h"

namespace quill {

namespace {
// The fixed columns: source, format, duration, LRC, lyric command, remove.
constexpr int kColumnWidths[6] = {190, 65, 70, 0, 90, 25};
constexpr int kLrcColumn = 3;
}  // namespace

TMusicList::TMusicList(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_StyledBackground, true);
  vsttree1 = MakeListTree(this);
  vsttree1->setColumnCount(6);
  vsttree1->setContextMenuPolicy(Qt::CustomContextMenu);
  for (int c = 0; c < 6; ++c)
    if (kColumnWidths[c]) vsttree1->setColumnWidth(c, kColumnWidths[c]);
  vsttree1->header()->setMinimumSectionSize(20);
  connect(vsttree1->header(), &QHeaderView::sectionResized, this, [this](int col, int, int size) {
    // The source column stays between 100 and 500 pixels.
    if (col == 0 && (size < 100 || size > 500)) {
      vsttree1->setColumnWidth(0, std::clamp(size, 100, 500));
      return;
    }
    if (col != kLrcColumn) Layout();
  });
}

void TMusicList::Layout() {
  vsttree1->setGeometry(0, 0, width(), height());
  // The LRC column takes what the others leave.
  int others = 25;
  for (int c : {0, 1, 2, 4, 5}) others += vsttree1->columnWidth(c);
  const QSignalBlocker block(vsttree1->header());
  vsttree1->setColumnWidth(kLrcColumn, std::max(20, vsttree1->width() - others));
}

QTreeWidgetItem* TMusicList::AddNode(const TMyRec& rec, const QIcon& icon) {
  TMyNode* node = AppendNode(vsttree1, rec);
  for (int c = 0; c < 5; ++c) node->setText(c, CellText(node, c));
  node->setIcon(0, icon);
  return node;
}

QString TMusicList::CellText(QTreeWidgetItem* node, int column) {
  const PMyRec r = NodeData(node);
  if (!r || !IsMusicId(r->Id)) return {};
  const int index = node->treeWidget() ? node->treeWidget()->indexOfTopLevelItem(node) : 0;
  switch (column) {
    case 0: return nv::Format(QStringLiteral("%d.%s"), index + 1, r->Text);
    case 1: {
      const int p = r->MusicFormat.indexOf(QLatin1Char('('));
      return p < 0 ? QString() : r->MusicFormat.left(p).trimmed().toUpper();
    }
    case 3: return QFileInfo(r->LrcFileName).fileName();
    case 4: return r->LrcFileName.isEmpty() ? lang::fxAddLyrics : lang::fxSetLyrics;
    default: return {};
  }
}

}  // namespace quill
