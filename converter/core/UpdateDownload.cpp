/*
 * Downloads an update program in parts and joins them into one verified file. Start compares the
 * plan file with the current size, part count and digest, then opens one part file per planned
 * range and starts every ranged request at once. Each request writes into its Part's file and
 * reports completion to PartDone. The last PartDone either reports the collected errors or calls
 * Join, which concatenates the parts in plan order, removes them and keeps the result only when
 * VerifyProgram accepts it. Received and Cancel read and act on the same parts_ list that Start
 * fills.
 */
#include "converter/core/UpdateDownload.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include "converter/core/Languages.h"
#include "platform/base/paths.h"
#include "platform/base/savefile.h"

namespace zentor {

// One planned range: its open file, the bytes already on disk and the live request that appends to
// that file.
struct TUpdateDownload::Part {
  TDownloadPart Plan;
  QFile File;
  qint64 ResumeOffset = 0;  // bytes on disk before this run, less the one fetched again
  qint64 Received = 0;  // bytes of this run
  nv::net::THttpClient::Handle Request;
};

// The folder gets a trailing delimiter here, so every file name below is the folder plus a leaf
// name.
TUpdateDownload::TUpdateDownload(const TUpdateSource& source, const QString& folder, QObject* parent)
    : QObject(parent),
      source_(source),
      folder_(nv::IncludeTrailingPathDelimiter(folder)),
      http_(new nv::net::THttpClient(this)) {}

TUpdateDownload::~TUpdateDownload() { delete http_; }

QString TUpdateDownload::ProgramFileName(const QString& folder) {
  return nv::IncludeTrailingPathDelimiter(folder) + QStringLiteral("Update");
}

QString TUpdateDownload::PlanFileName(const QString& folder) {
  return nv::IncludeTrailingPathDelimiter(folder) + QStringLiteral("Update.plan");
}

void TUpdateDownload::RemoveParts(const QString& folder) {
  // Only the names the plan gives its parts: the size and the part number.
  static const QRegularExpression partName(QStringLiteral("^[0-9]+\\.tmp$"));
  const QDir dir(folder);
  for (const QString& name : dir.entryList({QStringLiteral("*.tmp")}, QDir::Files | QDir::Hidden))
    if (partName.match(name).hasMatch()) QFile::remove(dir.filePath(name));
  // Without the plan file, the next Start cannot resume, even when part files are left over.
  QFile::remove(PlanFileName(folder));
}

// The checks run from cheapest to dearest: open, size, the first 64 bytes, then SHA-256 over the
// whole file; a digest that is not exactly 32 bytes never matches.
bool TUpdateDownload::VerifyProgram(const QString& file, const TUpdateSource& source, QString* error) {
  auto fail = [error](const QString& e) {
    if (error) *error = e;
    return false;
  };
  QFile f(file);
  if (!f.open(QIODevice::ReadOnly)) return fail(lang::Messages_UpdateUnreadable);
  if (f.size() != source.Size) return fail(lang::Messages_UpdateWrongSize.arg(f.size()).arg(source.Size));
  // peek leaves the read position at 0, so the hash below still covers the file from its first
  // byte.
  if (!IsProgramForThisSystem(f.peek(64))) return fail(lang::Messages_UpdateNotForSystem);
  QCryptographicHash h(QCryptographicHash::Sha256);
  if (!h.addData(&f)) return fail(lang::Messages_UpdateUnreadable);
  if (source.Sha256.size() != 32 || h.result() != source.Sha256)
    return fail(lang::Messages_UpdateDigestDiffers);
  return true;
}

void TUpdateDownload::SetProxy(const nv::net::TProxySetting& proxy) { http_->SetProxy(proxy); }

bool TUpdateDownload::AlreadyComplete() const {
  const QString f = ProgramFileName(folder_);
  // The size is compared first, so a file of the wrong size is rejected without being hashed.
  return QFileInfo(f).size() == source_.Size && VerifyProgram(f, source_);
}

bool TUpdateDownload::Start(QString* error) {
  auto fail = [error](const QString& e) {
    if (error) *error = e;
    return false;
  };
  if (running_) return fail(lang::Messages_DownloadRunning);
  // Checked before anything touches the disk, so a bad source leaves existing parts as they are.
  if (source_.Sha256.size() != 32 || !nv::net::IsWebAddress(source_.Url))
    return fail(lang::Messages_UpdateIncomplete);
  plan_ = MakeDownloadPlan(folder_, source_.Size, source_.ThreadCount);
  if (plan_.isEmpty()) return fail(lang::Messages_UpdateNotSplit.arg(source_.ThreadCount));
  if (!QDir().mkpath(folder_)) return fail(lang::Messages_FolderNotMade.arg(folder_));
  // Owner read, write and execute only.
  QFile::setPermissions(folder_, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  // Parts are named by the size and their number only: those of another
  // part count or another program of the same size would join wrong bytes.
  const QByteArray planText = QByteArray::number(source_.Size) + ' ' +
                              QByteArray::number(source_.ThreadCount) + ' ' + source_.Sha256.toHex() + '\n';
  QFile planFile(PlanFileName(folder_));
  // One byte more than the expected text is read, so a plan file with anything extra reads back
  // longer and does not match.
  resuming_ = planFile.open(QIODevice::ReadOnly) && planFile.read(planText.size() + 1) == planText;
  planFile.close();
  // Resuming also needs every planned part file to exist; one missing file restarts all parts.
  for (const TDownloadPart& p : plan_) resuming_ = resuming_ && QFileInfo::exists(p.FileName);
  if (!resuming_) {
    RemoveParts(folder_);
    QString why;
    if (!nv::SaveFileWhole(PlanFileName(folder_), planText, &why))
      return fail(lang::Messages_PartNotWritten.arg(PlanFileName(folder_)) + ": " + why);
  }
  parts_.clear();
  errors_.clear();
  finished_ = 0;
  cancelled_ = false;
  for (const TDownloadPart& p : plan_) {
    auto part = std::make_unique<Part>();
    part->Plan = p;
    part->File.setFileName(p.FileName);
    if (!part->File.open(QIODevice::ReadWrite)) {
      parts_.clear();
      return fail(lang::Messages_PartNotWritten.arg(p.FileName));
    }
    // A part file longer than its range is not trusted and is emptied. Example: First 0, Last 999
    // gives length 1000; 400 bytes on disk gives ResumeOffset 399, and the file is cut to 399
    // bytes.
    const qint64 length = p.Last - p.First + 1, s = part->File.size();
    if (resuming_ && s > 0 && s <= length) {
      // The last byte on disk is fetched again.
      part->ResumeOffset = s - 1;
      part->File.resize(s - 1);
      part->File.seek(s - 1);
    } else {
      part->File.resize(0);
    }
    parts_.push_back(std::move(part));
  }
  // Set before the requests start, so Cancel issued from then on aborts them.
  running_ = true;
  for (size_t i = 0; i < parts_.size(); ++i) {
    Part* part = parts_[i].get();
    nv::net::TRangeRequest req;
    req.Url = source_.Url;
    // Continuing the example above, the request asks for bytes 399 to 999, which is 601 bytes.
    req.First = part->Plan.First + part->ResumeOffset;
    req.Last = part->Plan.Last;
    req.TotalSize = source_.Size;
    req.TimeoutMs = timeoutMs_;
    // The progress callback stores this run's byte count. The done callback carries the part's
    // index, which PartDone uses to find the part.
    part->Request = http_->GetRange(
        req, &part->File, [part](qint64 n) { part->Received = n; },
        [this, i](const nv::net::TRangeResult& r) { PartDone(int(i), r.Ok, r.Error); });
  }
  return true;
}

void TUpdateDownload::Cancel() {
  if (!running_) return;
  // PartDone checks this flag and emits no Finished, so the part files and the plan stay behind
  // for a resume.
  cancelled_ = true;
  for (auto& p : parts_) nv::net::THttpClient::Abort(p->Request);
}

qint64 TUpdateDownload::Received() const {
  qint64 total = 0;
  for (const auto& p : parts_) total += p->ResumeOffset + p->Received;
  return total;
}

// Each part's file is closed as it ends. Only the call that brings finished_ to the part count
// goes on to report.
void TUpdateDownload::PartDone(int index, bool ok, const QString& error) {
  Part* part = parts_[size_t(index)].get();
  part->File.close();
  if (!ok) errors_ << lang::Messages_UpdatePart.arg(part->Plan.Number).arg(error);
  if (++finished_ < int(parts_.size())) return;
  running_ = false;
  if (cancelled_) return;
  if (!errors_.isEmpty()) {
    // Kept for a resume only when some part has bytes to resume from.
    bool someBytes = false;
    // A part file with any bytes keeps all parts and the plan for the next Start; otherwise
    // everything is removed.
    for (const auto& p : parts_) someBytes = someBytes || QFileInfo(p->Plan.FileName).size() > 0;
    if (!someBytes) RemoveParts(folder_);
    emit Finished(false, lang::Messages_UpdateNotDownloaded + "\n" + errors_.join('\n'));
    return;
  }
  QString err;
  const bool ready = Join(&err);
  emit Finished(ready, err);
}

bool TUpdateDownload::Join(QString* error) {
  const QString target = ProgramFileName(folder_);
  // A stale program file is removed first, so a failed join cannot leave an older file under the
  // final name.
  QFile::remove(target);
  {
    QFile out(target);
    if (!out.open(QIODevice::WriteOnly)) {
      *error = lang::Messages_UpdateNotWritten.arg(out.errorString());
      return false;
    }
    for (const auto& p : parts_) {
      QFile in(p->Plan.FileName);
      if (!in.open(QIODevice::ReadOnly)) {
        *error = lang::Messages_UpdatePartMissing;
        out.remove();
        RemoveParts(folder_);
        return false;
      }
      while (!in.atEnd()) {
        // Copied in chunks of 1 MiB. An empty read before the end counts as a failure, not as the
        // end of the file.
        const QByteArray chunk = in.read(1 << 20);
        if (chunk.isEmpty() || out.write(chunk) != chunk.size()) {
          *error = lang::Messages_UpdateNotWritten.arg(out.errorString());
          out.remove();
          return false;
        }
      }
    }
    if (!out.flush()) {
      *error = lang::Messages_UpdateNotWritten.arg(out.errorString());
      out.remove();
      return false;
    }
  }
  // The parts are joined: they go whether or not the program passes.
  RemoveParts(folder_);
  // On failure, the joined file is removed and only the reason is kept.
  if (!VerifyProgram(target, source_, error)) {
    QFile::remove(target);
    *error += lang::Messages_UpdateNothingKept;
    return false;
  }
  QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
  return true;
}

}  // namespace zentor
