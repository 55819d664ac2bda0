#include "engine/tween.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <exception>
#include <limits>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/log.h"

namespace engine {
namespace {

constexpr std::uint32_t kNoSlot = UINT32_MAX;
constexpr float kPi = 3.14159265358979f;
// A tween whose clock is this close to its end has ended: deltas such as 0.1f summed three times
// fall a few nanoseconds short of 0.3f.
constexpr double kEndTolerance = 1e-6;

// Running::bits
constexpr std::uint8_t kRealClock = 0x01;  // the index into the clocks
constexpr std::uint8_t kCountBits = 0x06;  // values animated, shifted by 1; 0 for a delayed call
constexpr std::uint8_t kYoyo = 0x08;
constexpr std::uint8_t kStarted = 0x10;   // start value read
constexpr std::uint8_t kDead = 0x20;      // finished or killed, awaiting compaction
constexpr std::uint8_t kLooping = 0x40;   // more than one loop: phase wraps
constexpr std::uint8_t kAccessor = 0x80;  // written through `set`, not in place
// The case Advance handles inline: one value, started, a single loop.
constexpr std::uint8_t kPlainMask = kCountBits | kStarted | kDead | kLooping;
constexpr std::uint8_t kPlain = (1 << 1) | kStarted;

int Count(std::uint8_t bits) { return (bits & kCountBits) >> 1; }

constexpr const char* kEaseNames[] = {
    "Linear",    "InQuad",      "OutQuad",   "InOutQuad",  "InCubic",     "OutCubic",  "InOutCubic",
    "InSine",    "OutSine",     "InOutSine", "InBack",     "OutBack",     "InOutBack", "InBounce",
    "OutBounce", "InOutBounce", "InElastic", "OutElastic", "InOutElastic"};
constexpr std::size_t kEaseCount = sizeof(kEaseNames) / sizeof(kEaseNames[0]);
static_assert(kEaseCount == static_cast<std::size_t>(Ease::InOutElastic) + 1);

float OutBounce(float t) {
  constexpr float n1 = 7.5625f;
  constexpr float d1 = 2.75f;
  if (t < 1.0f / d1) return n1 * t * t;
  if (t < 2.0f / d1) {
    t -= 1.5f / d1;
    return n1 * t * t + 0.75f;
  }
  if (t < 2.5f / d1) {
    t -= 2.25f / d1;
    return n1 * t * t + 0.9375f;
  }
  t -= 2.625f / d1;
  return n1 * t * t + 0.984375f;
}

// t in [0, 1].
[[gnu::always_inline]] inline float EaseAt(Ease ease, float t) {
  constexpr float c1 = 1.70158f;
  constexpr float c2 = c1 * 1.525f;
  constexpr float c3 = c1 + 1.0f;
  constexpr float c4 = 2.0f * kPi / 3.0f;
  constexpr float c5 = 2.0f * kPi / 4.5f;
  if (ease == Ease::Linear) return t;  // a plain branch ahead of the jump table
  switch (ease) {
    case Ease::Linear:
      return t;
    case Ease::InQuad:
      return t * t;
    case Ease::OutQuad:
      return t * (2.0f - t);
    case Ease::InOutQuad:
      return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
    case Ease::InCubic:
      return t * t * t;
    case Ease::OutCubic: {
      const float u = 1.0f - t;
      return 1.0f - u * u * u;
    }
    case Ease::InOutCubic: {
      if (t < 0.5f) return 4.0f * t * t * t;
      const float u = 1.0f - t;
      return 1.0f - 4.0f * u * u * u;
    }
    case Ease::InSine:
      return 1.0f - std::cos(t * kPi * 0.5f);
    case Ease::OutSine:
      return std::sin(t * kPi * 0.5f);
    case Ease::InOutSine:
      return 0.5f * (1.0f - std::cos(kPi * t));
    case Ease::InBack:
      return c3 * t * t * t - c1 * t * t;
    case Ease::OutBack: {
      const float u = t - 1.0f;
      return 1.0f + c3 * u * u * u + c1 * u * u;
    }
    case Ease::InOutBack: {
      const float u = 2.0f * t;
      if (t < 0.5f) return 0.5f * u * u * ((c2 + 1.0f) * u - c2);
      const float v = u - 2.0f;
      return 0.5f * (v * v * ((c2 + 1.0f) * v + c2) + 2.0f);
    }
    case Ease::InBounce:
      return 1.0f - OutBounce(1.0f - t);
    case Ease::OutBounce:
      return OutBounce(t);
    case Ease::InOutBounce:
      return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t))
                      : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
    case Ease::InElastic:
      if (t <= 0.0f || t >= 1.0f) return t;
      return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * c4);
    case Ease::OutElastic:
      if (t <= 0.0f || t >= 1.0f) return t;
      return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * c4) + 1.0f;
    case Ease::InOutElastic:
      if (t <= 0.0f || t >= 1.0f) return t;
      if (t < 0.5f)
        return -0.5f * std::exp2(20.0f * t - 10.0f) * std::sin((20.0f * t - 11.125f) * c5);
      return 0.5f * std::exp2(-20.0f * t + 10.0f) * std::sin((20.0f * t - 11.125f) * c5) + 1.0f;
  }
  return t;
}

