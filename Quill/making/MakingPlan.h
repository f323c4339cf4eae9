#pragma once
// The making plan: everything a run decides before the encoder starts, as
// pure functions of the slide list, the music totals, the album settings and
// the chosen output. Frame size, frame rate, the time line (how long the
// video is, how often each list plays, how many frames each slide takes) and
// the option texts of the encoder task come from here; the run object and the
// window only carry them out.
#include <QSize>
#include <QString>
#include <cstdint>
#include <functional>
#include <vector>

#include "Quill/core/MyRec.h"
#include "Quill/lists/AlbumSettings.h"

namespace quill {

// The chosen output, as the profile unit fills it from the current profile
// (its SetOutputOptions values). Texts are the profile's, already mapped to
// encoder names ("libx264", "aac", "30000/1001").
struct TMakingOutput {
  QString Ext;  // ".mp4"
  QString LFrameSize;  // "1280*720"; without "*" the size comes from the pictures
  QString LFrameRate;  // "25/1", "30000/1001"; empty: no rate option
  QString LVideoCodec, LAudioCodec, LAudioBitrate, LAudioChannels, LAudioSampleRate, LForceFormat;
  QString LVClass = QStringLiteral("0");  // compression level 0, 3, 5, 8
  QString TargetOptions;  // what the profile put into the option text first ("-target pal-vcd -r 25")
  // Aspect text of width / height for "-aspect"; empty: the reduced "W:H".
  std::function<QString(double)> AspectText;
};

// Output modes of the output choice dialog.
enum TOutputMode : int {
  omNone = 0,
  omLoopMusic = 1,
  omStopAtMusicEnd = 2,
  omShortenPictures = 3,
  omVideoEndsWithoutMusic = 4,
  omEndWithPictures = 5,
  omLoopPictures = 6,
  omLengthenPictures = 7,
  omNoChoice = 8
};

// What the slide scan finds in the list.
struct TSlideScan {
  int PicCount = 0, AddVideoCount = 0;
  int64_t VideoDuration = 0, VDuration = 0;  // µs
  int ImageWidth = 0, ImageHeight = 0;  // reference picture
  int MakingFrameRate = 0;  // first video slide's rate, 0 without one
  bool VideoSoundKept = false;
};
TSlideScan ScanSlides(const std::vector<TMyRec>& slides);

// Frames of a period: R(delay / 1e6 * rate), at least 1.
int FrameCount(int64_t delayUs, int rate);
// The slide's transition percentage at frame `progress` of `repeats`.
inline int TransitionPercent(int progress, int repeats) { return progress * 100 / repeats; }

// Output frame size "W*H" for a profile that keeps the pictures' size, from
// the reference picture and the screen.
QString FrameSizeFromPicture(int iw, int ih, QSize screen);
// W and H of a "W*H" text: 1280 and 960 when a side is not a number.
QSize ParseFrameSize(const QString& size);
// The slide time line's rate from the profile rate text; a first video
// slide's rate (makingFrameRate != 0) wins.
int OutFrameRate(const QString& lFrameRate, int makingFrameRate);

// Lengthens (add) or shortens the picture slides' durations in 0.2 s steps
// so that they fill the music. false: it cannot be done; the slides are then
// left unchanged.
bool AutoChangeVideoDuration(std::vector<TMyRec>& slides, TSlideScan& scan, int64_t audioDuration, bool add);

// "%.2d:%.2d:%.2d.%.3d" of a duration in µs.
QString FormatDurationMs(int64_t us);

struct TTimeLine {
  int64_t TimeLength = 0;  // µs, header and trailer included
  int64_t FOutputDuration = 0;  // µs between header and trailer
  int64_t TrailerStartOffset = 0, TrailerEndOffset = 0;
  int VRTimes = 1, ARTimes = 1;
  bool LoopMusic = false;
};

// Everything a run is made from; the window (or a test) fills it.
struct TPlanInput {
  std::vector<TMyRec> Slides;  // a copy of the slide list, in order
  int MusicCount = 0;
  int64_t AudioDuration = 0;  // µs
  int OutputMode = omEndWithPictures;
  TAlbumSettings Album;
  TMakingOutput Output;
  QString OutputFile;  // full path
  QSize Screen{1920, 1080};
  int CPUCount = 1;
};

struct TMakingPlan {
  std::vector<TMyRec> Slides;  // with the durations modes 3 and 7 changed
  bool SlidesChanged = false;
  TSlideScan Scan;
  QString OutFrameSize;  // "W*H"
  int FFrameWidth = 0, FFrameHeight = 0;
  int OutFrameRate = 25;
  int MakingFrameRate = 25;
  TTimeLine Time;
  QString FrameInputOptions, WaveInputOptions, OutputOptions;
  bool HasAudioInput = false;
};

// Refusals carry the message to show; nothing of the input is changed.
struct TPlanResult {
  bool Ok = false;
  QString Error;
};

// The time line of steps 14 and 18 of the set-up. Refuses mode 6 with
// pictures of no length, and modes 3 and 7 that cannot be fitted.
TPlanResult PlanTimeLine(int mode, const TSlideScan& scan, int64_t audioDuration, const TAlbumSettings& album,
                         TTimeLine& out);
// The output option text in its fixed order, after the profile's own options.
QString OutputOptionText(const TMakingOutput& o, QSize frame, const TTimeLine& time, int cpuCount);
QString FrameInputOptionText(int rate, const QString& frameSize);

TPlanResult MakePlan(const TPlanInput& in, TMakingPlan& plan);

}  // namespace quill
