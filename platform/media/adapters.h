#pragma once
// Program-fed inputs of an encoder task: the frame-input adapter (the program
// draws each video frame on a BGRA canvas) and the wave-input adapter (the
// program fills blocks of 16-bit samples). A task names an adapter by its
// address in decimal as the input's file name; the engine only accepts
// addresses of adapters that are alive (see Find).
#include <QImage>
#include <QObject>
#include <QString>
#include <cstdint>
#include <functional>

namespace nv {

struct TInputFrameInfo {
  int64_t TimeStamp = 0;  // µs: R(FrameNumber * 1,000,000 / rate)
  int64_t LastTimeStamp = 0;  // time stamp of the previous frame
  int FrameNumber = 0;
  int Width = 0, Height = 0;
  int BitsPerPixel = 32;
  int BytesPerLine = 0;
  int BytesPerFrame = 0;
  int PixelFormat = 0;  // AVPixelFormat of the canvas (bgra)
};

class TFrameInputAdapter : public QObject {
  Q_OBJECT
 public:
  explicit TFrameInputAdapter(QObject* parent = nullptr);
  ~TFrameInputAdapter() override;

  // Draws the frame on the W x H canvas, all of it: the canvas holds an
  // earlier frame (with what the output hook drew on it), or is clear at
  // first. A result below 0 ends the video stream.
  std::function<int(TFrameInputAdapter* sender, QImage& canvas, const TInputFrameInfo& info)>
      OnReadFrameCanvas;
  // true (default): the event runs on the thread the adapter lives on (the GUI
  // thread) while the encoder's worker waits; false: on the worker itself.
  bool TriggerEventInMainThread = true;

  // The input file name that names this adapter in a task.
  QString InputName() const;
  static TFrameInputAdapter* Find(const std::string& name);
};

struct TWaveInputInfo {
  int64_t TimeStamp = 0;  // µs of the block's first sample, from the bytes handed out before
  int FrameSize = 0;  // capacity of the block in bytes
  int SampleRate = 44100;
  int Channels = 2;
  int BytesPerSample = 2;
};

class TWaveInputAdapter : public QObject {
  Q_OBJECT
 public:
  explicit TWaveInputAdapter(QObject* parent = nullptr);
  ~TWaveInputAdapter() override;

  // Runs on the encoder's worker. Answers the bytes written (at most FrameSize),
  // 0 when there is nothing yet, -1 at the end of the stream.
  std::function<int(TWaveInputAdapter* sender, uint8_t* data, const TWaveInputInfo& info)> OnReadWaveData;
  // Runs on the worker when the task closes its inputs.
  std::function<void(TWaveInputAdapter* sender)> OnReadClose;

  QString InputName() const;
  static TWaveInputAdapter* Find(const std::string& name);
};

}  // namespace nv
