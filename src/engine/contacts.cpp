#include "engine/contacts.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <stdexcept>

namespace engine {

namespace {

// Grid cells are kept to a few per resting collider so a sparse layout cannot blow up memory.
constexpr double kCellsPerCollider = 4;
constexpr double kExtraCells = 16;

// Where along the path |w - t d| first comes down to the reach whose square is r2, for a pair
// that touches somewhere in [0, 1]; c0 = |w|^2, wd = w.d, dd = d.d. The cancellation-free root;
// float is plenty for ordering and reporting.
inline float FirstTouch(double c0, double wd, double dd, double r2) {
  const float disc = static_cast<float>(std::max(wd * wd - dd * (c0 - r2), 0.0));
  const float q = static_cast<float>(c0 - r2) / (static_cast<float>(wd) + std::sqrt(disc));
  const float t = q > 0 ? (q < 1 ? q : 1.0f) : 0.0f;  // also maps a NaN to 0
  return c0 <= r2 ? 0.0f : t;
}

// Whether the other's centre, at w from the path's start, lies within the reach (squared: r2)
// of the path d. invDd is 1 / d.d, or 0 for no movement. The clamped projection is exact at
// the two ends, where resting and arriving cursors are tested.
inline bool Touches(double wx, double wy, double dx, double dy, double invDd, double r2) {
  const double u = (wx * dx + wy * dy) * invDd;
  const double tc = std::min(std::max(u, 0.0), 1.0);
  const double qx = wx - tc * dx, qy = wy - tc * dy;
  return qx * qx + qy * qy <= r2;
}

uint32_t BitsOf(float t) {
  uint32_t bits;
  std::memcpy(&bits, &t, sizeof bits);
  return bits;
}

float FloatOf(uint32_t bits) {
  float t;
  std::memcpy(&t, &bits, sizeof t);
  return t;
}

uint64_t OrderKey(float t, uint32_t serial) { return uint64_t(BitsOf(t)) << 32 | serial; }

}  // namespace

void ContactDetector::BadPosition() {
  throw std::invalid_argument("contact collider position must be finite");
}

void ContactDetector::CheckRadius(float radius) {
  if (!std::isfinite(radius) || radius < 0) {
    throw std::invalid_argument("contact collider radius must be finite and not negative");
  }
}

ColliderId ContactDetector::Add(void* owner, float x, float y, float radius, bool moving) {
  CheckPosition(x, y);
  CheckRadius(radius);
  // Everything that can fail to allocate does so before anything changes; Remove never does.
  if (moving) movers_.reserve(movers_.size() + 1);
  uint32_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    free_.reserve(colliders_.size() + 1);
    slots_.reserve(colliders_.size() + 1);
    colliders_.emplace_back();
    index = static_cast<uint32_t>(colliders_.size() - 1);
    slots_.emplace_back();
  }
  Collider& c = colliders_[index];
  Slot& slot = slots_[index];
  c.owner = owner;
  c.x = c.px = x;
  c.y = c.py = y;
  c.radius = radius;
  c.serial = nextSerial_++;
  slot.live = true;
  slot.moving = moving;
  slot.enabled = true;
  c.pathless = true;
  if (moving) {
    c.slot = static_cast<uint32_t>(movers_.size());
    movers_.push_back(Mover{{}, index});
  } else {
    ++resting_;
    gridDirty_ = true;
  }
  ++live_;
  return ColliderId{index, slot.generation};
}

void ContactDetector::Remove(ColliderId id) {
  Slot* s = FindSlot(id);
  assert(s && "Remove: unknown collider");
  if (!s) return;
  Collider* c = &colliders_[id.index];
  EndContactsOf(id.index);
  if (s->moving) {
    movers_.erase(movers_.begin() + c->slot);
    for (size_t i = c->slot; i < movers_.size(); ++i) {
      colliders_[movers_[i].collider].slot = static_cast<uint32_t>(i);
    }
  } else {
    --resting_;
    gridDirty_ = true;
  }
  s->live = false;
  s->enabled = false;
  c->owner = nullptr;
  ++s->generation;
  free_.push_back(id.index);
  --live_;
}

