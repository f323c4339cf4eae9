// Writes a slide list as Quillet saves it, and reads one back as Quillet
// opens it.
// Usage: bench_listload write COUNT PICTURE OUT   COUNT slides, all showing PICTURE
//        bench_listload read FILE [RUNS]           prints "read_s=<best seconds> items=<count>"
#include "Quill/lists/ListFile.h"

#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdio>
#include <cstdlib>

// A command-line argument shorter than the mode or count (argc of 1) leaves mode empty, so the run
// falls through to the usage line and exits with 2.
int main(int argc, char** argv) {
  using namespace quill;
  const QString mode = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  if (mode == "write" && argc == 5) {
    TRecList items;
    // atoi gives 0 for text that is not a number, so the loop adds nothing and an empty list is
    // saved.
    const int count = std::atoi(argv[2]);
    const QString picture = QString::fromLocal8Bit(argv[3]);
    for (int i = 0; i < count; ++i) {
      TMyRec r = NewSlideRec(picture, QStringLiteral("Pictrues%1").arg(i + 1));
      r.Text = QStringLiteral("Slide %1").arg(i + 1);
      // Transition numbers cycle through 1..40: slide index 0 gets 1, index 39 gets 40, index 40
      // gets 1 again.
      r.TransitionID = 1 + i % 40;
      items.append(r);
    }
    const TAlbumSettings album;
    QStringList reports;
    QString error;
    if (!SaveListFile(QString::fromLocal8Bit(argv[4]), items, TListKind::Pictures, &album, &reports,
                      &error)) {
      std::fprintf(stderr, "%s\n", qPrintable(error));
      return 1;
    }
    return 0;
  }
  if (mode == "read" && (argc == 3 || argc == 4)) {
    // With RUNS of 0 or a negative value the loop never runs, so the output is
    // read_s=1000000000.000 items=0.
    const int runs = argc == 4 ? std::atoi(argv[3]) : 3;
    double best = 1e9;
    qsizetype items = 0;
    for (int i = 0; i < runs; ++i) {
      // The counters and the context are made anew in each run, so no run reuses the counters of
      // the one before it.
      TIdCounter pictures(kPictureIdPrefix), music(kMusicIdPrefix);
      TListReadContext cx;
      cx.PictureIds = &pictures;
      cx.MusicIds = &music;
      const auto t = std::chrono::steady_clock::now();
      const TListReadResult r = ReadListFile(QString::fromLocal8Bit(argv[2]), cx);
      // Only the ReadListFile call is timed, and only the fastest run is kept; a failed read is
      // timed before it ends the program.
      best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count());
      if (!r.Ok) {
        std::fprintf(stderr, "%s\n", qPrintable(r.Error));
        return 1;
      }
      items = r.Items.size();
    }
    std::printf("read_s=%.3f items=%lld\n", best, qlonglong(items));
    return 0;
  }
  std::fprintf(stderr, "usage: bench_listload write COUNT PICTURE OUT | read FILE [RUNS]\n");
  return 2;
}
