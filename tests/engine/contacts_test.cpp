#include "engine/contacts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace engine {
namespace {

// Owners are small tags so a failure prints which marker was reported.
struct Tag {
  std::string name;
};

class ContactsTest : public ::testing::Test {
 protected:
  ColliderId Marker(Tag& tag, float x, float y, float r = 0.25f) {
    return detector.Add(&tag, x, y, r, false);
  }
  // Names of the owners touched in one step, in report order.
  std::vector<std::string> StepNames() {
    std::vector<std::string> names;
    for (const ContactBegin& c : detector.Step()) {
      names.push_back(static_cast<Tag*>(c.ownerB)->name);
    }
    return names;
  }
  using Names = std::vector<std::string>;

  ContactDetector detector;
  Tag cursorTag{"cursor"};
};

TEST_F(ContactsTest, SweptPathTouchesEveryMarkerPassedOverInPathOrder) {
  // Made right to left, so path order differs from creation order.
  std::vector<Tag> tags;
  for (int i = 0; i < 9; ++i) tags.push_back(Tag{"m" + std::to_string(9 - i)});
  for (int i = 0; i < 9; ++i) Marker(tags[i], float(9 - i), 0.1f);
  Tag offPath{"off"};
  Marker(offPath, 5, 2);

  ColliderId cursor = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  EXPECT_EQ(StepNames(), Names{});
  detector.SetPosition(cursor, 10, 0);
  EXPECT_EQ(StepNames(), (Names{"m1", "m2", "m3", "m4", "m5", "m6", "m7", "m8", "m9"}));

  // Each report names the cursor first and says where along the path it touched.
  detector.SetPosition(cursor, 0, 0);
  const std::span<const ContactBegin> back = detector.Step();
  ASSERT_EQ(back.size(), 9u);
  EXPECT_EQ(back[0].ownerA, &cursorTag);
  EXPECT_EQ(back[0].a, cursor);
  EXPECT_EQ(static_cast<Tag*>(back[0].ownerB)->name, "m9");
  for (size_t i = 1; i < back.size(); ++i) EXPECT_LT(back[i - 1].t, back[i].t);
}

TEST_F(ContactsTest, ContactIsReportedOnceUntilThePairSeparates) {
  Tag m{"m"};
  Marker(m, 0, 0, 0.25f);
  ColliderId cursor = detector.Add(&cursorTag, -2, 0, 0.1f, true);
  EXPECT_EQ(StepNames(), Names{});

  detector.SetPosition(cursor, 0, 0);  // ends on the marker
  EXPECT_EQ(StepNames(), Names{"m"});
  EXPECT_EQ(StepNames(), Names{});        // resting on it
  detector.SetPosition(cursor, 0.3f, 0);  // still within 0.35
  EXPECT_EQ(StepNames(), Names{});
  detector.SetPosition(cursor, 1, 0);  // leaves
  EXPECT_EQ(StepNames(), Names{});
  detector.SetPosition(cursor, 0.2f, 0);  // comes back
  EXPECT_EQ(StepNames(), Names{"m"});

  // Passing right over it within one step ends apart from it, so the way back begins again.
  detector.SetPosition(cursor, 2, 0);
  EXPECT_EQ(StepNames(), Names{});
  detector.SetPosition(cursor, -2, 0);
  EXPECT_EQ(StepNames(), Names{"m"});
  detector.SetPosition(cursor, 2, 0);
  EXPECT_EQ(StepNames(), Names{"m"});
}

TEST_F(ContactsTest, DisabledCollidersTakePartInNothingAndReEnablingBeginsAgain) {
  Tag a{"a"}, b{"b"};
  ColliderId ma = Marker(a, 1, 0);
  Marker(b, 2, 0);
  ColliderId cursor = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  detector.Step();

  detector.SetEnabled(ma, false);
  EXPECT_FALSE(detector.IsEnabled(ma));
  detector.SetPosition(cursor, 1, 0);
  EXPECT_EQ(StepNames(), Names{});
  EXPECT_EQ(StepNames(), Names{});

  // Shown again under the resting cursor: a new beginning.
  detector.SetEnabled(ma, true);
  EXPECT_EQ(StepNames(), Names{"a"});
  EXPECT_EQ(StepNames(), Names{});

  // Hidden and shown again between two steps still counts as a separation.
  detector.SetEnabled(ma, false);
  detector.SetEnabled(ma, true);
  EXPECT_EQ(StepNames(), Names{"a"});

  // The same holds when the cursor is the one hidden and shown.
  detector.SetEnabled(cursor, false);
  EXPECT_EQ(StepNames(), Names{});
  detector.SetEnabled(cursor, true);
  EXPECT_EQ(StepNames(), Names{"a"});

  // A disabled cursor sweeps nothing.
  detector.SetEnabled(cursor, false);
  detector.SetPosition(cursor, 3, 0);
  EXPECT_EQ(StepNames(), Names{});
}

TEST_F(ContactsTest, MarkersTouchedInOneStepComeInPathOrderTiesByCreation) {
  // q and p are mirror images across the path: the same t, so creation order decides.
  Tag far{"far"}, q{"q"}, p{"p"}, near{"near"};
  Marker(far, 4, 0);
  Marker(q, 2, 0.2f);
  Marker(p, 2, -0.2f);
  Marker(near, 1, 0);
  ColliderId cursor = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  detector.Step();
  detector.SetPosition(cursor, 5, 0);
  EXPECT_EQ(StepNames(), (Names{"near", "q", "p", "far"}));
}

struct ExactCase {
  const char* what;
  float fromX, fromY, toX, toY;  // cursor path, radius 0.25
  float markerX, markerY;        // marker radius 0.5: touching at exactly 0.75
  bool touches;
};

TEST_F(ContactsTest, DistanceEqualToTheSumOfRadiiTouches) {
  const float justOver = std::nextafter(0.75f, 1.0f);
  const ExactCase cases[] = {
      {"resting, exactly apart", 0, 0, 0, 0, 0.75f, 0, true},
      {"resting, a hair apart", 0, 0, 0, 0, justOver, 0, false},
      {"path ends exactly apart", -3, 0, 0, 0, 0.75f, 0, true},
      {"path ends a hair apart", -3, 0, 0, 0, justOver, 0, false},
      {"path grazes exactly", -5, 0, 5, 0, 0, 0.75f, true},
      {"path misses by a hair", -5, 0, 5, 0, 0, justOver, false},
      {"path starts exactly apart, moves away", 0, 0, -3, 0, 0.75f, 0, true},
  };
  for (const ExactCase& c : cases) {
    SCOPED_TRACE(c.what);
    ContactDetector d;
    Tag m{"m"};
    d.Add(&m, c.markerX, c.markerY, 0.5f, false);
    ColliderId cursor = d.Add(&cursorTag, c.fromX, c.fromY, 0.25f, true);
    size_t total = d.Step().size();
    d.SetPosition(cursor, c.toX, c.toY);
    total += d.Step().size();
    EXPECT_EQ(total, c.touches ? 1u : 0u);
  }
}

TEST_F(ContactsTest, TeleportAndShowingAgainStartTheSweepAtTheNewPlace) {
  Tag middle{"middle"}, target{"target"};
  Marker(middle, 5, 0);
  Marker(target, 10, 0);
  ColliderId cursor = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  detector.Step();

  detector.Teleport(cursor, 10, 0);
  EXPECT_EQ(StepNames(), Names{"target"});
  // Moves after a teleport sweep from the teleport position.
  detector.Teleport(cursor, 0, 0);
  detector.SetPosition(cursor, 6, 0);
  EXPECT_EQ(StepNames(), Names{"middle"});

  // The drawing cursor: hidden at the end of a stroke, shown and placed under the pointer at
  // the next one, in either order. Nothing between the two places is touched.
  detector.SetPosition(cursor, 0, 0);
  detector.Step();
  detector.SetEnabled(cursor, false);
  detector.Step();
  detector.SetEnabled(cursor, true);
  detector.SetPosition(cursor, 9, 0);
  detector.SetPosition(cursor, 10, 0);
  EXPECT_EQ(StepNames(), Names{"target"});

  detector.SetEnabled(cursor, false);
  detector.SetPosition(cursor, 0, 0);
  detector.SetEnabled(cursor, true);
  EXPECT_EQ(StepNames(), Names{});
  // From there on it sweeps as usual.
  detector.SetPosition(cursor, 6, 0);
  EXPECT_EQ(StepNames(), Names{"middle"});
}

TEST_F(ContactsTest, MovingMarkersAndRadiiAreSeenAtTheNextStep) {
  Tag m{"m"};
  ColliderId marker = Marker(m, 5, 0);
  ColliderId cursor = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  EXPECT_EQ(StepNames(), Names{});
  detector.SetPosition(marker, 0.2f, 0);  // a level change places it under the cursor
  EXPECT_EQ(StepNames(), Names{"m"});
  detector.SetPosition(marker, 5, 0);
  EXPECT_EQ(StepNames(), Names{});
  detector.SetRadius(marker, 5.5f);
  EXPECT_EQ(StepNames(), Names{"m"});
  detector.SetRadius(marker, 0.25f);
  detector.Step();
  detector.SetRadius(cursor, 4.9f);
  EXPECT_EQ(StepNames(), Names{"m"});
}

TEST_F(ContactsTest, TwoMovingCollidersAreReportedOnceUnderTheFirstMade) {
  Tag other{"other"};
  ColliderId a = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  ColliderId b = detector.Add(&other, 10, 0, 0.1f, true);
  detector.Step();
  // They cross between the two steps: relative motion, not the end positions, decides.
  detector.SetPosition(a, 10, 1);
  detector.SetPosition(b, 0, 1);
  const std::span<const ContactBegin> got = detector.Step();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ownerA, &cursorTag);
  EXPECT_EQ(got[0].ownerB, &other);
  EXPECT_NEAR(got[0].t, 0.49f, 1e-5f);
  // Moving in parallel they never meet.
  detector.SetPosition(a, 10, 3);
  detector.SetPosition(b, 0, 3);
  EXPECT_TRUE(detector.Step().empty());
}

