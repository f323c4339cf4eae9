#include "Quill/document/AutoSave.h"

#include <QBuffer>
#include <QFile>
#include <QRegularExpression>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/ini.h"
#include "platform/base/paths.h"
#include "platform/storage/compound.h"

namespace quill {

namespace {

// Serialises the autosaves: they share one pack folder.
std::mutex& RunLock() {
  static std::mutex m;
  return m;
}

// Guards Running(); the condition tells WaitAll that one ended.
std::mutex& CountLock() {
  static std::mutex m;
  return m;
}
std::condition_variable& CountChanged() {
  static std::condition_variable c;
  return c;
}
int& Running() {
  static int n = 0;
  return n;
}

// A list larger than this is no list of ours.
constexpr int64_t kLargestList = 64 * 1024 * 1024;

// The text of the automatic files: the lists of the autosave document and
// the older stand-alone lists.
QString AutomaticListsText(const QString& dataFolder) {
  QString text;
  auto add = [&](const QByteArray& bytes) { text += nv::IniFile::DecodeFileText(bytes) + QLatin1Char('\n'); };
  QString why;
  if (const auto doc = nv::storage::CompoundReader::Open(TAutoSaveList::DocumentPath(dataFolder), &why)) {
    const auto& entries = doc->Entries();
    for (int i = 0; i < entries.size() && !entries[i].IsStorage; ++i) {
      if (entries[i].Size > kLargestList || (entries[i].Name != QLatin1String(kImageListName) &&
                                             entries[i].Name != QLatin1String(kMusicListName)))
        continue;
      QBuffer list;
      list.open(QIODevice::WriteOnly);
      if (doc->CopyStream(i, list, &why)) add(list.data());
    }
  }
  for (const char* name : {"lastimage.lif", "lastMusic.lif"}) {
    QFile f(dataFolder + QLatin1String(name));
    if (f.size() <= kLargestList && f.open(QIODevice::ReadOnly)) add(f.readAll());
  }
  return text;
}

}  // namespace

QString TAutoSaveList::TakeOverWorkFolder(const QString& dataFolder, const QString& prefix) {
  const QString text = AutomaticListsText(nv::IncludeTrailingPathDelimiter(dataFolder));
  const QString unpackRoot = QLatin1String(kUnpackFolderName) + QLatin1Char('/');
  for (const QString& folder : nv::WorkFoldersNamedIn(text, prefix)) {
    // A named file lies in a folder of its own under the unpack root.
    const QRegularExpression named(QRegularExpression::escape(folder + unpackRoot + kUnpackFolderPrefix) +
                                   QStringLiteral("[^/\r\n]+(?=/)"));
    QStringList keep;
    for (auto it = named.globalMatch(text); it.hasNext();) {
      const QString unpacked = it.next().captured().mid(folder.size());
      if (!keep.contains(unpacked)) keep << unpacked;
    }
    if (!keep.isEmpty() && nv::AdoptStaleWorkFolder(folder, prefix, keep)) return folder;
  }
  return {};
}

QString TAutoSaveList::DocumentPath(const QString& dataFolder) {
  return nv::IncludeTrailingPathDelimiter(dataFolder) + "Temp/Last.pad";
}

QString TAutoSaveList::PackFolder(const QString& dataFolder) {
  return nv::IncludeTrailingPathDelimiter(dataFolder) + "Temp/NVTmp2/";
}

void TAutoSaveList::Start(TDocumentContent content, const QString& dataFolder, DoneHandler done) {
  {
    std::lock_guard<std::mutex> g(CountLock());
    ++Running();
  }
  std::thread([content = std::move(content), dataFolder, done = std::move(done)] {
    // Runs on the autosave thread: no widget, no message box.
    TDocumentSaveResult result;
    {
      std::lock_guard<std::mutex> g(RunLock());
      result = SaveProjectDocument(content, DocumentPath(dataFolder), false, PackFolder(dataFolder));
    }
    if (done) done(result);
    std::lock_guard<std::mutex> g(CountLock());
    --Running();
    CountChanged().notify_all();
  }).detach();
}

void TAutoSaveList::WaitAll() {
  std::unique_lock<std::mutex> g(CountLock());
  CountChanged().wait(g, [] { return Running() == 0; });
}

}  // namespace quill
