// Every profile Zentor ships converts a short generated clip with the
// option texts the converter builds for it and this build's media engine, and the table beside the executable is the shipped
// source scrambled for that executable.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include "converter/core/OptionStrings.h"
#include "converter/core/Probe.h"
#include "converter/core/Profiles.h"
#include "platform/base/ini.h"
#include "platform/media/encoder.h"
#include "zentor_fixtures.h"

using namespace zentor;

namespace {

// The readable profile source. The built table beside the executable is compared against it.
const QString kSource = QStringLiteral(NORVANE_SOURCE_DIR "/resources/converter/profiles/NVVCD_CHS.ini");
const QString kBin = QStringLiteral(NORVANE_BINARY_DIR "/bin/");

// Category, key and value of every shipped profile, as cells.
std::vector<std::string> ShippedCells() {
  std::vector<std::string> cells;
  nv::IniFile ini(kSource);
  for (const QString& sec : ini.Sections()) {
    const QStringList keys = ini.Keys(sec);
    // Each section's first key is skipped, so only the keys after it become profiles. A cell joins
    // section, key and value with "||", the form TProfileTable::Cell is compared with.
    for (int i = 1; i < keys.size(); ++i)
      cells.push_back((sec + "||" + keys[i] + "||" + ini.ReadString(sec, keys[i])).toStdString());
  }
  return cells;
}

// A 2-second 160x120 clip with sound, made once per test process.
QString Clip() {
  // These are static, so ffmpeg runs once per test process. clip is filled in before ffmpeg runs,
  // so a failed run is not repeated; each test stops at its existence check instead.
  static QTemporaryDir dir;
  static QString clip;
  if (clip.isEmpty()) {
    clip = dir.path() + "/clip.mp4";
    QProcess p;
    // Two lavfi sources, both two seconds long: a 160x120 test pattern at 25 fps and a 440 Hz sine
    // at 44100 Hz. -shortest ends the file with the shorter stream.
    p.start("ffmpeg",
            {"-loglevel", "error", "-y", "-f", "lavfi", "-i", "testsrc=size=160x120:rate=25:duration=2", "-f",
             "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:v", "libx264", "-pix_fmt",
             "yuv420p", "-c:a", "aac", "-shortest", clip});
    p.waitForFinished(60000);
  }
  return clip;
}

// The parameter is an index into ShippedCells.
class ShippedProfile : public ::testing::TestWithParam<int> {};

std::vector<int> ShippedIndexes() {
  // ShippedCells is read here when the tests are registered and again inside each test, so both
  // see the same order.
  std::vector<int> v(ShippedCells().size());
  for (size_t i = 0; i < v.size(); ++i) v[i] = int(i);
  return v;
}

}  // namespace

// Only the value part of each cell, after its second "||", is checked with IsValidProfileValue.
TEST(ZentorProfileTable, SourceHasCategoriesAndProfiles) {
  nv::IniFile ini(kSource);
  EXPECT_GE(ini.Sections().size(), 5);
  const auto cells = ShippedCells();
  EXPECT_GE(cells.size(), 30u);
  for (const std::string& c : cells) {
    const QString cell = QString::fromStdString(c);
    EXPECT_TRUE(IsValidProfileValue(cell.section("||", 2))) << c;
  }
}

TEST(ZentorProfileTable, BuiltTableIsTheSourceScrambledForZentor) {
  if (!QFileInfo::exists(kBin + "Zentor")) GTEST_SKIP() << "Zentor is not built";
  // The key is derived from the built executable. Loading with it must give back exactly the
  // source cells, in category and profile order.
  const TProfileTable t = LoadProfileTable(kBin + kProfileTableFileName, ProgramTableKey(kBin + "Zentor"));
  EXPECT_TRUE(t.Error.isEmpty()) << t.Error.toStdString();
  std::vector<std::string> cells;
  for (int c = 0; c < t.Categories.size(); ++c)
    for (int p = 0; p < t.Categories[c].Profiles.size(); ++p) cells.push_back(t.Cell(c, p).toStdString());
  EXPECT_EQ(cells, ShippedCells());
  // Another executable's key reads nothing.
  EXPECT_TRUE(
      LoadProfileTable(kBin + kProfileTableFileName, ProgramTableKey(kBin + "Halvik")).Categories.isEmpty());
}

TEST_P(ShippedProfile, ConvertsAGeneratedClipWithTheBuiltOptions) {
  const QString cell = QString::fromStdString(ShippedCells().at(size_t(GetParam())));
  SCOPED_TRACE(cell.toStdString());
  const TOutputProfileOptions p = ParseProfileString(cell);
  const QString clip = Clip();
  ASSERT_TRUE(QFileInfo::exists(clip));
  const TProbeResult probe = ProbeFile(clip);
  ASSERT_TRUE(probe.Ok) << probe.Error.toStdString();
  // The item as the list makes it, and its task as a run sets it up.
  QTemporaryDir out;
  // The output settings start from what probing the clip found, as a list item would. They then
  // take the profile cell and an output name with the profile's extension.
  TOutFileSet o = probe.Set;
  o.ProfileStr = cell;
  o.OutputFileName = out.path() + "/out" + GetProfileFileExt(cell);
  TOptionContext ctx;
  ctx.OutputFolder = out.path() + "/";
  ctx.RunCall = true;
  ctx.AacEncoder = PickAacEncoder();
  nv::TInputOptions io;
  nv::TOutputOptions oo;
  QString error;
  // Input and output option texts are built from the settings, and either builder can refuse with
  // an error text.
  ASSERT_TRUE(SetInputOptions(io, o, &error)) << error.toStdString();
  ASSERT_TRUE(SetOutputOptions(oo, o, ctx, &error)) << error.toStdString();
  nv::TFFEncoder e;
  // AddTask returns the new task's index, 0 here, which SetOutput then names. A negative result is
  // a failure, with LastErrMsg as the reason.
  ASSERT_GE(e.AddTask(clip, io), 0) << io.Options.toStdString() << ": " << e.LastErrMsg().toStdString();
  ASSERT_GE(e.SetOutput(0, oo.FileName, oo), 0)
      << oo.Options.toStdString() << ": " << e.LastErrMsg().toStdString();
  // RunToEnd returns an empty text when the run finishes without an error.
  const QString message = zentortest::RunToEnd(e);
  EXPECT_TRUE(message.isEmpty()) << oo.Options.toStdString() << ": " << message.toStdString();
  const TProbeResult r = ProbeFile(oo.FileName);
  ASSERT_TRUE(r.Ok) << r.Error.toStdString();
  // The output has a video stream exactly when the profile names a video encoder. Every profile
  // must keep audio and roughly the two-second length.
  EXPECT_EQ(r.Set.IFP_FirstVideoStreamIndex >= 0, !p.V_Encoder.isEmpty());
  EXPECT_GE(r.Set.IFP_FirstAudioStreamIndex, 0);
  EXPECT_NEAR(r.LengthUs, 2e6, 0.5e6);
  // Only profiles that fix a resolution are checked for the output size.
  if (!p.V_Resolution.isEmpty()) {
    EXPECT_EQ(r.Set.IFP_VideoWidth, GetVedioWidth(cell));
    EXPECT_EQ(r.Set.IFP_VideoHeight, GetVedioHeight(cell));
  }
}

// One test instance per shipped profile, named by its index.
INSTANTIATE_TEST_SUITE_P(Shipped, ShippedProfile, ::testing::ValuesIn(ShippedIndexes()));
