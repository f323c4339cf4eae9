#pragma once
// What the making run takes from the chosen profile: the L-values it builds
// the rest of its option text from, the target presets appended to the
// output options, and the output frame size. No window needed.
#include <QString>

#include "platform/media/encoder.h"

namespace quill {

// In this order, as the making run reads them. Bitrates are kbit/s texts
// (the run writes "-b:a " + value + "k").
struct TOutputProfileValues {
  QString LAudioBitrate, LAudioChannels, LFileExt, LAudioSampleRate, LAudioCodec, LVideoCodec, LVideoBitrate,
      LFrameRate, LFrameSize, LForceFormat, LFrameAspectRatio, LVideoFilters, LVClass;
};

// Fills `L` from the profile string and appends the VCD/DVD target options
// to P->Options ("pvcd" -> " -target pal-vcd -r 25"). LVideoBitrate,
// LFrameAspectRatio and LVideoFilters stay empty for the run to fill. A
// profile that fails CheckProfile leaves `L` cleared (LVClass "0", LFileExt
// "."), P untouched, and answers false with the reason.
bool SetOutputOptions(nv::TOutputOptions* P, const QString& str, TOutputProfileValues* L,
                      QString* error = nullptr);

// What GetOutputFrameWidth needs to know when the profile's size follows
// the pictures: the first slide in list order that is wider than high, the
// reference picture size the slide list keeps, and the screen.
struct TFrameSizeInputs {
  bool HasLandscapeSlide = false;
  int SlideW = 0, SlideH = 0;  // ImageSizeW/H of that slide
  int ImageWidth = 0, ImageHeight = 0;  // reference picture size (RW, RH)
  int ScreenW = 0, ScreenH = 0;
};

// The output size of a profile: with a "W*H" Size field `width` := "W" and
// `resolution` := "W*H"; otherwise `resolution` := the field and, when a
// landscape slide is known, both follow the slide and the screen (sizes
// even). A zero size anywhere never divides: the slide's own size stands in
// for a missing reference, and a zero slide or screen leaves `width` as it was.
void GetOutputFrameWidth(const QString& str, QString& width, QString& resolution, const TFrameSizeInputs& in);

}  // namespace quill
