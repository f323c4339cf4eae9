/*
 * Drives menuAddLRCFileClick through a fake ILyricSettingsHost that records every host call as
 * text and scripts what the lyrics dialog does. The tests check the refusals when there is nothing
 * to set, the dialog data taken from the selected item, and what a confirmed dialog writes back to
 * it. The dialog works in preview pixels at the host's rate of 2 and reverses the sign of the
 * delay. StartLyricsMaker is checked to start only an executable "Tavrel" in the given folder,
 * passing it "/Quill".
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include "Quill/core/Languages.h"
#include "Quill/core/MyRec.h"
#include "Quill/lyrics/LyricSettings.h"

using namespace quill;

namespace {

// Host calls are recorded in `calls` in order. `shown` copies the dialog data as it arrives,
// before the scripted `dialog` changes it.
class FakeHost : public ILyricSettingsHost {
 public:
  bool resolution = true;
  QVector<TMyRec*> music;
  TMyRec* selected = nullptr;
  // What the dialog does when shown.
  std::function<void(TLyricsDialogData&, TLrcStyle&, TKscStyle&)> dialog;
  QStringList calls;
  TLyricsDialogData shown;
  bool choseFileFirst = false;

  bool HasSelectedResolution() const override { return resolution; }
  void OpenOutputSettings() override { calls << "output settings"; }
  int MusicCount() const override { return int(music.size()); }
  TMyRec* FirstSelectedMusic() override { return selected; }
  void ShowMessage(const QString& text) override { calls << "message: " + text; }
  void AddMusic() override { calls << "add music"; }
  void ShowHintDialog(const QString&, const QString& texts, const QString& section,
                      const QString& key) override {
    calls << "hint " + section + "/" + key;
    // The hint text must contain the separator "\n\r\n\r\n\r"; section and key are recorded.
    EXPECT_TRUE(texts.contains("\n\r\n\r\n\r"));
  }
  QString OutputWidthText() const override { return "1280"; }
  // A rate of 2 halves spacings for the dialog and doubles them back. SpaceToBotton 41 shows as
  // 21, SpaceLines 7 as 4, and a confirmed 30 is stored as 60.
  double LyricsPreviewRate() const override { return 2.0; }
  void RunLyricsDialog(TLyricsDialogData& d, bool chooseFileFirst, TLrcStyle& lrc, TKscStyle& ksc) override {
    calls << "dialog";
    shown = d;
    choseFileFirst = chooseFileFirst;
    if (dialog) dialog(d, lrc, ksc);
  }
};

// A selected-music item with a lyrics file, a 180 s duration, a 1.5 s delay and a one-line style
// string.
TMyRec MusicItem() {
  TMyRec r;
  r.OriginalImageFileName = "/music/song.mp3";
  r.MusicDuration = 180000000;
  r.LrcFileName = "/music/song.lrc";
  r.LrcDelayTime = 1500000;
  r.LrcTextProperty = "0-Arial|40|1|0|3|255|128|0|100|1";
  r.LineMode = 1;
  r.SpaceToBotton = 41;
  r.SpaceToLeftAndRight = 20;
  r.SpaceLines = 7;
  r.PinYinFontName = "Tahoma";
  r.PinYinFontSize = 14;
  return r;
}

TEST(LyricSettings, RefusesUntilThereIsSomethingToSet) {
  TLrcStyle lrc;
  TKscStyle ksc;
  FakeHost noResolution;
  noResolution.resolution = false;
  menuAddLRCFileClick(noResolution, lrc, ksc);
  // The checks run in order. Without a resolution only the output settings open; without music a
  // message is shown and adding music starts; with music but none selected only a message is
  // shown.
  EXPECT_EQ(noResolution.calls, QStringList({"output settings"}));

  FakeHost empty;
  menuAddLRCFileClick(empty, lrc, ksc);
  EXPECT_EQ(empty.calls, QStringList({"message: " + lang::Dialog_AddMusicFirst, "add music"}));

  TMyRec item = MusicItem();
  FakeHost unselected;
  unselected.music = {&item};
  menuAddLRCFileClick(unselected, lrc, ksc);
  EXPECT_EQ(unselected.calls, QStringList({"message: " + lang::Dialog_SelectMusicFirst}));
}

TEST(LyricSettings, DialogGetsTheItemAndConfirmedValuesComeBack) {
  TMyRec item = MusicItem();
  FakeHost host;
  host.music = {&item};
  host.selected = &item;
  TLrcStyle lrc;
  TKscStyle ksc;

  // Cancelled: the item stays as it was, the style was loaded from it.
  menuAddLRCFileClick(host, lrc, ksc);
  EXPECT_EQ(host.calls, QStringList({"dialog"}));
  EXPECT_FALSE(host.choseFileFirst);
  EXPECT_EQ(host.shown.LrcFileHint, "/music/song.lrc");
  EXPECT_EQ(host.shown.LrcFileText, "song.lrc");
  // The dialog gets the item's delay negated, and a confirmed 250 000 is stored as -250 000.
  EXPECT_EQ(host.shown.AudioDelayTime, -1500000);
  EXPECT_EQ(host.shown.AudioFileName, "/music/song.mp3");
  EXPECT_EQ(host.shown.AudioFileDuration, 180000000);
  EXPECT_EQ(host.shown.LineMode, 1);
  EXPECT_EQ(host.shown.aSpaceToBotton, 21);  // 41 / 2 rounded half up
  EXPECT_EQ(host.shown.aSpaceLines, 4);
  EXPECT_EQ(lrc.Name, "Arial");
  EXPECT_EQ(item.LrcDelayTime, 1500000);

  // Confirmed in two-line mode: everything written back in output pixels.
  host.dialog = [](TLyricsDialogData& d, TLrcStyle&, TKscStyle& k) {
    d.Confirmed = true;
    d.LrcFileHint = "/music/other.lrc";
    d.AudioDelayTime = 250000;
    d.aSpaceToBotton = 30;
    d.LineMode = 0;
    d.LyricsMode = 1;
    k.Name = "KaraokeFont";
  };
  menuAddLRCFileClick(host, lrc, ksc);
  EXPECT_EQ(item.LrcFileName, "/music/other.lrc");
  EXPECT_EQ(item.LrcDelayTime, -250000);
  EXPECT_EQ(item.SpaceToBotton, 60);
  EXPECT_EQ(item.LineMode, 0);
  EXPECT_EQ(item.LrcFrameWidth, "1280");
  EXPECT_EQ(item.LrcTextProperty, KscPropertyString(ksc));
  EXPECT_TRUE(item.LrcTextProperty.startsWith("1-KaraokeFont|"));
}

TEST(LyricSettings, ItemWithoutLyricsShowsTheHintAndChoosesAFile) {
  TMyRec item = MusicItem();
  item.LrcFileName.clear();
  FakeHost host;
  host.music = {&item};
  host.selected = &item;
  host.dialog = [](TLyricsDialogData& d, TLrcStyle&, TKscStyle&) {
    d.Confirmed = true;
    d.LrcFileHint = "/music/new.lrc";
  };
  TLrcStyle lrc;
  TKscStyle ksc;
  menuAddLRCFileClick(host, lrc, ksc);
  // An item without lyrics gets the "Hint"/"inportLRC" hint before the dialog, and the dialog is
  // asked to choose a file first.
  EXPECT_EQ(host.calls, QStringList({"hint Hint/inportLRC", "dialog"}));
  EXPECT_TRUE(host.choseFileFirst);
  EXPECT_EQ(item.LrcFileName, "/music/new.lrc");
  // LyricsMode is not changed here, so the one-line lrc string is stored.
  EXPECT_EQ(item.LrcTextProperty, LrcPropertyString(lrc));
}

TEST(LyricsMaker, StartsOnlyWhenPresent) {
  QTemporaryDir dir;
  const QString folder = dir.path() + "/";
  QObject receiver;
  EXPECT_FALSE(StartLyricsMaker(folder, &receiver));

  const QString marker = dir.filePath("args.txt");
  QFile script(folder + "Tavrel");
  ASSERT_TRUE(script.open(QIODevice::WriteOnly));
  // The script writes $1 to a temporary file and renames it, so the marker shows up complete. The
  // loop below polls for up to 30 s, processing events.
  script.write(QStringLiteral("#!/bin/sh\nprintf '%s' \"$1\" > \"%1.tmp\" && mv \"%1.tmp\" \"%1\"\n")
                   .arg(marker)
                   .toUtf8());
  script.close();
  // Present but not a program: nothing is started.
  EXPECT_FALSE(StartLyricsMaker(folder, &receiver));
  // Adding the owner execute bit is what lets the same file start.
  script.setPermissions(script.permissions() | QFile::ExeOwner);
  ASSERT_TRUE(StartLyricsMaker(folder, &receiver));
  QDeadlineTimer deadline(30000);
  while (!QFile::exists(marker) && !deadline.hasExpired()) {
    QCoreApplication::processEvents();
    QThread::msleep(10);
  }
  QFile args(marker);
  ASSERT_TRUE(args.open(QIODevice::ReadOnly));
  // The started program received "/Quill" as its first argument.
  EXPECT_EQ(args.readAll(), "/Quill");
}

}  // namespace
