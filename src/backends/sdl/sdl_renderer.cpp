#include "backends/sdl/sdl_renderer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "backends/sdl/picture_cache.h"
#include "engine/camera.h"
#include "engine/confetti.h"
#include "engine/log.h"
#include "engine/node.h"
#include "engine/outside_data.h"
#include "engine/scene_layout.h"
#include "engine/scene_signature.h"
#include "engine/screens.h"
#include "engine/ui.h"

namespace backends::sdl {

std::map<std::string, std::string, std::less<>> ReadPictureLabels(
    const std::filesystem::path& file) {
  // Flat by design: an object of texts, in its folder, at most 64 KiB.
  constexpr engine::JsonLimits kLimits{64 * 1024, 2};
  const std::filesystem::path folder = file.parent_path().empty() ? "." : file.parent_path();
  const auto labels = engine::DecodeTextMap(
      engine::ParseJson(engine::ReadFileInside(folder, file, kLimits.maxBytes), file.string(),
                        kLimits),
      file.string());
  return {labels.begin(), labels.end()};
}

namespace {

constexpr float kMinAlpha = engine::kMinDrawnAlpha;
constexpr std::size_t kMaxTextBytes = 512;
constexpr int kMaxFontPixels = 512;
constexpr int kMinFitPixels = 9;
constexpr float kFeatherPixels = 1.5f;   // output pixels over which a line's edge fades out
constexpr float kLabelHeightCap = 1.6f;  // world units: labels of larger pictures stop growing  //
                                         // a text shrunk to fit its box stays readable
constexpr int kJointSegments = 12;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Color ToSdl(engine::Color c, float alpha) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a * alpha)};
}



}  // namespace