TEST_F(ContactsTest, RemovingAMoverKeepsTheOthersContacts) {
  Tag first{"first"}, second{"second"}, third{"third"}, m2{"m2"}, m3{"m3"};
  Marker(m2, 10, 0);
  Marker(m3, 20, 0);
  ColliderId a = detector.Add(&first, -50, 0, 0.1f, true);
  detector.Add(&second, 10, 0, 0.1f, true);
  ColliderId c = detector.Add(&third, 20, 0, 0.1f, true);
  ASSERT_EQ(detector.Step().size(), 2u);
  // Ending the third's contacts after the first is gone must not end the second's.
  detector.Remove(a);
  detector.SetEnabled(c, false);
  EXPECT_TRUE(detector.Step().empty());
  detector.SetEnabled(c, true);
  const std::span<const ContactBegin> got = detector.Step();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].ownerA, &third);
}

TEST_F(ContactsTest, CallbackMayHideTouchedMarkersAndLaterReportsStaySafe) {
  Tag a{"a"}, b{"b"}, c{"c"};
  ColliderId ma = Marker(a, 1, 0);
  ColliderId mb = Marker(b, 2, 0);
  ColliderId mc = Marker(c, 3, 0);
  ColliderId cursor = detector.Add(&cursorTag, 0, 0, 0.1f, true);
  detector.Step();
  detector.SetPosition(cursor, 4, 0);
  std::vector<std::string> seen;
  detector.Step([&](const ContactBegin& contact) {
    seen.push_back(static_cast<Tag*>(contact.ownerB)->name);
    // As the game does: a touched marker stops taking part. Also drop one not reached yet.
    detector.SetEnabled(contact.b, false);
    if (contact.b == ma) detector.Remove(mc);
  });
  EXPECT_EQ(seen, (Names{"a", "b"}));
  EXPECT_FALSE(detector.IsValid(mc));
  EXPECT_EQ(detector.Owner(mc), nullptr);

  // All shown again at the end of the stroke; the next stroke touches them again.
  detector.SetEnabled(ma, true);
  detector.SetEnabled(mb, true);
  detector.SetPosition(cursor, 0, 0);
  EXPECT_EQ(StepNames(), (Names{"b", "a"}));
}