float SanitizeTime(float seconds) { return seconds > 0.0f ? seconds : 0.0f; }  // NaN too

void RunGuarded(std::function<void()>& fn) {
  if (!fn) return;
  try {
    fn();
  } catch (const std::exception& e) {
    Log::Error(std::string("tween callback failed: ") + e.what());
  } catch (...) {
    Log::Error("tween callback failed");
  }
}

// Keeps compaction away while an index-based walk over the tweens is under way.
struct WalkGuard {
  explicit WalkGuard(int& depth) : depth_(depth) { ++depth_; }
  ~WalkGuard() { --depth_; }
  int& depth_;
};

}  // namespace

// Everything a running tween touches per frame, in one cache line.
struct TweenService::Running {
  double start;  // clock time at which the delay ends
  double endAt;  // clock time at which the last loop ends, less the tolerance; infinity: never
  TweenSetter set;
  void* object;  // without an accessor: the floats themselves
  float from[3];
  float delta[3];   // to - from, once started
  float perSecond;  // loops per second
  Ease ease;
  std::uint8_t bits;
};

// What a tween needs only at its start and end. Plain data, so that compaction is a copy; the
// completion callback lives in the tween's slot, which never moves while the tween runs.
struct TweenService::Detail {
  const void* target = nullptr;
  TweenGetter get = nullptr;
  std::int64_t id = 0;
  float to[3] = {0.0f, 0.0f, 0.0f};
  int loops = 1;                 // -1: forever
  std::uint32_t slot = kNoSlot;  // kNoSlot once ended
};

float Evaluate(Ease ease, float t) {
  if (!(t > 0.0f)) return EaseAt(ease, 0.0f);
  if (t > 1.0f) t = 1.0f;
  return EaseAt(ease, t);
}

const char* EaseName(Ease ease) {
  const auto index = static_cast<std::size_t>(ease);
  return index < kEaseCount ? kEaseNames[index] : "Linear";
}

std::optional<Ease> ParseEase(std::string_view name) {
  for (std::size_t i = 0; i < kEaseCount; ++i) {
    if (name == kEaseNames[i]) return static_cast<Ease>(i);
  }
  return std::nullopt;
}

TweenService::TweenService() : freeSlot_(kNoSlot) {
  static_assert(sizeof(void*) != 8 || sizeof(Running) == 64);
}
TweenService::~TweenService() = default;

void TweenService::SetCapacity(std::size_t tweens) {
  running_.reserve(tweens);
  detail_.reserve(tweens);
  slots_.reserve(tweens);
}

