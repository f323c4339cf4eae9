#pragma once
// One output profile as a text:
//   Title||Format&Ext@Size&VCodec&Rate&ACodec[&Level]+SizeList&VCodecList&RateList&ACodecList
// The part before "+" holds the current values, the part after it the
// choices the parameter dialog offers ("|"-joined). Every reader finds a
// field by the first occurrence of its separator, so no field holds one.
#include <QString>
#include <QStringList>

namespace quill {

struct TProfileFields {
  QString Title, Format, Ext, Size, VCodec, Rate, ACodec, Level;
  bool HasLevel = false;
  QString Choices;  // everything after the first "+", kept unchanged by the dialog
  QString SizeList, VCodecList, RateList, ACodecList;
};

TProfileFields ParseProfile(const QString& profile);

// The text before "||".
QString ProfileTitle(const QString& profile);
// The Size field: after the first "@", before the next "&".
QString ProfileSize(const QString& profile);
// "." + the Ext field (not the Format field): "Title||mp4&avi@..." gives ".avi".
QString GetOutputFileExt(const QString& profile);

// Encoder names of the codec names users see ("h264" -> "libx264",
// "MP3" -> "libmp3lame"); other names only go to lower case.
QString MapVideoCodec(const QString& name);
QString MapAudioCodec(const QString& name);

// Checks every field that reaches an option text, and the offered lists
// (their items become current values): sizes "W*H" in digits with neither
// side zero (an empty Size means the size follows the pictures), codec and
// format names [a-z0-9_]+ after mapping, rates and the level numbers, and
// no separator inside a field. False with a message naming the field.
bool CheckProfile(const QString& profile, QString* error = nullptr);

// Width and height of a "W*H" text; false unless both are positive numbers.
bool ParseFrameSize(const QString& size, int* w, int* h);

// Width / height as a ratio text: "16:9", "4:3", "1:1"; mode 1 (labels) gives
// "-" for a text longer than five characters, mode 0 (lists, "-aspect") keeps it.
QString AspectRatioText(int mode, double ratio);
// The same for a "W*H" text; empty when it is not one.
QString SizeAspectText(int mode, const QString& size);

}  // namespace quill