TEST_F(ContactsTest, RemovedIdsAreRefusedAndSlotsReused) {
  Tag a{"a"}, b{"b"};
  ColliderId first = Marker(a, 0, 0);
  EXPECT_EQ(detector.Count(), 1);
  detector.Remove(first);
  EXPECT_EQ(detector.Count(), 0);
  ColliderId second = Marker(b, 0, 0);
  EXPECT_EQ(second.index, first.index);
  EXPECT_NE(second, first);
  EXPECT_FALSE(detector.IsValid(first));
  EXPECT_TRUE(detector.IsValid(second));
  EXPECT_EQ(detector.Owner(second), &b);
  EXPECT_FALSE(detector.IsValid(ColliderId{}));
#ifdef NDEBUG
  // Misuse is a no-op in release builds (an assertion in debug ones).
  detector.SetPosition(first, 5, 5);
  detector.SetEnabled(first, false);
  detector.Remove(first);
  EXPECT_TRUE(detector.IsEnabled(second));
  EXPECT_EQ(detector.Count(), 1);
#endif
}

TEST_F(ContactsTest, BadValuesThrowAndChangeNothing) {
  Tag m{"m"};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_THROW(detector.Add(&m, 0, 0, -1, false), std::invalid_argument);
  EXPECT_THROW(detector.Add(&m, nan, 0, 1, false), std::invalid_argument);
  EXPECT_THROW(detector.Add(&m, 0, 0, inf, true), std::invalid_argument);
  EXPECT_EQ(detector.Count(), 0);

  ColliderId marker = Marker(m, 0.2f, 0);
  ColliderId cursor = detector.Add(&cursorTag, 5, 0, 0.1f, true);
  detector.Step();
  EXPECT_THROW(detector.SetPosition(cursor, nan, 0), std::invalid_argument);
  EXPECT_THROW(detector.Teleport(cursor, 0, inf), std::invalid_argument);
  EXPECT_THROW(detector.SetRadius(marker, nan), std::invalid_argument);
  EXPECT_EQ(StepNames(), Names{});  // nothing moved
  detector.SetPosition(cursor, 0, 0);
  EXPECT_EQ(StepNames(), Names{"m"});
}

