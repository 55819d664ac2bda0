// The 2D contact detector: circle colliders, and once per step the contacts that began.
//
// Design note. A collider is either moving (the drawing cursor) or resting (point markers).
// Only pairs with at least one moving collider are tested. A moving collider is tested along the
// whole segment it travelled since the previous step, as a capsule, so a fast stroke touches
// every marker it passed over and not only those under the positions it was sampled at.
//
// Resting colliders live in a uniform grid (a counting sort of their centres, one contiguous run
// of entries per grid row) rebuilt lazily at the next step when one is added, removed, moved or
// resized. The grid holds disabled colliders too and skips them on query, so hiding and showing
// markers (every touched marker at once, all of them again at the end of a stroke) is a flag
// write and rebuilds nothing. A steady step allocates nothing: every buffer is reused.
//
// Rules, in the detector's own words:
// - Touching means distance <= rA + rB; equal counts. Distances are worked out in double from
//   the float inputs, so a pair resting exactly rA + rB apart, or a path ending there, touches.
// - A contact begins when a pair touches somewhere along this step's path and was not in contact
//   at the end of the previous step. A pair is "in contact" after a step when the end positions
//   touch. A pair that passed over each other within one step is reported and, having separated
//   by the end of it, can begin again in a later step.
// - Disabling either collider ends every contact it had; enabling it again later and touching
//   begins a new contact. Disabled colliders take part in nothing.
// - A moving collider has no path in the first step after it was added or enabled: it is tested
//   where it stands at that step, however often it was moved in between. That is what the drawing
//   cursor needs: it is hidden between strokes and shown again under the pointer, and must not be
//   swept from where the last stroke ended. Teleport() gives the same break in the path while the
//   collider stays enabled; moves after a Teleport sweep from the teleport position.
// - Order: for each moving collider in creation order, its beginnings along its path: by the
//   parameter t in [0, 1] of first touch, ties by the other collider's creation order. A pair of
//   moving colliders is reported once, under the one created first.
//
// Misuse (a stale or unknown id, Step from inside a Step callback) is an assertion in debug and a
// no-op in release. Bad values (negative or non-finite radius, non-finite position) throw
// std::invalid_argument and leave the detector unchanged.
#pragma once

#include <cassert>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace engine {

struct ColliderId {
  uint32_t index = UINT32_MAX;
  uint32_t generation = 0;
  bool IsNull() const { return index == UINT32_MAX; }
  friend bool operator==(const ColliderId&, const ColliderId&) = default;
};

// One beginning contact. `a` is the moving collider the pair was found under.
struct ContactBegin {
  void* ownerA = nullptr;
  void* ownerB = nullptr;
  ColliderId a;
  ColliderId b;
  float t = 0;  // where along a's path of this step the touch began, 0..1
};

class ContactDetector {
 public:
  ContactDetector() = default;
  ContactDetector(const ContactDetector&) = delete;
  ContactDetector& operator=(const ContactDetector&) = delete;

  // Adds an enabled collider. `owner` is handed back in contacts and never dereferenced.
  ColliderId Add(void* owner, float x, float y, float radius, bool moving);
  void Remove(ColliderId id);

  // Moving collider: where it moved to this frame (swept from where it stood at the last step).
  // Resting collider: its new place (no sweep).
  void SetPosition(ColliderId id, float x, float y);  // inline below: called every frame
  // Like SetPosition, but a moving collider's next path starts here, not where it was.
  void Teleport(ColliderId id, float x, float y);
  void SetEnabled(ColliderId id, bool enabled);  // inline below: called for every marker
  void SetRadius(ColliderId id, float radius);

  bool IsValid(ColliderId id) const;
  bool IsEnabled(ColliderId id) const;  // false for invalid ids
  void* Owner(ColliderId id) const;     // nullptr for invalid ids
  int Count() const { return live_; }

  // Runs one step and returns its beginning contacts in report order. The result stays valid
  // until the next Step; nothing in it is re-checked if colliders change meanwhile.
  std::span<const ContactBegin> Step();

  // Runs one step and calls `onBegin(const ContactBegin&)` for each beginning, after detection
  // is done, so the callback may add, remove, move, enable or disable colliders. A contact whose
  // collider was removed or disabled by an earlier callback of the same step is skipped.
  template <typename OnBegin>
  void Step(OnBegin&& onBegin) {
    const std::span<const ContactBegin> begins = Step();
    dispatching_ = true;
    struct Reset {
      bool& flag;
      ~Reset() { flag = false; }
    } reset{dispatching_};
    for (std::size_t i = 0; i < begins.size(); ++i) {
      const ContactBegin& c = begins[i];
      if (IsEnabled(c.a) && IsEnabled(c.b)) onBegin(c);
    }
  }

