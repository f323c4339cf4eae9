#pragma once
// The crop rectangle of a video slide, kept inside the frame and, in the
// output-aspect mode, at the output's aspect. No widgets: the video slide
// dialog applies one rule per edited field and shows the result.
namespace quill {

enum TVideoCutMode { vcNone = 0, vcOutputAspect = 1, vcFree = 2 };

struct TVideoCrop {
  int X = 0, Y = 0, W = 0, H = 0;
  bool operator==(const TVideoCrop&) const = default;
};

enum class TCropField { X, Y, Width, Height };

// The rectangle after the user changed one field: the other fields follow
// (the edited one too when it must), never negative, never past the frame
// (frameW x frameH); rate = output width / height (0: unknown).
TVideoCrop CropAfterEdit(TVideoCrop c, TCropField edited, int frameW, int frameH, double rate, int mode);

// The rectangle a newly chosen mode starts with. Output aspect without a
// known rate becomes free crop (*mode is changed); the other modes keep c.
TVideoCrop CropForMode(const TVideoCrop& c, int* mode, int frameW, int frameH, double rate);

}  // namespace quill
