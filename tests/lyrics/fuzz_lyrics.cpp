// Any bytes must load as text and parse as lyrics without harm; the timeline
// must come out ordered, never negative, with an empty end marker.
#include <cstdint>
#include <cstdlib>

#include "Quill/lyrics/Lyrics.h"
#include "Quill/lyrics/TextLoader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
  QByteArray loaded;
  const int kind = quill::ConvertTextToUnicode(bytes, loaded, true, true);
  if (kind < quill::tkAnsi || kind > quill::tkBig5) std::abort();
  const QStringList lines = quill::SplitTextLines(quill::LoadedText(loaded));

  const int64_t duration = size > 0 ? int64_t(data[0]) * 1000000 : 0;
  const int64_t delay = size > 1 ? (int64_t(data[1]) - 128) * 100000 : 0;
  const quill::TLyricTimeline tl = quill::BuildLyricTimeline(lines, duration, delay);
  if (tl.LyricTexts.size() != tl.LyricTimes.size()) std::abort();
  for (int i = 0; i < tl.LyricCount(); ++i) {
    if (tl.LyricTimes[i] < 0 || (i > 0 && tl.LyricTimes[i] < tl.LyricTimes[i - 1])) std::abort();
  }
  if (tl.LyricCount() > 0 && !tl.LyricTexts.back().isEmpty()) std::abort();

  quill::TLrcStyle lrc;
  quill::TKscStyle ksc;
  for (const QString& l : lines) quill::SetLrcProperty(l, lrc, ksc);
  quill::TLrcStyle back;
  quill::SetLrcProperty(quill::LrcPropertyString(lrc), back, ksc);
  if (quill::LrcPropertyString(back) != quill::LrcPropertyString(lrc)) std::abort();
  return 0;
}
