#include "backends/web/canvas_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/web/canvas_view.h"
#include "engine/confetti.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/picture_header.h"
#include "engine/scene_layout.h"
#include "engine/scene_signature.h"
#include "engine/screens.h"
#include "engine/ui.h"

// The page's side of drawing (web/onestroke_glue.js keeps the canvas, its pictures and its text
// measures); every coordinate below is in display pixels with the origin at the top left.
// clang-format off
EM_JS(int, os_canvas_begin, (int displayWidth, int displayHeight, float r, float g, float b), {
  return Module.os.canvas.begin(displayWidth, displayHeight, r, g, b);
});
EM_JS(void, os_canvas_size, (int* size), {
  const c = Module.os.canvas.element();
  HEAP32[size >> 2] = c ? c.width : 0;
  HEAP32[(size >> 2) + 1] = c ? c.height : 0;
});
EM_JS(void, os_canvas_fill, (float x, float y, float w, float h, float r, float g, float b, float a), {
  Module.os.canvas.fill(x, y, w, h, r, g, b, a);
});
EM_JS(void, os_canvas_placeholder, (float x, float y, float w, float h, float a), {
  Module.os.canvas.placeholder(x, y, w, h, a);
});
EM_JS(int, os_canvas_picture, (const char* url, int pw, int ph, float x, float y, float w, float h,
                               float r, float g, float b, float a), {
  return Module.os.pictures.draw(UTF8ToString(url), pw, ph, x, y, w, h, r, g, b, a);
});
EM_JS(int, os_canvas_registered, (const char* name, float x, float y, float w, float h, float r,
                                  float g, float b, float a), {
  return Module.os.pictures.drawRegistered(UTF8ToString(name), x, y, w, h, r, g, b, a) ? 1 : 0;
});
EM_JS(char*, os_canvas_picture_error, (const char* url, int pw, int ph), {
  const text = Module.os.pictures.error(UTF8ToString(url), pw, ph);
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(int, os_canvas_pictures_arrived, (), { return Module.os.pictures.takeArrived(); });
EM_JS(void, os_canvas_text, (const char* text, float cx, float cy, float maxWidth, float maxHeight,
                             float px, float r, float g, float b, float a), {
  Module.os.canvas.text(UTF8ToString(text), cx, cy, maxWidth, maxHeight, px, r, g, b, a);
});
EM_JS(void, os_canvas_polyline, (const float* xy, int count, float width, float r, float g, float b,
                                 float a), {
  Module.os.canvas.polyline(HEAPF32.subarray(xy >> 2, (xy >> 2) + 2 * count), width, r, g, b, a);
});
EM_JS(void, os_canvas_quads, (const float* data, int count), {
  Module.os.canvas.quads(HEAPF32.subarray(data >> 2, (data >> 2) + 12 * count));
});
EM_JS(void, os_canvas_end, (), { Module.os.canvas.end(); });
// clang-format on

// The page's glue asks this before it lets the browser decode a fetched picture; the answer is
// empty when it may, else the refusal (kept until the next call).
extern "C" EMSCRIPTEN_KEEPALIVE const char* os_web_check_picture(const char* bytes, int size,
                                                                 int maxSide) {
  static std::string answer;
  answer = backends::web::CheckPictureBytes(
      std::string_view(bytes, size > 0 ? static_cast<std::size_t>(size) : 0), maxSide);
  return answer.c_str();
}

namespace backends::web {

using engine::Color;
using engine::Node;
using engine::NodePlacement;
using engine::SceneView;
using engine::Vec2;
using engine::Vec3;
using engine::WorldRect;

std::string CheckPictureBytes(std::string_view bytes, int maxSide) {
  std::size_t start = 0;
  if (bytes.substr(0, 3) == "\xEF\xBB\xBF") start = 3;
  while (start < bytes.size() && std::strchr(" \t\r\n", bytes[start]) != nullptr) ++start;
  if (start < bytes.size() && bytes[start] == '<') {
    if (bytes.find("<svg") == std::string_view::npos) return "an XML document but no SVG picture";
    return {};
  }
  const auto header = engine::ReadPictureHeader(bytes);
  if (!header) return "neither a PNG, a JPEG nor an SVG picture";
  if (header->width <= 0 || header->height <= 0 || header->width > maxSide ||
      header->height > maxSide)
    return std::string(engine::PictureFormatName(header->format)) + " of " +
           std::to_string(header->width) + "x" + std::to_string(header->height) +
           " pixels, over the limit of " + std::to_string(maxSide) + " either way";
  return {};
}

namespace {

constexpr float kMinAlpha = engine::kMinDrawnAlpha;
constexpr std::size_t kMaxTextBytes = 512;
constexpr float kLabelHeightCap = 1.6f;



}  // namespace

struct CanvasSceneRenderer::Impl {
  struct Point {
    float x, y;
  };

  explicit Impl(CanvasRendererOptions o) : options(std::move(o)) {}

  Point ToScreen(Vec2 world) const {
    const Vec2 s = scene.WorldToScreen(world);
    return {s.x, scene.displayHeight - s.y};
  }

  std::uint64_t Sign(engine::Engine& engine, int canvasWidth, int canvasHeight) {
    engine::SceneSignature s;
    s.Add(canvasWidth);
    s.Add(canvasHeight);
    s.Add(scene.displayWidth);
    s.Add(scene.displayHeight);
    s.Add(scene.ppu);
    s.Add(scene.camera);
    s.Add(scene.WorldToScreen({0, 0}));
    s.Add(scene.WorldToScreen({1, 1}));
    engine::SignScene(s, engine);
    return s.value();
  }

  struct Deferred {
    int order;
    const Node* node;
    NodePlacement parent;
    bool hasParent;
    float alpha;
  };

  void Draw(engine::Engine& engine) {
    deferred.clear();
    for (const auto& screen : engine.screens().loaded())
      for (const auto& root : screen->roots()) DrawNode(*root, nullptr, 1);
    std::stable_sort(deferred.begin(), deferred.end(),
                     [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < deferred.size(); ++i) {
      const Deferred d = deferred[i];
      DrawNode(*d.node, d.hasParent ? &d.parent : nullptr, d.alpha, true);
    }
  }

  void DrawNode(const Node& node, const NodePlacement* parent, float alpha, bool inOrder = false) {
    if (!node.activeSelf()) return;
    if (!inOrder)
      if (const auto* group = node.GetComponent<engine::UIGroup>();
          group && group->sortingOrder > 0) {
        deferred.push_back({group->sortingOrder, &node, parent ? *parent : NodePlacement{},
                            parent != nullptr, alpha});
        return;
      }
    const NodePlacement placement = NodePlacement::Of(node, parent);
    for (const auto& c : node.components())
      if (!c->destroyed())
        if (const auto* group = dynamic_cast<const engine::UIGroup*>(c.get()))
          alpha *= group->alpha;
    if (alpha < kMinAlpha) return;
    for (const auto& c : node.components()) {
      if (c->destroyed()) continue;
      engine::Component* component = c.get();
      if (auto* image = dynamic_cast<engine::Image*>(component)) {
        DrawImage(*image, placement, alpha);
      } else if (auto* text = dynamic_cast<engine::Text*>(component)) {
        DrawText(text->text, placement.Rect(node, node.size()), text->fontSize * placement.scale,
                 text->color, alpha);
      } else if (auto* line = dynamic_cast<engine::Polyline*>(component)) {
        DrawPolyline(*line, alpha);
      } else if (auto* effect = dynamic_cast<engine::ParticleEffect*>(component)) {
        DrawConfetti(*effect, placement, alpha);
      }
    }
    for (const auto& child : node.children()) DrawNode(*child, &placement, alpha);
  }

  // The address of a picture in the page's folder: a bare name is one of the game's own
  // pictures, a path in the module's file system under options.fileRoot (the level pictures)
  // is the same file under options.urlRoot. Anything else is not fetched: empty.
  const std::string& Resolve(const std::string& name) {
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    std::string url;
    const std::string root = options.fileRoot + "/";
    if (name.find('/') == std::string::npos && name.find('.') == std::string::npos)
      url = options.pictureDir + "/" + name + ".svg";
    else if (name.rfind(root, 0) == 0 && name.find("/../") == std::string::npos)
      url = options.urlRoot + "/" + name.substr(root.size());
    return resolved.emplace(name, url).first->second;
  }

  void DrawImage(const engine::Image& image, const NodePlacement& placement, float alpha) {
    const float a = image.color.a * alpha;
    if (a < kMinAlpha) return;
    const Node& node = image.node();
    const engine::Sprite& sprite = image.sprite;
    const Vec2 extent =
        sprite.width > 0 && sprite.height > 0 ? Vec2{sprite.width, sprite.height} : node.size();
    const WorldRect rect = placement.Rect(node, extent);
    const Point topLeft = ToScreen(Vec2{rect.left, rect.top});
    const float x = topLeft.x, y = topLeft.y, w = rect.width() * scene.ppu,
                h = rect.height() * scene.ppu;
    if (sprite.empty()) {
      os_canvas_fill(x, y, w, h, image.color.r, image.color.g, image.color.b, a);
      return;
    }
    // Rasterised at the sprite's own size in canvas pixels; a node's scale (a pulsing button)
    // stretches the picture instead of decoding it again.
    const int limit = options.maxPictureSide;
    const int pw =
        std::clamp(static_cast<int>(std::lround(extent.x * scene.ppu * outScale)), 1, limit);
    const int ph =
        std::clamp(static_cast<int>(std::lround(extent.y * scene.ppu * outScale)), 1, limit);
    // A downloaded picture (a promotion icon) is drawn under its id.
    if (os_canvas_registered(sprite.name.c_str(), x, y, w, h, image.color.r, image.color.g,
                             image.color.b, a))
      return;
    const std::string& url = Resolve(sprite.name);
    const int state = os_canvas_picture(url.c_str(), pw, ph, x, y, w, h, image.color.r,
                                        image.color.g, image.color.b, a);
    if (state < 0) {
      os_canvas_placeholder(x, y, w, h, a);
      if (reported.insert(sprite.name).second) {
        char* error = os_canvas_picture_error(url.c_str(), pw, ph);
        engine::Log::Warning("picture '" + sprite.name + "' not drawn: " + error);
        std::free(error);
      }
    }
    if (auto label = options.labels.find(sprite.name); label != options.labels.end())
      DrawText(label->second, rect, 0.45f * std::min(rect.height(), kLabelHeightCap),
               options.labelColor, a);
  }

  // Centred on its box, never wider than the box or the display: the glue wraps a line too long
  // for the box at its width and shrinks the size until the lines fit the box's height.
  void DrawText(const std::string& text, const WorldRect& box, float worldSize, Color color,
                float alpha) {
    const float a = color.a * alpha;
    if (text.empty() || a < kMinAlpha) return;
    const float px = worldSize * scene.ppu;
    if (px * outScale < 2) return;
    const float boxWidth = box.width() > 0 ? box.width() * scene.ppu : scene.displayWidth;
    const float maxWidth = std::max(1.0f, std::min(boxWidth, scene.displayWidth));
    const float maxHeight = box.height() > 0 ? box.height() * scene.ppu : scene.displayHeight;
    const Point c = ToScreen(box.centre());
    shown.assign(text, 0, std::min(text.size(), kMaxTextBytes));
    os_canvas_text(shown.c_str(), c.x, c.y, maxWidth, maxHeight, std::min(px, 512.0f), color.r,
                   color.g, color.b, a);
  }

  void DrawPolyline(const engine::Polyline& line, float alpha) {
    const auto& positions = line.positions();
    const float width = line.width * scene.ppu;
    const float a = line.color.a * alpha;
    if (positions.empty() || width <= 0 || a < kMinAlpha) return;
    floats.clear();
    for (const Vec3& p : positions) {
      const Point s = ToScreen(Vec2{p.x, p.y});
      floats.push_back(s.x);
      floats.push_back(s.y);
    }
    os_canvas_polyline(floats.data(), static_cast<int>(positions.size()), width, line.color.r,
                       line.color.g, line.color.b, a);
  }

  void DrawConfetti(const engine::ParticleEffect& effect, const NodePlacement& placement,
                    float alpha) {
    const float fade = engine::ConfettiAt(effect, placement, confetti);
    if (confetti.empty() || fade * alpha < kMinAlpha) return;
    floats.clear();
    for (const engine::ConfettiPiece& piece : confetti) {
      const Point c = ToScreen(piece.centre);
      const float size = piece.length * scene.ppu;
      const float ux = std::cos(piece.angle) * size / 2, uy = std::sin(piece.angle) * size / 2;
      const float vxp = -uy * 0.55f, vyp = ux * 0.55f;
      const Color& colour = piece.colour;
      for (float v : {c.x - ux - vxp, c.y - uy - vyp, c.x + ux - vxp, c.y + uy - vyp,
                      c.x + ux + vxp, c.y + uy + vyp, c.x - ux + vxp, c.y - uy + vyp, colour.r,
                      colour.g, colour.b, colour.a * alpha * fade})
        floats.push_back(v);
    }
    os_canvas_quads(floats.data(), static_cast<int>(confetti.size()));
  }
  std::vector<engine::ConfettiPiece> confetti;

  CanvasRendererOptions options;
  SceneView scene;
  float outScale = 1;  // canvas pixels per display pixel
  std::uint64_t drawnSignature = 0;
  std::map<std::string, std::string, std::less<>> resolved;
  std::set<std::string, std::less<>> reported;
  std::vector<Deferred> deferred;
  std::vector<float> floats;  // reused by every stroke and burst
  std::string shown;
};

CanvasSceneRenderer::CanvasSceneRenderer(CanvasRendererOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

CanvasSceneRenderer::~CanvasSceneRenderer() = default;

void CanvasSceneRenderer::Render(engine::Engine& engine) {
  drew_ = false;
  const engine::Display display = engine.display();
  if (display.width <= 0 || display.height <= 0) return;
  int size[2] = {0, 0};
  os_canvas_size(size);
  if (size[0] <= 0 || size[1] <= 0) return;
  Impl& d = *impl_;
  d.scene = SceneView::Of(engine);
  d.outScale = CanvasView::Fit(size[0], size[1], display.width, display.height).scale;
  const bool arrived = os_canvas_pictures_arrived() != 0;
  const std::uint64_t signature = d.Sign(engine, size[0], size[1]);
  if (!invalid_ && !arrived && signature == d.drawnSignature) return;
  d.drawnSignature = signature;
  invalid_ = false;
  if (!os_canvas_begin(display.width, display.height, d.options.background.r,
                       d.options.background.g, d.options.background.b))
    return;
  drew_ = true;
  ++frames_;
  d.Draw(engine);
  os_canvas_end();
}

}  // namespace backends::web
