#pragma once
// The slide and music record carried by every node of the two list trees,
// the identifier counters and the main window's sparse working table.
#include <QHash>
#include <QString>
#include <cstdint>

namespace quill {

enum class TMyValueType : uint8_t {
  vtNone,
  vtButton,
  vtString,
  vtPickString,
  vtNumber,
  vtPickNumber,
  vtMemo,
  vtDate
};

// Field order and types follow the list-file layout; strings are owned here.
struct TMyRec {
  TMyValueType ValueType = TMyValueType::vtNone;
  QString Text;
  int32_t ImageIndex = 0;
  QString Id;
  QString OriginalImageFileName;
  QString ImageFileName;
  int64_t PictureDelay = 0;
  int64_t TransitionDelay = 0;
  int32_t TransitionID = 0;
  uint8_t PushPullLen = 0;
  uint8_t LenDirection = 0;
  bool isVideo = false;
  bool hasAudio = false;
  bool keepAudio = false;
  int32_t VideoFrameRate = 0;
  int32_t Volume = 0;
  int32_t Volume0 = 0;
  uint8_t VideoRotateMode = 0;
  bool VideoShowEdge = false;
  bool VideoShowLogo = false;
  int64_t VideoAudioDuration = 0;
  int32_t VideoAudioChannels = 0;
  double AspectRatio = 0;
  QString LrcFrameWidth;
  bool AudioPaused = false;
  int32_t ImageSizeW = 0;
  int32_t ImageSizeH = 0;
  int64_t MusicDuration = 0;
  QString ImageFormat;
  QString MusicFormat;
  QString LrcFileName;
  int64_t LrcDelayTime = 0;
  QString LrcTextProperty;
  uint8_t LineMode = 0;
  int32_t SpaceToBotton = 0;
  int32_t SpaceToLeftAndRight = 0;
  int32_t SpaceLines = 0;
  QString PinYinFontName;
  int32_t PinYinFontStyle = 0;
  int32_t PinYinFontSize = 0;
  QString AddTexts;
  QString AddImages;
  bool hasAddImage = false;
  QString AddEdgeImage;
  bool FlipHorizontal = false;
  bool FlipVertical = false;
  int32_t Rotate = 0;
  uint8_t ImageEfect = 0;
  QString VideoAddTexts;
  int32_t CutImageMode = 0;
  double CutX = 0;
  double CutY = 0;
  double CutWidth = 0;
  double CutHeight = 0;
  bool beEdited = false;
};
using PMyRec = TMyRec*;

// The list-file key of every stored field ("" for the fields a list file
// does not keep). The table is in declaration order, one row per field.
struct TMyRecField {
  const char* name;
  const char* key;
};
extern const TMyRecField kMyRecFields[55];

// The identifier prefixes are part of the stored format, spelling included.
inline constexpr const char* kPictureIdPrefix = "Pictrues";
inline constexpr const char* kMusicIdPrefix = "Musics";

// Identifier counters: they only grow while the program runs, so an
// identifier is never handed out twice, even after the lists are cleared.
class TIdCounter {
 public:
  explicit TIdCounter(const char* prefix) : prefix_(QString::fromLatin1(prefix)) {}
  QString Next() { return prefix_ + QString::number(++count_); }
  int Count() const { return count_; }
  void Reset() { count_ = 0; }  // window creation only
 private:
  QString prefix_;
  int count_ = 0;
};

bool IsMusicId(const QString& id);
bool IsPictureId(const QString& id);

// A fresh slide record with the values the adding commands start from
// (the template may still change delay, transition and motion).
TMyRec NewSlideRec(const QString& fileName, const QString& id);
// A fresh music record.
TMyRec NewMusicRec(const QString& fileName, const QString& id);

// The hidden working grid: text cells addressed by column and row, read and
// written beyond any visible size. Missing cells read as empty.
class TPicPram {
 public:
  // Columns in use.
  enum Column : int {
    colSlideFile = 0,
    colTransitionID = 1,
    colTransitionDelay = 2,
    colPictureDelay = 3,
    colMusicFile = 8,
    colMusicDuration = 9,
    colProfile = 10,
    colProfile2 = 11,
    colLrcTextProperty = 13,
    colPushPullLen = 14,
    colLenDirection = 15
  };
  static constexpr int kDesignRows = 50;

  QString Cell(int col, int row) const;
  void SetCell(int col, int row, const QString& text);
  // Number of rows the grid reports: at least the design rows, more when
  // cells beyond them were written.
  int RowCount() const;
  void Clear() {
    cells_.clear();
    rows_ = kDesignRows;
  }
  int CellCount() const { return int(cells_.size()); }

 private:
  static quint64 K(int col, int row) { return (quint64(uint32_t(col)) << 32) | uint32_t(row); }
  QHash<quint64, QString> cells_;
  int rows_ = kDesignRows;
};

}  // namespace quill
