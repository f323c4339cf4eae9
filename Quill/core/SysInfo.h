#pragma once
// The processor count and the system version texts.
#include <QString>

namespace quill {

// Number of processors; 1 when it cannot be told.
int GetCPUCount();
// Major "." minor of the running system's kernel ("6.1"); empty when unknown.
QString GetOSVersion();
// Platform name, " Version ", major.minor, CR LF, " (Build ", the full kernel
// release, ": ", the distribution's name, ")"; empty when unknown.
QString GetOSVersionText();

// Splits a release text such as "6.1.0-13-amd64" into "6.1" (empty when it
// does not start with two numbers).
QString MajorMinorOf(const QString& release);

}  // namespace quill
