// The browser's renderer: draws the engine's node tree on the page's canvas with Canvas 2D, the
// same scene the desktop renderer draws, by the same walk (engine/scene_draw.h: what draws, in
// what order, with what alpha), the same text fitting (engine/text_fit.h, measured with the
// page's font) and the same feathered stroke (engine/stroke_shape.h); this file draws only the
// primitives.
//
// The drawing calls go to the page's glue (web/onestroke_glue.js) through EM_JS; the canvas has
// the backing store of its CSS size times devicePixelRatio, and the display is letterboxed in it
// (canvas_view.h), so pictures are rasterised and text is drawn at the screen's real pixels.
//
// Drawing only what changed: as on the desktop, Render folds what it would draw into one 64-bit
// signature first and draws nothing when it equals the last drawn one, no picture has arrived
// since and no redraw was asked for; drew() tells the host.
//
// Pictures: a bare sprite name is the game's own picture assets/ui/<name>.svg; a file of the
// module's file system under /assets (a level's pictures) is fetched from the page's assets/
// folder; nothing else is fetched (the placeholder, logged once). The glue fetches it (byte cap),
// the checks run here (CheckPictureBytes: a fixed format told by its first bytes, PNG/JPEG
// dimensions from the header within the side limit) before the browser decodes it
// (createImageBitmap; SVG through an <img> and decode()). Until it arrives nothing is drawn for it;
// a refused one shows the magenta placeholder and is logged once.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <string_view>

#include "engine/engine.h"
#include "engine/math.h"

namespace backends::web {

struct CanvasRendererOptions {
  std::string pictureDir = "assets/ui";  // where bare picture names are found (a URL path)
  // Picture files in the module's file system under fileRoot are at the same path under urlRoot;
  // the module's copy is drawn when it is there, the address fetched otherwise.
  std::string fileRoot = "/assets";
  std::string urlRoot = "assets";
  std::map<std::string, std::string, std::less<>> labels;  // picture name -> text on it
  std::size_t maxPictureBytes = 4u << 20;
  int maxPictureSide = 4096;
  engine::Color background{0.16f, 0.22f, 0.29f, 1};
  engine::Color labelColor{1, 1, 1, 1};
};

// The refusal of a picture's bytes before any decoding, or empty when they may be decoded:
// an SVG document, or a PNG or JPEG whose header declares at most `maxSide` pixels either way.
std::string CheckPictureBytes(std::string_view bytes, int maxSide);

class CanvasSceneRenderer : public engine::Renderer {
 public:
  explicit CanvasSceneRenderer(CanvasRendererOptions options = {});
  ~CanvasSceneRenderer() override;
  CanvasSceneRenderer(const CanvasSceneRenderer&) = delete;
  CanvasSceneRenderer& operator=(const CanvasSceneRenderer&) = delete;

  void Render(engine::Engine& engine) override;
  bool drew() const { return drew_; }
  void Invalidate() { invalid_ = true; }
  std::uint64_t renderCount() const { return frames_; }

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
  bool drew_ = false;
  bool invalid_ = true;
  std::uint64_t frames_ = 0;
};

}  // namespace backends::web