// A reference that applies the rules pair by pair with no broad phase; random layouts and
// strokes must give the same beginnings as the detector's grid.
struct Reference {
  struct Body {
    double x, y, r;
    bool enabled = true;
  };
  std::vector<Body> markers;
  std::set<size_t> inContact;

  static double SegmentDistance2(double ax, double ay, double bx, double by, double cx, double cy) {
    const double dx = bx - ax, dy = by - ay, dd = dx * dx + dy * dy;
    double t = dd > 0 ? ((cx - ax) * dx + (cy - ay) * dy) / dd : 0;
    t = std::clamp(t, 0.0, 1.0);
    const double qx = ax + t * dx - cx, qy = ay + t * dy - cy;
    return qx * qx + qy * qy;
  }
  std::set<size_t> Step(double ax, double ay, double bx, double by, double r) {
    std::set<size_t> begins, next;
    for (size_t i = 0; i < markers.size(); ++i) {
      const Body& m = markers[i];
      if (!m.enabled) continue;
      const double reach2 = (r + m.r) * (r + m.r);
      if (SegmentDistance2(ax, ay, bx, by, m.x, m.y) > reach2) continue;
      const double sx = ax - m.x, sy = ay - m.y, ex = bx - m.x, ey = by - m.y;
      if (!(inContact.count(i) && sx * sx + sy * sy <= reach2)) begins.insert(i);
      if (ex * ex + ey * ey <= reach2) next.insert(i);
    }
    inContact = next;
    return begins;
  }
};

uint32_t NextRandom(uint32_t& state) {
  state = state * 1664525u + 1013904223u;
  return state >> 8;
}
float Uniform(uint32_t& state, float lo, float hi) {
  return lo + (hi - lo) * float(NextRandom(state) & 0xFFFF) / 65535.0f;
}

