#pragma once
// Frame-server scripts (".avs") as Zentor writes them, turned into one
// libavfilter graph that the engine opens like any other input.
//
// The reader evaluates the script: sources are opened by movie/amovie
// filters, the clip functions become filters (crop, pad, scale, fps,
// setdar, trim, concat, subtitles, pan/amerge for the channel functions),
// and script-level facts (width, height, channels, frame rate) come from
// probing the sources. Plug-in loading, memory and import lines are accepted
// and do nothing. A failure inside "try" fails the whole script with its
// message: the "catch" part, which would draw a placeholder picture, is
// never used.
#include <QString>
#include <functional>
#include <vector>

namespace nv {

struct ScriptAudioTrack {
  int streamIndex = 0;
  int channels = 0;
  int sampleRate = 0;
};

// What a source file holds, as the script functions see it.
struct ScriptSourceInfo {
  bool hasVideo = false;
  int width = 0, height = 0;
  double fps = 0;  // 0 when unknown
  bool yv12 = false;  // planar 4:2:0
  double seconds = 0;  // 0 when unknown
  std::vector<ScriptAudioTrack> audio;
};

// Probes one source; false with *err when it cannot be opened.
using ScriptProbe = std::function<bool(const QString& path, ScriptSourceInfo* info, QString* err)>;

// Probes with libavformat (local files only).
bool ProbeScriptSource(const QString& path, ScriptSourceInfo* info, QString* err);

// A text as a string literal of the script language: "text" when it holds
// no quote and no control character (the form every plain path takes), else
// e"..." with backslash escapes, so a file name can never end the string
// early or add script text.
QString ScriptStringLiteral(const QString& text);

// True for a name ending in ".avs" (any letter case).
bool IsScriptFileName(const QString& name);

// Translates script text. Relative source names are taken from scriptDir.
// On success *graph is the filter graph text (outputs out0, out1).
bool TranslateScript(const QString& text, const QString& scriptDir, const ScriptProbe& probe, QString* graph,
                     QString* err);

// Reads a script file (UTF-8, a byte-order mark allowed) and translates it
// with ProbeScriptSource.
bool ReadScriptGraph(const QString& scriptPath, QString* graph, QString* err);

}  // namespace nv