TweenHandle TweenService::To(const void* target, const TweenProperty& property,
                             std::array<float, 3> to, float duration, TweenOptions options) {
  if (property.count < 1 || property.count > 3) {
    throw std::invalid_argument("tween property needs 1 to 3 values, got " +
                                std::to_string(property.count));
  }
  if (property.object == nullptr) throw std::invalid_argument("tween property has no object");
  if ((property.set == nullptr) != (property.get == nullptr)) {
    throw std::invalid_argument("tween property needs both accessors or neither");
  }
  duration = SanitizeTime(duration);
  if (duration == 0.0f && SanitizeTime(options.delay) == 0.0f) {
    // At once, before returning: callers rely on the value being set when To returns.
    if (property.set) {
      property.set(property.object, to.data());
    } else {
      std::memcpy(property.object, to.data(), sizeof(float) * property.count);
    }
    RunGuarded(options.onComplete);
    return {};
  }
  auto onComplete = std::move(options.onComplete);
  return Add(target, property, to.data(), duration, options, std::move(onComplete));
}

TweenHandle TweenService::DelayedCall(float seconds, std::function<void()> fn,
                                      bool ignoreTimeScale) {
  return DelayedCall(nullptr, seconds, std::move(fn), ignoreTimeScale);
}

TweenHandle TweenService::DelayedCall(const void* target, float seconds, std::function<void()> fn,
                                      bool ignoreTimeScale) {
  TweenOptions options;
  options.clock = ignoreTimeScale ? TweenClock::Real : TweenClock::Game;
  const float none[3] = {0.0f, 0.0f, 0.0f};
  TweenProperty nothing;
  nothing.count = 0;
  return Add(target, nothing, none, SanitizeTime(seconds), options, std::move(fn));
}

TweenHandle TweenService::Add(const void* target, const TweenProperty& property, const float* to,
                              float duration, const TweenOptions& options,
                              std::function<void()>&& onComplete) {
  // Reuse the room of ended tweens before growing, when no walk holds indices.
  if (dead_ > 0 && walking_ == 0 && running_.size() == running_.capacity()) Compact();

  int loops = options.loops;
  if (duration == 0.0f || loops == 0) loops = 1;
  if (loops < 0) loops = -1;

  const int clock = options.clock == TweenClock::Real ? 1 : 0;
  Running r{};
  r.start = clocks_[clock] + SanitizeTime(options.delay);
  r.endAt = loops < 0 ? std::numeric_limits<double>::infinity()
                      : r.start + static_cast<double>(loops) * duration - kEndTolerance;
  r.set = property.set;
  r.object = property.object;
  r.perSecond = duration > 0.0f ? 1.0f / duration : 0.0f;
  r.ease = options.ease;
  r.bits = static_cast<std::uint8_t>((property.count << 1) & kCountBits);
  if (clock == 1) r.bits |= kRealClock;
  if (options.loopType == LoopType::Yoyo) r.bits |= kYoyo;
  if (loops != 1) r.bits |= kLooping;
  if (property.set) r.bits |= kAccessor;

  const auto dense = static_cast<std::uint32_t>(running_.size());
  const std::uint32_t slot = AllocateSlot(dense);
  running_.push_back(r);
  slots_[slot].onComplete = std::move(onComplete);
  Detail& d = detail_.emplace_back();
  d.target = target;
  d.get = property.get;
  d.id = options.id;
  std::memcpy(d.to, to, sizeof(float) * property.count);
  d.loops = loops;
  d.slot = slot;
  return {slot, slots_[slot].generation};
}

std::uint32_t TweenService::AllocateSlot(std::uint32_t dense) {
  std::uint32_t slot = freeSlot_;
  if (slot != kNoSlot) {
    freeSlot_ = slots_[slot].nextFree;
  } else {
    slot = static_cast<std::uint32_t>(slots_.size());
    slots_.emplace_back();
  }
  slots_[slot].dense = dense;
  return slot;
}

void TweenService::Begin(std::size_t index) {
  Running& r = running_[index];
  const Detail& d = detail_[index];
  const int count = Count(r.bits);
  if (count > 0) {
    if (d.get) {
      d.get(r.object, r.from);
    } else {
      std::memcpy(r.from, r.object, sizeof(float) * count);
    }
    for (int j = 0; j < count; ++j) r.delta[j] = d.to[j] - r.from[j];
  }
  r.bits |= kStarted;
}