TEST_F(ContactsTest, GridAgreesWithPairByPairReferenceOnRandomStrokes) {
  uint32_t seed = 12345;
  for (int layout = 0; layout < 20; ++layout) {
    SCOPED_TRACE("layout " + std::to_string(layout));
    ContactDetector d;
    Reference ref;
    std::vector<ColliderId> ids;
    const int count = 1 + int(NextRandom(seed) % 300);
    // Some layouts are sparse enough that the grid has to widen its cells.
    const float extent = layout % 5 == 4 ? Uniform(seed, 1000, 100000) : Uniform(seed, 1, 40);
    std::vector<int> owners(count);
    for (int i = 0; i < count; ++i) {
      const float x = Uniform(seed, -extent, extent), y = Uniform(seed, -extent / 3, extent / 3);
      const float r = layout % 3 == 0 ? Uniform(seed, 0, 1.5f) : 0.25f;
      ids.push_back(d.Add(&owners[i], x, y, r, false));
      ref.markers.push_back({x, y, r});
    }
    float x = 0, y = 0;
    const float r = 0.1f;
    ColliderId cursor = d.Add(&cursorTag, x, y, r, true);
    ref.Step(x, y, x, y, r);
    d.Step();
    for (int step = 0; step < 300; ++step) {
      const float speed = Uniform(seed, 0, step % 50 == 0 ? 3 * extent : 2.5f);
      const float angle = Uniform(seed, 0, 6.2831853f);
      const float nx = x + speed * std::cos(angle), ny = y + speed * std::sin(angle);
      d.SetPosition(cursor, nx, ny);
      if (step % 17 == 0) {  // hide a few, show a few, move one
        const size_t k = NextRandom(seed) % count;
        const bool on = !ref.markers[k].enabled;
        d.SetEnabled(ids[k], on);
        ref.markers[k].enabled = on;
        ref.inContact.erase(k);
        const size_t j = NextRandom(seed) % count;
        const float mx = Uniform(seed, -extent, extent), my = Uniform(seed, -extent, extent);
        d.SetPosition(ids[j], mx, my);
        ref.markers[j].x = mx;
        ref.markers[j].y = my;
      }
      const std::set<size_t> expected = ref.Step(x, y, nx, ny, r);
      std::set<size_t> got;
      float lastT = 0;
      for (const ContactBegin& c : d.Step()) {
        got.insert(static_cast<int*>(c.ownerB) - owners.data());
        EXPECT_GE(c.t, lastT);
        lastT = c.t;
      }
      ASSERT_EQ(got, expected) << "step " << step;
      x = nx;
      y = ny;
    }
  }
}

// Runs a fixed script of strokes, hides and shows, and folds every report into a hash.
uint64_t RunScript() {
  ContactDetector d;
  static int owners[64];
  std::vector<ColliderId> ids;
  uint32_t seed = 99;
  for (int i = 0; i < 64; ++i) {
    ids.push_back(d.Add(&owners[i], Uniform(seed, 0, 10), Uniform(seed, 0, 10), 0.25f, false));
  }
  static int cursorOwner;
  ColliderId cursor = d.Add(&cursorOwner, 5, 5, 0.1f, true);
  uint64_t hash = 1469598103934665603ull;
  auto fold = [&](uint64_t v) { hash = (hash ^ v) * 1099511628211ull; };
  for (int frame = 0; frame < 2000; ++frame) {
    if (frame % 120 == 0) {  // a new stroke: show everything, put the cursor under the pointer
      for (ColliderId id : ids) d.SetEnabled(id, true);
      d.SetEnabled(cursor, false);
      d.SetPosition(cursor, Uniform(seed, 0, 10), Uniform(seed, 0, 10));
      d.SetEnabled(cursor, true);
    } else {
      d.SetPosition(cursor, Uniform(seed, 0, 10), Uniform(seed, 0, 10));
    }
    d.Step([&](const ContactBegin& c) {
      fold(uint64_t(static_cast<int*>(c.ownerB) - owners));
      fold(uint64_t(frame));
      d.SetEnabled(c.b, false);
    });
  }
  return hash;
}

TEST_F(ContactsTest, SameScriptGivesTheSameReports) { EXPECT_EQ(RunScript(), RunScript()); }

}  // namespace
}  // namespace engine
