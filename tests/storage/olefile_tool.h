#pragma once
// Runs tests/storage/cfb_tool.py, which builds and reads compound files with
// olefile: the reference the program's documents are checked against.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

namespace nv::test {

// The Python that has olefile (the system's, which set-up installs it into).
inline QString OlePython() {
  for (const char* p : {"/usr/bin/python3", "/bin/python3"})
    if (QFile::exists(QString::fromLatin1(p))) return QString::fromLatin1(p);
  return QStringLiteral("python3");
}

// Runs the tool with args; its standard output in *out. False (with the
// tool's errors in *out) when it failed.
inline bool RunCfbTool(const QStringList& args, QByteArray* out) {
  QProcess p;
  p.start(OlePython(), QStringList{QStringLiteral(NORVANE_SOURCE_DIR "/tests/storage/cfb_tool.py")} + args);
  if (!p.waitForFinished(60000)) {
    *out = "the olefile tool did not finish";
    return false;
  }
  *out = p.readAllStandardOutput();
  if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
    *out += p.readAllStandardError();
    return false;
  }
  return true;
}

}  // namespace nv::test
