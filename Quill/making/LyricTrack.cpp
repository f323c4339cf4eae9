#include "Quill/making/LyricTrack.h"

#include <QPainter>
#include <algorithm>

#include "Quill/making/OutputOverlays.h"

namespace quill {

std::vector<TLyricItem> ReadLyricItems(const std::vector<TMyRec>& music, bool toSimplified,
                                       QStringList* reports) {
  std::vector<TLyricItem> items;
  items.reserve(music.size());
  for (const TMyRec& r : music) {
    TLyricItem item;
    QString error;
    item.Timeline = SetLRC(&r, toSimplified, nullptr, &error);
    if (!error.isEmpty() && reports) reports->append(error);
    item.LrcTextProperty = r.LrcTextProperty;
    item.MusicDuration = r.MusicDuration;
    items.push_back(std::move(item));
  }
  return items;
}

void TLyricTrack::SetUp(std::vector<TLyricItem> items, const TLrcStyle& style) {
  items_ = std::move(items);
  hasLines_ = std::any_of(items_.begin(), items_.end(),
                          [](const TLyricItem& i) { return i.Timeline.LyricCount() > 0; });
  style_ = style;
  ksc_ = TKscStyle();
  current_ = TLyricBoard::TSnapshot();
  cursor_ = 0;
  fade_ = 0;
  line_ = TLyricLineImage();
  lineIndex_ = -1;
  allAudioDuration_ = 0;
  if (items_.empty()) {
    board_.SetStyle(style_);
    board_.Publish(TLyricTimeline(), 0);
    return;
  }
  MusicChanged(0, false, 0);
}

void TLyricTrack::MusicChanged(int item, bool rewound, int64_t musicStart) {
  if (item < 0 || size_t(item) >= items_.size()) return;
  const TLyricItem& it = items_[size_t(item)];
  if (!rewound) {
    allAudioDuration_ += it.MusicDuration;
    SetLrcProperty(it.LrcTextProperty, style_, ksc_);
    board_.SetStyle(style_);
  }
  // Published last: a reader that sees the new timeline sees its style too.
  board_.Publish(it.Timeline, musicStart);
}

bool TLyricTrack::Draw(QImage& frame, int64_t pts, int64_t origin, bool inTrailer) {
  const int64_t musicTime = pts - origin;
  {
    // The sound runs ahead of the pictures: the next song's lines take over
    // only from the frame at which that song starts.
    TLyricBoard::TSnapshot next = board_.Snapshot();
    if (next.Generation != current_.Generation && musicTime >= next.MusicStart) {
      current_ = std::move(next);
      cursor_ = 0;
      fade_ = 0;
    }
  }
  const TLyricTimeline& tl = current_.Timeline;
  const int count = tl.LyricCount();
  if (count <= 0 || inTrailer) return false;
  // Time within the song now playing; negative before it starts.
  const int64_t clock = musicTime - current_.MusicStart;
  const int c = std::clamp(cursor_, 0, count - 1);
  if (tl.LyricTimes[c] >= clock) return false;  // the line has not started
  const QString& text = tl.LyricTexts[c];
  if (c + 1 == count) {
    // The end marker (or a last line with text, drawn as it stands).
    if (text.isEmpty()) return false;
    DrawLine(frame, c);
    return true;
  }
  if (clock < tl.LyricTimes[c + 1]) {
    if (text.isEmpty()) return false;
    fade_ = std::min(fade_ + 10, 255);
    DrawLine(frame, c);
    return true;
  }
  // The next line is due: it starts faded out with the next frame.
  cursor_ = c + 1;
  fade_ = 0;
  return false;
}

void TLyricTrack::DrawLine(QImage& frame, int index) {
  if (index != lineIndex_ || current_.Generation != lineGeneration_ || frame.size() != lineSize_) {
    line_ = TLyricLineImage(current_.Timeline.LyricTexts[index], frame.width(), frame.height(),
                            LyricLineStyle(current_.Style));
    lineIndex_ = index;
    lineGeneration_ = current_.Generation;
    lineSize_ = frame.size();
  }
  QPainter p(&frame);
  line_.Draw(p, fade_);
}

}  // namespace quill
