/*
 * Handles the program's start-up settings and files that need no window. ReadOptions loads the
 * [Options] section of an ini file, clamps each value to its range and creates the default output
 * and snapshot folders. Writes go one key at a time to the same section. The encoder log is
 * written as an ini file in the work folder. It is exported with a 7-byte header and bytes shifted
 * by ShiftLogBytes, and DescrambleConverterLog reverses the shift using the seeds stored in the
 * header. ExceptionText turns a raised message into the text shown to the user.
 */
#include "converter/core/ZentorSettings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include "platform/base/ini.h"
#include "platform/base/paths.h"

namespace zentor {

// Example: 0 becomes 1 and 32 becomes 20.
int ClampThreadCount(int n) { return std::clamp(n, 1, 20); }

QString SafeFolderName(const QString& name, const QString& fallback) {
  return nv::IsSafeLeafName(name) ? name : fallback;
}

bool CreateOptionsFileIfMissing(const QString& path, QString* error) {
  if (QFileInfo::exists(path)) return true;
  // The result of mkpath is ignored; a folder that could not be made shows up as the open failure
  // below.
  QDir().mkpath(nv::ExtractFileDir(path));
  // QSaveFile writes to a temporary file and renames it on commit, so the options file appears
  // whole or not at all.
  QSaveFile f(path);
  const QString text = QStringLiteral("[Options]\r\n");
  QByteArray bytes("\xFF\xFE", 2);
  bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
  if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.commit()) {
    if (error) *error = f.errorString();
    return false;
  }
  return true;
}

TZentorOptions ReadOptions(const QString& path, const TOptionsContext& ctx) {
  TZentorOptions o;
  nv::IniFile ini;
  if (!ini.LoadSettings(path)) qWarning("%s", qPrintable(ini.LastError()));
  const QString s = kOptionsSection;
  // The default is the CPU thread count, clamped like any stored value.
  o.ThreadCount = ClampThreadCount(ini.ReadInteger(s, "ThreadCount", ctx.CPUThreadsCount));
  o.ThreadPriority = std::clamp(ini.ReadInteger(s, "ThreadPriority", 3), 2, 4);
  o.ShowRTPreview = ini.ReadBool(s, "ShowRTPreview", true);
  // A stored value outside the list does nothing: never the nearest power action.
  o.AfterDone = ini.ReadInteger(s, "AfterDone", 1);
  if (o.AfterDone < 0 || o.AfterDone > 5) o.AfterDone = 0;
  o.ImageFormats = std::clamp(ini.ReadInteger(s, "ImageFormats", 0), 0, 5);
  o.SAW7 = ini.ReadBool(s, "SAW7", false);
  o.AutoOpt = ini.ReadBool(s, "AutoOpt", false);
  o.AutoLoadSubtitle = ini.ReadBool(s, "AutoLoadSubtitle", true);
  o.MTE = ini.ReadBool(s, "MTE", true);
  const QString base = ctx.DocumentsFolder + "/Norvane/Halvik(Cobalt)/";
  o.DefaultOutputFolder = base + SafeFolderName(ctx.OutPutDir, "OutPut") + "/";
  o.DefaultSnapshotFolder = base + SafeFolderName(ctx.SnapshotDir, "Snapshot") + "/";
  QDir().mkpath(o.DefaultOutputFolder);
  QDir().mkpath(o.DefaultSnapshotFolder);
  auto folder = [&](const char* key, const QString& def) {
    // An empty stored path falls back to the default folder. Either result gets a trailing
    // delimiter.
    const QString v = nv::FromStoredPath(ini.ReadString(s, key, def));
    return nv::IncludeTrailingPathDelimiter(v.isEmpty() ? def : v);
  };
  o.VideoOPP = folder("VideoOPP", o.DefaultOutputFolder);
  o.ImgOPP = folder("ImgOPP", o.DefaultSnapshotFolder);
  o.profile1 = ini.ReadInteger(s, "profile1", 0);
  o.profile2 = ini.ReadInteger(s, "profile2", 0);
  o.LastOpenPath = ini.ReadString(s, "LastOpenPath", ctx.HomeFolder);
  o.OpenDialogWidth = ini.ReadInteger(s, "OpenDialogWidth", 0);
  o.OpenDialogHeight = ini.ReadInteger(s, "OpenDialogHeight", 0);
  o.LastOpenDir = ini.ReadString(s, "LastOpenDir", ctx.HomeFolder);
  o.OpenDialogListViewStyle = ini.ReadInteger(s, "OpenDialogListViewStyle", 3);
  o.OpenDialogFilterIndex = ini.ReadInteger(s, "OpenDialogFilterIndex", 2);
  o.SubTitleFontSize = ini.ReadInteger(s, "SubTitleFontSize", 26);
  // The cast keeps the low 8 bits, so a stored 300 becomes 44.
  o.SubtitleEncoding = uint8_t(ini.ReadInteger(s, "SubtitleEncoding", 100));
  o.SubTitleMarginV = ini.ReadInteger(s, "SubTitleMarginV", 20);
  o.SubTitleColorValue = ini.ReadInteger(s, "SubTitleColorValue", 0xFFFFFF);
  o.SubTitleOutlineColorValue = ini.ReadInteger(s, "SubTitleOutlineColorValue", 0);
  return o;
}

