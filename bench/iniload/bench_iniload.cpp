// Loads one INI file and reports what it cost (times in processor seconds).
// Usage: bench_iniload FILE
//        bench_iniload --qsettings FILE   the same load by Qt's QSettings (the reference)
// Prints "load_s=<seconds> peak_mb=<megabytes> size_mb=<megabytes>
// sections=<count> list_s=<seconds> reads_s=<seconds>": the peak is the
// growth of the process's peak resident memory over what it had before the
// load; list_s the time to list every section and the keys of the last one;
// reads_s the time of 1000 one-key reads of the unchanged file (the first
// loads it, the others reuse that load; QSettings: none, reads_s=0).
#include "platform/base/ini.h"

#include <QFile>
#include <QFileInfo>
#include <QSettings>
#include <QString>

#include <cstdio>
#include <ctime>

namespace {

// VmHWM or VmRSS of this process in kB.
long StatusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field))
      return line.mid(qsizetype(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  return -1;
}

// Processor time of this process in seconds: a busy machine stretches the
// wall clock of both readers unevenly, not their work.
double Now() {
  timespec t{};
  clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
  return double(t.tv_sec) + t.tv_nsec / 1e9;
}

double Since(double t) { return Now() - t; }

void Print(double load, long peak, long before, const QString& path, qsizetype sections, qsizetype keys,
           double list, double reads) {
  std::printf("load_s=%.3f peak_mb=%.1f size_mb=%.1f sections=%lld keys=%lld list_s=%.3f reads_s=%.3f\n",
              load, (peak - before) / 1024.0, QFileInfo(path).size() / 1048576.0, qlonglong(sections),
              qlonglong(keys), list, reads);
}

// QSettings reads and parses the whole file when it is made.
int LoadByQSettings(const QString& path) {
  const long before = StatusKb("VmRSS:");
  double t = Now();
  QSettings ini(path, QSettings::IniFormat);
  if (ini.status() != QSettings::NoError) {
    std::fprintf(stderr, "QSettings cannot read %s\n", qPrintable(path));
    return 1;
  }
  const double load = Since(t);
  const long peak = StatusKb("VmHWM:");
  t = Now();
  const QStringList sections = ini.childGroups();
  if (!sections.isEmpty()) ini.beginGroup(sections.last());
  const QStringList keys = ini.childKeys();
  const double list = Since(t);
  Print(load, peak, before, path, sections.size(), keys.size(), list, 0);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && qstrcmp(argv[1], "--qsettings") == 0)
    return LoadByQSettings(QString::fromLocal8Bit(argv[2]));
  if (argc != 2) {
    std::fprintf(stderr, "usage: bench_iniload [--qsettings] FILE\n");
    return 2;
  }
  const QString path = QString::fromLocal8Bit(argv[1]);
  const long before = StatusKb("VmRSS:");
  double t = Now();
  nv::IniFile ini;
  if (!ini.Load(path)) {
    std::fprintf(stderr, "%s\n", qPrintable(ini.LastError()));
    return 1;
  }
  const double load = Since(t);
  const long peak = StatusKb("VmHWM:");

  t = Now();
  const QStringList sections = ini.Sections();
  const QStringList keys = ini.Keys(sections.isEmpty() ? QString() : sections.last());
  const double list = Since(t);

  nv::IniFileDirect direct(path);
  const QString first = sections.isEmpty() ? QStringLiteral("none") : sections.first();
  t = Now();
  for (int i = 0; i < 1000; ++i) direct.ReadString(first, QStringLiteral("Key"));
  const double reads = Since(t);

  Print(load, peak, before, path, sections.size(), keys.size(), list, reads);
  return 0;
}
