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
  // The last Open failed because the reader crashed, stalled past its time
  // limit or could not be started: the file cannot be read (and is perhaps
  // damaged), rather than being no media file.
  bool ReaderFailed() const;
  // An option of this handle ("Complete" with "" or "1", ...); its answer.
  QString Option(const QString& option, const QString& value = QString());
  // The text of a parameter, "" when the file or stream does not have it.
  QString Get(int streamKind, int streamNumber, const QString& parameter, int infoKind = miInfoText,
              int searchKind = miInfoName) const;
  // Number of streams of a kind.
  int Count(int streamKind) const;
  void Close();
  bool IsOpen() const { return FOpen; }

 private:
  struct TImpl;
  std::unique_ptr<TImpl> F;
  bool FOpen = false;
};

// The reader program and the time it may take to open one file (tests); an
// empty program is the suite's own. Running readers are ended.
void SetMediaInfoReader(const QString& program, int openTimeLimitMs);

// Text -> number with the C locale; the default when the (trimmed) text is
// not a number. Integers accept no fraction; ',' is read as '.' in floats.
int MediaInfoInt(const QString& text, int def);
int64_t MediaInfoInt64(const QString& text, int64_t def);
double MediaInfoFloat(const QString& text, double def);

}  // namespace nv
