// The encoder on inputs as they come from outside: lists naming other
// places, damaged files, rotated phone clips, sources that give nothing, and
// small pictures of odd sizes and formats.
#include "tests/media/encoder_support_test.h"
#include "tests/media/realworld_support.h"


using namespace enctest;
using namespace nv::testmedia;

namespace {

class EncoderRealWorld : public ::testing::Test {
protected:
  QTemporaryDir Dir;
  QString Path(const QString& name) const { return Dir.filePath(name); }
};

TEST_F(EncoderRealWorld, ListsNamingOtherPlacesAreRefused) {
  TLoopbackServer server;
  ASSERT_NE(server.Port(), 0);
  // A list is named by its full path, or relative to the working folder
  // with a name that reads like a protocol's.
  const QString keep = QDir::currentPath();
  ASSERT_TRUE(QDir::setCurrent(Dir.path()));
  const QString clip = MakeClip(Dir.path(), "clip.mp4", 64, 48, 0.2, "-c:v mpeg4 -c:a aac");
  for (const TListFile& l : ListsNaming(server.Port())) {
    for (const QString& name : {Path(l.Name), "async:" + l.Name}) {
      SCOPED_TRACE(name.toStdString());
      WriteText(Path(QFileInfo(name).fileName()), l.Text);
      nv::TFFEncoder e;
      const int t = e.AddTask(name, nv::TInputOptions());
      if (t >= 0) {
        nv::TOutputOptions oo;
        oo.Options = "-c:v mpeg4 -c:a aac";
        if (e.SetOutput(t, Path("out.mp4"), oo) >= 0) {
          RunResult r = RunToEnd(e);
          const nv::TTerminateInfo* ti = r.Task(0);
          ASSERT_NE(ti, nullptr);
          EXPECT_TRUE(ti->Exception) << "the task fails";
        }
      } else {
        EXPECT_FALSE(e.LastErrMsg().isEmpty());
      }
      // nor as a further input of a task
      nv::TFFEncoder j;
      const int tj = j.AddTask(clip, nv::TInputOptions());
      ASSERT_GE(tj, 0);
      EXPECT_LT(j.AddInput(tj, name, nv::TInputOptions()), 0);
      EXPECT_EQ(server.Connections(), 0) << "the list reached the network";
    }
  }
  QDir::setCurrent(keep);
}

} // namespace
