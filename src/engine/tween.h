// The engine's one tween service: value animations and delayed calls, advanced once per frame
// (frame step 6), each on the game clock (scaled) or the real clock.
//
// It knows nothing of scene nodes. A tween animates 1 to 3 floats of some object, reached either
// in place (TweenProperty::Floats) or through a pair of plain accessor functions; `target` is only
// a key for Kill and IsTweening. Whoever destroys an object that may be animated calls
// Kill(target) first: the service cannot see objects die, and a tween left running would write
// into freed memory.
//
// Storage: running tweens sit in one dense array in creation order (the fields touched every frame
// in 64 bytes), with a parallel array of what is used only at start and end (getter, end value,
// target). Handles go through a slot table with generations, so a stale handle is harmless; the
// slot also keeps the completion callback. Finished and killed tweens are marked, skipped, and
// compacted away at the end of an Advance once they are a quarter of the array, or when a new
// tween finds the array full. Nothing here allocates after SetCapacity as long as no more tweens
// run at once than it reserved (inside an Advance, those that ended in it still count).
//
// Time: each tween stores the clock time at which it starts; its progress is that clock minus the
// start, with the clocks summed in double. A fade of 0.1 s stepped in frames of 1/60 s therefore
// ends on the sixth frame, not a frame late because of float drift.
//
// Main thread only.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

namespace engine {

// Penner's easing curves; Back overshoots by 1.70158.
enum class Ease : std::uint8_t {
  Linear,
  InQuad,
  OutQuad,
  InOutQuad,
  InCubic,
  OutCubic,
  InOutCubic,
  InSine,
  OutSine,
  InOutSine,
  InBack,
  OutBack,
  InOutBack,
  InBounce,
  OutBounce,
  InOutBounce,
  InElastic,
  OutElastic,
  InOutElastic,
};

// The eased fraction for t in [0, 1] (t outside is clamped).
float Evaluate(Ease ease, float t);
// "Linear", "OutBack", ...: the member's name, for scene data.
const char* EaseName(Ease ease);
std::optional<Ease> ParseEase(std::string_view name);

enum class LoopType : std::uint8_t {
  Restart,  // every loop runs from the start value to the end value
  Yoyo,     // odd loops run back from the end value to the start value
};

enum class TweenClock : std::uint8_t {
  Game,  // scaled time: stands still while the time scale is 0
  Real,  // unscaled time
};

using TweenSetter = void (*)(void* object, const float* values);
using TweenGetter = void (*)(void* object, float* values);

// What a tween animates: `count` floats of `object`. With `set` and `get` both null, `object`
// points at `count` consecutive floats that are written in place; otherwise both are given and
// the accessors must not throw.
struct TweenProperty {
  void* object = nullptr;
  TweenSetter set = nullptr;
  TweenGetter get = nullptr;
  int count = 1;

  static TweenProperty Floats(float* values, int count = 1) {
    return {values, nullptr, nullptr, count};
  }
};

struct TweenOptions {
  float delay = 0.0f;  // seconds on the tween's clock; the start value is read when it ends
  Ease ease = Ease::OutQuad;
  int loops = 1;  // -1: forever (only a kill ends it)
  LoopType loopType = LoopType::Restart;
  TweenClock clock = TweenClock::Game;
  std::int64_t id = 0;  // 0: none; otherwise KillById finds it
  // Runs once when the last loop ends, or on Kill with complete = true; never on a plain kill.
  std::function<void()> onComplete;
};

// Names one tween or delayed call. Default-constructed, or after its tween ended, it names none.
struct TweenHandle {
  std::uint32_t slot = UINT32_MAX;
  std::uint32_t generation = 0;
};

class TweenService {
 public:
  TweenService();
  ~TweenService();
  TweenService(const TweenService&) = delete;
  TweenService& operator=(const TweenService&) = delete;

  // Animates `property` to `to` (the first property.count values are used) over `duration`
  // seconds. A duration of 0 (or less) with no delay applies `to` and runs onComplete before
  // returning, and the handle names nothing; a zero-length tween plays once whatever its loops.
  // Throws std::invalid_argument for a malformed property.
  TweenHandle To(const void* target, const TweenProperty& property, std::array<float, 3> to,
                 float duration, TweenOptions options = {});

  // Runs `fn` once after `seconds` on the chosen clock, in the first Advance that reaches it (a
  // delay of 0 fires in the next Advance). The overload with a target is killed by Kill(target).
  TweenHandle DelayedCall(float seconds, std::function<void()> fn, bool ignoreTimeScale = false);
  TweenHandle DelayedCall(const void* target, float seconds, std::function<void()> fn,
                          bool ignoreTimeScale = false);

  // Ends every tween and delayed call of `target` (a null target names none). Without
  // `complete` the values stay where they are and nothing is called; with it each jumps to its
  // final value and its callback runs. Returns how many were ended.
  int Kill(const void* target, bool complete = false);
  bool Kill(TweenHandle handle, bool complete = false);
  int KillById(std::int64_t id, bool complete = false);
  void KillAll();  // without completing

  bool IsTweening(const void* target) const;  // tweens and delayed calls alike
  // When the next Advance has something to do, per clock ([0] game, [1] real), in seconds of
  // that clock from now: 0 while a tween animates, the end of the delay of a waiting tween or
  // delayed call, infinity when none runs on that clock. Without `countMovingEndless`, endless
  // tweens (loops -1) past their delay are left out: ambient motion that a host may sample
  // less often (Engine::IdleSeconds); their delay still counts.
  std::array<double, 2> SecondsUntilDue(bool countMovingEndless = true) const;
  bool IsActive(TweenHandle handle) const;
  std::size_t ActiveCount() const;

  // Reserves room for `tweens` tweens and delayed calls running at once. More still works, but
  // growing the storage allocates.
  void SetCapacity(std::size_t tweens);

  // Advances every tween by its own clock. Callbacks run in creation order and may create and
  // kill tweens: a new one first advances in the next call, a killed one stops at once. An
  // exception from a callback is logged and the other tweens go on. Negative or non-finite
  // deltas count as 0. Not reentrant: a call from inside a callback is ignored.
  void Advance(float gameDelta, float realDelta);

 private:
  struct Running;
  struct Detail;
  struct Slot {
    std::uint32_t generation = 0;
    std::uint32_t dense = 0;     // index into running_ while in use
    std::uint32_t nextFree = 0;  // free-list link while free
    std::function<void()> onComplete;
  };

  TweenHandle Add(const void* target, const TweenProperty& property, const float* to,
                  float duration, const TweenOptions& options, std::function<void()>&& onComplete);
  void Begin(std::size_t index);
  void Step(std::size_t index, double now);
  void Finish(std::size_t index, bool complete);
  void Compact();
  std::uint32_t AllocateSlot(std::uint32_t dense);

  std::vector<Running> running_;
  std::vector<Detail> detail_;
  std::vector<Slot> slots_;
  std::uint32_t freeSlot_;
  std::size_t dead_ = 0;  // finished or killed entries not yet compacted away
  double clocks_[2] = {0.0, 0.0};
  int walking_ = 0;  // depth of index-based walks; compaction waits for 0
  bool advancing_ = false;
};

}  // namespace engine
