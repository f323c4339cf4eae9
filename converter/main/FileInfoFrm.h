#pragma once
// The file information window: one tree of sections and their lines, an OK
// button; it frees itself when it closes.
#include <QDialog>
#include <QList>

#include "converter/core/Probe.h"

class QTreeWidget;
class QPushButton;

namespace zentor {

class TfrmFileInfo : public QDialog {
  Q_OBJECT
 public:
  explicit TfrmFileInfo(QWidget* owner);
  // Fills the tree (sections at the top level, their lines below) and expands it.
  void SetSections(const QList<TInfoSection>& sections);
  QTreeWidget* TreeView1 = nullptr;
  QPushButton* btnOK = nullptr;

 protected:
  void showEvent(QShowEvent* e) override;

 private:
  bool activated_ = false;
};

}  // namespace zentor
