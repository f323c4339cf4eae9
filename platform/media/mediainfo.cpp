#include "platform/media/mediainfo.h"

#include <MediaInfo/MediaInfo.h>

#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <vector>

namespace nv {

namespace {

MediaInfoLib::String ToMi(const QString& s) { return s.toStdWString(); }
QString FromMi(const MediaInfoLib::String& s) { return QString::fromStdWString(s); }

// The library opens any file and describes it with a general part only: a
// media file is one whose container it recognised, or where it found a
// stream.
bool HoldsMedia(MediaInfoLib::MediaInfo& mi) {
  if (mi.Count_Get(MediaInfoLib::Stream_General) == 0) return false;
  if (!mi.Get(MediaInfoLib::Stream_General, 0, ToMi(QStringLiteral("Format"))).empty()) return true;
  for (auto kind : {MediaInfoLib::Stream_Video, MediaInfoLib::Stream_Audio, MediaInfoLib::Stream_Text,
                    MediaInfoLib::Stream_Image})
    if (mi.Count_Get(kind) > 0) return true;
  return false;
}

}  // namespace

struct TMediaInfo::TImpl {
  MediaInfoLib::MediaInfo Mi;
};

TMediaInfo::TMediaInfo() : F(std::make_unique<TImpl>()) {}

TMediaInfo::~TMediaInfo() { Close(); }

bool TMediaInfo::Open(const QString& fileName) {
  Close();
  QFileInfo fi(fileName);
  if (!fi.exists() || !fi.isFile()) return false;
  if (F->Mi.Open(ToMi(fileName)) > 0) {
    FOpen = HoldsMedia(F->Mi);
    if (!FOpen) F->Mi.Close();
    return FOpen;
  }
  // The library turns wide names into bytes through the C locale, which can
  // lose a non-ASCII name: feed it the file's bytes instead.
  QFile f(fileName);
  if (!f.open(QIODevice::ReadOnly)) return false;
  const qint64 size = f.size();
  F->Mi.Open_Buffer_Init(uint64_t(size), 0);
  std::vector<char> buf(1 << 16);
  for (;;) {
    qint64 n = f.read(buf.data(), qint64(buf.size()));
    if (n <= 0) break;
    size_t st = F->Mi.Open_Buffer_Continue(reinterpret_cast<const ZenLib::int8u*>(buf.data()), size_t(n));
    if (st & 0x08) break;  // finished
    ZenLib::int64u go = F->Mi.Open_Buffer_Continue_GoTo_Get();
    if (go != ZenLib::int64u(-1)) {
      if (!f.seek(qint64(go))) break;
      F->Mi.Open_Buffer_Init(uint64_t(size), go);
    }
  }
  F->Mi.Open_Buffer_Finalize();
  FOpen = HoldsMedia(F->Mi);
  if (!FOpen) F->Mi.Close();
  return FOpen;
}

QString TMediaInfo::Option(const QString& option, const QString& value) {
  return FromMi(F->Mi.Option(ToMi(option), ToMi(value)));
}

QString TMediaInfo::Get(int streamKind, int streamNumber, const QString& parameter, int infoKind,
                        int searchKind) const {
  if (!FOpen || streamKind < 0 || streamKind >= MediaInfoLib::Stream_Max || streamNumber < 0)
    return QString();
  if (infoKind < 0 || infoKind >= MediaInfoLib::Info_Max) infoKind = miInfoText;
  if (searchKind < 0 || searchKind >= MediaInfoLib::Info_Max) searchKind = miInfoName;
  return FromMi(F->Mi.Get(MediaInfoLib::stream_t(streamKind), size_t(streamNumber), ToMi(parameter),
                          MediaInfoLib::info_t(infoKind), MediaInfoLib::info_t(searchKind)));
}

int TMediaInfo::Count(int streamKind) const {
  if (!FOpen || streamKind < 0 || streamKind >= MediaInfoLib::Stream_Max) return 0;
  return int(F->Mi.Count_Get(MediaInfoLib::stream_t(streamKind)));
}

void TMediaInfo::Close() {
  if (FOpen) F->Mi.Close();
  FOpen = false;
}

int MediaInfoInt(const QString& text, int def) {
  bool ok = false;
  int v = QLocale::c().toInt(text.trimmed(), &ok);
  return ok ? v : def;
}

int64_t MediaInfoInt64(const QString& text, int64_t def) {
  bool ok = false;
  qlonglong v = QLocale::c().toLongLong(text.trimmed(), &ok);
  return ok ? int64_t(v) : def;
}

double MediaInfoFloat(const QString& text, double def) {
  QString t = text.trimmed();
  if (!t.contains(QLatin1Char('.'))) t.replace(QLatin1Char(','), QLatin1Char('.'));
  bool ok = false;
  double v = QLocale::c().toDouble(t, &ok);
  return ok ? v : def;
}

}  // namespace nv
