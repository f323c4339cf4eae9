#pragma once
// The autosave: each time a making starts, the lists are written to the
// document "Temp/Last.pad" of the data folder on a thread of their own, so a
// run that ends badly can be restored at the next start.
#include <QString>
#include <functional>

#include "Quill/document/Document.h"

namespace quill {

class TAutoSaveList {
 public:
  using DoneHandler = std::function<void(const TDocumentSaveResult&)>;

  // Starts writing content (a copy made by the caller on the GUI thread, so
  // the lists may change meanwhile) to dataFolder + "Temp/Last.pad" and
  // returns at once. The thread ends and frees itself; an autosave started
  // while another runs waits for it, as both use the same pack folder.
  // done (may be empty) runs on the autosave thread with the result.
  static void Start(TDocumentContent content, const QString& dataFolder, DoneHandler done = {});

  // Blocks until every autosave started so far has ended (closing, tests).
  static void WaitAll();

  // The autosave document and its pack folder under dataFolder.
  static QString DocumentPath(const QString& dataFolder);
  static QString PackFolder(const QString& dataFolder);

  // A run that ended without its close leaves its work folder (prefix names
  // the program's work folders), and the automatic files of dataFolder may
  // name pictures of a complete document it unpacked there. Such a folder is
  // taken over by this process, so that this start does not remove it as a
  // leftover; of its contents only the unpack folders they name stay. Answers
  // the folder with a trailing "/", or empty when there is none to take.
  static QString TakeOverWorkFolder(const QString& dataFolder, const QString& prefix);
};

}  // namespace quill
