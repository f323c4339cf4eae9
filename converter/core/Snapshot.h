#pragma once
// The preview's snapshots and position slider: the picture formats and their
// writers, the snapshot file name, and the slider arithmetic (64-bit, never
// dividing by a zero duration or a slider not laid out yet).
#include <QImage>
#include <QString>
#include <cstdint>

namespace zentor {

// [Options] ImageFormats: 0 BMP, 1 JPEG, 2 GIF, 3 PNG, 4 TIFF, 5 HD Photo.
// HD Photo has no writer here: it is written as PNG.
int SnapshotFormat(int imageFormats);
QString SnapshotExtension(int imageFormats);  // ".bmp" ... (".png" for 5)

// base = folder + the input file's name without extension when that file
// exists, else folder + the caption; the first of base + ext, base_1 + ext,
// base_2 + ext ... that does not exist. `folder` ends with "/".
QString GetSaveImageFile(const QString& folder, const QString& inputFileName, const QString& caption,
                         const QString& ext);

// Writes the picture directly in the format; false with *error.
bool SaveSnapshot(const QImage& picture, const QString& fileName, int imageFormats, QString* error);

// Slider value of a position (0 when the duration or maximum is not positive).
int SliderValue(int64_t position, int64_t duration, int maximum);
// Position a slider value stands for; -1 (do not seek) when the maximum is 0.
int64_t SliderPosition(int value, int maximum, int64_t duration);

}  // namespace zentor
