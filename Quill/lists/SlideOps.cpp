/*
 * Builds and measures the records of the picture and music lists. SlideFromFile, BuildSlideRec and
 * BuildMusicRec make records, the last two taking a fresh identifier from the shared counter.
 * GetPictruePara and GetMusicPara total a list into TListTotals and, when a TPicPram is given,
 * fill one row per item followed by an "END" row. AutoChangeVideoDuration needs those totals from
 * both functions; it stretches or shrinks picture timings in 0.2 s steps so the slides fit the
 * music. The remaining helpers find missing files, test sizes and descriptions, and format
 * microsecond lengths.
 */
#include "Quill/lists/SlideOps.h"

#include <QFileInfo>
#include <limits>

#include "platform/base/format.h"
#include "platform/base/random.h"

namespace quill {

namespace {
constexpr int64_t kStep = 200000;  // the fitting step, 0.2 s

// Empty or non-decimal text gives 0, and surrounding spaces are ignored: " 12 " gives 12.
int DecimalOrZero(const QString& s) {
  bool ok = false;
  const int v = s.trimmed().toInt(&ok, 10);
  return ok ? v : 0;
}

// A null record counts as no picture.
bool IsPicture(const TMyRec* r) { return r && !r->isVideo; }
}  // namespace

// "1920*1080" gives 1920 and 1080, "x*1080" gives 0 and 1080, and text without '*' gives 0 and 0.
void ParseSizeText(const QString& text, int32_t* w, int32_t* h) {
  const int star = text.indexOf(QLatin1Char('*'));
  *w = star < 0 ? 0 : DecimalOrZero(text.left(star));
  *h = star < 0 ? 0 : DecimalOrZero(text.mid(star + 1));
}

TMyRec SlideFromFile(const QString& file, const QString& sizeText) {
  TMyRec r;
  r.Text = QFileInfo(file).fileName();
  r.ImageIndex = 4;
  r.Id = QString::fromLatin1(kPictureIdPrefix);
  r.OriginalImageFileName = r.ImageFileName = file;
  ParseSizeText(sizeText, &r.ImageSizeW, &r.ImageSizeH);
  r.CutImageMode = -1;
  return r;
}

namespace {
// What both builders take from d: kind, name, icon, files and a new identifier.
TMyRec RecordHead(const TMyRec& d, TIdCounter& ids, TMyValueType type) {
  TMyRec r;
  r.ValueType = type;
  r.Text = d.Text;
  r.ImageIndex = d.ImageIndex;
  r.Id = ids.Next();
  r.OriginalImageFileName = d.OriginalImageFileName;
  r.ImageFileName = d.ImageFileName;
  return r;
}
}  // namespace

TMyRec BuildSlideRec(const TMyRec& d, TIdCounter& ids, int tmpl, int picturesBefore,
                     nv::RandomGenerator& rng) {
  // The template is applied first, so the size, video and cut fields copied from d below replace
  // anything it set in them.
  TMyRec r = RecordHead(d, ids, TMyValueType::vtNone);
  ApplyNewSlideTemplate(r, tmpl, picturesBefore, rng);
  r.ImageSizeW = d.ImageSizeW;
  r.ImageSizeH = d.ImageSizeH;
  r.ImageFormat = d.ImageFormat;
  r.VideoShowLogo = true;
  r.isVideo = d.isVideo;
  if (d.isVideo) {
    r.VideoFrameRate = d.VideoFrameRate;
    r.PictureDelay = d.PictureDelay;
    r.TransitionDelay = d.TransitionDelay;
    r.hasAudio = d.hasAudio;
    r.keepAudio = d.keepAudio;
    r.Volume = d.Volume;
    r.Volume0 = d.Volume0;
    r.AspectRatio = d.AspectRatio;
    r.VideoAudioDuration = d.VideoAudioDuration;
    r.VideoAudioChannels = d.VideoAudioChannels;
  }
  r.CutImageMode = d.CutImageMode;
  r.CutX = d.CutX;
  r.CutY = d.CutY;
  r.CutWidth = d.CutWidth;
  r.CutHeight = d.CutHeight;
  return r;
}

TMyRec BuildMusicRec(const TMyRec& d, TIdCounter& ids) {
  TMyRec r = RecordHead(d, ids, TMyValueType::vtButton);
  // Music items get fixed timings of 3 s and 1 s, in the same microsecond units as kStep.
  r.PictureDelay = 3000000;
  r.TransitionDelay = 1000000;
  r.MusicDuration = d.MusicDuration;
  r.MusicFormat = d.MusicFormat;
  r.LrcFileName = d.LrcFileName;
  r.LrcTextProperty = d.LrcTextProperty;
  r.LrcFrameWidth = d.LrcFrameWidth;
  return r;
}

// Every total is reset first. VideoDuration sums all slides, while VDuration sums only video
// clips. MakingFrameRate comes from the first clip and stays 0 when there is none. The return
// value is the row count.
int GetPictruePara(const TRecPtrs& slides, TListTotals& t, TPicPram* pram) {
  t.ImageWidth = t.ImageHeight = 0;
  t.VideoSoundKept = false;
  t.MakingFrameRate = 0;
  t.KeptSoundCount = t.AudioPauseCount = 0;
  t.VideoDuration = t.VDuration = 0;
  t.AddVideoCount = 0;
  bool firstVideo = true;
  int row = 0;
  for (const TMyRec* r : slides) {
    if (r->isVideo) {
      ++t.AddVideoCount;
      if (firstVideo) t.MakingFrameRate = r->VideoFrameRate;
      firstVideo = false;
      t.VDuration += r->PictureDelay + r->TransitionDelay;
      if (r->hasAudio && r->keepAudio) {
        t.VideoSoundKept = true;
        ++t.KeptSoundCount;
      }
    }
    if (r->AudioPaused) ++t.AudioPauseCount;
    // The first landscape slide gives the reference size.
    if (t.ImageWidth == 0 && t.ImageHeight == 0 && r->ImageSizeH < r->ImageSizeW) {
      t.ImageWidth = r->ImageSizeW;
      t.ImageHeight = r->ImageSizeH;
    }
    if (pram) {
      pram->SetCell(TPicPram::colSlideFile, row, r->ImageFileName);
      pram->SetCell(TPicPram::colTransitionID, row, QString::number(r->TransitionID));
      pram->SetCell(TPicPram::colTransitionDelay, row, QString::number(r->TransitionDelay));
      pram->SetCell(TPicPram::colPictureDelay, row, QString::number(r->PictureDelay));
      pram->SetCell(TPicPram::colPushPullLen, row, QString::number(r->PushPullLen));
      pram->SetCell(TPicPram::colLenDirection, row, QString::number(r->LenDirection));
    }
    t.VideoDuration += r->PictureDelay + r->TransitionDelay;
    ++row;
  }
  if (pram) pram->SetCell(TPicPram::colSlideFile, row, QStringLiteral("END"));
  // With no landscape slide the last slide's size is used; an empty list leaves 0 by 0.
  if (t.ImageWidth == 0 && t.ImageHeight == 0 && !slides.isEmpty()) {
    t.ImageWidth = slides.last()->ImageSizeW;
    t.ImageHeight = slides.last()->ImageSizeH;
  }
  t.PicCount = row;
  return row;
}

int GetMusicPara(const TRecPtrs& music, TListTotals& t, TPicPram* pram, QStringList* files) {
  t.AudioDuration = 0;
  if (files) files->clear();
  int row = 0;
  for (const TMyRec* r : music) {
    t.AudioDuration += r->MusicDuration;
    if (pram) {
      pram->SetCell(TPicPram::colMusicFile, row, r->ImageFileName);
      pram->SetCell(TPicPram::colMusicDuration, row, QString::number(r->MusicDuration));
      pram->SetCell(TPicPram::colLrcTextProperty, row, r->LrcTextProperty);
    }
    if (files) files->append(r->ImageFileName);
    ++row;
  }
  // The terminator row sits at the index equal to the item count.
  if (pram) pram->SetCell(TPicPram::colMusicFile, row, QStringLiteral("END"));
  t.MusicCount = row;
  return row;
}

bool AutoChangeVideoDuration(const TRecPtrs& slides, TListTotals& t, bool add) {
  int pictures = 0;
  for (const TMyRec* r : slides) pictures += IsPicture(r) ? 1 : 0;
  if (add) {
    // Music that is no longer than the slides needs no change, and that counts as success.
    if (t.AudioDuration <= t.VideoDuration) return true;
    if (pictures == 0) return false;
    // Every picture gains a step per pass until the slides cover the music. For example, music of
    // 10.5 s, slides of 10 s and two pictures: after one pass the slides are 10.4 s; in the next
    // pass the first picture brings them to 10.6 s and the second is skipped.
    while (t.AudioDuration > t.VideoDuration) {
      for (TMyRec* r : slides) {
        if (!IsPicture(r) || t.AudioDuration <= t.VideoDuration) continue;
        r->PictureDelay += kStep;
        t.VideoDuration += kStep;
      }
    }
    return true;
  }
  // Shrinking is refused when the music is no longer than the video clips, or when two steps per
  // picture would not fit. For example, clips of 5 s and 10 pictures need 9 s, so music of 8 s is
  // refused.
  if (t.AudioDuration <= t.VDuration || t.VDuration + int64_t(pictures) * 2 * kStep > t.AudioDuration)
    return false;
  // Display times first, then transitions, never below one step each.
  auto shorten = [&](int64_t TMyRec::*field) {
    bool changed = true;
    // changed stops the loop once no picture has a field longer than one step left to cut.
    while (t.AudioDuration < t.VideoDuration && changed) {
      changed = false;
      for (TMyRec* r : slides) {
        if (!IsPicture(r) || t.AudioDuration >= t.VideoDuration) continue;
        if (r->*field > kStep) {
          r->*field -= kStep;
          t.VideoDuration -= kStep;
          changed = true;
        }
      }
    }
  };
  shorten(&TMyRec::PictureDelay);
  // Transitions are cut only if display times alone could not bring the total down to the music.
  if (t.AudioDuration < t.VideoDuration) shorten(&TMyRec::TransitionDelay);
  t.VideoDuration += kStep;
  return true;
}

QList<int> MissingSlides(const TRecPtrs& slides, QList<int>* repairs) {
  QList<int> gone;
  for (int i = 0; i < slides.size(); ++i) {
    const TMyRec* r = slides[i];
    if (QFileInfo::exists(r->ImageFileName)) continue;
    // A record whose working file is gone but whose original still exists goes to repairs instead
    // of the missing list.
    if (r->ImageFileName != r->OriginalImageFileName && QFileInfo::exists(r->OriginalImageFileName)) {
      if (repairs) repairs->append(i);
      continue;
    }
    gone.append(i);
  }
  return gone;
}

QList<int> MissingMusic(const TRecPtrs& music) {
  QList<int> gone;
  for (int i = 0; i < music.size(); ++i)
    if (!QFileInfo::exists(music[i]->ImageFileName)) gone.append(i);
  return gone;
}

bool HasSlideSmallerThan(const TRecPtrs& slides, int w, int h) {
  for (const TMyRec* r : slides)
    if (r->ImageSizeW < w && r->ImageSizeH < h) return true;
  return false;
}

bool CheckDescription(const TRecPtrs& slides) {
  for (const TMyRec* r : slides)
    if (!r->VideoAddTexts.isEmpty()) return true;
  return false;
}

QString SlideDescription(const TMyRec& r) {
  static const QString head = QStringLiteral("|%|1&");
  const int p = r.VideoAddTexts.indexOf(head);
  if (p < 0) return {};
  const int from = p + head.size();
  const int end = r.VideoAddTexts.indexOf(QStringLiteral("|&|"), from);
  // For "|%|1&Hello|&|more" the result is "Hello". Without the closing "|&|", everything after the
  // head is returned.
  return end < 0 ? r.VideoAddTexts.mid(from) : r.VideoAddTexts.mid(from, end - from);
}

QString DurationClock(int64_t us) {
  const int64_t s = std::max<int64_t>(0, us) / 1000000;
  // Negative lengths show as zero and hours do not wrap: 3725 s gives "01:02:05" and 90000 s gives
  // "25:00:00".
  return nv::Format(QStringLiteral("%.2d:%.2d:%.2d"), s / 3600, s / 60 % 60, s % 60);
}

QString DurationWords(int64_t us) {
  // The smallest int64_t value marks an unknown length.
  if (us == std::numeric_limits<int64_t>::min()) return QStringLiteral("N/A");
  us = std::max<int64_t>(0, us);
  const int64_t s = us / 1000000;
  // Tenths are truncated, not rounded: 61970000 us gives s = 61 and tenths = 9, shown in the
  // minutes form as 1 and 1.9.
  const int64_t tenths = us % 1000000 * 10 / 1000000;
  // One hour or more uses the hours, minutes and seconds parts; under a minute uses seconds alone;
  // anything else uses minutes and seconds.
  if (s >= 3600)
    return nv::Format(QStringLiteral("%d 时 %d 分 %d.%.1d 秒"), s / 3600, s / 60 % 60, s % 60, tenths);
  if (s < 60) return nv::Format(QStringLiteral("%d.%.1d 秒"), s, tenths);
  return nv::Format(QStringLiteral("%d 分 %d.%.1d 秒"), s / 60, s % 60, tenths);
}

}  // namespace quill
