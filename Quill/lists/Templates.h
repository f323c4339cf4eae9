#pragma once
// The album templates: named recipes for the show settings of picture
// slides (motion, transition, display and transition times). A template is
// applied to every picture slide of the list by the template command and
// to each new slide as it is added. Video slides are never changed.
//
// Random choices come from the generator the caller hands in: the caller
// seeds it once per command, and successive draws differ.
#include <QList>

#include "Quill/core/MyRec.h"
#include "Quill/lists/TemplateTable.h"

namespace nv {
class RandomGenerator;
}

namespace quill {

// The template menu from top to bottom, by template number (tag); -1 is the
// separator. Menu item menuTemplateN carries TemplateMenuItem(tag) == N.
const QList<int>& TemplateMenuOrder();
// The number N of the menu item menuTemplateN that shows template `tag`
// (its caption is that item's); -1 outside 0..13.
int TemplateMenuItem(int tag);

// The show settings template `tmpl` (0 to 13) gives a new picture slide:
// motion, transition and the two durations. `picturesBefore` is the number
// of picture slides already in the list (the templates that take their
// transitions in turn count with it). Above 13 nothing is set.
void ApplyNewSlideTemplate(TMyRec& r, int tmpl, int picturesBefore, nv::RandomGenerator& rng);

// The template command: template `tmpl` on every picture slide in list
// order. A still template keeps each slide's motion direction (template 0
// sets it to 0). Answers false, with nothing changed, for an unknown
// template; *pictureUs / *transitionUs get the template's default durations
// (microseconds) for the main window.
bool ApplyTemplateToSlides(const QList<TMyRec*>& slides, int tmpl, nv::RandomGenerator& rng,
                           double* pictureUs, double* transitionUs);

}  // namespace quill
