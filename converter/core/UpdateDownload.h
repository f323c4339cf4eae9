#pragma once
// The multi-part download of an update program, without a window: every
// part is one ranged request (all at once, on the calling thread's event
// loop), written to its part file. The plan of the parts (size, part count,
// digest) is kept beside them: a later download of the same plan with every
// part file present resumes them, any other plan starts afresh without the
// old parts. When all parts came whole, they are joined into the program
// file, which is kept only when its size and SHA-256 are the announced ones
// and it is a program for this system.
#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <memory>

#include "converter/core/OnlineServices.h"

namespace zentor {

struct TUpdateSource {
  QUrl Url;
  qint64 Size = 0;
  int ThreadCount = 5;
  QByteArray Sha256;  // 32 bytes
};

class TUpdateDownload : public QObject {
  Q_OBJECT
 public:
  // folder: the update folder (made when missing, private to the user).
  TUpdateDownload(const TUpdateSource& source, const QString& folder, QObject* parent = nullptr);
  ~TUpdateDownload() override;

  static QString ProgramFileName(const QString& folder);
  // The plan the part files of the folder were written for.
  static QString PlanFileName(const QString& folder);
  // Removes the part files of the folder and their plan.
  static void RemoveParts(const QString& folder);
  // True when the program file is there with the announced size and digest.
  static bool VerifyProgram(const QString& file, const TUpdateSource& source, QString* error = nullptr);

  void SetProxy(const nv::net::TProxySetting& proxy);
  void SetTimeout(int ms) { timeoutMs_ = ms; }

  // The program file is already there and verified: nothing to download.
  bool AlreadyComplete() const;
  // Starts every part; false (with Finished not emitted) when the plan or
  // the folder is not possible, with *error.
  bool Start(QString* error = nullptr);
  // Ends every request; the part files and their plan stay for a later resume.
  void Cancel();

  bool Resuming() const { return resuming_; }
  bool Cancelled() const { return cancelled_; }
  // Bytes of the program on disk or received in this run.
  qint64 Received() const;
  QList<TDownloadPart> Plan() const { return plan_; }

 signals:
  // Once, after the last part ended (not after a cancel): ready when the
  // verified program file is in the folder; else message says why and
  // nothing of a bad program is kept. The parts stay only when a part
  // failed and the others hold bytes to resume.
  void Finished(bool ready, const QString& message);

 private:
  struct Part;
  void PartDone(int index, bool ok, const QString& error);
  bool Join(QString* error);
  TUpdateSource source_;
  QString folder_;
  QList<TDownloadPart> plan_;
  std::vector<std::unique_ptr<Part>> parts_;
  nv::net::THttpClient* http_;
  int timeoutMs_ = 30000;
  int finished_ = 0;
  bool resuming_ = false, cancelled_ = false, running_ = false;
  QStringList errors_;
};

}  // namespace zentor
