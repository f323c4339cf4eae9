#pragma once
// Text fixtures for the lyrics tests, made here: Chinese text through the
// code pages (iconv), UTF-16 through Qt, files in a temporary folder.
#include <QByteArray>
#include <QFile>
#include <QString>
#include <QStringEncoder>
#include <cstdlib>

#include "platform/base/codepage.h"

namespace lyrics_test {

inline QByteArray Gbk(const char* utf8) {
  return nv::EncodeCodePage(QString::fromUtf8(utf8), nv::kCodePageGbk);
}
inline QByteArray Big5(const char* utf8) {
  return nv::EncodeCodePage(QString::fromUtf8(utf8), nv::kCodePageBig5);
}
inline QByteArray Utf16(const QString& text, bool bigEndian) {
  QStringEncoder enc(bigEndian ? QStringEncoder::Utf16BE : QStringEncoder::Utf16LE);
  return QByteArray(enc(text));
}

inline bool WriteBytes(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Sets LC_ALL for the life of the object (the script conversion mode and
// the ANSI code page follow it).
class ScopedLocale {
 public:
  explicit ScopedLocale(const char* locale)
      : had_(std::getenv("LC_ALL") != nullptr), old_(qgetenv("LC_ALL")) {
    qputenv("LC_ALL", locale);
  }
  ~ScopedLocale() {
    if (had_) qputenv("LC_ALL", old_);
    else qunsetenv("LC_ALL");
  }

 private:
  bool had_;
  QByteArray old_;
};

}  // namespace lyrics_test