void ContactDetector::Teleport(ColliderId id, float x, float y) {
  Collider* c = Find(id);
  assert(c && "Teleport: unknown collider");
  if (!c) return;
  CheckPosition(x, y);
  SetPosition(id, x, y);
  c->px = x;
  c->py = y;
}

void ContactDetector::SetRadius(ColliderId id, float radius) {
  Collider* c = Find(id);
  assert(c && "SetRadius: unknown collider");
  if (!c) return;
  CheckRadius(radius);
  if (!slots_[id.index].moving && c->radius != radius) gridDirty_ = true;
  c->radius = radius;
}

bool ContactDetector::IsValid(ColliderId id) const { return Find(id) != nullptr; }

bool ContactDetector::IsEnabled(ColliderId id) const {
  const Slot* s = const_cast<ContactDetector*>(this)->FindSlot(id);
  return s && s->enabled;
}

void* ContactDetector::Owner(ColliderId id) const {
  const Collider* c = Find(id);
  return c ? c->owner : nullptr;
}

void ContactDetector::RebuildGrid() {
  gridDirty_ = false;
  entries_.clear();
  if (resting_ == 0) {
    gridW_ = gridH_ = 0;
    cellStart_.assign(1, 0);
    return;
  }
  double minX = INFINITY, minY = INFINITY, maxX = -INFINITY, maxY = -INFINITY, maxR = 0;
  for (size_t index = 0; index < colliders_.size(); ++index) {
    if (!slots_[index].live || slots_[index].moving) continue;
    const Collider& c = colliders_[index];
    minX = std::min(minX, double(c.x));
    minY = std::min(minY, double(c.y));
    maxX = std::max(maxX, double(c.x));
    maxY = std::max(maxY, double(c.y));
    maxR = std::max(maxR, double(c.radius));
  }
  const double spanX = maxX - minX, spanY = maxY - minY;
  const double limit = kCellsPerCollider * resting_ + kExtraCells;
  auto cells = [&](double s) { return (std::floor(spanX / s) + 1) * (std::floor(spanY / s) + 1); };
  // A cell as wide as the largest collider keeps a query to a few cells per row.
  double s = 2 * maxR;
  if (!(s > 0) || cells(s) > limit) {
    s = std::max({s, std::sqrt(spanX * spanY / limit), std::max(spanX, spanY) / limit, 1e-6});
    while (cells(s) > limit) s *= 1.25;
  }
  invCellSize_ = 1 / s;
  gridMinX_ = minX;
  gridMinY_ = minY;
  maxRestingRadius_ = maxR;
  gridW_ = static_cast<int>(std::floor(spanX * invCellSize_)) + 1;
  gridH_ = static_cast<int>(std::floor(spanY * invCellSize_)) + 1;

  // Counting sort by cell, row-major, so a row's cells are one contiguous run.
  const size_t cellCount = size_t(gridW_) * size_t(gridH_);
  cellStart_.assign(cellCount + 1, 0);
  cellOf_.clear();
  for (size_t index = 0; index < colliders_.size(); ++index) {
    if (!slots_[index].live || slots_[index].moving) continue;
    const Collider& c = colliders_[index];
    const int ix = static_cast<int>(std::floor((c.x - gridMinX_) * invCellSize_));
    const int iy = static_cast<int>(std::floor((c.y - gridMinY_) * invCellSize_));
    const uint32_t cell = static_cast<uint32_t>(std::clamp(iy, 0, gridH_ - 1) * gridW_ +
                                                std::clamp(ix, 0, gridW_ - 1));
    cellOf_.push_back(cell);
    ++cellStart_[cell + 1];
  }
  for (size_t i = 1; i <= cellCount; ++i) cellStart_[i] += cellStart_[i - 1];
  entries_.resize(cellOf_.size());
  size_t k = 0;
  for (uint32_t index = 0; index < colliders_.size(); ++index) {
    if (!slots_[index].live || slots_[index].moving) continue;
    const Collider& c = colliders_[index];
    // cellStart_[cell] is used as the fill cursor, then shifted back below.
    uint32_t at = cellStart_[cellOf_[k++]]++;
    entries_[at] = GridEntry{c.x, c.y, c.radius, index, c.serial};
  }
  for (size_t i = cellCount; i > 0; --i) cellStart_[i] = cellStart_[i - 1];
  cellStart_[0] = 0;
}

