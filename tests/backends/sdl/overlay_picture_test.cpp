// Overlay groups and pictures handed over in memory, on a software renderer: an overlay on the
// first screen covers a screen loaded after it and takes the pointer first; a PNG or JPEG given
// as bytes draws under its id; a picture that declares too many pixels is refused.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "backends/desktop/desktop_test_util.h"
#include "backends/headless/headless_host.h"
#include "backends/sdl/sdl_renderer.h"
#include "backends/sdl/sdl_test_util.h"
#include "engine/camera.h"
#include "engine/pointer_buttons.h"
#include "engine/ui.h"

namespace {

using sdltest::Rgb;

// Sets up the caller's own node and hands the same one back, so a call can be chained with
// SetLocalPosition or have more components added. With no sprite set, the image shows as a flat 2
// x 2 unit block of the colour.
engine::Node& Square(engine::Node& node, engine::Color colour) {
  node.SetSize({2, 2});
  node.AddComponent<engine::Image>().color = colour;
  return node;
}

// Binary mode keeps the picture's bytes unaltered. A file that cannot be opened gives an empty
// string, not an error.
std::string FileBytes(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// A picture file of one colour, written by SDL_image.
std::string PictureBytes(const std::filesystem::path& dir, bool jpeg, int w, int h) {
  SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
  SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 240, 160, 0, 255));
  // Calls with the same directory and format overwrite one file, which works because the bytes are
  // read back before returning.
  const auto file = dir / (jpeg ? "p.jpg" : "p.png");
  const int rc =
      jpeg ? IMG_SaveJPG(s, file.string().c_str(), 95) : IMG_SavePNG(s, file.string().c_str());
  SDL_FreeSurface(s);
  // EXPECT and not ASSERT: gtest's fatal macros return without a value, which a function returning
  // a string cannot do.
  EXPECT_EQ(rc, 0) << IMG_GetError();
  return FileBytes(file);
}

class OverlayPictureTest : public ::testing::Test {
 protected:
  // With the tests' Camera(8), 960 pixels span 16 units, so one world unit is 60 pixels.
  OverlayPictureTest() : canvas(540, 960), renderer(canvas.renderer(), {}) {
    host.engine.SetRenderer(&renderer);
  }
  // Looks through the camera of "Second", so that screen must be loaded and a frame drawn before a
  // pixel is read.
  Rgb At(engine::Vec2 world) {
    auto* camera =
        host.engine.screens().Find("Second")->Find("Camera")->GetComponent<engine::Camera>();
    return canvas.AtWorld(*camera, world);
  }
  // Declaration order matters: the renderer is built from the canvas's renderer, and the host,
  // declared last, is destroyed first, while the renderer its engine points to still exists.
  sdltest::DummyVideo video;
  desktoptest::TempDir dir;
  sdltest::Canvas canvas;
  backends::sdl::SdlSceneRenderer renderer;
  backends::headless::HeadlessHost host;
};

TEST_F(OverlayPictureTest, AnOverlayCoversLaterScreensAndTakesThePointerFirst) {
  engine::Button* overlayButton = nullptr;
  engine::Button* contentButton = nullptr;
  host.engine.screens().Register("First", [&](engine::Screen& s) {
    engine::Node& panel = Square(s.CreateRoot("Panel"), {1, 0, 0, 1});
    // The group's sorting order is what lifts the panel above the later screen; "Plain" below has
    // no group and serves as the control.
    panel.AddComponent<engine::UIGroup>().sortingOrder = 1;
    overlayButton = &panel.AddComponent<engine::Button>();
    Square(s.CreateRoot("Plain"), {0, 1, 0, 1}).SetLocalPosition({3, 0, 0});
  });
  host.engine.screens().Register("Second", [&](engine::Screen& s) {
    s.CreateRoot("Camera").AddComponent<engine::Camera>(8);
    engine::Node& content = s.CreateRoot("Content");
    Square(content, {0, 0, 1, 1});
    contentButton = &content.AddComponent<engine::Button>();
    // Lies exactly over "Plain", so the pixel at (3, 0) tells which screen was drawn last.
    Square(s.CreateRoot("Cover"), {0, 0, 1, 1}).SetLocalPosition({3, 0, 0});
  });
  host.engine.screens().LoadNow("First");
  host.engine.screens().LoadNow("Second");
  host.Frame();
  EXPECT_EQ(At({0, 0}), (Rgb{255, 0, 0})) << "the overlay is drawn over the later screen";
  EXPECT_EQ(At({3, 0}), (Rgb{0, 0, 255})) << "a plain node of the first screen is not";
  // Window pixels, not world units: half of 540 x 960 is world (0, 0), where the panel and the
  // content overlap.
  const engine::Vec2 centre{270, 480};
  EXPECT_EQ(engine::PointerButtons::ButtonAt(host.engine, centre), overlayButton);
  // An overlay that does not block raycasts lets the pointer through.
  host.engine.screens()
      .Find("First")
      ->Find("Panel")
      ->GetComponent<engine::UIGroup>()
      ->blocksRaycasts = false;
  // No frame runs after the flag changes, so ButtonAt has to heed it at the moment of the call.
  EXPECT_EQ(engine::PointerButtons::ButtonAt(host.engine, centre), contentButton);
}

