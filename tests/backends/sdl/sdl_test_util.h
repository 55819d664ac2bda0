// Helpers for the SDL back-end tests: SDL's video on the dummy driver (no display needed), a
// software renderer on a surface to draw into and read pixels back from, and pixel checks.
#pragma once

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "engine/camera.h"
#include "engine/math.h"

namespace sdltest {

// SDL video on the dummy driver for the lifetime of the object. The driver is chosen before
// SDL starts video, so it wins over any DISPLAY the test runs under.
class DummyVideo {
 public:
  DummyVideo() {
    ::setenv("SDL_VIDEODRIVER", "dummy", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
      throw std::runtime_error(std::string("SDL video: ") + SDL_GetError());
  }
  ~DummyVideo() { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
  DummyVideo(const DummyVideo&) = delete;
  DummyVideo& operator=(const DummyVideo&) = delete;
};

struct Rgb {
  int r = 0, g = 0, b = 0;
  friend bool operator==(const Rgb&, const Rgb&) = default;
};

inline std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "rgb(" << c.r << "," << c.g << "," << c.b << ")";
}

inline Rgb ToRgb(engine::Color c) {
  auto ch = [](float v) { return static_cast<int>(v * 255 + 0.5f); };
  return {ch(c.r), ch(c.g), ch(c.b)};
}

// Each channel within `tolerance`.
inline bool Near(Rgb a, Rgb b, int tolerance = 6) {
  return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
         std::abs(a.b - b.b) <= tolerance;
}

// A software renderer drawing into an RGBA surface of the given size.
class Canvas {
 public:
  Canvas(int width, int height)
      : surface_(SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32)) {
    if (!surface_) throw std::runtime_error(std::string("surface: ") + SDL_GetError());
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) throw std::runtime_error(std::string("renderer: ") + SDL_GetError());
  }
  ~Canvas() {
    SDL_DestroyRenderer(renderer_);
    SDL_FreeSurface(surface_);
  }
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;

  SDL_Renderer* renderer() const { return renderer_; }
  int width() const { return surface_->w; }
  int height() const { return surface_->h; }

  // The pixel at surface coordinates (origin top left); drawing so far is flushed first.
  Rgb At(int x, int y) const {
    SDL_RenderFlush(renderer_);
    if (x < 0 || y < 0 || x >= surface_->w || y >= surface_->h)
      throw std::out_of_range("pixel outside the canvas");
    const auto* p = static_cast<const Uint8*>(surface_->pixels) + y * surface_->pitch + x * 4;
    return {p[0], p[1], p[2]};
  }
  // The pixel under a world point, through `camera`, for a canvas of the display's size.
  Rgb AtWorld(const engine::Camera& camera, engine::Vec2 world) const {
    const engine::Vec3 s = camera.WorldToScreenPoint({world.x, world.y, 0});
    return At(static_cast<int>(s.x), height() - 1 - static_cast<int>(s.y));
  }
  // How many pixels of the rectangle (surface coordinates) are near `colour`.
  int Count(int x0, int y0, int x1, int y1, Rgb colour, int tolerance = 6) const {
    int n = 0;
    for (int y = y0; y < y1; ++y)
      for (int x = x0; x < x1; ++x) n += Near(At(x, y), colour, tolerance) ? 1 : 0;
    return n;
  }

  void Save(const std::filesystem::path& file) const {
    SDL_RenderFlush(renderer_);
    std::filesystem::create_directories(file.parent_path());
    if (IMG_SavePNG(surface_, file.string().c_str()) != 0)
      throw std::runtime_error("cannot save " + file.string() + ": " + IMG_GetError());
  }

 private:
  SDL_Surface* surface_;
  SDL_Renderer* renderer_ = nullptr;
};

// Where the screenshot tests keep one picture each for people to look at.
inline std::filesystem::path ScreenshotDir() {
#ifdef ONESTROKE_SCREENSHOT_DIR
  return ONESTROKE_SCREENSHOT_DIR;
#else
  return std::filesystem::temp_directory_path() / "onestroke-screenshots";
#endif
}

inline std::filesystem::path AssetsDir() { return ONESTROKE_ASSETS_DIR; }

}  // namespace sdltest