// Calls visit(entry, reach squared) for each enabled grid entry that touches the path. The cells
// of one row are one contiguous run of entries.
template <typename Visit>
inline void ContactDetector::VisitGrid(double rA, double x0, double y0, double dx, double dy,
                                       Visit&& visit) {
  if (entries_.empty()) return;
  // A little slack so rounding in the bounds never drops a pair that touches exactly.
  const double reach = (rA + maxRestingRadius_) * (1 + 1e-6) + 1e-6;
  const double fx0 = (std::min(x0, x0 + dx) - reach - gridMinX_) * invCellSize_;
  const double fx1 = (std::max(x0, x0 + dx) + reach - gridMinX_) * invCellSize_;
  const double fy0 = (std::min(y0, y0 + dy) - reach - gridMinY_) * invCellSize_;
  const double fy1 = (std::max(y0, y0 + dy) + reach - gridMinY_) * invCellSize_;
  if (fx1 < 0 || fy1 < 0 || fx0 >= gridW_ || fy0 >= gridH_) return;
  const int ix0 = fx0 <= 0 ? 0 : static_cast<int>(fx0);
  const int iy0 = fy0 <= 0 ? 0 : static_cast<int>(fy0);
  const int ix1 = fx1 >= gridW_ - 1 ? gridW_ - 1 : static_cast<int>(fx1);
  const int iy1 = fy1 >= gridH_ - 1 ? gridH_ - 1 : static_cast<int>(fy1);
  const double dd = dx * dx + dy * dy;
  const double invDd = dd > 0 ? 1 / dd : 0;
  const GridEntry* entries = entries_.data();
  const uint32_t* cellStart = cellStart_.data();
  const Slot* slots = slots_.data();
  for (int iy = iy0; iy <= iy1; ++iy) {
    const size_t row = size_t(iy) * size_t(gridW_);
    const uint32_t end = cellStart[row + ix1 + 1];
    for (uint32_t k = cellStart[row + ix0]; k != end; ++k) {
      const GridEntry& e = entries[k];
      const double r = rA + e.radius;
      if (slots[e.collider].enabled & Touches(e.x - x0, e.y - y0, dx, dy, invDd, r * r)) {
        visit(e, r * r);
      }
    }
  }
}

