// The renderers' one walk of the scene, seen through a painter that writes down what it is
// asked to draw: the order (components, then children, sorted UI groups last), hidden
// subtrees and faded ones left out, UI group alpha multiplied down the tree, and every
// position resolved to display pixels from the top left.
#include "engine/scene_draw.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/headless/headless_host.h"
#include "engine/camera.h"
#include "engine/scene_signature.h"
#include "engine/ui.h"

namespace engine {
namespace {

// Every value is cast to double, so integers and sizes can go through %g as well, but text cannot
// and is joined on by the callers. %g also drops trailing zeros and tiny float errors, which keeps
// the expected strings short. Output beyond 255 characters is cut off.
std::string Format(const char* format, auto... values) {
  char text[256];
  std::snprintf(text, sizeof text, format, static_cast<double>(values)...);
  return text;
}

// Turns each call into one string, so comparing the lists checks order, geometry and alpha at
// once. Of a colour only the alpha is written down; a change of red, green or blue goes unnoticed
// here.
class RecordingPainter : public ScenePainter {
 public:
  std::vector<std::string> calls;

  void Fill(const ScreenRect& r, Color c) override {
    calls.push_back(Format("fill %g,%g %gx%g a%.3g", r.x, r.y, r.w, r.h, c.a));
  }
  void Picture(const PictureDraw& p) override {
    calls.push_back(std::string(p.name) + Format(" %g,%g %gx%g raster %gx%g a%.3g", p.rect.x,
                                                 p.rect.y, p.rect.w, p.rect.h, p.rasterWidth,
                                                 p.rasterHeight, p.tint.a));
  }
  void Text(const TextDraw& t) override {
    calls.push_back("text '" + std::string(t.text) +
                    Format("' at %g,%g size %g box %gx%g a%.3g", t.centre.x, t.centre.y, t.size,
                           t.maxWidth, t.maxHeight, t.color.a));
  }
  void Stroke(std::span<const Vec2> points, float width, Color c) override {
    std::string call = Format("stroke %g a%.3g", width, c.a);
    for (const Vec2& p : points) call += Format(" %g,%g", p.x, p.y);
    calls.push_back(call);
  }
  void Confetti(std::span<const ConfettiQuad> pieces) override {
    calls.push_back(Format("confetti %g", pieces.size()));
  }
};

// A camera of half height 8 on the 540 x 960 display: 60 pixels a unit, the world's origin at
// (270, 480) from the top left.
struct SceneDrawTest : ::testing::Test {
  SceneDrawTest() {
    // The lambda calls build when the screen loads, not now, so a test can assign it after this
    // constructor has run. It must be assigned before Draw, as calling an empty std::function
    // throws.
    host.engine.screens().Register("s", [this](Screen& s) { build(s); });
  }
  std::vector<std::string> Draw(float outScale = 1) {
    host.engine.screens().LoadNow("s");
    host.Frame();
    // Keyed by sprite name: the picture "play" is followed by the text "Play" in the expected
    // calls. Declared before the walk, which is handed its address, so that it outlives it.
    const std::map<std::string, std::string, std::less<>> labels = {{"play", "Play"}};
    SceneWalk walk({&labels, {1, 1, 1, 1}, 4096});
    RecordingPainter painter;
    walk.Draw(host.engine, SceneView::Of(host.engine), outScale, painter);
    return painter.calls;
  }
  static Image& AddImage(Node& node, std::string sprite, Vec2 size, Color color = {}) {
    node.SetSize(size);
    auto& image = node.AddComponent<Image>();
    image.sprite.name = std::move(sprite);
    image.color = color;
    return image;
  }

