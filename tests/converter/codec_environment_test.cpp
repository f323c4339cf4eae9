// The start-up check of the media build and the subtitle-filter setting kept
// in the program's own settings file.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "converter/core/CodecEnvironment.h"

namespace {

using namespace zentor;

TEST(CodecEnvironment, ThisBuildHasWhatTheProfilesAndScriptsNeed) {
  EXPECT_EQ(CheckCodecEnvironment({"C||K||T||mp4||0&MP4@1280*720&libx264&30&2000&44100&aac&2&192+"}),
            QStringList());
  const QStringList lines =
      CheckCodecEnvironment({"C||K||T||zzq||0&ZZQ@1280*720&nosuchvideo&30&2000&44100&aac&2&192+"});
  ASSERT_EQ(lines.size(), 1);
  EXPECT_EQ(lines[0], "Register Server Failed!(ID:16): nosuchvideo .zzq");
}

TEST(CodecEnvironment, HideOwnSubtitlesIsKeptInTheSettingsFile) {
  QTemporaryDir dir;
  const QString file = dir.path() + "/Settings.nvs";
  EXPECT_FALSE(isDisableMKVInterSub(file));
  ASSERT_TRUE(DisableMKVInterSub(file, true));
  EXPECT_TRUE(isDisableMKVInterSub(file));
  ASSERT_TRUE(DisableMKVInterSub(file, false));
  EXPECT_FALSE(isDisableMKVInterSub(file));
}

}  // namespace
