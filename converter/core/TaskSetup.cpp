#include "converter/core/TaskSetup.h"

#include "converter/core/Languages.h"
#include "converter/core/OverlayWindows.h"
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

// The engine's failure: why, in the language of the texts (its line in the
// list), and its own words for the log, naming the item's input where they
// name the file the engine opened (a script).
TSetupError EngineError(const TPoolEncoder& e, const QString& prefix, const QString& input,
                        const QString& shown) {
  QString words = e.LastErrMsg();
  if (!input.isEmpty() && input != shown) words.replace(input, shown);
  const QString why = MediaErrorText(e.LastErrCode());
  return {shown, prefix + (why.isEmpty() ? words : why), words};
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
  TOptionContext oc = ctx.Options;
  oc.RunCall = true;
  // A script gives one picture and one sound (the chosen track): a map of
  // the file's streams would find none. The item keeps its choice.
  const QString ownMap = o.MyExtOptions;
  if (!o.toAVSFileName.isEmpty() && o.MyExtOptions.contains(QLatin1String("-map"))) o.MyExtOptions.clear();
  QString err;
  const bool ok = SetInputOptions(*io, o, &err) && SetOutputOptions(*oo, o, oc, &err);
  o.MyExtOptions = ownMap;
  if (!ok) {
    r->Errors.push_back({o.FileName, QStringLiteral("Cannot convert, error: %1").arg(err), {}});
    return false;
  }
  return true;
}

// `input` is what the engine opens: the item's file or its script; `times`
// the file times its output shows, for the overlay windows.
TSetupResult AddVideoFile(TPoolEncoder& e, TSetupItem& item, const TSetupContext& ctx, const QString& input,
                          const QString& shown, std::vector<nv::TOverlayFields::TTimeSpan> times) {
  TSetupResult r;
  TOutFileSet& o = item.Set;
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  if (!BuildOptions(item, ctx, &io, &oo, &r) || Stopped(ctx)) return r;
  oo.OverlayTimes = std::move(times);
  const int idx = e.AddTask(input, io);
  if (idx < 0) {
    r.Errors.push_back(EngineError(e, "File open error! ", input, shown));
    return r;
  }
  if (Stopped(ctx)) {
    e.RemoveTask(idx);
    return r;
  }
  if (e.SetOutput(idx, oo.FileName, oo) < 0) {
    r.Errors.push_back(EngineError(e, "Cannot convert, error: ", input, shown));
    e.RemoveTask(idx);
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
    r.Errors.push_back({shown, "File open error: " + lang::Messages_MergeNoPartsShort, {}});
    return r;
  }
  const int idx = e.AddTask(item.InputFileNameList.first(), io);
  if (idx < 0) {
    r.Errors.push_back(EngineError(e, "File open error: ", QString(), item.InputFileNameList.first()));
    return r;
  }
  for (int i = 1; i < item.InputFileNameList.size() && !Stopped(ctx); ++i) {
    if (e.AddInput(idx, item.InputFileNameList[i], io) < 0)
      r.Errors.push_back(EngineError(e, "File open error: ", QString(), item.InputFileNameList[i]));
  }
  // A part that cannot be opened is listed; the merge goes on without it.
  if (Stopped(ctx)) {
    e.RemoveTask(idx);
    return r;
  }
  if (e.SetOutput(idx, oo.FileName, oo) < 0) {
    r.Errors.push_back(EngineError(e, "cannot do output file, error: ", QString(), shown));
    e.RemoveTask(idx);
    return r;
  }
  FillTaskObject(e, idx, oo);
  r.TaskIndex = idx;
  r.FileType = oo.mDisableVideo ? 0 : e.InputFormatName(idx) == "image2" ? 2 : 1;
  return r;
}

bool PartsShareFrameSize(const TSetupItem& item) {
  for (const auto& c : item.Children) {
    const TOutFileSet* a = c->OutFileSet.get();
    const TOutFileSet* b = item.Children.front()->OutFileSet.get();
    if (!a || !b || a->IFP_VideoWidth != b->IFP_VideoWidth || a->IFP_VideoHeight != b->IFP_VideoHeight)
      return false;
  }
  return true;
}