  std::function<void(Screen&)> build;
  backends::headless::HeadlessHost host;
};

TEST_F(SceneDrawTest, OrderHiddenSubtreesAndGroupAlpha) {
  build = [](Screen& s) {
    s.CreateRoot("Camera").AddComponent<Camera>(8.0f);
    // Drawn after everything, though first in the tree; order 1 before order 2.
    Node& top = s.CreateRoot("Top");
    top.AddComponent<UIGroup>().sortingOrder = 2;
    // At 60 pixels a unit, 9 x 16 units is 540 x 960, the whole display, which gives the last fill
    // its corner at 0,0.
    AddImage(top, "", {9, 16}, {0, 0, 0, 0.5f});
    Node& middle = s.CreateRoot("Middle");
    middle.AddComponent<UIGroup>().sortingOrder = 1;
    AddImage(middle.CreateChild("Card"), "card", {1, 1});

    AddImage(s.CreateRoot("Back"), "back", {2, 1});
    Node& hidden = s.CreateRoot("Hidden");
    AddImage(hidden.CreateChild("Under"), "never", {1, 1});
    hidden.SetActive(false);
    Node& faded = s.CreateRoot("Faded");
    faded.AddComponent<UIGroup>().alpha = 0;
    AddImage(faded.CreateChild("Under"), "never", {1, 1});

    Node& group = s.CreateRoot("Group");
    group.AddComponent<UIGroup>().alpha = 0.5f;
    Node& inner = group.CreateChild("Inner");
    // World y points up and display y down: two units up is 480 - 2 * 60 = 360.
    inner.SetLocalPosition({0, 2, 0});
    inner.SetSize({4, 1});
    inner.AddComponent<UIGroup>().alpha = 0.5f;
    auto& text = inner.AddComponent<Text>();
    text.text = "hi";
    // The text's own alpha is multiplied by both groups above it: 0.5 * 0.5 * 0.8 = 0.2.
    text.color.a = 0.8f;
    auto& line = group.CreateChild("Line").AddComponent<Polyline>();
    line.SetPositionCount(2);
    line.SetPosition(0, {0, 0, 0});
    line.SetPosition(1, {1, 1, 0});

    Node& button = s.CreateRoot("Button");
    button.SetLocalPosition({0, -6, 0});
    // The drawn width is 3 * 2 * 60 = 360 and the height 1.2 * 2 * 60 = 144. The centre lies at
    // 270,840, so the top left corner is 90,768.
    button.SetLocalScale(2);
    auto& image = AddImage(button, "play", {3, 1.2f});
    // This size sets the raster, 3 * 60 = 180 by 1.2 * 60 = 72, whatever the node's scale.
    image.sprite.width = 3;
    image.sprite.height = 1.2f;
  };
  const std::vector<std::string> expected = {
      "back 210,450 120x60 raster 120x60 a1",
      "text 'hi' at 270,360 size 30 box 240x60 a0.2",
      "stroke 6 a0.5 270,480 330,420",
      // Scaled twice: drawn at twice the size, rasterised at the sprite's own.
      "play 90,768 360x144 raster 180x72 a1",
      "text 'Play' at 270,840 size 43.2 box 360x144 a1",
      "card 240,450 60x60 raster 60x60 a1",
      "fill 0,0 540x960 a0.5",
  };
  EXPECT_EQ(Draw(), expected);
}

TEST_F(SceneDrawTest, TheSignatureFollowsWhatIsDrawnAndOnlyThat) {
  Node* shown = nullptr;
  Node* hidden = nullptr;
  UIGroup* overlay = nullptr;
  build = [&](Screen& s) {
    s.CreateRoot("Camera").AddComponent<Camera>(8.0f);
    Node& o = s.CreateRoot("Overlay");
    overlay = &o.AddComponent<UIGroup>();
    AddImage(o, "c", {1, 1});
    shown = &s.CreateRoot("Shown");
    AddImage(*shown, "a", {1, 1});
    hidden = &s.CreateRoot("Hidden");
    AddImage(*hidden, "b", {1, 1});
    hidden->SetActive(false);
  };
  // Called for loading the screen, which runs build and fills the three pointers; the painted
  // calls are dropped.
  Draw();
  // One walk serves every signature below, so anything it kept from an earlier pass would break
  // the equality checks.
  SceneWalk walk;
  // Starts from a fresh SceneSignature each time and reads the scene as it stands, with no frame
  // run after a change.
  auto sign = [&] {
    SceneSignature s;
    SignScene(s, walk, host.engine, SceneView::Of(host.engine), 1);
    return s.value();
  };
  const auto first = sign();
  EXPECT_EQ(sign(), first) << "the same scene, the same signature";
  hidden->SetLocalPosition({3, 3, 0});
  EXPECT_EQ(sign(), first) << "a hidden node moved: nothing drawn changed";
  overlay->sortingOrder = 1;  // the overlay now lies over the rest
  const auto sorted = sign();
  EXPECT_NE(sorted, first) << "the drawing order changed";
  shown->SetLocalPosition({0, 1, 0});
  // Compared with sorted rather than first, so that only the move can account for the difference.
  EXPECT_NE(sign(), sorted);
}

}  // namespace
}  // namespace engine
