#pragma once
// What the tests of the main window's commands share: generated clips and
// subtitles, the profile and pad choices, a whole run, the open dialog
// answered, and what the outputs are measured by.
#include <QDialog>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <functional>

#include "converter/core/Languages.h"
#include "converter/dialogs/OptionFrm.h"
#include "converter/main/TaskListView.h"
#include "converter/main/ZentorFrm.h"
#include "platform/ui/filedialog.h"
#include "tests/converter/zentor_window.h"
#include "tests/media/encoder_support_test.h"

namespace zentortest {

inline const QString kMp4 = "C||K||T||mp4||0&MP4@320*240&h264&25&800&44100&aac&2&128+";
inline const QString kMp3 = "C||K||T||mp3||0&MP3@&&&0&44100&mp3&2&128+";

inline QString Clip(const QString& name, const QString& source, double seconds, const QStringList& codec) {
  return F().Make(
      name, QStringList{"-f", "lavfi", "-i", QStringLiteral("%1:duration=%2").arg(source).arg(seconds), "-f",
                        "lavfi", "-i",
                        QStringLiteral("sine=frequency=440:sample_rate=44100:duration=%1").arg(seconds),
                        "-shortest"} +
                codec);
}

inline QString WriteText(const QString& name, const QByteArray& text) {
  const QString file = F().dir.path() + "/" + name;
  QFile f(file);
  EXPECT_TRUE(f.open(QIODevice::WriteOnly));
  f.write(text);
  return file;
}

inline void SetProfile(zentor::TfrmMain& w, zentor::TTaskNode* n, const QString& cell) {
  n->Rec.OutFileSet->ProfileStr = cell;
  w.List->ApplyProfile(n);
}

// Converts the checked items and waits for the run's end; `yes` answers
// the questions before the run (a smaller profile for a small input).
inline void Convert(Window& win, bool yes = true) {
  zentor::TfrmMain& w = *win.w;
  w.Options.AutoOpt = false;
  w.QuestionHook = [yes](const QString&) { return yes; };
  w.SetAfterConverterDone(0);
  w.btnStartClick();
  ASSERT_TRUE(w.Converting);
  ASSERT_TRUE(WaitFor([&] { return !w.Converting; }, 240000));
}

// The open dialog answers with `file`, and records that it was shown.
inline std::function<int(QDialog&)> Choose(const QString& file, int* shown) {
  return [file, shown](QDialog& d) {
    // The editor the command opens next is closed with Cancel: the item keeps the subtitle.
    if (qobject_cast<zentor::TfrmOption*>(&d)) return int(QDialog::Rejected);
    auto& f = static_cast<QFileDialog&>(d);
    EXPECT_EQ(f.windowTitle(), zentor::lang::OutputSettings_OpenSubtitleFile);
    EXPECT_TRUE(f.nameFilters().value(0).contains("*.srt *.SRT *.ssa *.SSA *.ass *.ASS *.sub *.SUB"));
    EXPECT_EQ(f.nameFilters().size(), 6);
    EXPECT_EQ(f.iconProvider(), nv::ui::FileNameIconProvider());
    f.setDirectory(QFileInfo(file).absolutePath());
    f.selectFile(file);
    ++*shown;
    return int(QDialog::Accepted);
  };
}

// The open dialog answers with `file`; the editor the command opens then runs `edit`.
inline std::function<int(QDialog&)> ChooseThenEdit(const QString& file,
                                                   std::function<int(zentor::TfrmOption*)> edit) {
  return [file, edit](QDialog& d) {
    if (auto* e = qobject_cast<zentor::TfrmOption*>(&d)) return edit(e);
    auto& f = static_cast<QFileDialog&>(d);
    f.setDirectory(QFileInfo(file).absolutePath());
    f.selectFile(file);
    return int(QDialog::Accepted);
  };
}

// The length and pitch of a file's sound, from its zero crossings.
struct Tone {
  double seconds = 0, hertz = 0;
};
inline Tone MeasureTone(const QString& file) {
  int channels = 0, rate = 0;
  const std::vector<int16_t> s = enctest::DecodeAudio(file, channels, rate);
  EXPECT_GT(channels, 0);
  EXPECT_GT(rate, 0);
  if (channels <= 0 || rate <= 0 || s.empty()) return {};
  int crossings = 0;
  for (size_t i = size_t(channels); i < s.size(); i += size_t(channels))
    if ((s[i - size_t(channels)] < 0) != (s[i] < 0)) ++crossings;
  const double seconds = double(s.size() / size_t(channels)) / rate;
  return {seconds, crossings / 2.0 / seconds};
}

// Pixels of a frame's lower half bright in red: burnt-in text on a blue or
// green picture.
inline int RedTextPixels(const QImage& frame) {
  int n = 0;
  for (int y = frame.height() / 2; y < frame.height(); ++y)
    for (int x = 0; x < frame.width(); ++x)
      if (qRed(frame.pixel(x, y)) > 150) ++n;
  return n;
}

// The pad command of the list's pop-up menu, for the item that has the focus.
inline void ChoosePad(zentor::TfrmMain& w, zentor::TTaskNode* n) {
  w.vsttree->setCurrentIndex(w.List->IndexOf(n));
  w.popupAutoPad->trigger();
  ASSERT_EQ(n->Rec.OutFileSet->AutoPadBlackBarOrCropLeftRight, 1);
}

}  // namespace zentortest