// The merge or trim script of a merged or trimmed item ("" with *error):
// the merged item's settings take what the merge script implies (its frame
// size and display marks); its FileName keeps naming the item's own file.
QString WriteJoinScript(TSetupItem& item, const TSetupContext& ctx, QString* error) {
  TMyRec rec;
  rec.ImageIndex = item.ImageIndex;
  rec.Caption = item.Caption;
  rec.InputFileName = item.InputFileName;
  rec.OutFileSet = std::make_unique<TOutFileSet>(item.Set);
  QString path;
  if (item.ImageIndex == nkTrimmed) {
    std::vector<const TMyRec*> kept;
    for (const auto& c : item.Children) kept.push_back(c.get());
    path = WriteTrimScript(rec, kept, ctx.Script, *ctx.Names, error);
  } else {
    std::vector<TMyRec*> parts;
    for (const auto& c : item.Children) parts.push_back(c.get());
    path = WriteMergeScript(rec, parts, ctx.Script, *ctx.Names, error);
  }
  if (!path.isEmpty()) {
    const QString own = item.Set.FileName;
    item.Set = *rec.OutFileSet;
    item.Set.FileName = own;
  }
  return path;
}

// The item's own script over `source` (its file, or its merge script).
QString WriteOwnScript(TSetupItem& item, const TSetupContext& ctx, const QString& source, QString* error) {
  TOutFileSet o = item.Set;
  o.FileName = source;
  const QString path = WriteItemScript(o, ctx.Script, *ctx.Names, error);
  if (!path.isEmpty()) {
    o.FileName = item.Set.FileName;
    item.Set = o;
  }
  return path;
}

}  // namespace

TSetupResult SetUpTask(TPoolEncoder& e, TSetupItem& item, const TSetupContext& ctx) {
  TOutFileSet& o = item.Set;
  // The overlay windows are typed on the editor's preview, in file times: a
  // cut output (its own or by its script) starts at the cut's start, a
  // trimmed item's joins its clips.
  std::vector<TClipTimes> clips;
  if (item.ImageIndex == nkTrimmed)
    for (const auto& c : item.Children)
      if (const TOutFileSet* k = c ? c->OutFileSet.get() : nullptr)
        clips.push_back({k->trcPreviewSelStart, k->trcPreviewSelEnd, k->IFP_VideoFrameRate});
  auto times = OverlayTimeSpans(o.chkCutClipChecked && o.trcPreviewSelEnd > o.trcPreviewSelStart,
                                o.trcPreviewSelStart, clips);
  // What a script of an earlier run drew is forgotten before this run's.
  o.hasAutoPadBlackBar = o.hasAutoCropLeftRight = false;
  o.ChangeToDisplayAspectRatio = o.IFP_DisplayAspectRatio;
  o.toAVSFileName.clear();
  const QString shown = o.FileName.isEmpty() ? item.Caption : o.FileName;
  // A merge the encoder joins takes every part, whatever else it needs;
  // only the encoder's bars and crop, of one size for the whole output, need
  // parts of one frame size: others are joined by a script.
  if (item.ImageIndex == nkMerged && item.MergedUseInCore &&
      (PartsShareFrameSize(item) || ItemScriptReason(o, ctx.HideOwnSubtitle).isEmpty()))
    return AddMergeFile(e, item, ctx);

  auto failed = [&](const QString& err) {
    TSetupResult r;
    r.Errors.push_back({shown, QStringLiteral("Cannot convert, error: %1").arg(err), {}});
    return r;
  };
  QString err = lang::Messages_NoScriptFolder;
  QString input = o.FileName;
  bool scripted = false;
  if (item.ImageIndex == nkMerged || item.ImageIndex == nkTrimmed) {
    input = ctx.Names ? WriteJoinScript(item, ctx, &err) : QString();
    if (input.isEmpty()) return failed(err);
    scripted = true;
  }
  // The merged item's own needs apply over its merge script.
  if (item.ImageIndex != nkTrimmed && !ItemScriptReason(o, ctx.HideOwnSubtitle).isEmpty()) {
    input = ctx.Names ? WriteOwnScript(item, ctx, input, &err) : QString();
    if (input.isEmpty()) return failed(err);
    scripted = true;
  }
  if (scripted) o.toAVSFileName = input;
  return AddVideoFile(e, item, ctx, input, shown, std::move(times));
}

}  // namespace zentor
