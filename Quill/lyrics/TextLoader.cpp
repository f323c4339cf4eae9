/*
 * Loads a text file up to kMaxTextFileSize bytes and turns it into a buffer of UTF-16 LE text that
 * starts with FF FE. A file with a byte-order mark is taken by that mark. An unmarked file is
 * either copied unchanged or judged by the detector from a sample. LoadedText turns such a buffer
 * back into a QString, and SplitTextLines breaks that into lines. Raw copies, including tkBinary,
 * carry no mark, so LoadedText decodes them as ANSI.
 */
#include "Quill/lyrics/TextLoader.h"

#include <QFile>
#include <algorithm>
#include <limits>

#include "Quill/core/Languages.h"
#include "platform/base/codepage.h"
#include "platform/base/regularfile.h"

namespace quill {

namespace {

// Every converted buffer starts with this mark, and LoadedText tells a converted buffer from a raw
// copy by it.
const QByteArray kUnicodeMark("\xFF\xFE", 2);

void AppendUtf16(QByteArray& target, const QString& text) {
  // Appends two bytes per UTF-16 code unit, as the string holds them in memory.
  target.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
}

// Each byte pair swapped; an odd last byte has no partner and is dropped.
void AppendSwapped(QByteArray& target, const char* p, qsizetype n) {
  const qsizetype at = target.size();
  // For example, n = 5 grows the target by 4; the loop runs for i = 0 and 2, and p[4] is dropped.
  target.resize(at + n / 2 * 2);
  char* out = target.data() + at;
  for (qsizetype i = 0; i + 1 < n; i += 2) {
    out[i] = p[i + 1];
    out[i + 1] = p[i];
  }
}

}  // namespace

QString CodePageToWide(const QByteArray& bytes, int codePage) { return nv::DecodeCodePage(bytes, codePage); }

QByteArray WideToCodePage(const QString& text, int codePage) { return nv::EncodeCodePage(text, codePage); }

int ConvertDetectedToUnicode(const QByteArray& bytes, QByteArray& target, bool backConversion,
                             QString* error) {
  // Only the first kDetectSampleSize bytes decide the kind, and then the whole input is converted
  // as that kind.
  const int kind = DetectEncoding(bytes.left(kDetectSampleSize), backConversion);
  target.clear();
  if (kind == tkBinary) {
    target = bytes;
    return kind;
  }
  if (kind == tkUtf32) {
    if (error) *error = QStringLiteral("Sorry, UTF-32 not support yet.");
    return -1;
  }
  // Each kind below gets the mark first and its text appended after it.
  target = kUnicodeMark;
  switch (kind) {
    case tkUtf8: AppendUtf16(target, QString::fromUtf8(bytes)); break;
    // An odd last byte is dropped, so the buffer holds whole code units.
    case tkUtf16LE: target.append(bytes.left(bytes.size() / 2 * 2)); break;
    case tkUtf16BE: AppendSwapped(target, bytes.constData(), bytes.size()); break;
    case tkGbk: {
      // Decoded by the code page the bytes are in, then mapped in Unicode so
      // that characters Big5 lacks are not lost on the way.
      QString text = CodePageToWide(bytes, nv::kCodePageGbk);
      if (IsGBToBig5Mode()) text = nv::SimplifiedToTraditional(text);
      AppendUtf16(target, text);
      break;
    }
    case tkBig5: {
      QString text = CodePageToWide(bytes, nv::kCodePageBig5);
      if (IsBig5ToGBMode()) text = nv::TraditionalToSimplified(text);
      AppendUtf16(target, text);
      break;
    }
    // Any other kind, ANSI included, is decoded with the ANSI code page.
    default: AppendUtf16(target, nv::DecodeAnsi(bytes)); break;
  }
  return kind;
}

int ConvertTextToUnicode(const QByteArray& bytes, QByteArray& target, bool detect, bool backConversion,
                         QString* error) {
  target.clear();
  // Empty input leaves target empty and reports ANSI.
  if (bytes.isEmpty()) return tkAnsi;
  if (bytes.startsWith("\xEF\xBB\xBF")) {
    target = kUnicodeMark;
    // Skips the three-byte UTF-8 mark; the result carries the FF FE mark instead.
    AppendUtf16(target, QString::fromUtf8(bytes.constData() + 3, bytes.size() - 3));
    return tkUtf8;
  }
  if (bytes.startsWith(kUnicodeMark)) {
    // Already in the target form, so it is copied whole.
    target = bytes;
    return tkUtf16LE;
  }
  if (bytes.startsWith("\xFE\xFF")) {
    target = kUnicodeMark;
    // Both mark bytes are skipped and the rest is swapped into little-endian order.
    AppendSwapped(target, bytes.constData() + 2, bytes.size() - 2);
    return tkUtf16BE;
  }
  if (!detect) {
    target = bytes;
    return tkAnsi;
  }
  return ConvertDetectedToUnicode(bytes, target, backConversion, error);
}

int LoadTextAsUnicode(const QString& fileName, QByteArray& target, bool detect, bool backConversion,
                      QString* error) {
  target.clear();
  QFile f;
  // A device or FIFO is never read: it could not end, or would block.
  const nv::TRegularFile opened = nv::OpenRegularFile(f, fileName, std::numeric_limits<qint64>::max());
  if (opened != nv::TRegularFile::Opened) {
    if (error) *error = lang::Messages_TextCannotOpen.arg(fileName, FileProblem(opened));
    return -1;
  }
  auto tooLarge = [&](qint64 size) {
    if (error)
      *error =
          lang::Messages_TextTooLarge.arg(fileName, QString::number(size), QString::number(kMaxTextFileSize));
    return -1;
  };
  // The file is refused before reading when its reported size already passes the cap.
  if (f.size() > kMaxTextFileSize) return tooLarge(f.size());
  // Read one byte past the cap: the file may have grown since it was
  // measured, or be a device that has no size.
  const QByteArray bytes = nv::ReadUpTo(f, kMaxTextFileSize + 1);
  if (bytes.size() > kMaxTextFileSize) return tooLarge(bytes.size());
  // Checked after the size test, so an oversized read is reported by its size.
  if (f.error() != QFileDevice::NoError) {
    if (error) *error = lang::Messages_TextCannotRead.arg(fileName, f.errorString());
    return -1;
  }
  return ConvertTextToUnicode(bytes, target, detect, backConversion, error);
}

QString LoadedText(const QByteArray& loaded) {
  if (loaded.startsWith(kUnicodeMark))
    return QString(reinterpret_cast<const QChar*>(loaded.constData() + 2), (loaded.size() - 2) / 2);
  return nv::DecodeAnsi(loaded);
}

QStringList SplitTextLines(const QString& text) {
  QStringList lines;
  qsizetype start = 0;
  for (qsizetype i = 0; i < text.size(); ++i) {
    const QChar c = text.at(i);
    if (c != u'\r' && c != u'\n') continue;
    lines << text.mid(start, i - start);
    // CR LF counts as one break, because i steps over the LF. For example, "a\r\nb" gives "a" and
    // "b", while "a\n\nb" gives "a", "" and "b".
    if (c == u'\r' && i + 1 < text.size() && text.at(i + 1) == u'\n') ++i;
    start = i + 1;
  }
  // Text after the last break becomes the last line. A final break adds nothing, and empty text
  // gives an empty list.
  if (start < text.size()) lines << text.mid(start);
  return lines;
}

}  // namespace quill
