#pragma once
// Media information through libmediainfo: one handle per probe, values read
// as texts by stream kind, stream number and parameter name. Numbers in the
// texts are read with the C locale ("." decimals). The library runs in a
// reader program of the suite (nvmediainfo, beside the programs), so a file
// that crashes or stalls it cannot end the program that asked.
#include <QString>
#include <cstdint>
#include <memory>

namespace nv {

enum TMediaInfoStreamKind {
  mskGeneral = 0,
  mskVideo = 1,
  mskAudio = 2,
  mskText = 3,
  mskOther = 4,
  mskImage = 5,
  mskMenu = 6
};

// Info kinds and search kinds of Get, as the library numbers them.
enum { miInfoName = 0, miInfoText = 1 };

class TMediaInfo {
 public:
  TMediaInfo();  // New
  ~TMediaInfo();  // Close and delete
  TMediaInfo(const TMediaInfo&) = delete;
  TMediaInfo& operator=(const TMediaInfo&) = delete;

  // Opens a file (closing the one before); false when it cannot be read.
  bool Open(const QString& fileName);
  // The reader crashed, stalled past its time limit or could not be started,
  // at the last Open or at any question since: the file cannot be read (and
  // is perhaps damaged), rather than being no media file, and the values
  // read are not its own. Every later question is answered at once with
  // nothing, without a reader, until the next Open.
  bool ReaderFailed() const;
  // The failure was that the reader program could not be started: it is
  // missing beside the program (the installation is broken), whatever the file.
  bool ReaderMissing() const;
  // An option of this handle ("Complete" with "" or "1", ...); its answer.
  // Nothing is sent after an Open that failed.
  QString Option(const QString& option, const QString& value = QString());
  // The text of a parameter, "" when the file or stream does not have it.
  QString Get(int streamKind, int streamNumber, const QString& parameter, int infoKind = miInfoText,
              int searchKind = miInfoName) const;
  // Number of streams of a kind, at most kMostMediaInfoStreams.
  int Count(int streamKind) const;
  void Close();
  bool IsOpen() const { return FOpen; }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  bool FOpen = false;
};

// The reader program, the time it may take to open one file and to answer one
// question (tests; 0 for the usual limits); an empty program is the suite's
// own. Running readers are ended.
void SetMediaInfoReader(const QString& program, int openTimeLimitMs, int askTimeLimitMs = 0);

// The reader program that is started (its full path).
QString MediaInfoReaderProgram();

// More streams of one kind than any file has: a count the reader gives is
// never taken above this (a loop over them runs on the caller's thread).
inline constexpr int kMostMediaInfoStreams = 1024;
// A stream count from its text ("VideoCount", "AudioCount", ...): 0 when it
// is no number, never more than kMostMediaInfoStreams.
int MediaInfoCount(const QString& text);

// Text -> number with the C locale; the default when the (trimmed) text is
// not a number. Integers accept no fraction; ',' is read as '.' in floats.
int MediaInfoInt(const QString& text, int def);
int64_t MediaInfoInt64(const QString& text, int64_t def);
double MediaInfoFloat(const QString& text, double def);

}  // namespace nv
