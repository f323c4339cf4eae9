/*
 * Saves the numbered frame-server scripts of a run, decides which items need one, reads the
 * available memory and clears the script and subtitle files from the temporary folder.
 * TScriptNames numbers saved scripts with one counter guarded by a mutex; ResetForRun makes the
 * next Save start again at ~temp0.avs.
 */
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include "converter/core/Languages.h"
#include "converter/core/Profiles.h"
#include "converter/core/ScriptWriter.h"

// Script names and the clean-up of the temporary folder, and the two
// questions a run asks before it starts: how many items need a script and
// how much memory there is.

namespace zentor {

void TScriptNames::ResetForRun() {
  std::lock_guard<std::mutex> g(lock_);
  count_ = -1;
}

QString TScriptNames::Save(const QString& folder, const QStringList& lines, QString* error) {
  if (!QDir().mkpath(folder)) {
    *error = lang::Messages_TempFolderNotMade.arg(folder);
    return {};
  }
  QByteArray text;
  for (const QString& l : lines) text += l.toUtf8() + '\n';
  // The lock spans the whole search, so two concurrent saves cannot take the same number.
  std::lock_guard<std::mutex> g(lock_);
  // NewOnly: a name another slot or program holds is skipped, never reused.
  for (int tries = 0; tries < 100000; ++tries) {
    ++count_;
    const QString name = folder + QStringLiteral("~temp%1.avs").arg(count_);
    QFile f(name);
    // NewOnly fails on an existing file, so that number is passed over and the next one is tried;
    // any other open failure ends the save.
    if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
      if (f.exists()) continue;
      *error = QStringLiteral("%1: %2").arg(name, f.errorString());
      return {};
    }
    if (f.write(text) != text.size() || !f.flush()) {
      *error = QStringLiteral("%1: %2").arg(name, f.errorString());
      f.close();
      f.remove();
      return {};
    }
    return name;
  }
  *error = lang::Messages_NoScriptName.arg(folder);
  return {};
}

// The checks run in order. Trimmed items and those with "newaudio" never need a script, an
// external decoder always does, and after that the container decides.
bool IsAVSFile(const TMyRec& d, bool hideOwnSubtitle) {
  const TOutFileSet* o = d.OutFileSet.get();
  if (!o || d.ImageIndex == nkTrimmed || o->MyExtOptions.contains(QLatin1String("newaudio"))) return false;
  if (o->chbUseExternaDecoderChecked) return true;
  if (o->IFP_IsRealVideo) return false;
  if (o->IFP_IsMTSVideo) return o->SubtitleEnabled;
  // A down-mix is needed when more than two input channels meet a profile with a set output
  // channel count.
  const bool downMix = o->IFP_InputChannels > 2 && GetFileOutPutChannels(o->ProfileStr) > 0;
  if (o->IFP_IsMKVVideo)
    return o->SubtitleEnabled || downMix ||
           (o->AVSFile.SubTitleCount > 0 && !hideOwnSubtitle && o->MyExtOptions.isEmpty());
  if (o->SubtitleEnabled || o->IFP_IsAsfWVP2Video) return true;
  if (downMix && o->MyExtOptions != QLatin1String(" -map 0")) return true;
  if (o->IFP_IsMPEGVideo || o->IFP_IsAVIVideo) return o->chkCutClipChecked;
  return false;
}

int GetMemorySize() {
  QFile f(QStringLiteral("/proc/meminfo"));
  if (!f.open(QIODevice::ReadOnly)) return 256;
  static const QRegularExpression kAvail(QStringLiteral("^MemAvailable:\\s+(\\d+)\\s+kB"),
                                         QRegularExpression::MultilineOption);
  const auto m = kAvail.match(QString::fromLatin1(f.readAll()));
  if (!m.hasMatch()) return 256;
  // MemAvailable is in kB; the result is in MB, and 256 when the file or the line is missing.
  return int(std::min<qint64>(m.captured(1).toLongLong() / 1024, 1 << 30));
}

bool DeleteTempFile(const QString& tempFolder) {
  const QDir dir(tempFolder);
  if (tempFolder.isEmpty() || !dir.exists()) return true;
  // Only names of the shapes written here (~tempN.avs, N.srt, N.ssa and their .style files) are
  // removed; the result is always true.
  static const QRegularExpression kOurs(QStringLiteral("^(~temp\\d+\\.avs|\\d+\\.(srt|ssa)(\\.style)?)$"));
  for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
    if (kOurs.match(name).hasMatch()) QFile::remove(dir.filePath(name));
  }
  return true;
}

}  // namespace zentor
