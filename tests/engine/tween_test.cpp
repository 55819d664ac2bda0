/*
 * Drives the tween service with hand-fed time steps and checks the values it writes, the callbacks
 * it fires and which handles stay active. A tween is registered with To on a local variable or a
 * small struct, and nothing moves until Advance is called with two deltas, first for the game
 * clock and then for the real one. The later tests use a fixture to cover calls made back into the
 * service from completion callbacks, and what happens to order, storage and handles when tweens
 * are killed. Step sizes are mostly quarters and halves of a second, so expected values can be
 * worked out by hand.
 */
#include "engine/tween.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/log.h"

namespace engine {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

// The property points at the caller's variable, which must therefore stay alive for as long as the
// tween is advanced.
TweenProperty Alpha(float& value) { return TweenProperty::Floats(&value); }

// With linear easing the progress is simply elapsed time over duration, which keeps the expected
// values in these tests easy to derive.
TweenOptions Linear() {
  TweenOptions options;
  options.ease = Ease::Linear;
  return options;
}

TweenOptions Linear(std::function<void()> onComplete) {
  TweenOptions options = Linear();
  options.onComplete = std::move(onComplete);
  return options;
}

// Gives both clocks the same delta, so tweens on the game clock and on the real clock advance
// alike.
void Frames(TweenService& tweens, int count) {
  for (int i = 0; i < count; ++i) tweens.Advance(kFrame, kFrame);
}

TEST(TweenService, FadeEndsOnTheFrameThatReachesItsDurationAndCompletesOnce) {
  // Frames of 1/60 s summed in float fall short of these durations; the fade must still end on
  // frame `frames`, with the end value exactly.
  // The clocks keep their precision late in a session too.
  struct Case {
    float duration;
    int frames;
    // Seconds the service has already run before the tween is created.
    float playedBefore;
  };
  for (const Case c : {Case{0.1f, 6, 0.0f}, Case{0.3f, 18, 0.0f}, Case{0.5f, 30, 0.0f},
                       Case{2.0f, 120, 0.0f}, Case{0.1f, 6, 3600.0f}}) {
    SCOPED_TRACE(c.duration);
    SCOPED_TRACE(c.playedBefore);
    TweenService tweens;
    // Each pass advances one second, so 3600 means 3600 steps of 1 s before the fade begins.
    for (int hour = 0; hour < c.playedBefore; ++hour) tweens.Advance(1.0f, 1.0f);
    float alpha = 0.0f;
    int completed = 0;
    int target = 0;
    tweens.To(&target, Alpha(alpha), {1.0f}, c.duration, Linear([&] { ++completed; }));
    // The frame counts are even, so this is exactly half the time: for 0.3 s, 9 of 18 frames give
    // 0.15 s and an alpha of 0.5.
    Frames(tweens, c.frames / 2);
    EXPECT_NEAR(alpha, 0.5f, 1e-5f);
    // Brings the total to one frame short of the end, where the tween must still be running and
    // its callback not yet called.
    Frames(tweens, c.frames / 2 - 1);
    EXPECT_LT(alpha, 1.0f);
    EXPECT_EQ(completed, 0);
    EXPECT_TRUE(tweens.IsTweening(&target));
    Frames(tweens, 1);
    // An exact comparison on purpose: the last frame must write the end value itself, not an
    // interpolation close to it.
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_FALSE(tweens.IsTweening(&target));
    // Extra frames show that an ended tween neither writes nor completes a second time.
    Frames(tweens, 30);
    EXPECT_EQ(alpha, 1.0f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(tweens.ActiveCount(), 0u);
  }
  // Deltas of 0.1f summed three times also end a 0.3 s tween.
  TweenService tweens;
  float alpha = 0.0f;
  int completed = 0;
  // A tween may have no target; it then runs as usual.
  tweens.To(nullptr, Alpha(alpha), {1.0f}, 0.3f, Linear([&] { ++completed; }));
  for (int i = 0; i < 3; ++i) tweens.Advance(0.1f, 0.1f);
  EXPECT_EQ(alpha, 1.0f);
  EXPECT_EQ(completed, 1);
}

TEST(TweenService, DelayWaitsAndStartValueIsReadWhenTheDelayEnds) {
  TweenService tweens;
  float value = 5.0f;
  TweenOptions options = Linear();
  options.delay = 0.5f;
  tweens.To(&value, TweenProperty::Floats(&value), {10.0f}, 1.0f, options);
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(value, 5.0f);
  value = 7.0f;  // someone else moves it during the delay
  // The delay ends exactly here, so 7 is taken as the start value and no time is left to move.
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(value, 7.0f);
  // Halfway from 7 to 10 is 8.5. Had the start been read when the tween was created, at 5, this
  // would give 7.5.
  tweens.Advance(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(value, 8.5f);
  tweens.Advance(0.5f, 0.5f);
  EXPECT_EQ(value, 10.0f);
  // A delay that ends inside a long frame: the tween starts and moves by the rest of the frame.
  value = 0.0f;
  options.delay = 0.1f;
  tweens.To(&value, TweenProperty::Floats(&value), {1.0f}, 1.0f, options);
  // 0.1 s of the frame goes to the delay and the remaining 0.5 s moves the value half of its 1 s
  // way.
  tweens.Advance(0.6f, 0.6f);
  EXPECT_FLOAT_EQ(value, 0.5f);
}

TEST(TweenService, GameClockTweensStandStillAtTimeScaleZeroRealOnesGoOn) {
  TweenService tweens;
  float game = 0.0f;
  float real = 0.0f;
  int gameCalls = 0;
  int realCalls = 0;
  tweens.To(&game, Alpha(game), {1.0f}, 1.0f, Linear());
  TweenOptions realOptions = Linear();
  realOptions.clock = TweenClock::Real;
  tweens.To(&real, Alpha(real), {1.0f}, 1.0f, realOptions);
  tweens.DelayedCall(0.4f, [&] { ++gameCalls; });
  tweens.DelayedCall(
      0.4f, [&] { ++realCalls; }, /*ignoreTimeScale=*/true);

  // Only the real clock moves: after two steps it stands at 0.5 s, past the 0.4 s of the real-time
  // call, while the game clock is still at 0.
  tweens.Advance(0.0f, 0.25f);
  tweens.Advance(0.0f, 0.25f);
  EXPECT_EQ(game, 0.0f);
  EXPECT_FLOAT_EQ(real, 0.5f);
  EXPECT_EQ(gameCalls, 0);
  EXPECT_EQ(realCalls, 1);

  tweens.Advance(0.25f, 0.25f);  // time scale 1 again
  EXPECT_FLOAT_EQ(game, 0.25f);
  EXPECT_FLOAT_EQ(real, 0.75f);
  // The game clock reaches 0.5 s and passes 0.4 s, so its call fires now; the real one, fired
  // earlier, must not fire again.
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(gameCalls, 1);
  EXPECT_EQ(realCalls, 1);
  // A clock never runs backwards.
  tweens.Advance(-1.0f, NAN);
  // The negative game delta leaves the tween at 0.5, and the NaN real delta does not spoil the
  // value that ended at 1.
  EXPECT_FLOAT_EQ(game, 0.5f);
  EXPECT_EQ(real, 1.0f);
}

TEST(TweenService, KillStopsWhereItIsOrCompletesOnRequest) {
  enum class By { Target, Handle, Id };
  struct Case {
    By by;
    bool complete;
  };
  for (const Case c : {Case{By::Target, false}, Case{By::Target, true}, Case{By::Handle, false},
                       Case{By::Handle, true}, Case{By::Id, false}, Case{By::Id, true}}) {
    // Packs both case fields into one number for failure messages: Handle with complete is 1 * 2 +
    // 1 = 3.
    SCOPED_TRACE(static_cast<int>(c.by) * 2 + c.complete);
    TweenService tweens;
    int target = 0;
    float alpha = 0.0f;
    int completed = 0;
    TweenOptions options = Linear([&] { ++completed; });
    // Set in all cases, though only the Id cases look the tween up by it.
    options.id = 42;
    const TweenHandle handle = tweens.To(&target, Alpha(alpha), {1.0f}, 1.0f, options);
    // An unrelated tween on another target survives every kind of kill.
    float other = 0.0f;
    tweens.To(&other, Alpha(other), {1.0f}, 1.0f, Linear());
    tweens.Advance(0.5f, 0.5f);
    ASSERT_FLOAT_EQ(alpha, 0.5f);

    switch (c.by) {
      case By::Target:
        // The result counts the tweens ended; the unrelated one must not be included.
        EXPECT_EQ(tweens.Kill(&target, c.complete), 1);
        break;
      case By::Handle:
        EXPECT_TRUE(tweens.Kill(handle, c.complete));
        break;
      case By::Id:
        EXPECT_EQ(tweens.KillById(42, c.complete), 1);
        break;
    }
    // Completing jumps to the end value and runs onComplete once; a plain kill leaves the value at
    // 0.5 and skips the callback.
    EXPECT_EQ(alpha, c.complete ? 1.0f : 0.5f);
    EXPECT_EQ(completed, c.complete ? 1 : 0);
    EXPECT_FALSE(tweens.IsTweening(&target));
    EXPECT_FALSE(tweens.IsActive(handle));
    EXPECT_FALSE(tweens.Kill(handle, true));  // already ended: nothing more happens

    tweens.Advance(1.0f, 1.0f);
    EXPECT_EQ(alpha, c.complete ? 1.0f : 0.5f);
    EXPECT_EQ(completed, c.complete ? 1 : 0);
    EXPECT_EQ(other, 1.0f);
  }
}

TEST(TweenService, KillByTargetEndsItsDelayedCallsAndKillAllEndsEverything) {
  TweenService tweens;
  int owner = 0;
  int fired = 0;
  float alpha = 0.0f;
  // The overload with an owner ties the call to a target, so killing that target cancels the call
  // too.
  tweens.DelayedCall(&owner, 0.5f, [&] { ++fired; });
  tweens.To(&owner, Alpha(alpha), {1.0f}, 1.0f, Linear());
  EXPECT_TRUE(tweens.IsTweening(&owner));
  // One delayed call and one tween, both on the same owner.
  EXPECT_EQ(tweens.Kill(&owner), 2);
  EXPECT_EQ(tweens.Kill(nullptr), 0);
  tweens.Advance(1.0f, 1.0f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(alpha, 0.0f);

  int completed = 0;
  tweens.To(&owner, Alpha(alpha), {1.0f}, 1.0f, Linear([&] { ++completed; }));
  tweens.DelayedCall(
      0.5f, [&] { ++fired; }, true);
  // Ends tweens and delayed calls alike without completing them: no callback runs and alpha keeps
  // its value.
  tweens.KillAll();
  EXPECT_EQ(tweens.ActiveCount(), 0u);
  tweens.Advance(1.0f, 1.0f);
  EXPECT_EQ(fired, 0);
  EXPECT_EQ(completed, 0);
  EXPECT_EQ(alpha, 0.0f);
}

TEST(TweenService, LoopsRestartOrGoBackAndForth) {
  struct Sample {
    float time;
    float value;
  };
  struct Case {
    const char* name;
    // Total number of passes, not extra repeats; -1 means endless. Two yoyo passes of 1 s
    // therefore end after 2 s, back at the start value.
    int loops;
    LoopType type;
    std::vector<Sample> samples;  // value at each absolute time, stepped in quarters
    int completions;
  };
  // On a yoyo, odd-numbered passes counted from zero run backwards: at 1.25 s the second pass is a
  // quarter done, giving 0.75, and 101.25 s falls in pass 101, also backwards, giving 0.75 again.
  // On a restart, 2.75 s is 0.75 into the third pass, and at 3 s the value stays at 1 instead of
  // jumping back to 0.
  const std::vector<Case> cases = {
      {"yoyo forever",
       -1,
       LoopType::Yoyo,
       {{0.25f, 0.25f},
        {1.0f, 1.0f},
        {1.25f, 0.75f},
        {1.75f, 0.25f},
        {2.0f, 0.0f},
        {2.5f, 0.5f},
        {3.5f, 0.5f},
        {3.75f, 0.25f},
        {4.25f, 0.25f},
        {101.25f, 0.75f}},
       0},
      {"yoyo twice ends at its start",
       2,
       LoopType::Yoyo,
       {{1.5f, 0.5f}, {2.0f, 0.0f}, {3.0f, 0.0f}},
       1},
      {"restart three times",
       3,
       LoopType::Restart,
       {{0.5f, 0.5f}, {1.25f, 0.25f}, {2.75f, 0.75f}, {3.0f, 1.0f}, {4.0f, 1.0f}},
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TweenService tweens;
    float value = 0.0f;
    int completed = 0;
    TweenOptions options = Linear([&] { ++completed; });
    options.loops = c.loops;
    options.loopType = c.type;
    tweens.To(&value, Alpha(value), {1.0f}, 1.0f, options);
    float now = 0.0f;
    for (const Sample& s : c.samples) {
      // Quarters are exact in float, so the running sum lands precisely on each sample time and
      // the loop never takes a step too many.
      while (now < s.time) {
        tweens.Advance(0.25f, 0.25f);
        now += 0.25f;
      }
      EXPECT_NEAR(value, s.value, 1e-5f) << "at " << s.time;
    }
    EXPECT_EQ(completed, c.completions);
    // Only the endless case is still active after its last sample.
    EXPECT_EQ(tweens.IsTweening(&value), c.loops < 0);
  }
}

TEST(TweenService, EasingCurves) {
  // Walks the enum by number, so it relies on the values running without gaps from 0 to
  // InOutElastic. A curve added after that one is not covered until this bound is moved.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(Ease::InOutElastic); ++i) {
    const auto ease = static_cast<Ease>(i);
    SCOPED_TRACE(EaseName(ease));
    EXPECT_NEAR(Evaluate(ease, 0.0f), 0.0f, 1e-6f);
    EXPECT_NEAR(Evaluate(ease, 1.0f), 1.0f, 1e-6f);
    // The name must survive the round trip through text; an unknown name gives no value instead of
    // some default curve.
    EXPECT_EQ(ParseEase(EaseName(ease)), ease);
  }
  EXPECT_EQ(ParseEase("Bogus"), std::nullopt);

  struct Point {
    Ease ease;
    float t;
    float value;
  };
  // The In and Out forms mirror each other: InBounce at 0.5 is 1 - 0.765625 = 0.234375, and
  // InElastic at 0.9 is 1 minus OutElastic at 0.1, so 1 - 1.25 = -0.25. Back and elastic curves
  // may leave the range 0 to 1 on the way. The last two rows check that a time outside 0 to 1 is
  // clamped first.
  const Point points[] = {
      {Ease::Linear, 0.3f, 0.3f},
      {Ease::InQuad, 0.5f, 0.25f},
      {Ease::OutQuad, 0.5f, 0.75f},
      {Ease::InOutQuad, 0.25f, 0.125f},
      {Ease::InOutQuad, 0.75f, 0.875f},
      {Ease::InCubic, 0.5f, 0.125f},
      {Ease::OutCubic, 0.5f, 0.875f},
      {Ease::InOutCubic, 0.25f, 0.0625f},
      {Ease::InSine, 0.5f, 0.29289322f},
      {Ease::OutSine, 0.5f, 0.70710678f},
      {Ease::InOutSine, 0.25f, 0.14644661f},
      {Ease::InBack, 0.5f, -0.0876975f},
      {Ease::OutBack, 0.5f, 1.0876975f},
      {Ease::InOutBack, 0.5f, 0.5f},
      {Ease::OutBounce, 0.5f, 0.765625f},
      {Ease::InBounce, 0.5f, 0.234375f},
      {Ease::OutBounce, 0.9f, 0.98812500f},
      {Ease::InOutBounce, 0.5f, 0.5f},
      {Ease::OutElastic, 0.1f, 1.25f},
      {Ease::InElastic, 0.9f, -0.25f},
      {Ease::Linear, -1.0f, 0.0f},
      {Ease::Linear, 2.0f, 1.0f},
  };
  for (const Point& p : points) {
    EXPECT_NEAR(Evaluate(p.ease, p.t), p.value, 1e-5f) << EaseName(p.ease) << " at " << p.t;
  }
}

TEST(TweenService, OutBackOvershootsThenSettlesOnItsTarget) {
  TweenService tweens;
  float scale = 0.0f;
  TweenOptions options;
  options.ease = Ease::OutBack;
  tweens.To(&scale, Alpha(scale), {1.0f}, 0.3f, options);
  float highest = 0.0f;
  // 18 frames of 1/60 s cover the 0.3 s. The maximum is sampled once per frame, hence the
  // tolerance around the peak below.
  for (int i = 0; i < 18; ++i) {
    Frames(tweens, 1);
    highest = std::max(highest, scale);
  }
  EXPECT_GT(highest, 1.09f);  // the curve peaks at 1.1
  EXPECT_LT(highest, 1.11f);
  EXPECT_EQ(scale, 1.0f);
}

TEST(TweenService, ZeroDurationAppliesBeforeReturning) {
  TweenService tweens;
  float alpha = 1.0f;
  int completed = 0;
  // The value is written and the callback run inside To itself, so the returned handle is already
  // inactive.
  const TweenHandle handle =
      tweens.To(&alpha, Alpha(alpha), {0.0f}, 0.0f, Linear([&] { ++completed; }));
  EXPECT_EQ(alpha, 0.0f);
  EXPECT_EQ(completed, 1);
  EXPECT_FALSE(tweens.IsActive(handle));
  EXPECT_FALSE(tweens.IsTweening(&alpha));

  // Forever-looping and negative durations are zero-length too; with a delay it waits for it.
  TweenOptions options = Linear([&] { ++completed; });
  // Endless looping has to be ignored for a zero-length tween, as it would otherwise never
  // complete.
  options.loops = -1;
  options.delay = 0.5f;
  tweens.To(&alpha, Alpha(alpha), {0.75f}, -3.0f, options);
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(alpha, 0.0f);
  // The delay is over: the value jumps straight to its end and the shared counter goes from 1 to
  // 2.
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(alpha, 0.75f);
  EXPECT_EQ(completed, 2);
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST(TweenService, DelayedCallFiresOnceAfterItsTimeAndCanBeKilled) {
  TweenService tweens;
  int fired = 0;
  int killed = 0;
  tweens.DelayedCall(
      0.5f, [&] { ++fired; }, true);
  // Has no owner, so its handle is what this test cancels it by.
  const TweenHandle doomed = tweens.DelayedCall(
      0.5f, [&] { ++killed; }, true);
  // 29 frames are about 0.483 s, just short of the delay; frame 30 reaches it. The other call is
  // cancelled in that last gap.
  Frames(tweens, 29);
  EXPECT_EQ(fired, 0);
  EXPECT_TRUE(tweens.Kill(doomed));
  Frames(tweens, 1);
  EXPECT_EQ(fired, 1);
  Frames(tweens, 60);
  EXPECT_EQ(fired, 1);
  EXPECT_EQ(killed, 0);

  // A delay of zero fires in the next frame, not inside DelayedCall.
  tweens.DelayedCall(0.0f, [&] { ++fired; });
  EXPECT_EQ(fired, 1);
  Frames(tweens, 1);
  EXPECT_EQ(fired, 2);
}

TEST(TweenService, ValuesThroughAccessors) {
  struct Node {
    float scale = 1.0f;
    float position[3] = {1.0f, 2.0f, 3.0f};
    // Counts accessor calls, so the test can tell how often the service touches the object and not
    // only what it writes.
    int reads = 0;
    int writes = 0;
  };
  Node node;
  // The accessors get the object as an untyped pointer and cast it back, so the first field must
  // really point to a Node. The final 3 is the number of floats passed in each call.
  TweenProperty position{&node,
                         [](void* o, const float* v) {
                           auto* n = static_cast<Node*>(o);
                           ++n->writes;
                           for (int i = 0; i < 3; ++i) n->position[i] = v[i];
                         },
                         [](void* o, float* v) {
                           auto* n = static_cast<Node*>(o);
                           ++n->reads;
                           for (int i = 0; i < 3; ++i) v[i] = n->position[i];
                         },
                         3};
  TweenProperty scale{&node,
                      [](void* o, const float* v) {
                        auto* n = static_cast<Node*>(o);
                        ++n->writes;
                        n->scale = v[0];
                      },
                      [](void* o, float* v) {
                        auto* n = static_cast<Node*>(o);
                        ++n->reads;
                        v[0] = n->scale;
                      },
                      1};
  TweenService tweens;
  TweenOptions options = Linear();
  options.delay = 0.5f;
  tweens.To(&node, position, {3.0f, 2.0f, -3.0f}, 1.0f, options);
  tweens.To(&node, scale, {0.0f}, 2.0f, Linear());
  node.position[0] = 0.0f;  // before the delay ends: the move starts from here
  // Scale has done 0.5 s of 2 s, giving 0.75. The position's delay ends exactly now, so its start
  // is read as 0, 2, 3, which makes one read for each property.
  tweens.Advance(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(node.scale, 0.75f);
  EXPECT_EQ(node.reads, 2);
  tweens.Advance(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(node.scale, 0.5f);
  // Halfway through the move: 0 to 3 gives 1.5, 2 to 2 stays at 2, and 3 to -3 passes 0.
  EXPECT_FLOAT_EQ(node.position[0], 1.5f);
  EXPECT_FLOAT_EQ(node.position[1], 2.0f);
  EXPECT_FLOAT_EQ(node.position[2], 0.0f);
  tweens.Advance(1.0f, 1.0f);
  EXPECT_EQ(node.scale, 0.0f);
  EXPECT_EQ(node.position[0], 3.0f);
  EXPECT_EQ(node.position[2], -3.0f);
  EXPECT_EQ(node.reads, 2);   // each start value read once
  // The position is written in the frame that ends its delay too, although it has not moved yet;
  // that makes three writes, like scale.
  EXPECT_EQ(node.writes, 6);  // three frames each
}

TEST(TweenService, MalformedPropertiesAreRefused) {
  TweenService tweens;
  float value = 0.0f;
  TweenProperty tooMany = TweenProperty::Floats(&value, 4);
  TweenProperty none = TweenProperty::Floats(&value, 0);
  TweenProperty noObject = TweenProperty::Floats(nullptr);
  // Only the setter is replaced; the getter stays as Floats left it, and such a pair is refused.
  TweenProperty setOnly = TweenProperty::Floats(&value);
  setOnly.set = [](void*, const float*) {};
  for (const TweenProperty& p : {tooMany, none, noObject, setOnly}) {
    EXPECT_THROW(tweens.To(&value, p, {1.0f}, 1.0f), std::invalid_argument);
  }
  // A refused property leaves no tween behind.
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

// Callbacks run while the service walks its tweens; what they do must take effect safely.
class TweenServiceCallbacks : public ::testing::Test {
 protected:
  TweenService tweens;
};

TEST_F(TweenServiceCallbacks, NewTweensMoveFromTheNextFrameAndKilledOnesStopAtOnce) {
  // Room for just the two tweens created up front; the callback below then adds 202 entries.
  tweens.SetCapacity(2);
  float first = 0.0f;
  float later = 0.0f;
  float spawned = 0.0f;
  std::vector<float> many(200, 0.0f);
  int manyDone = 0;
  int delayedFired = 0;
  // Created before the tween on later, so in the frame where it ends its callback runs first and
  // can still stop that one.
  tweens.To(&first, Alpha(first), {1.0f}, 0.5f, Linear([&] {
    tweens.DelayedCall(0.0f, [&] { ++delayedFired; });
    // More tweens than reserved: the storage grows under the walk.
    for (float& m : many) {
      tweens.To(&m, Alpha(m), {1.0f}, 0.5f, Linear([&] { ++manyDone; }));
    }
    tweens.To(&spawned, Alpha(spawned), {1.0f}, 1.0f, Linear());
    tweens.Kill(&later);
  }));
  tweens.To(&later, Alpha(later), {1.0f}, 1.0f, Linear());
  tweens.Advance(0.25f, 0.25f);
  ASSERT_FLOAT_EQ(later, 0.25f);
  tweens.Advance(0.25f, 0.25f);  // first ends
  EXPECT_EQ(first, 1.0f);
  EXPECT_FLOAT_EQ(later, 0.25f);  // killed before its turn in this frame
  EXPECT_EQ(spawned, 0.0f);       // created this frame: still
  EXPECT_EQ(many[199], 0.0f);
  EXPECT_EQ(delayedFired, 0);
  // First frame for everything the callback created: 0.25 s is a quarter of the 1 s tween and half
  // of the 0.5 s ones, and the zero-delay call fires.
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(delayedFired, 1);
  EXPECT_FLOAT_EQ(spawned, 0.25f);
  EXPECT_FLOAT_EQ(many[0], 0.5f);
  EXPECT_FLOAT_EQ(later, 0.25f);
  tweens.Advance(0.25f, 0.25f);
  EXPECT_EQ(manyDone, 200);
  EXPECT_EQ(tweens.ActiveCount(), 1u);  // spawned
}

TEST_F(TweenServiceCallbacks, KillWithCompleteSparesTweensItsCallbacksStart) {
  // The toast pattern: a completion restarts an animation on the target being killed.
  int holder = 0;
  float pivot = 0.0f;
  tweens.To(&holder, Alpha(pivot), {1.0f}, 1.0f,
            Linear([&] { tweens.To(&holder, Alpha(pivot), {0.0f}, 1.0f, Linear()); }));
  // Only the tween that existed when Kill was called is counted and ended. If the one started by
  // its completion were ended as well, the restarted animation would never play.
  EXPECT_EQ(tweens.Kill(&holder, true), 1);
  EXPECT_EQ(pivot, 1.0f);
  EXPECT_TRUE(tweens.IsTweening(&holder));
  // The new tween runs from the completed value 1 down to 0, so half its time gives 0.5.
  tweens.Advance(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(pivot, 0.5f);
}

TEST_F(TweenServiceCallbacks, RunInCreationOrderAcrossCompaction) {
  std::string order;
  float v[5] = {};
  // Each completion appends its letter, 0 giving A and 4 giving E, so the string records the order
  // of the callbacks.
  auto add = [&](int i, float duration) {
    return tweens.To(&v[i], Alpha(v[i]), {1.0f}, duration,
                     Linear([&order, i] { order += static_cast<char>('A' + i); }));
  };
  add(0, 1.0f);
  const TweenHandle b = add(1, 1.0f);
  add(2, 1.0f);
  tweens.Advance(0.25f, 0.25f);
  tweens.Kill(b);
  add(3, 0.75f);
  tweens.Advance(0.25f, 0.25f);  // compacts B away
  add(4, 0.5f);
  // The durations are chosen so that all four remaining tweens end here at 1 s: A and C started at
  // 0, D at 0.25 with 0.75 to go, E at 0.5 with 0.5 to go. The order must then follow creation,
  // even after B's place was closed up.
  tweens.Advance(0.5f, 0.5f);
  EXPECT_EQ(order, "ACDE");
}

TEST_F(TweenServiceCallbacks, AThrowingCallbackIsLoggedAndTheOthersGoOn) {
  LogCapture log;
  float a = 0.0f;
  float b = 0.0f;
  int completed = 0;
  tweens.To(&a, Alpha(a), {1.0f}, 0.5f, Linear([] { throw std::runtime_error("boom"); }));
  tweens.To(&b, Alpha(b), {1.0f}, 0.5f, Linear([&] { ++completed; }));
  // Throws an int, which a handler for std::exception alone would not catch.
  tweens.DelayedCall(0.5f, [] { throw 7; });
  tweens.Advance(0.5f, 0.5f);
  EXPECT_TRUE(log.Contains(LogLevel::Error, "tween callback failed: boom"));
  // This tween comes after the throwing one in the same frame and must still finish.
  EXPECT_EQ(b, 1.0f);
  EXPECT_EQ(completed, 1);
  // A tween whose callback threw counts as ended, so the callback is not tried again in the next
  // frame.
  EXPECT_EQ(tweens.ActiveCount(), 0u);
}

TEST_F(TweenServiceCallbacks, RoomOfKilledTweensIsReusedBeforeTheNextFrame) {
  tweens.SetCapacity(4);
  float values[8] = {};
  TweenHandle handles[8];
  for (int i = 0; i < 4; ++i) {
    handles[i] = tweens.To(&values[i], Alpha(values[i]), {1.0f}, 1.0f, Linear());
  }
  tweens.Advance(0.25f, 0.25f);
  tweens.Kill(handles[0]);
  tweens.Kill(handles[2]);
  for (int i = 4; i < 8; ++i) {  // the first of these finds the array full and compacts it
    handles[i] = tweens.To(&values[i], Alpha(values[i]), {1.0f}, 1.0f, Linear());
  }
  // Four created, two killed, four more added: 4 - 2 + 4 = 6.
  EXPECT_EQ(tweens.ActiveCount(), 6u);
  EXPECT_FALSE(tweens.IsActive(handles[0]));
  EXPECT_TRUE(tweens.Kill(handles[3]));  // found where compaction moved it
  EXPECT_TRUE(tweens.Kill(handles[5]));
  tweens.Advance(0.5f, 0.5f);
  // Tweens 0, 2 and 3 were killed after the first 0.25 s and stay there; 1 ran for 0.75 s; 4, 6
  // and 7 only for the last 0.5 s; 5 was killed before it ever moved.
  const float expected[8] = {0.25f, 0.75f, 0.25f, 0.25f, 0.5f, 0.0f, 0.5f, 0.5f};
  for (int i = 0; i < 8; ++i) EXPECT_FLOAT_EQ(values[i], expected[i]) << i;
}

TEST_F(TweenServiceCallbacks, StaleHandlesNameNothing) {
  float a = 0.0f;
  float b = 0.0f;
  const TweenHandle old = tweens.To(&a, Alpha(a), {1.0f}, 0.25f, Linear());
  tweens.Advance(0.25f, 0.25f);
  const TweenHandle fresh = tweens.To(&b, Alpha(b), {1.0f}, 1.0f, Linear());
  // Because slots are reused, a slot number alone cannot identify a tween; the handle has to tell
  // its successive users apart.
  EXPECT_EQ(old.slot, fresh.slot);  // the slot is reused...
  EXPECT_FALSE(tweens.Kill(old));   // ...but the old handle does not reach the new tween
  EXPECT_TRUE(tweens.IsActive(fresh));
  // A default-made handle matches nothing, even while a tween is active.
  EXPECT_FALSE(tweens.IsActive(TweenHandle{}));
}

}  // namespace
}  // namespace engine
