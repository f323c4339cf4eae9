#include "Quill/lists/Templates.h"

#include <algorithm>

#include "platform/base/random.h"

namespace quill {

namespace {

// One row of the template table: the motion, how the transition is chosen
// from its list (empty: any of 1 to 177), the durations a new slide gets
// and those the template command sets (which are also the main window's
// defaults).
enum class TPick { Random, OneOf, InTurn };
enum class TMotion { Static, Random, PullPush };
struct TTemplateRow {
  TMotion motion;
  TPick pick;
  QList<int> transitions;
  double picture, transition;  // seconds, new slides
  double commandPicture;  // seconds, the template command
};

// clang-format off
const TTemplateRow kTemplates[kTemplateCount] = {
    {TMotion::Static,   TPick::Random, {},                        3, 1,   3},
    {TMotion::Random,   TPick::OneOf,  {119},                     5, 1.6, 5},
    {TMotion::Static,   TPick::OneOf,  {129, 130, 133, 134},      3, 1,   3},
    {TMotion::Static,   TPick::OneOf,  {124, 125, 126, 127},      3, 1,   3},
    {TMotion::PullPush, TPick::OneOf,  {168},                     3, 2.6, 3},
    {TMotion::Static,   TPick::OneOf,  {135, 136, 132, 131},      3, 1,   3},
    {TMotion::Static,   TPick::OneOf,  {149, 164, 153, 143, 118}, 3, 1,   3},
    {TMotion::Random,   TPick::OneOf,  {151},                     5, 1,   5},
    {TMotion::Random,   TPick::OneOf,  {172},                     5, 1,   5},
    {TMotion::Static,   TPick::InTurn, {144, 145},                3, 1,   3},
    {TMotion::Static,   TPick::InTurn, {139, 140, 141, 142},      3, 1,   3},
    {TMotion::Static,   TPick::InTurn, {170, 137, 171, 138},      3, 1,   3},
    {TMotion::Static,   TPick::OneOf,  {14, 15},                  3, 1,   3},
    {TMotion::Random,   TPick::Random, {},                        3, 1,   5},
};
// Menu item number N of menuTemplateN for each template number.
const int kMenuItemOfTag[kTemplateCount] = {0, 1, 4, 7, 2, 3, 5, 8, 9, 10, 11, 12, 6, 13};
// clang-format on

int64_t Micro(double seconds) { return int64_t(seconds * 1000000 + 0.5); }

// The motion, then the transition: the order of the draws.
void SetMotionAndTransition(TMyRec& r, const TTemplateRow& t, bool keepDirection, int counter,
                            nv::RandomGenerator& rng) {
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
    case TPick::OneOf: r.TransitionID = t.transitions[rng.Random(int(t.transitions.size()))]; break;
    case TPick::InTurn: r.TransitionID = t.transitions[std::max(0, counter) % t.transitions.size()]; break;
  }
}

}  // namespace

const QList<int>& TemplateMenuOrder() {
  static const QList<int> order = {0, 13, -1, 1, 4, 5, 2, 6, 12, 3, 7, 8, 9, 10, 11};
  return order;
}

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
  int counter = 0;  // picture slides visited
  for (TMyRec* r : slides) {
    if (!r || r->isVideo) continue;
    SetMotionAndTransition(*r, t, tmpl != 0, counter++, rng);
    r->PictureDelay = Micro(t.commandPicture);
    r->TransitionDelay = Micro(t.transition);
  }
  if (pictureUs) *pictureUs = double(Micro(t.commandPicture));
  if (transitionUs) *transitionUs = double(Micro(t.transition));
  return true;
}

}  // namespace quill
