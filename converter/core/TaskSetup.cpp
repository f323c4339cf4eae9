#include "converter/core/TaskSetup.h"

#include "converter/core/PoolEncoder.h"

namespace zentor {

TSetupItem TSetupItem::From(const TMyRec& r) {
  TSetupItem s;
  s.ImageIndex = r.ImageIndex;
  s.Merged = r.Merged;
  s.MergedUseInCore = r.MergedUseInCore;
  s.Trimed = r.Trimed;
  s.TaskID = r.TaskID;
  s.Caption = r.Caption;
  s.InputFileName = r.InputFileName;
  s.InputFileNameList = r.InputFileNameList;
  if (r.OutFileSet) s.Set = *r.OutFileSet;
  return s;
}

namespace {

bool Stopped(const TSetupContext& ctx) { return ctx.StoppedAll && ctx.StoppedAll->load(); }

// The engine's message names the file it opened; the list shows the item's input.
QString EngineMessage(const TPoolEncoder& e, const QString& input, const QString& shown) {
  QString m = e.LastErrMsg();
  if (!input.isEmpty() && input != shown) m.replace(input, shown);
  return m;
}

// The task object takes the output's overlay fields for the hooks.
void FillTaskObject(TPoolEncoder& e, int idx, const nv::TOutputOptions& oo) {
  nv::TFFmpeg* t = e.Task(idx);
  if (!t) return;
  t->FfileName = oo.FileName;
  static_cast<nv::TOverlayFields&>(*t) = oo;
  if (!oo.AddImgEnabled) t->FBitmapImg = QImage();
}

bool BuildOptions(TSetupItem& item, const TSetupContext& ctx, nv::TInputOptions* io, nv::TOutputOptions* oo,
                  TSetupResult* r) {
  TOutFileSet& o = item.Set;
  o.hasAutoPadBlackBar = o.hasAutoCropLeftRight = false;
  o.ChangeToDisplayAspectRatio = o.IFP_DisplayAspectRatio;
  TOptionContext oc = ctx.Options;
  oc.RunCall = true;
  QString err;
  if (!SetInputOptions(*io, o, &err) || !SetOutputOptions(*oo, o, oc, &err)) {
    r->Errors.push_back({o.FileName, QStringLiteral("Cannot convert, error: %1").arg(err)});
    return false;
  }
  return true;
}

// `input` is what the engine opens: the item's file or its script.
TSetupResult AddVideoFile(TPoolEncoder& e, TSetupItem& item, const TSetupContext& ctx, const QString& input,
                          const QString& shown) {
  TSetupResult r;
  TOutFileSet& o = item.Set;
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  if (!BuildOptions(item, ctx, &io, &oo, &r) || Stopped(ctx)) return r;
  const int idx = e.AddTask(input, io);
  if (idx < 0) {
    r.Errors.push_back({shown, "File open error! " + EngineMessage(e, input, shown)});
    return r;
  }
  if (Stopped(ctx)) {
    e.RemoveTask(idx);
    return r;
  }
  if (e.SetOutput(idx, oo.FileName, oo) < 0) {
    const QString m = EngineMessage(e, input, shown);
    e.RemoveTask(idx);
    r.Errors.push_back({shown, "Cannot convert, error: " + m});
    return r;
  }
  FillTaskObject(e, idx, oo);
  r.TaskIndex = idx;
  if (o.AVSFile.Cliped) o.chkCutClipChecked = true;
  return r;
}

TSetupResult AddMergeFile(TPoolEncoder& e, TSetupItem& item, const TSetupContext& ctx) {
  TSetupResult r;
  const QString shown = item.Caption;
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  if (Stopped(ctx) || !BuildOptions(item, ctx, &io, &oo, &r)) return r;
  oo.Join = true;
  if (item.InputFileNameList.isEmpty()) {
    r.Errors.push_back({shown, QStringLiteral("File open error: the merge has no parts")});
    return r;
  }
  const int idx = e.AddTask(item.InputFileNameList.first(), io);
  if (idx < 0) {
    r.Errors.push_back({item.InputFileNameList.first(), "File open error: " + e.LastErrMsg()});
    return r;
  }
  for (int i = 1; i < item.InputFileNameList.size() && !Stopped(ctx); ++i) {
    if (e.AddInput(idx, item.InputFileNameList[i], io) < 0)
      r.Errors.push_back({item.InputFileNameList[i], "File open error: " + e.LastErrMsg()});
  }
  // A part that cannot be opened is listed; the merge goes on without it.
  if (Stopped(ctx)) {
    e.RemoveTask(idx);
    return r;
  }
  if (e.SetOutput(idx, oo.FileName, oo) < 0) {
    r.Errors.push_back({shown, "cannot do output file, error: " + e.LastErrMsg()});
    e.RemoveTask(idx);
    return r;
  }
  FillTaskObject(e, idx, oo);
  r.TaskIndex = idx;
  r.FileType = oo.mDisableVideo ? 0 : e.InputFormatName(idx) == "image2" ? 2 : 1;
  return r;
}

// Writes the script the item needs and answers its path; "" with *error.
QString WriteScript(TSetupItem& item, const TSetupContext& ctx, QString* error) {
  TMyRec rec;
  rec.ImageIndex = item.ImageIndex;
  rec.Merged = item.Merged;
  rec.MergedUseInCore = item.MergedUseInCore;
  rec.Trimed = item.Trimed;
  rec.Caption = item.Caption;
  rec.InputFileName = item.InputFileName;
  rec.OutFileSet = std::make_unique<TOutFileSet>(item.Set);
  QString path;
  if (item.ImageIndex == nkTrimmed) {
    std::vector<const TMyRec*> kept;
    for (const auto& c : item.Children) kept.push_back(c.get());
    path = WriteTrimScript(rec, kept, ctx.Script, *ctx.Names, error);
  } else if (item.Merged && !item.MergedUseInCore) {
    std::vector<TMyRec*> parts;
    for (const auto& c : item.Children) parts.push_back(c.get());
    path = WriteMergeScript(rec, parts, ctx.Script, *ctx.Names, error);
  } else {
    path = WriteItemScript(*rec.OutFileSet, ctx.Script, *ctx.Names, error);
  }
  // The writers change the settings as the script implies; the task's input
  // is the script, while the item keeps naming its own file.
  if (!path.isEmpty()) {
    const QString own = item.Set.FileName;
    item.Set = *rec.OutFileSet;
    item.Set.FileName = own;
  }
  return path;
}

}  // namespace

TSetupResult SetUpTask(TPoolEncoder& e, TSetupItem& item, const TSetupContext& ctx) {
  TMyRec probe;  // ScriptReason reads the kind fields of a record
  probe.ImageIndex = item.ImageIndex;
  probe.Merged = item.Merged;
  probe.MergedUseInCore = item.MergedUseInCore;
  probe.Trimed = item.Trimed;
  const QString shown = item.Set.FileName.isEmpty() ? item.Caption : item.Set.FileName;
  const QString why = ScriptReason(probe, item.Set, ctx.HideOwnSubtitle);
  if (why.isEmpty()) {
    if (item.ImageIndex == nkMerged) return AddMergeFile(e, item, ctx);
    return AddVideoFile(e, item, ctx, item.Set.FileName, shown);
  }
  QString err = QStringLiteral("no script folder for this run");
  const QString script = ctx.Names ? WriteScript(item, ctx, &err) : QString();
  if (script.isEmpty()) {
    TSetupResult r;
    r.Errors.push_back({shown, QStringLiteral("Cannot convert, error: %1").arg(err)});
    return r;
  }
  return AddVideoFile(e, item, ctx, script, shown);
}

}  // namespace zentor
