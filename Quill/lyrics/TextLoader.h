#pragma once
// Reads text files of unknown encoding as UTF-16 LE text with a byte-order
// mark. Files with a mark are taken by their mark; unmarked files are judged
// from a byte sample (UTF-8, UTF-16 without a mark, GBK, Big5 or the ANSI
// code page). GBK and Big5 text is turned into the Chinese script of the
// user's locale: traditional on a Taiwan or Hong Kong system, simplified on a
// PRC or Singapore system.
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>

#include "platform/base/textdetect.h"

namespace quill {

// The detector is the suite's one (platform/base/textdetect.h); the loader
// answers its kinds.
using nv::Big5ToGB;
using nv::DetectEncoding;
using nv::GBToBig5;
using nv::IsBig5ToGBMode;
using nv::IsGBToBig5Mode;
using nv::IsNearlySame;
using nv::kDetectSampleSize;
using nv::ResolveGbkOrBig5;
using nv::tkAnsi;
using nv::tkBig5;
using nv::tkBinary;
using nv::tkGbk;
using nv::tkUtf16BE;
using nv::tkUtf16LE;
using nv::tkUtf32;
using nv::tkUtf8;
using nv::TTextKind;

// Text files larger than this are refused with a message.
inline constexpr qint64 kMaxTextFileSize = 16 * 1024 * 1024;

// Strict-free conversions through the code pages (bad bytes become U+FFFD,
// missing characters "?").
QString CodePageToWide(const QByteArray& bytes, int codePage);
QByteArray WideToCodePage(const QString& text, int codePage);

// Converts the bytes of a whole unmarked text as DetectEncoding judges its
// first kDetectSampleSize bytes: target gets FF FE and UTF-16 LE text, or the
// bytes unchanged for tkBinary. Answers the kind, or -1 with *error.
int ConvertDetectedToUnicode(const QByteArray& bytes, QByteArray& target, bool backConversion,
                             QString* error = nullptr);
// The same for a whole file content, honouring its byte-order mark first.
// With detect false an unmarked text is copied unchanged (tkAnsi).
int ConvertTextToUnicode(const QByteArray& bytes, QByteArray& target, bool detect, bool backConversion,
                         QString* error = nullptr);
// Reads the file (at most kMaxTextFileSize bytes) and converts it as above.
// Answers the kind, or -1 with *error when the file cannot be read.
int LoadTextAsUnicode(const QString& fileName, QByteArray& target, bool detect, bool backConversion,
                      QString* error = nullptr);

// The text of a loader result: marked UTF-16 LE, anything else as ANSI.
QString LoadedText(const QByteArray& loaded);
// Splits text into lines at CR LF, CR or LF; a final line break adds no line.
QStringList SplitTextLines(const QString& text);

}  // namespace quill
