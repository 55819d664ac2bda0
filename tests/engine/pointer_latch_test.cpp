// The one pointer latch that the desktop's and the page's input feed: what a frame sees of the
// raw events between two polls, and what the frame after it sees when nothing more happens.
#include "engine/pointer_latch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace engine {
namespace {

using Source = PointerLatch::Source;

// The table fills these fields by position, so their order must stay kind, source, position,
// finger. Back and Release carry no pointer data; their rows pass Source::None and an empty
// position, which feed never reads.
struct Event {
  enum Kind { Press, Move, Lift, Back, Release } kind;
  Source source = Source::Mouse;
  Vec2 position;
  // Tells one touch from another: in the second-finger row finger 1 holds, and the events of
  // finger 2 must change nothing. Mouse rows leave it at 0.
  std::int64_t finger = 0;
};

// What a frame reads: down, held, up, position, hovers, back.
struct Seen {
  bool down = false, held = false, up = false;
  Vec2 position;
  bool hovers = false, back = false;
  // Compares all six fields exactly, floats included. That works because the expected positions
  // are the very values fed in, with no arithmetic in between.
  bool operator==(const Seen&) const = default;
};

// Lets a failed EXPECT_EQ print both sides as readable fields. It has to stand in the same
// namespace as Seen, or the test library will not find it.
std::ostream& operator<<(std::ostream& os, const Seen& s) {
  return os << "{down " << s.down << " held " << s.held << " up " << s.up << " at (" << s.position.x
            << ", " << s.position.y << ") hovers " << s.hovers << " back " << s.back << "}";
}

// Each call uses up what the latch gathered since the last one, so a test must call it exactly
// once per frame it means to simulate. The flags start out true so that one the latch failed to
// write would show up as a wrong true.
Seen PollOnce(PointerLatch& latch) {
  Input input;
  input.back = true;  // the latch sets every field it owns, whatever was there
  input.pointer.down = input.pointer.up = input.pointer.held = true;
  latch.Poll(input);
  const PointerState& p = input.pointer;
  return {p.down, p.held, p.up, p.position, p.hovers, input.back};
}

struct Case {
  std::string name;
  std::vector<Event> before;  // events of an earlier frame, polled and not checked
  std::vector<Event> events;  // this frame's
  Seen frame;                 // what this frame sees
  Seen next;                  // what the next frame sees, with no events in between
};

// Each row is one scenario checked over two polls. Position, hovers and held carry over from the
// first to the second, while down, up and back last for a single poll. In the row with two presses
// the first poll gives down, held and up together, the second only held, both at b.
TEST(PointerLatch, WhatEachFrameSeesOfTheRawEvents) {
  // The latch is given no display size, so a point outside has to come back unchanged instead of
  // being clamped.
  const Vec2 a{100, 200}, b{300, 400}, outside{-50, 1000};
  const std::vector<Case> cases = {
      {"a press",
       {},
       {{Event::Press, Source::Mouse, a}},
       {true, true, false, a, true, false},
       {false, true, false, a, true, false}},
      {"press and release in one frame: down and up, not held",
       {},
       {{Event::Press, Source::Mouse, a},
        {Event::Move, Source::Mouse, b},
        {Event::Lift, Source::Mouse, b}},
       {true, false, true, b, true, false},
       {false, false, false, b, true, false}},
      {"a drag: the last position of the frame wins",
       {{Event::Press, Source::Touch, a, 7}},
       {{Event::Move, Source::Touch, b, 7}, {Event::Move, Source::Touch, a, 7}},
       {false, true, false, a, false, false},
       {false, true, false, a, false, false}},
      {"released outside the display: taken there",
       {{Event::Press, Source::Mouse, a}},
       {{Event::Move, Source::Mouse, outside}, {Event::Lift, Source::Mouse, outside}},
       {false, false, true, outside, true, false},
       {false, false, false, outside, true, false}},
      {"two presses in one frame: both shown, the second still held",
       {},
       {{Event::Press, Source::Mouse, a},
        {Event::Lift, Source::Mouse, a},
        {Event::Press, Source::Mouse, b}},
       {true, true, true, b, true, false},
       {false, true, false, b, true, false}},
      {"a second finger neither presses, moves nor lifts",
       {{Event::Press, Source::Touch, a, 1}},
       {{Event::Press, Source::Touch, b, 2},
        {Event::Move, Source::Touch, b, 2},
        {Event::Lift, Source::Touch, b, 2}},
       {false, true, false, a, false, false},
       {false, true, false, a, false, false}},
      {"the mouse is ignored while a finger holds",
       {{Event::Press, Source::Touch, a, 1}},
       {{Event::Move, Source::Mouse, b},
        {Event::Press, Source::Mouse, b},
        {Event::Lift, Source::Mouse, b}},
       {false, true, false, a, false, false},
       {false, true, false, a, false, false}},
      {"a finger is ignored while the mouse holds",
       {{Event::Press, Source::Mouse, a}},
       {{Event::Press, Source::Touch, b, 1}, {Event::Lift, Source::Touch, b, 1}},
       {false, true, false, a, true, false},
       {false, true, false, a, true, false}},
      {"a lifted finger leaves nothing hovering",
       {{Event::Press, Source::Touch, a, 3}},
       {{Event::Lift, Source::Touch, b, 3}},
       {false, false, true, b, false, false},
       {false, false, false, b, false, false}},
      {"the mouse hovers without a button",
       {},
       {{Event::Move, Source::Mouse, b}},
       {false, false, false, b, true, false},
       {false, false, false, b, true, false}},
      {"a lift with nothing held is nothing",
       {},
       {{Event::Lift, Source::Mouse, a}},
       {false, false, false, {}, false, false},
       {false, false, false, {}, false, false}},
      {"the back key shows in its frame only",
       {{Event::Press, Source::Mouse, a}},
       {{Event::Back, Source::None, {}}},
       {false, true, false, a, true, true},
       {false, true, false, a, true, false}},
      {"focus lost: a held pointer goes up where it is",
       {{Event::Press, Source::Touch, a, 5}, {Event::Move, Source::Touch, b, 5}},
       {{Event::Release, Source::None, {}}},
       {false, false, true, b, false, false},
       {false, false, false, b, false, false}},
      {"focus lost with nothing held is nothing",
       {{Event::Move, Source::Mouse, a}},
       {{Event::Release, Source::None, {}}},
       {false, false, false, a, true, false},
       {false, false, false, a, true, false}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new latch for each row, since a holder left by one row, such as finger 7 of the drag,
    // would make the next row's press be refused.
    PointerLatch latch;
    // Ignores what Press and Lift return; whether an event was taken is judged from the polled
    // frame alone.
    auto feed = [&latch](const std::vector<Event>& events) {
      for (const Event& e : events) {
        switch (e.kind) {
          case Event::Press:
            latch.Press(e.source, e.position, e.finger);
            break;
          case Event::Move:
            latch.Move(e.source, e.position, e.finger);
            break;
          case Event::Lift:
            latch.Lift(e.source, e.position, e.finger);
            break;
          case Event::Back:
            latch.Back();
            break;
          case Event::Release:
            latch.Release();
            break;
        }
      }
    };
    feed(c.before);
    // Consumes the press made in the earlier frame. Without this poll the drag row would still
    // report down in the checked frame, where it expects down false and held true.
    if (!c.before.empty()) PollOnce(latch);
    feed(c.events);
    EXPECT_EQ(PollOnce(latch), c.frame);
    // Must follow the check above with no events in between, as it shows what the latch keeps by
    // itself.
    EXPECT_EQ(PollOnce(latch), c.next);
  }
}

// Covers what the table leaves out: the results of Press and the owner. Finger 4 holds, so the
// mouse is refused; once the same finger lifts, the mouse may press at once, without a poll in
// between.
TEST(PointerLatch, AfterAReleaseTheOtherSourceMayPress) {
  PointerLatch latch;
  EXPECT_TRUE(latch.Press(Source::Touch, {1, 1}, 4));
  EXPECT_FALSE(latch.Press(Source::Mouse, {2, 2}));
  EXPECT_TRUE(latch.Lift(Source::Touch, {1, 1}, 4));
  EXPECT_TRUE(latch.Press(Source::Mouse, {2, 2}));
  EXPECT_EQ(latch.owner(), Source::Mouse);
}

}  // namespace
}  // namespace engine
