#pragma once
// The album templates as one table: read by the template commands and by
// the generator that draws each template's animated preview. Plain data,
// no Qt.

namespace quill {

inline constexpr int kTemplateCount = 14;

// One row: the motion, how the transition is chosen from its list (none
// listed: any of 1 to 177), the durations a new slide gets and those the
// template command sets (which are also the main window's defaults).
enum class TPick { Random, OneOf, InTurn };
enum class TMotion { Static, Random, PullPush };
struct TTemplateRow {
  TMotion motion;
  TPick pick;
  int transitionCount;
  int transitions[5];
  double picture, transition;  // seconds, new slides
  double commandPicture;  // seconds, the template command
};

// clang-format off
inline constexpr TTemplateRow kTemplates[kTemplateCount] = {
    {TMotion::Static,   TPick::Random, 0, {},                        3, 1,   3},
    {TMotion::Random,   TPick::OneOf,  1, {119},                     5, 1.6, 5},
    {TMotion::Static,   TPick::OneOf,  4, {129, 130, 133, 134},      3, 1,   3},
    {TMotion::Static,   TPick::OneOf,  4, {124, 125, 126, 127},      3, 1,   3},
    {TMotion::PullPush, TPick::OneOf,  1, {168},                     3, 2.6, 3},
    {TMotion::Static,   TPick::OneOf,  4, {135, 136, 132, 131},      3, 1,   3},
    {TMotion::Static,   TPick::OneOf,  5, {149, 164, 153, 143, 118}, 3, 1,   3},
    {TMotion::Random,   TPick::OneOf,  1, {151},                     5, 1,   5},
    {TMotion::Random,   TPick::OneOf,  1, {172},                     5, 1,   5},
    {TMotion::Static,   TPick::InTurn, 2, {144, 145},                3, 1,   3},
    {TMotion::Static,   TPick::InTurn, 4, {139, 140, 141, 142},      3, 1,   3},
    {TMotion::Static,   TPick::InTurn, 4, {170, 137, 171, 138},      3, 1,   3},
    {TMotion::Static,   TPick::OneOf,  2, {14, 15},                  3, 1,   3},
    {TMotion::Random,   TPick::Random, 0, {},                        3, 1,   5},
};
// clang-format on

}  // namespace quill