struct SdlSceneRenderer::Impl {
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };

  // The engine's scene view (scene_layout.h) turned upside down for SDL, whose origin is the
  // top left: the pointer's hit test uses the same view, so both agree on every rectangle.
  struct View {
    engine::SceneView scene;
    float ppu = 1;       // display pixels per world unit
    float outScale = 1;  // output pixels per display pixel

    SDL_FPoint ToScreen(engine::Vec2 world) const {
      const engine::Vec2 s = scene.WorldToScreen(world);
      return {s.x, scene.displayHeight - s.y};
    }
    SDL_FRect ToScreen(const engine::WorldRect& r) const {
      const SDL_FPoint topLeft = ToScreen(engine::Vec2{r.left, r.top});
      return {topLeft.x, topLeft.y, r.width() * ppu, r.height() * ppu};
    }
  };

  Impl(SDL_Renderer* r, SdlRendererOptions o)
      : renderer(r),
        options(std::move(o)),
        pictures(r, options.limits, options.decodeOnWorker, options.pictureDecoder,
                 options.decodeBudget) {
    fontOpener = std::thread([this] {
      OpenFont();
      SDL_TLSCleanup();  // SDL's per-thread error text, which only SDL's own threads free
    });
  }

  ~Impl() {
    for (auto& [key, entry] : texts) SDL_DestroyTexture(entry.texture);
    for (auto& [key, entry] : registered) SDL_DestroyTexture(entry.texture);
    TTF_Font* open = Font();
    std::lock_guard lock(TtfMutex());
    if (open) TTF_CloseFont(open);
    if (ttfStarted) TTF_Quit();
  }

  // SDL_ttf's start and its list of open fonts are process-wide: one renderer's opener must
  // not run them while another's does, or while a renderer closes its font.
  static std::mutex& TtfMutex() {
    static std::mutex mutex;
    return mutex;
  }

  // On fontOpener. Opening the font reads and parses the file, a quarter of a millisecond that
  // the start spends on the window instead; the first text drawn waits for it (Font()).
  void OpenFont() {
    std::lock_guard lock(TtfMutex());
    if (TTF_Init() != 0) {
      engine::Log::Error(std::string("text rendering unavailable: ") + TTF_GetError());
      return;
    }
    ttfStarted = true;
    font = TTF_OpenFont(options.fontFile.string().c_str(), 32);
    if (!font)
      engine::Log::Error("font '" + options.fontFile.string() +
                         "' cannot be opened: " + TTF_GetError() + "; text is not drawn");
    else
      TTF_SetFontWrappedAlign(font, TTF_WRAPPED_ALIGN_CENTER);
  }

  // The open font, or null when there is none; waits for the opener the first time.
  TTF_Font* Font() {
    if (fontOpener.joinable()) fontOpener.join();
    return font;
  }

  void Render(engine::Engine& engine) {
    drew = false;
    const engine::Display display = engine.display();
    if (display.width <= 0 || display.height <= 0) return;
    int lw = 0, lh = 0;
    SDL_RenderGetLogicalSize(renderer, &lw, &lh);
    if (lw != display.width || lh != display.height)
      SDL_RenderSetLogicalSize(renderer, display.width, display.height);
    float sx = 1, sy = 1;
    SDL_RenderGetScale(renderer, &sx, &sy);

    view.outScale = sy > 0 ? sy : 1;
    view.scene = engine::SceneView::Of(engine);
    view.ppu = view.scene.ppu;

    const bool picturesArrived = pictures.Collect();
    if (!options.redrawEveryFrame) {
      const std::uint64_t signature = Sign(engine);
      if (!invalid && !picturesArrived && signature == drawnSignature) return;
      drawnSignature = signature;
    }
    invalid = false;
    drew = true;
    ++frame;

    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_NONE);
    const SDL_Color bg = ToSdl(options.background, 1);
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    if (static_cast<long long>(ow) * display.height == static_cast<long long>(oh) * display.width) {
      // The display fills the output: no bars, and a clear is far cheaper than a fill.
      SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
      SDL_RenderClear(renderer);
    } else {
      SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);  // the letterbox bars
      SDL_RenderClear(renderer);
      SDL_SetRenderDrawColor(renderer, bg.r, bg.g, bg.b, 255);
      const SDL_FRect all{0, 0, static_cast<float>(display.width),
                          static_cast<float>(display.height)};
      SDL_RenderFillRectF(renderer, &all);
    }

    // Groups with a sorting order wait for the end, in order (stable: tree order among equals).
    deferred.clear();
    for (const auto& screen : engine.screens().loaded())
      for (const auto& root : screen->roots()) DrawNode(*root, nullptr, 1);
    std::stable_sort(deferred.begin(), deferred.end(),
                     [](const Deferred& a, const Deferred& b) { return a.order < b.order; });
    for (std::size_t i = 0; i < deferred.size(); ++i) {
      const Deferred d = deferred[i];
      DrawNode(*d.node, d.hasParent ? &d.parent : nullptr, d.alpha, true);
    }

    pictures.EndFrame();
    if (frame % 60 == 0) TrimTexts();
  }

  std::uint64_t Sign(engine::Engine& engine) {
    engine::SceneSignature s;
    int ow = 0, oh = 0;
    SDL_GetRendererOutputSize(renderer, &ow, &oh);
    s.Add(ow);
    s.Add(oh);
    s.Add(view.scene.displayWidth);
    s.Add(view.scene.displayHeight);
    s.Add(view.outScale);
    s.Add(view.ppu);
    s.Add(view.scene.camera);
    s.Add(view.scene.WorldToScreen({0, 0}));  // where the camera is and how far it sees
    s.Add(view.scene.WorldToScreen({1, 1}));
    engine::SignScene(s, engine);
    return s.value();
  }

  struct Deferred {
    int order;
    const engine::Node* node;
    engine::NodePlacement parent;
    bool hasParent;
    float alpha;
  };

  void DrawNode(const engine::Node& node, const engine::NodePlacement* parent, float alpha,
                bool inOrder = false) {
    if (!node.activeSelf()) return;
    if (!inOrder)
      if (const auto* group = node.GetComponent<engine::UIGroup>();
          group && group->sortingOrder > 0) {
        deferred.push_back({group->sortingOrder, &node, parent ? *parent : engine::NodePlacement{},
                            parent != nullptr, alpha});
        return;
      }
    const engine::NodePlacement placement = engine::NodePlacement::Of(node, parent);
    for (const auto& c : node.components())
      if (!c->destroyed())
        if (const auto* group = dynamic_cast<const engine::UIGroup*>(c.get()))
          alpha *= group->alpha;
    if (alpha < kMinAlpha) return;  // nothing below it can show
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

  void DrawImage(const engine::Image& image, const engine::NodePlacement& placement, float alpha) {
    const float a = image.color.a * alpha;
    if (a < kMinAlpha) return;
    const engine::Node& node = image.node();
    const engine::Sprite& sprite = image.sprite;
    const engine::Vec2 extent = sprite.width > 0 && sprite.height > 0
                                    ? engine::Vec2{sprite.width, sprite.height}
                                    : node.size();
    const engine::WorldRect rect = placement.Rect(node, extent);
    const SDL_FRect dst = view.ToScreen(rect);
    if (sprite.empty()) {
      FillRect(dst, ToSdl(image.color, alpha));
      return;
    }
    // Rasterised at the sprite's own size in output pixels; the node's scale (a pulsing
    // button) stretches the texture instead of decoding the picture again.
    const int limit = options.limits.maxSide;
    const int w =
        std::clamp(static_cast<int>(std::lround(extent.x * view.ppu * view.outScale)), 1, limit);
    const int h =
        std::clamp(static_cast<int>(std::lround(extent.y * view.ppu * view.outScale)), 1, limit);
    PictureCache::Picture picture;
    if (auto added = registered.find(sprite.name); added != registered.end())
      picture.texture = added->second.texture;
    else
      picture = pictures.Get(Resolve(sprite.name), w, h);
    if (picture.texture) {
      const SDL_Color c = ToSdl(image.color, alpha);
      SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(picture.texture, c.a);
      SDL_RenderCopyF(renderer, picture.texture, nullptr, &dst);
    } else if (picture.failed) {
      DrawPlaceholder(dst, a);
      if (reported.insert(sprite.name).second)
        engine::Log::Warning("picture '" + sprite.name + "' not drawn: " + *picture.error);
    }
    if (auto label = options.labels.find(sprite.name); label != options.labels.end())
      // A button's caption fills about half its height; on a large card (the editor's
      // placeholder) it stays at a caption's size.
      DrawText(label->second, rect, 0.45f * std::min(rect.height(), kLabelHeightCap),
               options.labelColor, a);
  }

  const std::filesystem::path& Resolve(const std::string& name) {
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    std::filesystem::path path(name);
    // A bare name is one of the game's own pictures; anything else is a file path.
    if (!path.has_extension() && !path.has_parent_path())
      path = options.pictureDir / (name + ".svg");
    return resolved.emplace(name, path).first->second;
  }

  void FillRect(const SDL_FRect& dst, SDL_Color c) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &dst);
  }

  void DrawPlaceholder(const SDL_FRect& dst, float alpha) {
    FillRect(dst, ToSdl({1, 0, 1, 1}, alpha));
    SDL_SetRenderDrawColor(renderer, 40, 0, 40, Channel(alpha));
    SDL_RenderDrawRectF(renderer, &dst);
    SDL_RenderDrawLineF(renderer, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    SDL_RenderDrawLineF(renderer, dst.x + dst.w, dst.y, dst.x, dst.y + dst.h);
  }

  // How a text is drawn in a box, measured once per text and box.
  struct Fit {
    int px = 0, wrap = 0;
    std::string text;  // what is drawn: the text, or its start and an ellipsis
    std::uint64_t lastUsed = 0;
  };

  // Text is centred on its box and never drawn outside the box or the display: a line too
  // long for it wraps at the box's width, and the size shrinks until the lines fit the box's
  // height (a box without a height takes what the lines need, within the display). Text that
  // still does not fit at the smallest size is cut at a character and ends with an ellipsis.
  void DrawText(const std::string& text, const engine::WorldRect& box, float worldSize,
                engine::Color color, float alpha) {
    const float a = color.a * alpha;
    if (text.empty() || a < kMinAlpha || !Font()) return;
    int px = std::min(static_cast<int>(std::lround(worldSize * view.ppu * view.outScale)),
                      kMaxFontPixels);
    if (px < 2) return;
    const float out = view.ppu * view.outScale;  // output pixels per world unit
    const float displayWidth = view.scene.displayWidth * view.outScale;
    const float displayHeight = view.scene.displayHeight * view.outScale;
    const float boxWidth = box.width() > 0 ? box.width() * out : displayWidth;
    const int maxWidth = std::max(1, static_cast<int>(std::min(boxWidth, displayWidth)));
    const int maxHeight = static_cast<int>(box.height() > 0 ? box.height() * out : displayHeight);
    const std::string_view shown(text.data(), std::min(text.size(), kMaxTextBytes));
    // The fit is measured once per text and box: measuring sets the font's size, which empties
    // its glyph cache, so doing it every frame would load and hint the glyphs again each time.
    TextKey(px, maxWidth, maxHeight, shown);
    auto fit = fits.find(key);
    if (fit == fits.end()) fit = fits.emplace(key, Measure(shown, px, maxWidth, maxHeight)).first;
    fit->second.lastUsed = frame;
    TextEntry* entry = TextTexture(fit->second.text, fit->second.px, fit->second.wrap);
    if (!entry) return;
    const SDL_FPoint c = view.ToScreen(box.centre());
    const float w = entry->width / view.outScale, h = entry->height / view.outScale;
    const SDL_FRect dst{c.x - w / 2, c.y - h / 2, w, h};
    const SDL_Color tint = ToSdl(color, alpha);
    SDL_SetTextureColorMod(entry->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry->texture, tint.a);
    SDL_RenderCopyF(renderer, entry->texture, nullptr, &dst);
  }

  // Lines that `text` takes at the font's size wrapped at `maxWidth`, from its one-line width
  // (a word break may waste a line); 1 when it fits on one. 0 when it cannot be measured.
  int LinesOf(const std::string& text, int maxWidth) {
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, text.c_str(), &w, &h) != 0) return 0;
    return w <= maxWidth ? 1 : (w + maxWidth - 1) / maxWidth + 1;
  }

  // The size, wrap width and text (cut with an ellipsis when it must be) that fit the box.
  Fit Measure(std::string_view shown, int px, int maxWidth, int maxHeight) {
    Fit fit{px, 0, std::string(shown)};
    for (;;) {
      TTF_SetFontSize(font, fit.px);
      const int lines = LinesOf(fit.text, maxWidth);
      if (lines <= 1) {  // one line, or text the font cannot measure (drawn as it is)
        fit.wrap = 0;
        return fit;
      }
      fit.wrap = maxWidth;
      if (lines * TTF_FontLineSkip(font) <= maxHeight) return fit;
      if (fit.px <= kMinFitPixels) break;
      fit.px = std::max(kMinFitPixels, fit.px * 9 / 10);
    }
    // Still too long at the smallest size: the longest start that fits with an ellipsis, on as
    // many lines as the box holds (one at least), cut between characters.
    static constexpr const char* kEllipsis = "\xE2\x80\xA6";
    const int maxLines = std::max(1, maxHeight / std::max(1, TTF_FontLineSkip(font)));
    auto fits = [&](std::size_t n) {
      const int lines = LinesOf(std::string(shown.substr(0, n)) + kEllipsis, maxWidth);
      return lines > 0 && lines <= maxLines;
    };
    auto boundary = [&](std::size_t n) {
      while (n > 0 && n < shown.size() && (static_cast<unsigned char>(shown[n]) & 0xC0) == 0x80)
        --n;
      return n;
    };
    std::size_t lo = 0, hi = shown.size();  // fits(lo) is assumed; the answer is in [lo, hi)
    while (hi - lo > 1) {
      const std::size_t mid = boundary(lo + (hi - lo) / 2);
      if (mid <= lo) break;
      (fits(mid) ? lo : hi) = mid;
    }
    std::size_t end = boundary(lo);
    while (end > 0 && shown[end - 1] == ' ') --end;
    fit.text = std::string(shown.substr(0, end)) + kEllipsis;
    fit.wrap = maxLines > 1 ? maxWidth : 0;
    return fit;
  }

  // Fills `key` with the numbers, a line break and the text, reusing its room.
  void TextKey(int a, int b, int c, std::string_view text) {
    key.clear();
    for (int n : {a, b, c}) {
      char digits[16];
      const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
      key.append(digits, end);
      key += ' ';
    }
    key += '\n';
    key += text;
  }

  TextEntry* TextTexture(std::string_view text, int px, int wrap) {
    TextKey(px, wrap, 0, text);
    auto it = texts.find(key);
    if (it == texts.end()) {
      TTF_SetFontSize(font, px);
      const std::string shown = key.substr(key.find('\n') + 1);
      const SDL_Color white{255, 255, 255, 255};
      SDL_Surface* surface = wrap > 0
                                 ? TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, wrap)
                                 : TTF_RenderUTF8_Blended(font, shown.c_str(), white);
      TextEntry entry;
      if (surface) {
        entry.texture = SDL_CreateTextureFromSurface(renderer, surface);
        entry.width = surface->w;
        entry.height = surface->h;
        SDL_FreeSurface(surface);
      }
      if (!entry.texture) {
        if (reported.insert("text:" + shown).second)
          engine::Log::Warning("text '" + shown + "' not drawn: " + SDL_GetError());
        return nullptr;
      }
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
      textBytes += static_cast<std::size_t>(entry.width) * entry.height * 4;
      it = texts.emplace(key, entry).first;
    }
    it->second.lastUsed = frame;
    return &it->second;
  }

  void TrimTexts() {
    for (auto it = fits.begin(); it != fits.end();)
      it = frame - it->second.lastUsed > 300 ? fits.erase(it) : std::next(it);
    for (auto it = texts.begin(); it != texts.end();) {
      if (frame - it->second.lastUsed > 300) {
        textBytes -= static_cast<std::size_t>(it->second.width) * it->second.height * 4;
        SDL_DestroyTexture(it->second.texture);
        it = texts.erase(it);
      } else {
        ++it;
      }
    }
  }

  void AddVertex(SDL_FPoint p, SDL_Color c) { vertices.push_back({p, c, {0, 0}}); }

  // The stroke is drawn anti-aliased alike on the accelerated and the software renderer: a
  // solid core and, around it, a feather about a pixel wide whose vertices fade to nothing,
  // so the edge pixels take colours between the line's and what lies under it.
  void DrawPolyline(const engine::Polyline& line, float alpha) {
    const auto& positions = line.positions();
    const float width = line.width * view.ppu;
    if (positions.empty() || width <= 0) return;
    const SDL_Color c = ToSdl(line.color, alpha);
    if (c.a == 0) return;
    const SDL_Color clear{c.r, c.g, c.b, 0};
    const float feather = std::min(kFeatherPixels / view.outScale, width / 2);
    const float core = width / 2 - feather / 2, outer = width / 2 + feather / 2;
    vertices.clear();
    indices.clear();
    points.clear();
    for (const engine::Vec3& p : positions) points.push_back(view.ToScreen(engine::Vec2{p.x, p.y}));
    auto quad = [this](SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, SDL_Color c01,
                       SDL_Color c23) {
      const int base = static_cast<int>(vertices.size());
      AddVertex(p0, c01);
      AddVertex(p1, c01);
      AddVertex(p2, c23);
      AddVertex(p3, c23);
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    };
    for (std::size_t i = 0; i + 1 < points.size(); ++i) {
      const SDL_FPoint a = points[i], b = points[i + 1];
      const float dx = b.x - a.x, dy = b.y - a.y;
      const float length = std::hypot(dx, dy);
      if (length < 1e-4f) continue;
      const float ux = -dy / length, uy = dx / length;  // unit normal
      auto at = [&](SDL_FPoint p, float d) { return SDL_FPoint{p.x + ux * d, p.y + uy * d}; };
      quad(at(a, core), at(a, -core), at(b, -core), at(b, core), c, c);
      // The feathers: from the core's edge (full colour) out to nothing, on both sides.
      quad(at(a, core), at(b, core), at(b, outer), at(a, outer), c, clear);
      quad(at(a, -core), at(b, -core), at(b, -outer), at(a, -outer), c, clear);
    }
    // Round joints and ends, so turns have no notches and a single point shows as a dot; each
    // with its feathered ring.
    for (const SDL_FPoint& p : points) {
      const int centre = static_cast<int>(vertices.size());
      AddVertex(p, c);
      for (int k = 0; k < kJointSegments; ++k) {
        const float t = 2 * static_cast<float>(M_PI) * k / kJointSegments;
        AddVertex({p.x + core * std::cos(t), p.y + core * std::sin(t)}, c);
        AddVertex({p.x + outer * std::cos(t), p.y + outer * std::sin(t)}, clear);
      }
      for (int k = 0; k < kJointSegments; ++k) {
        const int in0 = centre + 1 + 2 * k, out0 = in0 + 1;
        const int in1 = centre + 1 + 2 * ((k + 1) % kJointSegments), out1 = in1 + 1;
        for (int v : {centre, in0, in1, in0, out0, out1, in0, out1, in1}) indices.push_back(v);
      }
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
  }

  // A burst from the effect's rectangle: pieces thrown up and out, falling back, turning and
  // fluttering, fading over the last third of the effect's duration.
  void DrawConfetti(const engine::ParticleEffect& effect, const engine::NodePlacement& placement,
                    float alpha) {
    const float fade = engine::ConfettiAt(effect, placement, confetti);
    if (confetti.empty() || fade * alpha < kMinAlpha) return;
    vertices.clear();
    indices.clear();
    for (const engine::ConfettiPiece& piece : confetti) {
      const SDL_FPoint c = view.ToScreen(piece.centre);
      const float size = piece.length * view.ppu;
      const float ux = std::cos(piece.angle) * size / 2, uy = std::sin(piece.angle) * size / 2;
      const float vxp = -uy * 0.55f, vyp = ux * 0.55f;  // the short side
      const SDL_Color col = ToSdl(piece.colour, alpha * fade);
      const int base = static_cast<int>(vertices.size());
      AddVertex({c.x - ux - vxp, c.y - uy - vyp}, col);
      AddVertex({c.x + ux - vxp, c.y + uy - vyp}, col);
      AddVertex({c.x + ux + vxp, c.y + uy + vyp}, col);
      AddVertex({c.x - ux + vxp, c.y - uy + vyp}, col);
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
  }
  std::vector<engine::ConfettiPiece> confetti;  // reused: a frame of confetti allocates nothing

  // Pictures handed over in memory (downloaded icons), kept until removed.
  struct Registered {
    SDL_Texture* texture = nullptr;
    std::size_t bytes = 0;
    int width = 0, height = 0;
    std::uint64_t ticket = 0;  // of the AddPicture it came from
  };
  void Unregister(std::string_view id) {
    auto it = registered.find(id);
    if (it == registered.end()) return;
    SDL_DestroyTexture(it->second.texture);
    registeredBytes -= it->second.bytes;
    registered.erase(it);
  }

  SDL_Renderer* renderer;
  SdlRendererOptions options;
  std::map<std::string, Registered, std::less<>> registered;
  std::size_t registeredBytes = 0;
  // Pictures given as bytes and being decoded: the latest ticket per id, so that one removed
  // or replaced meanwhile is not drawn when its pixels arrive.
  std::map<std::string, std::uint64_t, std::less<>> adding;
  std::uint64_t addTickets = 0;
  PictureCache pictures;
  // Set by fontOpener; read only once it has been joined (Font()).
  TTF_Font* font = nullptr;
  bool ttfStarted = false;
  std::thread fontOpener;
  View view;
  std::uint64_t frame = 0;
  std::map<std::string, TextEntry, std::less<>> texts;
  std::map<std::string, Fit, std::less<>> fits;  // text and box -> its size and wrap width
  std::string key;                               // room for the lookups' keys, reused every frame
  std::size_t textBytes = 0;
  std::map<std::string, std::filesystem::path, std::less<>> resolved;
  std::set<std::string, std::less<>> reported;
  std::vector<Deferred> deferred;    // groups with a sorting order, drawn after the rest
  std::vector<SDL_Vertex> vertices;  // reused by every strip and burst
  std::vector<int> indices;
  std::vector<SDL_FPoint> points;
  std::uint64_t drawnSignature = 0;
  bool invalid = true;  // nothing drawn yet, or a redraw was asked for
  bool drew = false;
};

SdlSceneRenderer::SdlSceneRenderer(SDL_Renderer* renderer, SdlRendererOptions options)
    : impl_(std::make_unique<Impl>(renderer, std::move(options))) {}

SdlSceneRenderer::~SdlSceneRenderer() = default;

void SdlSceneRenderer::Render(engine::Engine& engine) { impl_->Render(engine); }
void SdlSceneRenderer::WaitForPictures() { impl_->pictures.WaitIdle(); }
std::size_t SdlSceneRenderer::pendingPictures() const { return impl_->pictures.pending(); }
std::size_t SdlSceneRenderer::decodedBytes() const {
  return impl_->pictures.textureBytes() + impl_->textBytes + impl_->registeredBytes;
}

void SdlSceneRenderer::AddPicture(const std::string& id, std::string bytes, std::string name,
                                  PictureAdded done) {
  Impl& impl = *impl_;
  const std::uint64_t ticket = ++impl.addTickets;
  impl.adding[id] = ticket;
  // The callback runs on this thread, while this renderer (which owns the cache) lives. The
  // same id may be added again before the first one is decoded (two tiles of one address):
  // each caller gets a picture, and the one added last is what is drawn.
  impl.pictures.Decode(
      std::move(bytes), std::move(name), 0, 0,
      [&impl, id, ticket, done = std::move(done)](SurfacePtr surface, const std::string& error) {
        AddedPicture added;
        added.error = error;
        auto pending = impl.adding.find(id);
        const bool asked = pending != impl.adding.end() && pending->second >= ticket;
        if (asked && pending->second == ticket) impl.adding.erase(pending);
        auto newer = impl.registered.find(id);
        if (newer != impl.registered.end() && newer->second.ticket > ticket) {
          if (added.error.empty()) {  // a later one of this id is drawn already
            added.width = newer->second.width;
            added.height = newer->second.height;
          }
        } else if (!asked) {
          added.removed = true;
          if (added.error.empty())
            added.error = "picture '" + id + "': removed before it was decoded";
        } else if (added.error.empty()) {
          SDL_Texture* texture = SDL_CreateTextureFromSurface(impl.renderer, surface.get());
          if (texture == nullptr) {
            added.error = "picture '" + id + "': no texture: " + SDL_GetError();
          } else {
            SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(texture, SDL_ScaleModeLinear);
            impl.Unregister(id);
            const std::size_t size = static_cast<std::size_t>(surface->w) * surface->h * 4;
            impl.registered[id] = {texture, size, surface->w, surface->h, ticket};
            impl.registeredBytes += size;
            added.width = surface->w;
            added.height = surface->h;
          }
        }
        if (done) done(added);
      });
}

void SdlSceneRenderer::RemovePicture(std::string_view id) {
  if (auto it = impl_->adding.find(id); it != impl_->adding.end()) impl_->adding.erase(it);
  impl_->Unregister(id);
}
bool SdlSceneRenderer::HasPicture(std::string_view id) const {
  return impl_->registered.find(id) != impl_->registered.end();
}
std::uint64_t SdlSceneRenderer::renderCount() const { return impl_->frame; }
bool SdlSceneRenderer::drew() const { return impl_->drew; }
void SdlSceneRenderer::Invalidate() { impl_->invalid = true; }
SDL_Renderer* SdlSceneRenderer::sdlRenderer() const { return impl_->renderer; }

}  // namespace backends::sdl