TEST_F(OverlayPictureTest, PicturesGivenAsBytesDrawUnderTheirIdAndHugeOnesAreRefused) {
  for (const bool jpeg : {false, true}) {
    SCOPED_TRACE(jpeg ? "JPEG" : "PNG");
    // Stays empty until the callback runs, which separates "no answer yet" from an answer carrying
    // an error.
    std::optional<backends::sdl::SdlSceneRenderer::AddedPicture> added;
    renderer.AddPicture("icon_test", PictureBytes(dir.path(), jpeg, 32, 16), "test icon",
                        [&](const auto& a) { added = a; });
    EXPECT_FALSE(added) << "decoded off the calling thread";
    renderer.WaitForPictures();
    ASSERT_TRUE(added);
    EXPECT_EQ(added->error, "");
    EXPECT_EQ(added->width, 32);
    EXPECT_EQ(added->height, 16);
    EXPECT_TRUE(renderer.HasPicture("icon_test"));
  }
  host.engine.screens().Register("Second", [](engine::Screen& s) {
    s.CreateRoot("Camera").AddComponent<engine::Camera>(8);
    engine::Node& icon = s.CreateRoot("Icon");
    icon.SetSize({2, 2});
    icon.AddComponent<engine::Image>().sprite = {"icon_test", 2, 2};
  });
  host.engine.screens().LoadNow("Second");
  host.Frame();
  // The JPEG pass came last under this id, and JPEG is lossy, so the colour is compared with a
  // tolerance of 12.
  EXPECT_TRUE(sdltest::Near(At({0, 0}), Rgb{240, 160, 0}, 12)) << At({0, 0});

  // 5000 x 10 pixels is over the renderer's 4096 per side: refused from the header.
  const std::string wide = PictureBytes(dir.path(), true, 5000, 10);
  std::string error;
  renderer.AddPicture("icon_wide", wide, "https://example.com/wide.jpg",
                      [&](const auto& a) { error = a.error; });
  renderer.WaitForPictures();
  // The message must carry both the declared size and the label passed to AddPicture, so that a
  // refused picture can be traced.
  EXPECT_NE(error.find("5000x10"), std::string::npos) << error;
  EXPECT_NE(error.find("https://example.com/wide.jpg"), std::string::npos) << error;
  EXPECT_FALSE(renderer.HasPicture("icon_wide"));
  renderer.RemovePicture("icon_test");
  EXPECT_FALSE(renderer.HasPicture("icon_test"));

  // Two tiles of one address add one id twice: each gets the picture. One removed before it
  // was decoded is reported as removed, not as broken.
  std::vector<backends::sdl::SdlSceneRenderer::AddedPicture> answers;
  // Widths 8 and 9 tell the two pictures apart in the answers.
  for (int i = 0; i < 2; ++i)
    renderer.AddPicture("icon_twice", PictureBytes(dir.path(), false, 8 + i, 8), "twice",
                        [&](const auto& a) { answers.push_back(a); });
  renderer.AddPicture("icon_gone", PictureBytes(dir.path(), false, 8, 8), "gone",
                      [&](const auto& a) { answers.push_back(a); });
  // Comes before the wait, while the picture's answer is still outstanding; its callback must
  // still run, with `removed` set.
  renderer.RemovePicture("icon_gone");
  renderer.WaitForPictures();
  // Fatal, because the lines below index the answers, which are expected in the order the pictures
  // were added.
  ASSERT_EQ(answers.size(), 3u);
  EXPECT_EQ(answers[0].error, "");
  EXPECT_EQ(answers[1].error, "");
  EXPECT_EQ(answers[1].width, 9) << "the one added last is drawn";
  EXPECT_TRUE(renderer.HasPicture("icon_twice"));
  EXPECT_TRUE(answers[2].removed) << answers[2].error;
  EXPECT_FALSE(renderer.HasPicture("icon_gone"));
}

}  // namespace
