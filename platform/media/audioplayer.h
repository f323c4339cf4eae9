#pragma once
// Audio-only player for previews: decodes a file on its own thread and plays
// it through the process's one sound device (SDL2, shared with the video
// players; all sounds are mixed). Without a sound device the file plays silently against
// the clock, so whatever follows the position still runs.
//
// Created and driven on the GUI thread; its signals arrive there too.
#include <QObject>
#include <QString>
#include <cstdint>
#include <memory>

class QTimer;

namespace nv {

class TAudioPlayer : public QObject {
  Q_OBJECT
 public:
  enum TState { psStopped = 0, psPlaying = 1, psEnded = 2 };

  explicit TAudioPlayer(QObject* parent = nullptr);
  ~TAudioPlayer() override;

  // Opens the file and starts playing from its start. False with
  // LastErrMsg when it has no audio that can be decoded.
  bool Open(const QString& fileName);
  // Stops and closes the file; the position goes back to 0.
  void Stop();
  // Moves the playing position (µs from the start of the file).
  bool Seek(int64_t us);

  TState State() const { return state_; }
  int64_t Position() const;  // µs from the start of the file
  int64_t Duration() const;  // µs, -1 when unknown
  bool Silent() const;  // plays against the clock: no sound device
  QString LastErrMsg() const { return err_; }  // in FFmpeg's words, for the logs
  int LastErrCode() const { return errCode_; }  // its AVERROR code (media_error.h); 0 when none
  // Milliseconds between two PositionChanged signals while playing.
  void SetPositionInterval(int ms);

  struct TSource;  // one open file (audioplayer.cpp)

 signals:
  void FileOpened();
  void StateChanged(int state);
  void PositionChanged(qint64 us);

 private:
  void Tick();
  std::shared_ptr<TSource> src_;
  QTimer* timer_;
  TState state_ = psStopped;
  QString err_;
  int errCode_ = 0;
};

}  // namespace nv
