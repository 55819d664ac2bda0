// The shake detector on a headless host, driven by scripted accelerometer readings.
#include "util/shake_detector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>

#include "backends/headless/headless_host.h"

namespace {

struct ShakeDetectorTest : ::testing::Test {
  explicit ShakeDetectorTest() {
    listener = engine::Connection(ShakeDetector::OnDeviceShakeEvent, [this] { ++shakes; });
  }

  ShakeDetector& Build(std::function<void(ShakeDetector&)> tweak = {}) {
    host.engine.screens().Register("System", [tweak](engine::Screen& screen) {
      auto& detector = screen.CreateRoot("System").AddComponent<ShakeDetector>();
      if (tweak) tweak(detector);
    });
    host.engine.screens().LoadNow("System");
    host.Frame();  // start
    return *ShakeDetector::Instance;
  }

  // The frames (1-based) among the next `count` in which the event was raised.
  std::vector<int> ShakeFrames(int count) {
    std::vector<int> frames;
    for (int i = 1; i <= count; ++i) {
      const int before = shakes;
      host.Frame();
      if (shakes != before) frames.push_back(i);
      EXPECT_LE(shakes - before, 1);
    }
    return frames;
  }

  backends::headless::HeadlessHost host;
  engine::Connection listener;
  int shakes = 0;
};

TEST_F(ShakeDetectorTest, StartSquaresTheThresholdAndTakesTheCurrentReading) {
  host.input.SetAcceleration({0.1f, -0.9f, -0.2f});
  ShakeDetector& d = Build();
  EXPECT_FLOAT_EQ(d.shakeDetectionThreshold, 4.0f);
  EXPECT_FLOAT_EQ(d.lowPassFilterFactor, 1.0f / 60);
  EXPECT_EQ(d.lowPassValue, (engine::Vec3{0.1f, -0.9f, -0.2f}));
  EXPECT_FALSE(d.isActive);
}

TEST_F(ShakeDetectorTest, ThreeGStepRaisesInEachOfTheFirst24Frames) {
  Build();
  ShakeDetector::SetActive(true);
  EXPECT_TRUE(ShakeFrames(60).empty());  // held still under gravity
  host.input.SetAcceleration({3.0f, 0.0f, -1.0f});
  std::vector<int> expected;
  for (int k = 1; k <= 24; ++k) expected.push_back(k);
  EXPECT_EQ(ShakeFrames(120), expected);
}

TEST_F(ShakeDetectorTest, DeviationOfExactlyTheThresholdRaises) {
  // A zero filter weight keeps the filtered value at the start reading, so the deviation is
  // exactly the reading's offset from it.
  struct Case {
    float x;
    bool raised;
  };
  const Case cases[] = {{2.0f, true}, {std::nextafter(2.0f, 0.0f), false}, {-2.0f, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.x);
    backends::headless::HeadlessHost fresh;
    fresh.input.SetAcceleration({0, 0, 0});
    fresh.engine.screens().Register("System", [](engine::Screen& screen) {
      screen.CreateRoot("System").AddComponent<ShakeDetector>().accelerometerUpdateInterval = 0;
    });
    fresh.engine.screens().LoadNow("System");
    fresh.Frame();
    ShakeDetector::SetActive(true);
    fresh.input.SetAcceleration({c.x, 0, 0});
    const int before = shakes;
    fresh.Frame();
    EXPECT_EQ(shakes - before, c.raised ? 1 : 0);
  }
}

TEST_F(ShakeDetectorTest, WhileOffNothingIsReadAndTheFilterResumesFromItsOldValue) {
  // A 1 g threshold, so that turning the device by 90 degrees (1.41 g away) counts.
  ShakeDetector& d = Build([](ShakeDetector& s) { s.shakeDetectionThreshold = 1.0f; });
  const engine::Vec3 before = d.lowPassValue;
  host.input.SetAcceleration({0, -1, 0});  // turned while the detector is off
  EXPECT_TRUE(ShakeFrames(600).empty());
  EXPECT_EQ(d.lowPassValue, before);
  // Switched on, the filter starts from its old value: 1.41 x (59/60)^k stays at 1 g or more
  // for the first 20 frames.
  ShakeDetector::SetActive(true);
  std::vector<int> expected;
  for (int k = 1; k <= 20; ++k) expected.push_back(k);
  EXPECT_EQ(ShakeFrames(120), expected);
}

TEST(ShakeDetectorAbsent, SetActiveWithoutADetectorDoesNothing) {
  ASSERT_EQ(ShakeDetector::Instance, nullptr);
  ShakeDetector::SetActive(true);
}

}  // namespace
