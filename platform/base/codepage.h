#pragma once
// Code pages 936 (GBK) and 950 (Big5) to and from UTF-16 through iconv, the
// ANSI code page of this system, and the simplified/traditional Chinese
// mapping through OpenCC.
#include <QByteArray>
#include <QString>

namespace nv {

constexpr int kCodePageGbk = 936;
constexpr int kCodePageBig5 = 950;
constexpr int kCodePageUtf8 = 65001;

// Strict conversions. On bytes that do not decode (or characters the code
// page lacks) *ok is false and *error names the offset; the result still
// holds everything, with U+FFFD (decoding) or "?" (encoding) in the bad places.
// Supported: 936, 950 and 65001; any other code page fails with a message.
QString DecodeCodePage(const QByteArray& bytes, int codePage, bool* ok = nullptr, QString* error = nullptr);
QByteArray EncodeCodePage(const QString& text, int codePage, bool* ok = nullptr, QString* error = nullptr);

// 936, or 950 when the locale (LC_ALL, LC_CTYPE, LANG) is zh_TW or zh_HK.
int AnsiCodePage();
// Overrides the choice above for this process (0 restores it).
void SetAnsiCodePage(int codePage);
// Lenient ANSI conversions for texts that must always come out.
QString DecodeAnsi(const QByteArray& bytes);
QByteArray EncodeAnsi(const QString& text);

// The iconv name of the text encoding that a Windows font character set
// (the Encoding field of an SSA/ASS style) stands for; "" for the sets that
// name none (DEFAULT, SYMBOL, OEM: the system's own) and unknown numbers.
QString CharsetEncodingName(int charset);

// Chinese script mapping. On failure (configuration missing) the text comes
// back unchanged with *ok false and the reason in *error.
QString SimplifiedToTraditional(const QString& text, bool* ok = nullptr, QString* error = nullptr);
QString TraditionalToSimplified(const QString& text, bool* ok = nullptr, QString* error = nullptr);

}  // namespace nv
