/*
 * Drives the engine through the headless host, without a window, and checks what a frame hands to
 * components. Pointer commands issued between two frames are gathered into the state the next
 * frame sees. The remaining tests cover camera conversion on a fixed display size and the number
 * of frames run for a span of seconds.
 */
#include "backends/headless/headless_host.h"

#include <gtest/gtest.h>

#include "engine/camera.h"

namespace engine {
namespace {

// Stores the pointer state at each Update, so seen[i] belongs to the i-th Frame() call.
struct PointerProbe : Component {
  std::vector<PointerState> seen;
  void Update() override { seen.push_back(engine().input().pointer); }
};

TEST(HeadlessHost, PointerCommandsBecomeOneFrameOfInputEach) {
  backends::headless::HeadlessHost host;
  host.engine.screens().Register("s", [](Screen& s) { s.CreateRoot("p").AddComponent<PointerProbe>(); });
  host.engine.screens().LoadNow("s");
  auto* probe = host.engine.FindNode("s/p")->GetComponent<PointerProbe>();
  host.Frame();
  host.input.Down({10, 20});
  host.Frame();
  host.input.Move({30, 40});
  host.Frame();
  host.input.Up();
  host.Frame();
  host.input.Down({5, 5});  // pressed and released within one frame
  host.input.Up();
  host.Frame();
  ASSERT_EQ(probe->seen.size(), 5u);
  auto flags = [&](int i) {
    const auto& p = probe->seen[i];
    return std::tuple(p.down, p.held, p.up);
  };
  EXPECT_EQ(flags(0), std::tuple(false, false, false));
  EXPECT_EQ(flags(1), std::tuple(true, true, false));
  EXPECT_EQ(flags(2), std::tuple(false, true, false));
  EXPECT_EQ(probe->seen[2].position, (Vec2{30, 40}));
  EXPECT_EQ(flags(3), std::tuple(false, false, true));
  // Both edges survive a press and release within one frame, but held is false because the pointer
  // is already up when the frame runs.
  EXPECT_EQ(flags(4), std::tuple(true, false, true));
}

TEST(HeadlessHost, CameraConvertsBetweenScreenAndWorld) {
  backends::headless::HeadlessHost host;
  host.engine.display() = {540, 960};
  host.engine.screens().Register("s", [](Screen& s) {
    Node& n = s.CreateRoot("camera");
    n.SetLocalPosition({1, 2, -10});
    n.AddComponent<Camera>(5.0f);
  });
  host.engine.screens().LoadNow("s");
  auto* cam = host.engine.FindNode("s/camera")->GetComponent<Camera>();
  // The centre pixel of 540x960 maps to the camera's x and y, while z comes back as 0 and not as
  // the camera's -10.
  EXPECT_EQ(cam->ScreenToWorldPoint({270, 480, 0}), (Vec3{1, 2, 0}));
  const Vec3 corner = cam->ScreenToWorldPoint({0, 0, 0});
  // The half height is 5, so the half width is 5 * 540 / 960 = 2.8125. Pixel (0, 0) is the bottom
  // left corner, hence both are subtracted.
  EXPECT_FLOAT_EQ(corner.x, 1 - 2.8125f);
  EXPECT_FLOAT_EQ(corner.y, 2 - 5.0f);
  const Vec3 back = cam->WorldToScreenPoint({3, -1, 0});
  const Vec3 again = cam->ScreenToWorldPoint(back);
  EXPECT_NEAR(again.x, 3, 1e-5);
  EXPECT_NEAR(again.y, -1, 1e-5);
  const ViewRect view = cam->View();
  EXPECT_FLOAT_EQ(view.top - view.bottom, 10);
  EXPECT_FLOAT_EQ(view.right - view.left, 5.625f);
}

TEST(HeadlessHost, SecondsRunWholeFrames) {
  backends::headless::HeadlessHost host;
  host.Seconds(0.5f);
  // Half a second in steps of 1/60 s makes 30 frames.
  EXPECT_EQ(host.engine.frameCount(), 30u);
  EXPECT_NEAR(host.engine.realTime(), 0.5f, 1e-5);
}

}  // namespace
}  // namespace engine
