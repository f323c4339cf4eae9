/*
 * Checks at start that the linked media libraries have every decoder, demuxer and filter listed in
 * a fixed table, plus every encoder and muxer the profile strings name, and returns one failure
 * line per missing component number. CheckCodecEnvironment first walks the table and then the
 * profile cells; the table's parts and the profiles' parts share one numbering of failures. The
 * two settings functions read and write one boolean in a shared ini section.
 */
#include "converter/core/CodecEnvironment.h"

#include <set>

#include "converter/core/Profiles.h"
#include "platform/base/ini.h"
#include "platform/media/components.h"

namespace zentor {

namespace {

using nv::TMediaComponent;
using K = TMediaComponent;

// Several rows can share an id: 12 appears once as a demuxer and once as a set of filters.
struct TComponentRow {
  int id;  // the number of the component this part of the build stands for
  K kind;
  const char* names;  // space-separated
};

// clang-format off
const TComponentRow kRows[] = {
  {1, K::Decoder, "h264 mpeg4 mpeg2video msmpeg4 wmv3 flv vp6f theora mjpeg"},  // video decoders
  {2, K::Demuxer, "mpeg"},                                  // MPEG splitter
  {3, K::Demuxer, "flv"},                                   // FLV splitter
  {4, K::Demuxer, "mov"},                                   // MP4 splitter
  {5, K::Demuxer, "matroska"},                              // Matroska splitter
  {8, K::Demuxer, "ogg"},
  {10, K::Demuxer, "mpegts"},
  {11, K::Demuxer, "avi"},
  {12, K::Demuxer, "lavfi"},                                // scripts open as filter graphs
  {12, K::Filter, "movie amovie trim atrim concat crop pad scale fps setdar pan amerge aformat volume aresample "
                  "split asplit setpts asetpts format null anull nullsink anullsink"},
  {13, K::Filter, "subtitles"},                             // subtitle burn-in
  {14, K::Demuxer, "rm"},
  {17, K::Decoder, "aac"},
  {20, K::Decoder, "mpeg1video mpeg2video mp2"},
  {23, K::Decoder, "ac3"},
};
// clang-format on

QString FailureText(int id) {
  // The id is zero-padded to two digits: 2 gives "(ID:02)", 23 gives "(ID:23)".
  return QStringLiteral("Register Server Failed!(ID:%1)").arg(id, 2, 10, QChar(u'0'));
}

constexpr const char* kHideSection = "VSFilter\\General";

}  // namespace

QStringList CheckCodecEnvironment(const QStringList& profileCells) {
  QStringList lines;
  std::set<int> failed;
  for (const TComponentRow& r : kRows) {
    QStringList missing;
    for (const QString& n : QString::fromLatin1(r.names).split(u' ', Qt::SkipEmptyParts))
      if (!nv::HasMediaComponent(r.kind, n)) missing << n;
    // insert(...).second is true only the first time an id misses, so each id gets one line. If
    // the lavfi demuxer of id 12 is missing, any missing filters of id 12 are not named.
    if (!missing.isEmpty() && failed.insert(r.id).second)
      lines << FailureText(r.id) + ": " + missing.join(u' ');
  }
  // What the profiles write with: encoders and a writer for each extension.
  std::set<QString> encoders, exts;
  for (const QString& cell : profileCells) {
    const TOutputProfileOptions p = ParseProfileString(cell);
    for (const QString& e : {p.V_Encoder, p.A_Encoder})
      if (!e.isEmpty()) encoders.insert(e);
    const QString ext = GetProfileFileExt(cell);
    // Skips an empty extension and any extension of a single character.
    if (ext.size() > 1) exts.insert(ext);
  }
  QStringList missing;
  for (const QString& e : encoders)
    if (!nv::HasMediaComponent(K::Encoder, e)) missing << e;
  for (const QString& x : exts)
    if (!nv::HasMuxerForExtension(x)) missing << x;
  // Encoders and extensions are reported together under id 16, encoders first. Each set is sorted
  // and free of duplicates.
  if (!missing.isEmpty()) lines << FailureText(16) + ": " + missing.join(u' ');
  return lines;
}

bool isDisableMKVInterSub(const QString& settingsFile) {
  nv::IniFile ini;
  // A settings file that is missing or cannot be loaded reads as not hidden.
  if (!ini.Load(settingsFile)) return false;
  return ini.ReadBool(kHideSection, QStringLiteral("Hide"), false);
}

bool DisableMKVInterSub(const QString& settingsFile, bool hide) {
  nv::IniFile ini;
  // The Load result is ignored. SetFileName makes Save write to settingsFile even when nothing was
  // loaded, and the function returns only Save's result.
  ini.Load(settingsFile);  // a missing file is made
  ini.SetFileName(settingsFile);
  ini.WriteBool(kHideSection, QStringLiteral("Hide"), hide);
  return ini.Save();
}

}  // namespace zentor
