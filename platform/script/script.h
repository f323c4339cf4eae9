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

struct ScriptSubtitleTrack {
  int number = 0;  // among the file's subtitle streams, from 0
  bool text = false;  // text subtitles (drawn); picture ones are not
  bool isDefault = false;  // marked as the track to show
};

// What a source file holds, as the script functions see it.
struct ScriptSourceInfo {
  bool hasVideo = false;
  int width = 0, height = 0;  // as shown (upright)
  QString upright;  // filters that turn the stored pictures upright, "" none
  double fps = 0;  // 0 when unknown
  bool yv12 = false;  // planar 4:2:0
  double seconds = 0;  // 0 when unknown
  std::vector<ScriptAudioTrack> audio;
  std::vector<ScriptSubtitleTrack> subtitles;
};

// The most media sources (files and tracks opened by the graph) one
// script, with the scripts it reads, may open: each costs decoder threads
// and memory while the graph runs.
inline constexpr int kMaxScriptSources = 128;

// Whether DirectShowSource draws the subtitle track a file carries inside
// (its marked track, else its first text track), as the desktop's subtitle
// filter does unless the user hid such subtitles. One setting for the whole
// process; drawn by default.
void SetScriptDrawsOwnSubtitles(bool draw);
bool ScriptDrawsOwnSubtitles();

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

// Translates script text. Relative source names are taken from scriptDir;
// a source that is itself a script is read (and translated) in place.
// On success *graph is the filter graph text (outputs out0, out1), and
// *seconds (when asked for) the length of the clip the script returns, 0
// when the script cannot know it (a trim running to an unknown end).
bool TranslateScript(const QString& text, const QString& scriptDir, const ScriptProbe& probe, QString* graph,
                     QString* err, double* seconds = nullptr);

// Reads a script file (UTF-8, a byte-order mark allowed) and translates it
// with ProbeScriptSource.
bool ReadScriptGraph(const QString& scriptPath, QString* graph, QString* err, double* seconds = nullptr);

// The text of a script file; false with *err when it cannot be read or is
// far too large for a script.
bool ReadScriptText(const QString& scriptPath, QString* text, QString* err);

}  // namespace nv
