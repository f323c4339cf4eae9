/*
 * Applies the rows of the template table to picture slides: to one new slide as it is added, or to
 * every picture slide by the template command. It also maps template numbers to menu items. Both
 * paths go through SetMotionAndTransition, which draws the motion before the transition from the
 * caller's generator. That order of draws fixes what a given seed yields. Durations become
 * microseconds rounded to the nearest one.
 */
#include "Quill/lists/Templates.h"

#include <algorithm>

#include "platform/base/random.h"

namespace quill {

namespace {

// Menu item number N of menuTemplateN for each template number.
const int kMenuItemOfTag[kTemplateCount] = {0, 1, 4, 7, 2, 3, 5, 8, 9, 10, 11, 12, 6, 13};

// Rounds to the nearest microsecond for non-negative seconds: 1.6 s gives 1600000.5, truncated to
// 1600000.
int64_t Micro(double seconds) { return int64_t(seconds * 1000000 + 0.5); }

// The motion, then the transition: the order of the draws.
void SetMotionAndTransition(TMyRec& r, const TTemplateRow& t, bool keepDirection, int counter,
                            nv::RandomGenerator& rng) {
  // Static clears the push-pull length and keeps the direction only when keepDirection. Random
  // takes rng.Random(3) + 1 as length, with direction Random(8) + 1 for length 3 and Random(9)
  // otherwise. PullPush takes length Random(2) + 1 and direction Random(4).
  switch (t.motion) {
    case TMotion::Static:
      r.PushPullLen = 0;
      if (!keepDirection) r.LenDirection = 0;
      break;
    case TMotion::Random:
      r.PushPullLen = uint8_t(rng.Random(3) + 1);
      r.LenDirection = uint8_t(r.PushPullLen == 3 ? rng.Random(8) + 1 : rng.Random(9));
      break;
    case TMotion::PullPush:
      r.PushPullLen = uint8_t(rng.Random(2) + 1);
      r.LenDirection = uint8_t(rng.Random(4));
      break;
  }
  switch (t.pick) {
    case TPick::Random: r.TransitionID = rng.Random(177) + 1; break;
    case TPick::OneOf: r.TransitionID = t.transitions[rng.Random(t.transitionCount)]; break;
    // InTurn cycles by the picture-slide counter: with {144, 145}, counter 2 gives 144 again; a
    // negative counter counts as 0.
    case TPick::InTurn: r.TransitionID = t.transitions[std::max(0, counter) % t.transitionCount]; break;
  }
}

}  // namespace

const QList<int>& TemplateMenuOrder() {
  static const QList<int> order = {0, 13, -1, 1, 4, 5, 2, 6, 12, 3, 7, 8, 9, 10, 11};
  return order;
}

// Tags outside the table give -1 instead of reading past kMenuItemOfTag.
int TemplateMenuItem(int tag) { return tag >= 0 && tag < kTemplateCount ? kMenuItemOfTag[tag] : -1; }

void ApplyNewSlideTemplate(TMyRec& r, int tmpl, int picturesBefore, nv::RandomGenerator& rng) {
  if (tmpl < 0 || tmpl >= kTemplateCount) return;
  const TTemplateRow& t = kTemplates[tmpl];
  SetMotionAndTransition(r, t, false, picturesBefore, rng);
  r.PictureDelay = Micro(t.picture);
  r.TransitionDelay = Micro(t.transition);
}

bool ApplyTemplateToSlides(const QList<TMyRec*>& slides, int tmpl, nv::RandomGenerator& rng,
                           double* pictureUs, double* transitionUs) {
  if (tmpl < 0 || tmpl >= kTemplateCount) return false;
  const TTemplateRow& t = kTemplates[tmpl];
  // Advances only on picture slides, so video slides in between do not break an InTurn cycle.
  int counter = 0;  // picture slides visited
  for (TMyRec* r : slides) {
    if (!r || r->isVideo) continue;
    // Only template 0 among the still templates resets the direction; the others keep it.
    SetMotionAndTransition(*r, t, tmpl != 0, counter++, rng);
    r->PictureDelay = Micro(t.commandPicture);
    r->TransitionDelay = Micro(t.transition);
  }
  // The reported defaults are the same rounded microsecond values written to the slides.
  if (pictureUs) *pictureUs = double(Micro(t.commandPicture));
  if (transitionUs) *transitionUs = double(Micro(t.transition));
  return true;
}

}  // namespace quill