// Finds one mover's beginnings along its path. The pairs it was in contact with are marked on
// the other collider first, so telling a new contact from a lasting one is one comparison.
void ContactDetector::StepMover(size_t i) {
  Mover& m = movers_[i];
  Collider& a = colliders_[m.collider];
  if (a.pathless) {
    a.px = a.x;
    a.py = a.y;
    a.pathless = false;
  }
  const double x0 = a.px, y0 = a.py;
  const double dx = double(a.x) - x0, dy = double(a.y) - y0;
  const double rA = a.radius;
  Collider* colliders = colliders_.data();

  const uint64_t mark = ++markCounter_;
  for (size_t k = 0; k < m.touchingCount; ++k) {
    Collider& b = colliders[m.touching[k].other];
    if (b.epoch == m.touching[k].epoch) b.mark = mark;
  }

  if (scratchTouching_.size() < scratchSize_) scratchTouching_.resize(scratchSize_);
  Touch* next = scratchTouching_.data();
  Pending* pending = pending_.data();
  size_t kept = 0, begun = 0;
  // w: the other's start relative to this path's start; d: the path relative to the other's.
  // A contact that lasts only extends the touching list; t is worked out for beginnings alone.
  auto classify = [&](double wx, double wy, double ddx, double ddy, double r2, uint32_t other,
                      uint32_t serial) {
    const Collider& b = colliders[other];
    const double c0 = wx * wx + wy * wy;
    const double ex = wx - ddx, ey = wy - ddy;
    next[kept] = Touch{other, b.epoch};
    kept += ex * ex + ey * ey <= r2;
    if ((c0 <= r2) & (b.mark == mark)) return;
    const float t = FirstTouch(c0, wx * ddx + wy * ddy, ddx * ddx + ddy * ddy, r2);
    pending[begun++] = Pending{OrderKey(t, serial), other};
  };

  VisitGrid(rA, x0, y0, dx, dy, [&](const GridEntry& e, double r2) {
    classify(e.x - x0, e.y - y0, dx, dy, r2, e.collider, e.serial);
  });
  // Pairs of moving colliders are few; test them by their relative motion.
  const size_t moverCount = movers_.size();
  for (size_t j = i + 1; j < moverCount; ++j) {
    const uint32_t other = movers_[j].collider;
    const Collider& b = colliders[other];
    if (!slots_[other].enabled) continue;
    const double bx0 = b.pathless ? b.x : b.px, by0 = b.pathless ? b.y : b.py;
    const double r = rA + b.radius;
    const double rx = dx - (double(b.x) - bx0), ry = dy - (double(b.y) - by0);
    const double rdd = rx * rx + ry * ry;
    if (Touches(bx0 - x0, by0 - y0, rx, ry, rdd > 0 ? 1 / rdd : 0, r * r)) {
      classify(bx0 - x0, by0 - y0, rx, ry, r * r, other, b.serial);
    }
  }

  // Along the path, ties by creation. Few begin per step: insertion sort.
  for (size_t k = 1; k < begun; ++k) {
    const Pending p = pending[k];
    size_t j = k;
    for (; j > 0 && p.key < pending[j - 1].key; --j) pending[j] = pending[j - 1];
    pending[j] = p;
  }
  ContactBegin* out = begins_.data() + beginCount_;
  const ColliderId idA{m.collider, slots_[m.collider].generation};
  for (size_t k = 0; k < begun; ++k) {
    const Collider& b = colliders[pending[k].other];
    const float t = FloatOf(static_cast<uint32_t>(pending[k].key >> 32));
    const ColliderId idB{pending[k].other, slots_[pending[k].other].generation};
    out[k] = ContactBegin{a.owner, b.owner, idA, idB, t};
  }
  beginCount_ += begun;
  m.touching.swap(scratchTouching_);
  m.touchingCount = static_cast<uint32_t>(kept);
  a.px = a.x;
  a.py = a.y;
}

std::span<const ContactBegin> ContactDetector::Step() {
  assert(!dispatching_ && "Step called from a Step callback");
  if (dispatching_) return {};
  beginCount_ = 0;
  if (gridDirty_) RebuildGrid();
  const size_t moverCount = movers_.size();
  // One mover can hit every resting collider and every other mover; all can begin at once.
  const size_t most = size_t(resting_) + moverCount + 1;
  if (scratchSize_ < most || begins_.size() < most * moverCount) {
    scratchSize_ = std::max(scratchSize_, most);
    pending_.resize(scratchSize_);
    begins_.resize(scratchSize_ * moverCount);
  }
  for (size_t i = 0; i < moverCount; ++i) {
    if (slots_[movers_[i].collider].enabled) StepMover(i);
  }
  return {begins_.data(), beginCount_};
}

}  // namespace engine
