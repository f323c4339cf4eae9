#pragma once
// The task list: top-level items (files, merged and trimmed items) with their
// parts as children, the seven columns of the list, check boxes, renaming of
// the output, reordering, Remove and Clear with the merge rules. A Qt item
// model without widgets; it is changed on the GUI thread only.
#include <QAbstractItemModel>
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "converter/core/OutFileSet.h"

namespace zentor {

struct TTaskNode {
  TMyRec Rec;
  TTaskNode* Parent = nullptr;
  std::vector<std::unique_ptr<TTaskNode>> Children;
};

// NoErrorChar: true when fn holds none of / \ | < > ? : * and ".
bool NoErrorChar(const QString& fn);

enum TColumn {
  colInput = 0,
  colDuration,
  colOutput,
  colProgress,
  colTime,
  colSize,
  colSubtitle,
  kColumnCount
};
// Custom data roles of the model.
enum TTaskRole { ProgressRole = Qt::UserRole + 1, ActiveRole, KindRole };

class TTaskList : public QAbstractItemModel {
  Q_OBJECT
 public:
  explicit TTaskList(QObject* parent = nullptr);
  ~TTaskList() override;

  // The output folder (with a trailing "/") renames and new names use.
  QString OutputFolder;
  // A run is in progress: items it took keep their check state, nothing is
  // renamed, moved, removed or cleared.
  bool Converting = false;

  // CopyNodeAsChild: a new node from rec (its objects move in) under parent
  // (null: top level), with the fresh values of a new node.
  TTaskNode* AddNode(TMyRec rec, TTaskNode* parent = nullptr);
  TTaskNode* Node(const QModelIndex& index) const;
  QModelIndex IndexOf(const TTaskNode* node, int column = 0) const;
  int TopCount() const { return int(roots_.size()); }
  TTaskNode* Top(int row) const { return roots_[size_t(row)].get(); }
  // Every node, children after their parent.
  std::vector<TTaskNode*> AllNodes() const;

  bool isFileInList(const QString& fullPath) const;  // any node's output, case ignored
  bool isCheckedAllRootNode() const;
  int GetLineCount() const;  // file items that are not merge parts
  int CheckedCount() const;
  // A free output name: Base + Ext, else Base_1 + Ext, ... neither on disk nor in the list.
  QString UniqueOutputFileName(const QString& name) const;
  // Extension, size estimate and a unique output name from the item's profile.
  void ApplyProfile(TTaskNode* node);

  enum class TRenameResult { Renamed, InvalidChars, InUse, NotAllowed };
  // SettingsApplyToAll: the profile cell (category i, profile j) for every
  // item but merge parts, with extension, size and name applied again.
  void SettingsApplyToAll(const QString& cell, int i, int j);
  // EditApplyToAll: one item's edits (not its trim, time-stamp change,
  // subtitle, profile, probe or script fields) for every item but merge parts.
  void EditApplyToAll(const TOutFileSet& from);
  // AutoOptimizeList at the start of a run: every checked item's profile is
  // lowered to its input (asking through `ask`, see OptimizeProfileForFile);
  // only the profile text changes, the item keeps its output name. Answers
  // the script memory budget in MB for memoryMB of memory.
  int AutoOptimizeList(int64_t memoryMB, bool* autoOpt, const std::function<int(const QString&)>& ask,
                       const std::function<bool(const TTaskNode*)>& goesThroughScript = {});

  // Renames the output of a checked top-level item to folder + newBase + ext.
  TRenameResult Rename(TTaskNode* node, const QString& newBase);
  // Checks or unchecks one node; false when a run holds it.
  bool SetChecked(TTaskNode* node, bool checked);
  // chkAll: every node but merge parts.
  void SetAllChecked(bool checked);
  // Moves the top-level nodes to before (above) or after the target row.
  enum class TDrop { Above, On, Below };
  void MoveNodes(std::vector<TTaskNode*> nodes, TTaskNode* target, TDrop where);
  // Remove with the merge and trim rules; nodes are collected first.
  void RemoveNodes(const std::vector<TTaskNode*>& nodes);
  void Clear();
  // A trimmed item becomes the item it was made from (its clips go).
  void ResetTrimNode(TTaskNode* node);
  // Repaints the rows of a node after its record changed.
  void NodeChanged(TTaskNode* node);

  // QAbstractItemModel
  QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
  QModelIndex parent(const QModelIndex& child) const override;
  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  QVariant headerData(int section, Qt::Orientation o, int role) const override;
  Qt::DropActions supportedDropActions() const override;
  QStringList mimeTypes() const override;
  QMimeData* mimeData(const QModelIndexList& indexes) const override;
  bool dropMimeData(const QMimeData* data, Qt::DropAction action, int row, int column,
                    const QModelIndex& parent) override;

  // Texts of a cell and its hint, as the list shows them.
  QString CellText(const TTaskNode* n, int column) const;
  QString HintText(const TTaskNode* n, int column) const;
  bool IsActive(const TTaskNode* n) const;

 signals:
  // A rename was refused; the text says why (shown as an error box).
  void Refused(const QString& text);
  // Checks, nodes or the run state changed: the enable rules run again.
  void StateChanged();

 private:
  std::vector<std::unique_ptr<TTaskNode>>& Siblings(TTaskNode* parent);
  void DeleteNode(TTaskNode* node);
  std::vector<std::unique_ptr<TTaskNode>> roots_;
  int NodeID = 0;
  int ListID = 0;
};

}  // namespace zentor
