/*
 * Holds the list-file key of each TMyRec field, the identifier prefix tests, the starting slide
 * and music records, and TPicPram's sparse cell store. Both starting records share the file name,
 * text and delay defaults and differ in value type, icon index, logo flag and cut mode. TPicPram
 * keeps only non-empty cells in a hash keyed by column and row, and tracks a row count that only
 * grows until Clear.
 */
#include "Quill/core/MyRec.h"

#include <QFileInfo>

namespace quill {

// clang-format off
const TMyRecField kMyRecFields[55] = {
    {"ValueType", ""},          {"Text", "1"},
    {"ImageIndex", "2"},        {"Id", "3"},
    {"OriginalImageFileName", "5"}, {"ImageFileName", "6"},
    {"PictureDelay", "7"},      {"TransitionDelay", "8"},
    {"TransitionID", "9"},      {"PushPullLen", "45"},
    {"LenDirection", "46"},     {"isVideo", "47"},
    {"hasAudio", "49"},         {"keepAudio", "50"},
    {"VideoFrameRate", "48"},   {"Volume", "51"},
    {"Volume0", "52"},          {"VideoRotateMode", "59"},
    {"VideoShowEdge", "60"},    {"VideoShowLogo", "61"},
    {"VideoAudioDuration", ""}, {"VideoAudioChannels", ""},
    {"AspectRatio", "53"},      {"LrcFrameWidth", "54"},
    {"AudioPaused", "55"},      {"ImageSizeW", "10"},
    {"ImageSizeH", "11"},       {"MusicDuration", "12"},
    {"ImageFormat", "13"},      {"MusicFormat", "14"},
    {"LrcFileName", "15"},      {"LrcDelayTime", "16"},
    {"LrcTextProperty", "44"},  {"LineMode", "58"},
    {"SpaceToBotton", "67"},    {"SpaceToLeftAndRight", "68"},
    {"SpaceLines", "69"},       {"PinYinFontName", ""},
    {"PinYinFontStyle", ""},    {"PinYinFontSize", ""},
    {"AddTexts", "40"},         {"AddImages", "41"},
    {"hasAddImage", "43"},      {"AddEdgeImage", "34"},
    {"FlipHorizontal", "36"},   {"FlipVertical", "37"},
    {"Rotate", "38"},           {"ImageEfect", "56"},
    {"VideoAddTexts", "57"},    {"CutImageMode", "62"},
    {"CutX", "63"},             {"CutY", "64"},
    {"CutWidth", "65"},         {"CutHeight", "66"},
    {"beEdited", "39"},
};
// clang-format on

bool IsMusicId(const QString& id) { return id.contains(QLatin1String(kMusicIdPrefix)); }
// contains, not startsWith: the prefix matches anywhere in the identifier.
bool IsPictureId(const QString& id) { return id.contains(QLatin1String(kPictureIdPrefix)); }

TMyRec NewSlideRec(const QString& fileName, const QString& id) {
  TMyRec r;
  r.ValueType = TMyValueType::vtNone;
  r.Text = QFileInfo(fileName).fileName();
  r.ImageIndex = 4;
  r.Id = id;
  r.OriginalImageFileName = fileName;
  r.ImageFileName = fileName;
  // The delays are in microseconds, so the picture shows for 3 s and the transition takes 1 s.
  // This matches ReadQuillSettings, which multiplies seconds by 1000000.
  r.PictureDelay = 3000000;
  r.TransitionDelay = 1000000;
  r.VideoShowLogo = true;
  // The value -1 marks a cut mode not yet chosen. EditVideo treats any value of 0 or below as the
  // whole frame.
  r.CutImageMode = -1;
  return r;
}

TMyRec NewMusicRec(const QString& fileName, const QString& id) {
  TMyRec r;
  r.ValueType = TMyValueType::vtButton;
  r.Text = QFileInfo(fileName).fileName();
  r.ImageIndex = 1;
  r.Id = id;
  r.OriginalImageFileName = fileName;
  r.ImageFileName = fileName;
  r.PictureDelay = 3000000;
  r.TransitionDelay = 1000000;
  return r;
}

// A cell never written, or written empty, reads as an empty string.
QString TPicPram::Cell(int col, int row) const {
  auto it = cells_.constFind(K(col, row));
  return it == cells_.constEnd() ? QString() : *it;
}

void TPicPram::SetCell(int col, int row, const QString& text) {
  // Negative coordinates are ignored, since K would map them to huge unsigned keys.
  if (col < 0 || row < 0) return;
  // Writing an empty text removes the cell, so CellCount counts only non-empty cells.
  if (text.isEmpty()) cells_.remove(K(col, row));
  else cells_.insert(K(col, row), text);
  // The row count covers the highest row ever written and never shrinks on removal. Writing row 60
  // makes it 61, while writing row 10 leaves the 50 design rows.
  if (row >= rows_) rows_ = row + 1;
}

int TPicPram::RowCount() const { return rows_; }

}  // namespace quill
