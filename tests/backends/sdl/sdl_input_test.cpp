// Pointer input from SDL events, pushed through SDL's own queue into a letterboxed window
// (1080 x 960 showing the 540 x 960 portrait display between bars 270 pixels wide).
#include "backends/sdl/sdl_input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include "backends/sdl/sdl_test_util.h"

namespace {

using engine::Vec2;

// The tests push raw SDL events and look at the pointer the engine would see. SDL's renderer turns
// mouse positions in its window into display positions, so window x 540 less the 270 pixel bar is
// display x 270; y is then counted from the bottom.
class SdlInputTest : public ::testing::Test {
 protected:
  SdlInputTest() {
    window = SDL_CreateWindow("input", 0, 0, 1080, 960, 0);
    renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    SDL_RenderSetLogicalSize(renderer, 540, 960);
    // Creating the window queues events of its own; they are dropped so that a test sees just what
    // it pushed.
    SDL_PumpEvents();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  }
  ~SdlInputTest() override {
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
  }

  // The window's id has to be set, because SDL converts positions just for events that belong to
  // the renderer's window. Motion and button events lie in different members of one union, so only
  // the member matching the type is filled in.
  void Mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
      e.motion.windowID = SDL_GetWindowID(window);
      e.motion.which = which;
      e.motion.x = x;
      e.motion.y = y;
    } else {
      e.button.windowID = SDL_GetWindowID(window);
      e.button.which = which;
      e.button.button = button;
      e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
    }
    SDL_PushEvent(&e);
  }
  void Finger(Uint32 type, SDL_FingerID id, float x, float y) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.windowID = SDL_GetWindowID(window);
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    SDL_PushEvent(&e);
  }
  // Feeds the queued events and returns the frame's pointer.
  engine::PointerState Frame() {
    // The whole queue is handled before a single Poll, as in one frame of the game. The engine's
    // input is new each time, so nothing in the result is left over from an earlier frame.
    SDL_Event e;
    while (SDL_PollEvent(&e)) input.HandleEvent(e);
    engine::Input in;
    input.Poll(in);
    return in.pointer;
  }

  // Members are built in this order and destroyed in reverse, so the video driver is there before
  // the constructor makes the window and outlasts the destructor that closes it.
  sdltest::DummyVideo video;
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  // Has to stand before `input`, which is built from it.
  engine::Display display;
  backends::sdl::SdlInput input{display};
};

TEST_F(SdlInputTest, MouseDragArrivesInDisplayPixelsFromTheBottomLeftPastTheBars) {
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 480);
  auto p = Frame();
  EXPECT_TRUE(p.down);
  EXPECT_TRUE(p.held);
  EXPECT_FALSE(p.up);
  EXPECT_EQ(p.position, (Vec2{270, 480}));
  // Both moves fall into one frame and the later one wins: 640 - 270 = 370 across and 960 - 200 =
  // 760 up.
  Mouse(SDL_MOUSEMOTION, 300, 100);
  Mouse(SDL_MOUSEMOTION, 640, 200);
  p = Frame();
  EXPECT_FALSE(p.down);
  EXPECT_TRUE(p.held);
  EXPECT_EQ(p.position, (Vec2{370, 760})) << "the frame's last position";
  Mouse(SDL_MOUSEBUTTONUP, 700, 900);
  p = Frame();
  EXPECT_TRUE(p.up);
  EXPECT_FALSE(p.held);
  EXPECT_EQ(p.position, (Vec2{430, 60}));
  // With no new events, the release reported a frame ago is gone: down and up last for one frame
  // each.
  p = Frame();
  EXPECT_FALSE(p.up || p.down || p.held);
}

// Were the press dropped because the button is already up again at the end of the frame, a quick
// click would be lost.
TEST_F(SdlInputTest, APressShorterThanAFrameShowsDownAndUpTogether) {
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 480);
  Mouse(SDL_MOUSEBUTTONUP, 540, 480);
  const auto p = Frame();
  EXPECT_TRUE(p.down);
  EXPECT_TRUE(p.up);
  EXPECT_FALSE(p.held);
}