// Everything but the plain case that Advance handles itself; `now` is past the start.
[[gnu::noinline]] void TweenService::Step(std::size_t index, double now) {
  if (!(running_[index].bits & kStarted)) Begin(index);
  Running& r = running_[index];
  if (now >= r.endAt) {
    Finish(index, true);
    return;
  }
  const int count = Count(r.bits);
  if (count == 0) return;
  double phase = (now - r.start) * r.perSecond;
  bool back = false;
  if (r.bits & kLooping) {
    const double loop = std::floor(phase);
    phase -= loop;
    back = (r.bits & kYoyo) && (static_cast<std::int64_t>(loop) & 1);
  }
  float t = static_cast<float>(phase);
  if (back) t = 1.0f - t;
  const float e = EaseAt(r.ease, t);
  float v[3];
  for (int j = 0; j < count; ++j) v[j] = r.from[j] + r.delta[j] * e;
  if (r.bits & kAccessor) {
    r.set(r.object, v);
  } else {
    // A loop, not memcpy: with a size unknown at compile time that is a library call.
    float* out = static_cast<float*>(r.object);
    for (int j = 0; j < count; ++j) out[j] = v[j];
  }
}

void TweenService::Finish(std::size_t index, bool complete) {
  Running& r = running_[index];
  Detail& d = detail_[index];
  const int count = Count(r.bits);
  if (complete && count > 0) {
    // A yoyo with an even number of loops ends where it began; unstarted, that is where it is.
    const bool endsAtStart = (r.bits & kYoyo) && d.loops > 0 && d.loops % 2 == 0;
    const float* final = endsAtStart ? r.from : d.to;
    if (!endsAtStart || (r.bits & kStarted)) {
      if (r.bits & kAccessor) {
        r.set(r.object, final);
      } else {
        std::memcpy(r.object, final, sizeof(float) * count);
      }
    }
  }
  r.bits |= kDead;
  ++dead_;
  Slot& slot = slots_[d.slot];
  // Taken out first: the callback may create tweens and so move the arrays.
  std::function<void()> fn = std::move(slot.onComplete);
  slot.onComplete = nullptr;
  ++slot.generation;
  slot.nextFree = freeSlot_;
  freeSlot_ = d.slot;
  d.slot = kNoSlot;
  if (complete) RunGuarded(fn);
}

int TweenService::Kill(const void* target, bool complete) {
  if (target == nullptr) return 0;
  WalkGuard guard(walking_);
  int ended = 0;
  const std::size_t n = running_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(running_[i].bits & kDead) && detail_[i].target == target) {
      Finish(i, complete);
      ++ended;
    }
  }
  return ended;
}

bool TweenService::Kill(TweenHandle handle, bool complete) {
  if (!IsActive(handle)) return false;
  WalkGuard guard(walking_);
  Finish(slots_[handle.slot].dense, complete);
  return true;
}

int TweenService::KillById(std::int64_t id, bool complete) {
  if (id == 0) return 0;
  WalkGuard guard(walking_);
  int ended = 0;
  const std::size_t n = running_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(running_[i].bits & kDead) && detail_[i].id == id) {
      Finish(i, complete);
      ++ended;
    }
  }
  return ended;
}

void TweenService::KillAll() {
  WalkGuard guard(walking_);
  const std::size_t n = running_.size();
  for (std::size_t i = 0; i < n; ++i) {
    if (!(running_[i].bits & kDead)) Finish(i, false);
  }
}

bool TweenService::IsTweening(const void* target) const {
  if (target == nullptr) return false;
  for (std::size_t i = 0; i < running_.size(); ++i) {
    if (!(running_[i].bits & kDead) && detail_[i].target == target) return true;
  }
  return false;
}

bool TweenService::IsActive(TweenHandle handle) const {
  if (handle.slot >= slots_.size()) return false;
  const Slot& slot = slots_[handle.slot];
  return slot.generation == handle.generation && slot.dense < detail_.size() &&
         detail_[slot.dense].slot == handle.slot;
}

std::size_t TweenService::ActiveCount() const { return running_.size() - dead_; }