 private:
  struct Collider {
    void* owner = nullptr;
    float x = 0, y = 0;    // where it is now
    float px = 0, py = 0;  // moving: where this step's path starts
    float radius = 0;
    uint32_t epoch = 0;     // bumped whenever its contacts end (disable, remove)
    uint32_t serial = 0;    // creation order
    uint32_t slot = 0;      // moving: index in movers_
    bool pathless = false;  // moving: no path in the next step
    uint64_t mark = 0;      // equals the mover's mark while in contact with it (see StepMover)
  };
  // A pair in contact at the end of the last step, kept by its moving collider.
  struct Touch {
    uint32_t other;
    uint32_t epoch;  // the other's epoch when the contact was made
  };
  struct Mover {
    std::vector<Touch> touching;  // the first touchingCount are in use
    uint32_t collider;
    uint32_t touchingCount = 0;
  };
  struct GridEntry {
    double x, y;
    float radius;
    uint32_t collider;
    uint32_t serial;
  };
  // A contact that began, before ordering. `key` is the bits of t as a float (which sort like
  // the number for t >= 0) above the other's creation serial.
  struct Pending {
    uint64_t key;
    uint32_t other;
  };

  // What every call checks first, apart from the rest so that calls made for every marker
  // (showing them all again) read one small array.
  struct Slot {
    uint32_t generation = 0;  // bumped on Remove, so stale ids are refused
    bool live = false;
    bool moving = false;
    bool enabled = false;
  };

  Slot* FindSlot(ColliderId id) {
    if (id.index >= slots_.size()) return nullptr;
    Slot& s = slots_[id.index];
    return s.live && s.generation == id.generation ? &s : nullptr;
  }
  Collider* Find(ColliderId id) { return FindSlot(id) ? &colliders_[id.index] : nullptr; }
  const Collider* Find(ColliderId id) const { return const_cast<ContactDetector*>(this)->Find(id); }
  [[noreturn]] static void BadPosition();
  static void CheckPosition(float x, float y) {
    if (!std::isfinite(x) || !std::isfinite(y)) BadPosition();
  }
  static void CheckRadius(float radius);
  // Contacts are kept by the moving side; a bumped epoch makes every entry naming this collider
  // stale, so ending them costs nothing here.
  void EndContactsOf(uint32_t index) {
    Collider& c = colliders_[index];
    ++c.epoch;
    if (slots_[index].moving) movers_[c.slot].touchingCount = 0;
  }
  void RebuildGrid();
  template <typename Visit>
  void VisitGrid(double rA, double x0, double y0, double dx, double dy, Visit&& visit);
  void StepMover(size_t i);

  std::vector<Collider> colliders_;
  std::vector<Slot> slots_;  // by collider index, like colliders_
  std::vector<uint32_t> free_;
  std::vector<Mover> movers_;  // in creation order
  uint32_t nextSerial_ = 0;
  int live_ = 0;
  int resting_ = 0;

  bool gridDirty_ = false;
  double gridMinX_ = 0, gridMinY_ = 0, invCellSize_ = 1, maxRestingRadius_ = 0;
  int gridW_ = 0, gridH_ = 0;
  std::vector<uint32_t> cellStart_;  // gridW_ * gridH_ + 1 offsets into entries_
  std::vector<GridEntry> entries_;
  std::vector<uint32_t> cellOf_;  // rebuild scratch

  // Per-step buffers, sized for the most one mover can hit, so a step writes without checks.
  size_t scratchSize_ = 0;
  std::vector<Pending> pending_;
  std::vector<Touch> scratchTouching_;
  uint64_t markCounter_ = 0;
  std::vector<ContactBegin> begins_;  // the first beginCount_ are this step's
  size_t beginCount_ = 0;
  bool dispatching_ = false;
};

inline void ContactDetector::SetPosition(ColliderId id, float x, float y) {
  Slot* s = FindSlot(id);
  assert(s && "SetPosition: unknown collider");
  if (!s) return;
  CheckPosition(x, y);
  Collider& c = colliders_[id.index];
  if (!s->moving && (c.x != x || c.y != y)) gridDirty_ = true;
  c.x = x;
  c.y = y;
}

inline void ContactDetector::SetEnabled(ColliderId id, bool enabled) {
  Slot* s = FindSlot(id);
  assert(s && "SetEnabled: unknown collider");
  if (!s || s->enabled == enabled) return;
  s->enabled = enabled;
  if (!enabled) {
    EndContactsOf(id.index);
  } else if (s->moving) {
    colliders_[id.index].pathless = true;
  }
}

}  // namespace engine
