#pragma once
// Slide pictures read ahead of need. A large photo takes longer to decode
// than many frames take to encode; the frame composer asks for each slide's
// picture when its transition starts, and by then a worker of the
// application's thread pool has read it. Pictures are asked for by slide
// index in the order of the run (after the last slide the first again); at
// most `ahead` pictures after the one asked for are being read or held.
//
// Threads: Take is called by the composer, one call at a time; the reads run
// on pool threads. Nothing waits for a read in progress when the object goes:
// that read's result is dropped when it ends.
#include <QImage>
#include <QString>
#include <QStringList>
#include <deque>
#include <functional>
#include <memory>

namespace quill {

class TPicturePrefetch {
 public:
  // Reads the picture of slide `index` from its file; runs on pool threads
  // and on the caller's. A null picture with the reason in *error when the
  // file cannot be read.
  using TReader = std::function<QImage(int index, const QString& file, QString* error)>;

  // files: the slides' picture files in list order; walkLength: how many
  // pictures the run takes in all (the list as often as it is repeated).
  TPicturePrefetch(QStringList files, int walkLength, TReader read, int ahead = 3);
  ~TPicturePrefetch();
  TPicturePrefetch(const TPicturePrefetch&) = delete;
  TPicturePrefetch& operator=(const TPicturePrefetch&) = delete;

  // The picture of slide `index`: waits while a worker is reading it, reads
  // it here when no worker has started it. Read-ahead for slides before it
  // (skipped by the caller) is dropped. A read that failed ahead is tried
  // once more here, so a file that came back meanwhile is read.
  QImage Take(int index, QString* error);

 private:
  struct Job;
  void Enqueue(int index);
  void Start(const std::shared_ptr<Job>& job);
  void ReadAhead(int after);

  QStringList files_;
  int walkLength_ = 0, ahead_ = 0, taken_ = 0;
  TReader read_;
  std::deque<std::shared_ptr<Job>> queue_;  // read-ahead, in walk order
};

}  // namespace quill