std::array<double, 2> TweenService::SecondsUntilDue(bool countMovingEndless) const {
  std::array<double, 2> due{std::numeric_limits<double>::infinity(),
                            std::numeric_limits<double>::infinity()};
  for (const Running& r : running_) {
    if (r.bits & kDead) continue;
    const int clock = r.bits & kRealClock;
    // A delayed call fires at its end; a tween waits out its delay, then moves every frame.
    const double at = Count(r.bits) == 0 ? r.endAt : r.start;
    const double wait = std::max(0.0, at - clocks_[clock]);
    if (!countMovingEndless && wait <= 0 && Count(r.bits) > 0 && std::isinf(r.endAt)) continue;
    due[clock] = std::min(due[clock], wait);
  }
  return due;
}

void TweenService::Advance(float gameDelta, float realDelta) {
  if (advancing_) {
    assert(!"TweenService::Advance called from a tween callback");
    return;
  }
  const float deltas[2] = {std::isfinite(gameDelta) ? SanitizeTime(gameDelta) : 0.0f,
                           std::isfinite(realDelta) ? SanitizeTime(realDelta) : 0.0f};
  clocks_[0] += deltas[0];
  clocks_[1] += deltas[1];
  {
    struct Flag {
      explicit Flag(bool& f) : flag(f) { flag = true; }
      ~Flag() { flag = false; }
      bool& flag;
    } advancing(advancing_);
    WalkGuard guard(walking_);
    // Tweens added by callbacks sit past `n` and first move next frame.
    const std::size_t n = running_.size();
    // Locals, because the compiler must assume that writing a value may change any member.
    const double clocks[2] = {clocks_[0], clocks_[1]};
    const bool moved[2] = {deltas[0] > 0.0f, deltas[1] > 0.0f};
    // Instantiated twice: in the usual frame both clocks move and the per-tween check goes.
    auto walk = [&](auto bothMoved) {
      Running* base = running_.data();
      for (Running *r = base, *end = base + n; r != end; ++r) {
        const std::uint8_t bits = r->bits;
        const int clock = bits & kRealClock;
        if (!bothMoved && !moved[clock]) continue;  // its clock stands still: so does it
        const double now = clocks[clock];
        if ((bits & kPlainMask) == kPlain && now < r->endAt) {
          // Float is precise enough for the time since the start of a tween that ends.
          float t = static_cast<float>(now - r->start) * r->perSecond;
          if (r->ease != Ease::Linear) t = EaseAt(r->ease, t);
          if (bits & kAccessor) {
            const float v = r->from[0] + r->delta[0] * t;
            r->set(r->object, &v);
          } else {
            *static_cast<float*>(r->object) = r->from[0] + r->delta[0] * t;
          }
          continue;
        }
        if (bits & kDead) continue;
        if (now < r->start) continue;  // still in its delay
        const std::size_t index = static_cast<std::size_t>(r - base);
        Step(index, now);
        base = running_.data();  // callbacks may have grown the storage
        r = base + index;
        end = base + n;
      }
    };
    if (moved[0] && moved[1]) {
      walk(std::true_type{});
    } else if (moved[0] || moved[1]) {
      walk(std::false_type{});
    }
  }
  // Ended tweens are skipped until they are a quarter of the array: compaction copies every
  // entry behind the first gap, which is too much to do in every frame in which one ends.
  if (dead_ > 0 && walking_ == 0 && dead_ * 4 >= running_.size()) Compact();
}

void TweenService::Compact() {
  const std::size_t n = running_.size();
  std::size_t w = 0;
  for (std::size_t i = 0; i < n; ++i) {
    if (running_[i].bits & kDead) continue;
    if (w != i) {
      running_[w] = running_[i];
      detail_[w] = detail_[i];
      slots_[detail_[w].slot].dense = static_cast<std::uint32_t>(w);
    }
    ++w;
  }
  running_.erase(running_.begin() + static_cast<std::ptrdiff_t>(w), running_.end());
  detail_.erase(detail_.begin() + static_cast<std::ptrdiff_t>(w), detail_.end());
  dead_ = 0;
}

}  // namespace engine
