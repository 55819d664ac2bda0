// The 2D contact detector: circle colliders, and once per step the contacts that began.
// Promises: a pair touches at distance <= rA + rB; a moving collider is swept along the path
// it travelled since the last step (a fast stroke touches every marker it passed over); each
// contact is reported once, when it begins, in a fixed order; a steady step allocates nothing.
// Misuse (a stale id, Step inside a Step callback) asserts in debug and is a no-op in release;
// bad values throw std::invalid_argument and change nothing. The rules in full and the grid:
// docs/engine.md, "Contacts".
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