bool WriteOptionString(const QString& path, const QString& key, const QString& value) {
  return nv::IniFileDirect(path).WriteString(kOptionsSection, key, value);
}

bool WriteOptionInteger(const QString& path, const QString& key, int value) {
  return nv::IniFileDirect(path).WriteInteger(kOptionsSection, key, value);
}

QString MakeTempFolder(QString* error) { return nv::MakePrivateWorkFolder("zentor", error); }

QString EncoderLogFileName(const QString& tempFolder) { return tempFolder + "~nv.tmp"; }

bool PrepareEncoderLog(const QString& logFile, const QString& osVersion, const QString& winBit,
                       QString* error) {
  // The old log is removed first, so the new log holds only the ID entry.
  QFile::remove(logFile);
  nv::IniFile ini;
  ini.SetFileName(logFile);
  ini.WriteString(
      "Log", "ID",
      QStringLiteral(",Version: %1 ,WinOS: %2 ( %3 )").arg(kProgramVersion).arg(osVersion, winBit));
  if (!ini.Save()) {
    if (error) *error = ini.LastError();
    return false;
  }
  return true;
}

namespace {

// The running bytes of the log scrambling: a falls and b rises by the position
// within each block of 10000 bytes; odd positions subtract a, even ones add b
// (or the reverse when reading back).
QByteArray ShiftLogBytes(QByteArray out, uint8_t a, uint8_t b, bool scramble) {
  // Both a and b carry over from one block into the next. Only the step i starts again from 1 at
  // each 10000-byte boundary, and it wraps every 256 bytes within a block.
  for (qsizetype start = 0; start < out.size(); start += 10000) {
    const qsizetype end = std::min<qsizetype>(out.size(), start + 10000);
    for (qsizetype k = start; k < end; ++k) {
      // Example: the first byte of a block has i = 1, so a -= 1 and b += 1, and as an odd step the
      // byte has a subtracted; the second has i = 2, so a -= 2 and b += 2, and the byte has b
      // added.
      const uint8_t i = uint8_t(k - start + 1);
      a = uint8_t(a - i);
      b = uint8_t(b + i);
      uint8_t& c = reinterpret_cast<uint8_t&>(out[k]);
      // Reading back runs the same sequence of a and b from the same seeds, with the opposite
      // operation on each byte.
      if (i & 1) c = scramble ? uint8_t(c - a) : uint8_t(c + a);
      else c = scramble ? uint8_t(c + b) : uint8_t(c - b);
    }
  }
  return out;
}

}  // namespace

QByteArray ScrambleLogBytes(const QByteArray& plain, uint8_t seedA, uint8_t seedB) {
  return ShiftLogBytes(plain, seedA, seedB, true);
}

bool ExportConverterLog(const QString& source, const QString& target, QString* error) {
  QFile in(source);
  if (!in.open(QIODevice::ReadOnly)) {
    if (error) *error = in.errorString();
    return false;
  }
  const QByteArray plain = in.readAll();
  in.close();
  QSaveFile out(target);
  QByteArray bytes("LOG10");
  bytes.append(char(kLogSeedA));
  bytes.append(char(kLogSeedB));
  bytes.append(ScrambleLogBytes(plain, kLogSeedA, kLogSeedB));
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
    if (error) *error = out.errorString();
    return false;
  }
  // The source is erased only after commit has succeeded.
  QFile::remove(source);
  return true;
}

bool DescrambleConverterLog(const QByteArray& file, QByteArray* plain) {
  if (file.size() < 7 || !file.startsWith("LOG10")) return false;
  *plain = ShiftLogBytes(file.mid(7), uint8_t(file[5]), uint8_t(file[6]), false);
  return true;
}

QString ExceptionText(const QString& message, bool fromMediaEngine, bool* closeProgram) {
  *closeProgram = false;
  QString m = message;
  // A period is added only when the last character's code is above that of '.'. Example: "Error"
  // becomes "Error.", while "Done!" and "Ends." stay as they are.
  if (!m.isEmpty() && m.back() > QChar('.')) m += '.';
  if (m.contains("Access violation at address")) {
    m = QString::fromUtf8("内存读写操作出错！请退出软件并重新启动计算机后再试。");
  } else if (m.contains("List index out of bounds")) {
    // This message is the only one that sets closeProgram.
    m = QString::fromUtf8(
        "程序文件错误！一般是软件安装或升级时出现异常导致。软件将自动打开官方网站的下载页面，请重新下载安装软"
        "件后再试。");
    *closeProgram = true;
  }
  // The suffix tells apart messages from the media engine and those from elsewhere.
  return m + (fromMediaEngine ? "(FF)" : "(001)");
}

}  // namespace zentor
