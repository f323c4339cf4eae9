// Lyrics at Start: set up for another width they are asked about, and a
// huge lyric line neither stalls the run nor its Stop.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <QProgressBar>

#include "Quill/ui/MusicList.h"
#include "Quill/ui/ProgressFrm.h"

#include "tests/quill/making_window_fixture.h"

using namespace quill;
using namespace quilltest;
using namespace makingtest;

TEST(MakingWindow, LyricsSetForAnotherWidthAreAskedAboutFirst) {
  Env env;
  TfrmQuill& w = *env.w;
  env.Choose(Mp4(), "lyrics.mp4");
  env.album.LogoResolution = "1*1";  // the watermark question comes next
  // The song comes with its lyric file while another profile is chosen.
  ASSERT_GT(ChooseProfile(w, "avi"), 0);
  w.AddAudioFiles({env.Song(1, "[00:00.50]Hello\n").ImageFileName});
  ASSERT_EQ(w.Musics().size(), 1);
  ASSERT_FALSE(w.Musics()[0]->LrcFileName.isEmpty());
  ASSERT_GE(ChooseProfile(w, "MP4"), 0);
  struct Case {
    QList<TAnswer> answers;
    int asked;
  } cases[] = {{{TAnswer::No}, 1}, {{TAnswer::Yes, TAnswer::No}, 2}};
  for (const Case& c : cases) {
    env.prompts.asked.clear();
    env.prompts.answers = c.answers;
    w.Panel2->btnStartConvert->click();
    EXPECT_FALSE(w.Making()->Running());
    ASSERT_EQ(env.prompts.asked.size(), c.asked);
    EXPECT_TRUE(env.prompts.asked[0].startsWith("您已修改了输出视频分辨率，之前设置好的歌词参数"))
        << env.prompts.asked[0].toStdString();
    if (c.asked > 1) {
      EXPECT_TRUE(env.prompts.asked[1].contains("相册水印"));
    }
  }
  EXPECT_FALSE(QFileInfo::exists(env.media.filePath("lyrics.mp4")));
  // Going on makes the video with the song's lyrics.
  env.prompts.answers = {TAnswer::Yes, TAnswer::Yes};
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  EXPECT_TRUE(w.Making()->Run()->Lyrics().HasLines());
  ASSERT_TRUE(WaitForEnd(w));
  EXPECT_TRUE(QFileInfo::exists(env.media.filePath("lyrics.mp4")));
}

// Lyrics remember the width of the profile they were attached under; another
// profile's width asks about them at Start, the same one does not.
TEST(MakingWindow, LyricsFollowTheChosenProfilesWidth) {
  Env env;
  TfrmQuill& w = *env.w;
  w.Making()->AlbumSource = nullptr;
  auto choose = [&](const char* title) { ASSERT_GE(ChooseProfile(w, title), 0); };
  choose("avi");
  const QString song = env.media.filePath("song.mp3");
  MakeTone(song, 440, 44100, 2, 1);
  QFile lrc(env.media.filePath("song.lrc"));
  ASSERT_TRUE(lrc.open(QIODevice::WriteOnly));
  lrc.write("[00:00.50]Hello\n");
  lrc.close();
  w.AddAudioFiles({song});  // the lyric file beside the song comes with it
  ASSERT_EQ(w.Musics().size(), 1);
  EXPECT_EQ(w.Musics()[0]->LrcFileName, lrc.fileName());
  EXPECT_EQ(w.Musics()[0]->LrcFrameWidth, "640");
  const QString question = QString::fromUtf8("您已修改了输出视频分辨率，之前设置好的歌词参数");
  choose("MP4");
  env.prompts.answers = {TAnswer::No};
  QString name;
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  EXPECT_FALSE(w.Making()->Running());
  ASSERT_EQ(env.prompts.asked.size(), 1);
  EXPECT_TRUE(env.prompts.asked[0].startsWith(question)) << env.prompts.asked[0].toStdString();
  // Back to the width they were set for: no question, the video is made.
  choose("avi");
  env.prompts.asked.clear();
  AnswerOutputChoice(true, &name);
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.errors.join("\n").toStdString();
  ASSERT_TRUE(WaitForEnd(w));
  for (const QString& asked : env.prompts.asked) EXPECT_FALSE(asked.startsWith(question));
}

// A song whose lyric file holds one line of 10 MB: the run makes progress,
// and Stop gives the window back once the run's end has come.
TEST(MakingWindow, AHugeLyricLineNeitherStallsTheRunNorItsStop) {
  Env env(20000000);  // long enough not to end by itself
  TfrmQuill& w = *env.w;
  env.Choose(Mp4(), "huge.mp4");
  const TMyRec music = env.Song(4, "[00:00.10]" + QByteArray(10 * 1024 * 1024, 'W') + "\n");
  ASSERT_FALSE(music.LrcFileName.isEmpty());
  AppendNode(w.MusicList->vsttree1, music);
  QStringList events;
  QObject::connect(w.Making(), &TMakingControl::RunEnded, [&](bool, bool stopped, const QString&) {
    events << QStringLiteral("ended %1").arg(stopped);
  });
  env.prompts.answers = {TAnswer::Yes};  // the lyrics were set up for no size yet: go on
  w.Panel2->btnStartConvert->click();
  ASSERT_TRUE(w.Making()->Running()) << env.prompts.asked.join("\n").toStdString();
  ASSERT_TRUE(w.Making()->Run()->Lyrics().HasLines());
  TPregressFrm* p = w.Making()->ProgressWindow();
  ASSERT_TRUE(WaitFor([&] { return p->spSkinGauge1->value() >= 3; }, 120000)) << p->spSkinGauge1->value();
  env.prompts.answers = {TAnswer::Yes};
  p->btnOK->click();
  events << QStringLiteral("stop returned");
  ASSERT_TRUE(WaitFor([&] { return events.size() == 2; }, 20000));
  EXPECT_EQ(events, (QStringList{"stop returned", "ended 1"}));
  EXPECT_TRUE(w.isEnabled());
  EXPECT_GT(ProbeVideo(env.media.filePath("huge.mp4")).duration, 0);
}
