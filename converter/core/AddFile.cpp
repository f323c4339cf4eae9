#include "converter/core/AddFile.h"

#include <QDir>
#include <QFileInfo>

#include "converter/core/Languages.h"
#include "converter/core/Probe.h"
#include "converter/core/Profiles.h"
#include "converter/core/Subtitles.h"
#include "platform/base/paths.h"
#include "platform/media/encoder.h"

namespace zentor {

QString OutputSizeEstimate(int64_t durationUs, int videoBitrate, int audioBitrate) {
  const double bytes = double(durationUs / 1000000) * (double(videoBitrate) + audioBitrate) / 8;
  return QString::asprintf("%.2fMB", bytes / 1000 / 1024);
}

TAddResult AcceptFile(const QString& fn, const TAddRequest& request, nv::TFFEncoder& probe) {
  TAddResult res;
  TProbeResult p = ProbeFile(fn);
  if (!p.Ok) {
    res.Error = p.Error;
    res.Detail = p.Detail;
    res.Refused = !QFileInfo(fn).isFile() || p.ReaderMissing;
    res.ReaderMissing = p.ReaderMissing;
    return res;
  }
  TMyRec& rec = res.Rec;
  rec.OutFileSet = std::make_unique<TOutFileSet>(std::move(p.Set));
  TOutFileSet& o = *rec.OutFileSet;
  o.ProfileStr = request.ProfileCell;
  o.cbxProfile1ItemIndex = request.Profile1;
  o.cbxProfile2ItemIndex = request.Profile2;
  o.FileName = fn;

  // From here on the file was read: what refuses it is its settings.
  res.Refused = true;
  // A new item has nothing but the stored defaults: a crop among them that
  // leaves nothing of this picture is named as the default it is.
  res.Error = CropTooLarge(o, true);
  if (!res.Error.isEmpty()) return res;

  // The task a run would get, as the probe sets it up: the encoder must take it.
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  QString error;
  if (!SetInputOptions(io, o, &error) || !SetOutputOptions(oo, o, request.Options, &error)) {
    res.Error = "Cannot convert, error: " + error;
    return res;
  }
  const int task = probe.AddTask(fn, io);
  if (task < 0) {
    res.Error = "File open error! " + MediaErrorText(probe.LastErrCode());
    res.Detail = probe.LastErrMsg();
    return res;
  }
  const bool taken = probe.SetOutput(task, oo.FileName, oo) >= 0;
  if (!taken) {
    res.Error = "Cannot convert, error: " + MediaErrorText(probe.LastErrCode());
    res.Detail = probe.LastErrMsg();
  }
  probe.RemoveTask(task);
  if (!taken) return res;

  const int64_t duration = p.DecoderDurationUs > 0 ? p.DecoderDurationUs : 0;
  rec.OutputSize =
      OutputSizeEstimate(oo.EnableCliped ? oo.mTimeLength : duration, oo.mVideoBitrate, oo.mAudioBitrate);
  rec.FileExt = GetProfileFileExt(o.ProfileStr);
  o.OutputFileName = request.Options.OutputFolder + QFileInfo(fn).completeBaseName() + rec.FileExt;
  rec.ImageIndex = nkFile;
  rec.TitleIndex = -1;
  rec.InputFileName = fn;
  rec.OutputFileName = o.OutputFileName;
  rec.Caption = nv::ChangeFileExt(nv::ExtractFileName(o.OutputFileName), QString());
  o.IFP_FileIndex = nkFile;
  if (request.AutoLoadSubtitle) {
    o.SubtitleFile = FindSubtitleBesideFile(fn);
    o.SubtitleEnabled = !o.SubtitleFile.isEmpty();
  }
  rec.FileType = oo.mDisableVideo ? 0 : p.FileType;
  rec.AudioList = p.AudioList;
  rec.Length = rec.InputLength = p.LengthUs;
  res.Ok = true;
  res.Refused = false;
  return res;
}

}  // namespace zentor
