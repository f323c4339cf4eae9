/*
 * Reads the processor count and the kernel version from Qt and shapes them into the version texts
 * the program shows.
 */
#include "Quill/core/SysInfo.h"

#include <QRegularExpression>
#include <QSysInfo>
#include <QThread>

namespace quill {

int GetCPUCount() {
  // Any answer below 1 is raised to 1.
  const int n = QThread::idealThreadCount();
  return n > 0 ? n : 1;
}

QString MajorMinorOf(const QString& release) {
  static const QRegularExpression re(QStringLiteral("^(\\d+)\\.(\\d+)"));
  const auto m = re.match(release);
  return m.hasMatch() ? m.captured(1) + QLatin1Char('.') + m.captured(2) : QString();
}

QString GetOSVersion() { return MajorMinorOf(QSysInfo::kernelVersion()); }

QString GetOSVersionText() {
  const QString mm = GetOSVersion();
  if (mm.isEmpty()) return {};
  QString platform = QSysInfo::kernelType();
  // Only the first letter is capitalised, so "linux" becomes "Linux".
  if (!platform.isEmpty()) platform[0] = platform[0].toUpper();
  return platform + QStringLiteral(" Version ") + mm + QStringLiteral("\r\n (Build ") +
         QSysInfo::kernelVersion() + QStringLiteral(": ") + QSysInfo::prettyProductName() + QLatin1Char(')');
}

}  // namespace quill
