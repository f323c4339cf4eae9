// The probe of Zentor's Add over many small clips.
// Usage: bench_probe ours|inprocess FILE...
// ours: the Add's probe as the program runs it (the decoder's check, then the
//   media information from the reader program beside it).
// inprocess: the same decoder check and the same media-information fields,
//   read with the library inside this process (how the programs read them
//   before the reader program).
// Prints "probe_s=<wall seconds> files=<probed>".
#include <MediaInfo/MediaInfo.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QString>

#include <cstdio>
#include <cstring>

#include "converter/core/Probe.h"
#include "platform/media/decoder.h"

namespace {

using MediaInfoLib::MediaInfo;

QString Get(MediaInfo& mi, MediaInfoLib::stream_t kind, size_t n, const wchar_t* name) {
  return QString::fromStdWString(mi.Get(kind, n, name));
}

// The fields Zentor's probe reads, in its order: the item's fields, then the
// length and the audio tracks' languages and titles (a second handle).
bool InProcess(const QString& file) {
  nv::TFFDecoder dec;
  if (!dec.LoadFile(file)) return false;
  const int audio = dec.FileStreamInfo().AudioStreamCount;
  {
    MediaInfo mi;
    mi.Open(file.toStdWString());
    Get(mi, MediaInfoLib::Stream_General, 0, L"PlayTime/String3");
    Get(mi, MediaInfoLib::Stream_General, 0, L"Duration/String3");
    for (const wchar_t* p : {L"Width", L"Width_Original", L"Height", L"Height_Original",
                             L"DisplayAspectRatio", L"ScanType/String", L"Format", L"FrameRate", L"BitRate"})
      Get(mi, MediaInfoLib::Stream_Video, 0, p);
    for (const wchar_t* p : {L"SamplingRate", L"Channels", L"BitRate"})
      Get(mi, MediaInfoLib::Stream_Audio, 0, p);
    Get(mi, MediaInfoLib::Stream_General, 0, L"AudioCount");
  }
  MediaInfo mi;
  mi.Open(file.toStdWString());
  Get(mi, MediaInfoLib::Stream_General, 0, L"PlayTime/String3");
  Get(mi, MediaInfoLib::Stream_General, 0, L"Duration/String3");
  for (int i = 0; i < audio; ++i) {
    Get(mi, MediaInfoLib::Stream_Audio, size_t(i), L"Language/String");
    Get(mi, MediaInfoLib::Stream_Audio, size_t(i), L"Title");
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc < 3 || (std::strcmp(argv[1], "ours") != 0 && std::strcmp(argv[1], "inprocess") != 0)) {
    std::fprintf(stderr, "usage: bench_probe ours|inprocess FILE...\n");
    return 2;
  }
  const bool ours = std::strcmp(argv[1], "ours") == 0;
  QElapsedTimer t;
  t.start();
  int probed = 0;
  for (int i = 2; i < argc; ++i) {
    const QString f = QString::fromLocal8Bit(argv[i]);
    if (ours) {
      const zentor::TProbeResult r = zentor::ProbeFile(f);
      if (!r.Ok) continue;
    } else if (!InProcess(f)) {
      continue;
    }
    ++probed;
  }
  std::printf("probe_s=%.3f files=%d\n", t.elapsed() / 1000.0, probed);
  return 0;
}
