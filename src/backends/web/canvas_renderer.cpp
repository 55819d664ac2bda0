#include "backends/web/canvas_renderer.h"

#include <emscripten.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "backends/web/canvas_view.h"
#include "engine/log.h"
#include "engine/picture_header.h"
#include "engine/scene_draw.h"
#include "engine/scene_layout.h"
#include "engine/scene_signature.h"
#include "engine/stroke_shape.h"
#include "engine/text_fit.h"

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
EM_JS(int, os_canvas_picture, (const char* url, const char* file, int pw, int ph, float x, float y,
                               float w, float h, float r, float g, float b, float a), {
  return Module.os.pictures.draw(UTF8ToString(url), UTF8ToString(file), pw, ph, x, y, w, h, r, g,
                                 b, a);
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
EM_JS(float, os_canvas_measure, (const char* text, int px), {
  return Module.os.canvas.measure(UTF8ToString(text), px);
});
EM_JS(float, os_canvas_line_skip, (int px), { return Module.os.canvas.lineSkip(px); });
EM_JS(int, os_canvas_font_generation, (), { return Module.os.fontGeneration | 0; });
EM_JS(void, os_canvas_text, (const char* lines, float cx, float cy, int px, float r, float g,
                             float b, float a), {
  Module.os.canvas.text(UTF8ToString(lines), cx, cy, px, r, g, b, a);
});
EM_JS(void, os_canvas_stroke, (const float* segments, int segmentCount, const float* joints,
                               int jointCount, float core, float outer, float r, float g, float b,
                               float a), {
  Module.os.canvas.stroke(HEAPF32.subarray(segments >> 2, (segments >> 2) + 6 * segmentCount),
                          HEAPF32.subarray(joints >> 2, (joints >> 2) + 2 * jointCount),
                          core, outer, r, g, b, a);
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
using engine::SceneView;
using engine::Vec2;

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

constexpr int kMaxFontPixels = 512;

struct CanvasSceneRenderer::Impl : engine::ScenePainter, engine::TextMeasurer {
  explicit Impl(CanvasRendererOptions o)
      : options(std::move(o)),
        walk({&options.labels, options.labelColor, options.maxPictureSide}) {}

  std::uint64_t Sign(engine::Engine& engine, int canvasWidth, int canvasHeight) {
    engine::SceneSignature s;
    s.Add(canvasWidth);
    s.Add(canvasHeight);
    s.Add(scene.displayWidth);
    s.Add(scene.displayHeight);
    s.Add(outScale);
    engine::SignScene(s, walk, engine, scene, outScale);
    return s.value();
  }

  // Where a picture is found. The address in the page's folder: a bare name is one of the
  // game's own pictures, a path in the module's file system under options.fileRoot (the level
  // pictures) is the same file under options.urlRoot; anything else is not fetched: empty. The
  // file: the module's copy of an address under urlRoot (the data files are put there before
  // main), which the glue reads instead of downloading the picture a second time.
  struct Source {
    std::string url;
    std::string file;
  };
  const Source& Resolve(std::string_view name) {
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    Source source;
    const std::string root = options.fileRoot + "/";
    if (name.find('/') == std::string_view::npos && name.find('.') == std::string_view::npos)
      source.url = options.pictureDir + "/" + std::string(name) + ".svg";
    else if (name.substr(0, root.size()) == root && name.find("/../") == std::string_view::npos)
      source.url = options.urlRoot + "/" + std::string(name.substr(root.size()));
    const std::string urlRoot = options.urlRoot + "/";
    if (source.url.compare(0, urlRoot.size(), urlRoot) == 0 &&
        source.url.find("/../") == std::string::npos)
      source.file = root + source.url.substr(urlRoot.size());
    return resolved.emplace(std::string(name), std::move(source)).first->second;
  }

  void Fill(const engine::ScreenRect& r, Color c) override {
    os_canvas_fill(r.x, r.y, r.w, r.h, c.r, c.g, c.b, c.a);
  }

  void Picture(const engine::PictureDraw& draw) override {
    const engine::ScreenRect& r = draw.rect;
    const Color& tint = draw.tint;
    name.assign(draw.name);
    // A downloaded picture (a promotion icon) is drawn under its id.
    if (os_canvas_registered(name.c_str(), r.x, r.y, r.w, r.h, tint.r, tint.g, tint.b, tint.a))
      return;
    const Source& source = Resolve(draw.name);
    const std::string& url = source.url;
    const int state =
        os_canvas_picture(url.c_str(), source.file.c_str(), draw.rasterWidth, draw.rasterHeight,
                          r.x, r.y, r.w, r.h, tint.r, tint.g, tint.b, tint.a);
    if (state < 0) {
      os_canvas_placeholder(r.x, r.y, r.w, r.h, tint.a);
      if (reported.insert(name).second) {
        char* error = os_canvas_picture_error(url.c_str(), draw.rasterWidth, draw.rasterHeight);
        engine::Log::Warning("picture '" + name + "' not drawn: " + error);
        std::free(error);
      }
    }
  }

  // Fitted to its box by the engine's fitting (engine/text_fit.h) in canvas pixels, measured
  // with the page's font; the glue draws the lines centred on one another.
  void Text(const engine::TextDraw& draw) override {
    const int px = std::min(static_cast<int>(std::lround(draw.size * outScale)), kMaxFontPixels);
    if (px < 2) return;
    const int maxWidth = std::max(1, static_cast<int>(draw.maxWidth * outScale));
    const int maxHeight = std::max(1, static_cast<int>(draw.maxHeight * outScale));
    const engine::TextFit& fit = fits.Get(draw.text, px, maxWidth, maxHeight, *this);
    const Color& c = draw.color;
    os_canvas_text(fit.joined.c_str(), draw.centre.x, draw.centre.y, fit.px, c.r, c.g, c.b, c.a);
  }
  float Width(std::string_view line, int px) override {
    measured.assign(line);
    return os_canvas_measure(measured.c_str(), px);
  }
  float LineSkip(int px) override { return os_canvas_line_skip(px); }

  // The same feathered stroke as the desktop's (engine/stroke_shape.h); the glue fills each
  // band and joint with a gradient that runs as the desktop's vertex colours do.
  void Stroke(std::span<const Vec2> points, float width, Color c) override {
    engine::ShapeStroke(points, width, 1 / outScale, stroke);
    floats.clear();
    for (const auto& s : stroke.segments)
      for (float v : {s.a.x, s.a.y, s.b.x, s.b.y, s.normal.x, s.normal.y}) floats.push_back(v);
    joints.clear();
    for (const Vec2& p : stroke.joints) {
      joints.push_back(p.x);
      joints.push_back(p.y);
    }
    os_canvas_stroke(floats.data(), static_cast<int>(stroke.segments.size()), joints.data(),
                     static_cast<int>(stroke.joints.size()), stroke.core, stroke.outer, c.r, c.g,
                     c.b, c.a);
  }

  void Confetti(std::span<const engine::ConfettiQuad> pieces) override {
    floats.clear();
    for (const engine::ConfettiQuad& piece : pieces) {
      for (const Vec2& corner : piece.corners) {
        floats.push_back(corner.x);
        floats.push_back(corner.y);
      }
      const Color& c = piece.colour;
      for (float v : {c.r, c.g, c.b, c.a}) floats.push_back(v);
    }
    os_canvas_quads(floats.data(), static_cast<int>(pieces.size()));
  }

  CanvasRendererOptions options;
  engine::SceneWalk walk;
  SceneView scene;
  float outScale = 1;  // canvas pixels per display pixel
  std::uint64_t drawnSignature = 0;
  int fontGeneration = 0;  // the page's font when the fits were measured
  std::map<std::string, Source, std::less<>> resolved;
  std::set<std::string, std::less<>> reported;
  engine::TextFitCache fits;
  engine::StrokeShape stroke;
  std::vector<float> floats, joints;  // reused by every stroke and burst
  std::string name, measured;         // texts handed to the page, with their nul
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
  if (const int font = os_canvas_font_generation(); font != d.fontGeneration) {
    d.fontGeneration = font;  // measured with a stand-in font until the page's had loaded
    d.fits.Clear();
  }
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
  d.walk.Draw(engine, d.scene, d.outScale, d);
  d.fits.EndFrame();
  os_canvas_end();
}

}  // namespace backends::web
