#include "Quill/document/AutoSave.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "platform/base/paths.h"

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

}  // namespace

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