TEST_F(SdlInputTest, OtherButtonsAndTouchSynthesisedMouseEventsAreIgnored) {
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 480, SDL_BUTTON_RIGHT);
  // SDL marks the mouse events it makes out of touches with this id; taking them too would count
  // one finger twice.
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 480, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID);
  const auto p = Frame();
  EXPECT_FALSE(p.down || p.held);
}

TEST_F(SdlInputTest, TheFirstFingerIsThePointerAndNothingElseTakesItWhileItHolds) {
  // Fractions of the window: 0.75 across is the display's right edge.
  Finger(SDL_FINGERDOWN, 7, 0.75f, 0.25f);
  // 0.75 of 1080 is 810, less the bar 540; 0.25 of 960 is 240 from the top, so 720 from the
  // bottom.
  auto p = Frame();
  EXPECT_TRUE(p.down);
  EXPECT_EQ(p.position, (Vec2{540, 720}));
  Finger(SDL_FINGERDOWN, 8, 0.5f, 0.5f);       // a second finger
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 480);        // the mouse
  Finger(SDL_FINGERMOTION, 8, 0.4f, 0.4f);
  Finger(SDL_FINGERUP, 8, 0.4f, 0.4f);
  // The second finger went down, moved and lifted within this frame, and the mouse was pressed;
  // none of it may move or end the first finger's press.
  p = Frame();
  EXPECT_FALSE(p.down || p.up);
  EXPECT_TRUE(p.held);
  EXPECT_EQ(p.position, (Vec2{540, 720}));
  Finger(SDL_FINGERMOTION, 7, 0.5f, 0.5f);
  p = Frame();
  EXPECT_EQ(p.position, (Vec2{270, 480}));
  Finger(SDL_FINGERUP, 7, 0.5f, 0.5f);
  p = Frame();
  EXPECT_TRUE(p.up);
  EXPECT_FALSE(p.held);
}

TEST_F(SdlInputTest, ReleaseEndsAHeldPointer) {
  Mouse(SDL_MOUSEBUTTONDOWN, 540, 480);
  Frame();
  // Stands in for a button event that does not arrive: the next frame reports the release, and the
  // late one must not report it again.
  input.Release();
  auto p = Frame();
  EXPECT_TRUE(p.up);
  EXPECT_FALSE(p.held);
  // The mouse button coming up later (outside the window) changes nothing more.
  Mouse(SDL_MOUSEBUTTONUP, 10, 10);
  p = Frame();
  EXPECT_FALSE(p.up || p.down || p.held);
}

}  // namespace

namespace {

// Escape and a device's back key are the back key, once per press; with a modifier, a key
// repeat or any other key they are not.
TEST_F(SdlInputTest, EscapeAndTheBackKeyAreTheBackKeyOncePerPress) {
  struct Case {
    SDL_Keycode key;
    Uint16 mod;
    Uint8 repeat;
    bool back;
  };
  const Case cases[] = {{SDLK_ESCAPE, KMOD_NONE, 0, true}, {SDLK_AC_BACK, KMOD_NONE, 0, true},
                        {SDLK_ESCAPE, KMOD_NONE, 1, false}, {SDLK_ESCAPE, KMOD_LCTRL, 0, false},
                        {SDLK_q, KMOD_NONE, 0, false}};
  // One input object serves all the cases, and no key releases are pushed between them, so each
  // press has to count by itself.
  for (const Case& c : cases) {
    SDL_Event e{};
    e.type = SDL_KEYDOWN;
    e.key.windowID = SDL_GetWindowID(window);
    e.key.keysym.sym = c.key;
    e.key.keysym.mod = c.mod;
    e.key.repeat = c.repeat;
    SDL_PushEvent(&e);
    SDL_Event got;
    while (SDL_PollEvent(&got)) input.HandleEvent(got);
    engine::Input in;
    input.Poll(in);
    EXPECT_EQ(in.back, c.back) << SDL_GetKeyName(c.key) << " mod " << c.mod;
    // Polled into the same object on purpose: the second poll has to clear the flag, not just
    // leave it alone.
    input.Poll(in);
    EXPECT_FALSE(in.back) << "seen once";
  }
}

}  // namespace
