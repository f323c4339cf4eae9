// Any bytes opened as a document must open or be refused without harm:
// nothing is written outside the unpack folder, a refused document leaves no
// folder behind, and an opened one keeps only the folder it reports.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

#include "Quill/document/Document.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quill;
  static QTemporaryDir dir;
  if (!dir.isValid()) std::abort();
  // Each input is opened as both kinds, so both load modes are reached.
  for (const char* name : {"in.pad", "in.padx"}) {
    const QString doc = dir.filePath(name);
    {
      QFile f(doc);
      if (!f.open(QIODevice::WriteOnly)) std::abort();
      f.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    TDocumentOpenRequest rq;
    rq.Path = doc;
    rq.UnpackRoot = dir.filePath("unpack");
    rq.FreeBytes = int64_t(1) << 40;
    const TDocumentOpenResult r = OpenProjectDocument(rq);
    if (r.Ok == !r.Error.isEmpty()) std::abort();
    const QStringList left =
        QDir(rq.UnpackRoot).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    if (left.size() != (r.UnpackFolder.isEmpty() ? 0 : 1)) std::abort();
    RemoveUnpackFolder(r.UnpackFolder);
    QFile::remove(doc);
    // Nothing but the unpack root is ever made beside the document.
    if (QDir(dir.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden) !=
        QStringList{"unpack"})
      std::abort();
  }
  return 0;
}
