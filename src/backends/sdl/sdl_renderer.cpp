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
#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/scene_draw.h"
#include "engine/scene_layout.h"
#include "engine/scene_signature.h"
#include "engine/stroke_shape.h"
#include "engine/text_fit.h"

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

constexpr int kMaxFontPixels = 512;
constexpr int kJointSegments = 12;

Uint8 Channel(float v) { return static_cast<Uint8>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255)); }

SDL_Color ToSdl(engine::Color c) {
  return {Channel(c.r), Channel(c.g), Channel(c.b), Channel(c.a)};
}

SDL_FPoint ToSdl(engine::Vec2 p) { return {p.x, p.y}; }

SDL_FRect ToSdl(const engine::ScreenRect& r) { return {r.x, r.y, r.w, r.h}; }

}  // namespace

struct SdlSceneRenderer::Impl : engine::ScenePainter, engine::TextMeasurer {
  struct TextEntry {
    SDL_Texture* texture = nullptr;
    int width = 0, height = 0;
    std::uint64_t lastUsed = 0;
  };

  // The engine's scene view (scene_layout.h): the walk draws through it in display pixels
  // from the top left, which are the renderer's logical pixels; the pointer's hit test uses the
  // same view, so both agree on every rectangle.
  struct View {
    engine::SceneView scene;
    float outScale = 1;  // output pixels per display pixel
  };

  Impl(SDL_Renderer* r, SdlRendererOptions o)
      : renderer(r),
        options(std::move(o)),
        walk({&options.labels, options.labelColor, options.limits.maxSide}),
        pictures(r, options.limits, options.decodeOnWorker, options.pictureDecoder,
                 options.decodeBudget) {
    fontOpener = std::thread([this] {
      OpenFont();
      SDL_TLSCleanup();  // SDL's per-thread error text, which only SDL's own threads free
    });
  }

  ~Impl() override {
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
    const SDL_Color bg = ToSdl(options.background);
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

    walk.Draw(engine, view.scene, view.outScale, *this);

    pictures.EndFrame();
    fits.EndFrame();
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
    engine::SignScene(s, walk, engine, view.scene, view.outScale);
    return s.value();
  }

  void Fill(const engine::ScreenRect& rect, engine::Color color) override {
    FillRect(ToSdl(rect), ToSdl(color));
  }

  void Picture(const engine::PictureDraw& draw) override {
    PictureCache::Picture picture;
    if (auto added = registered.find(draw.name); added != registered.end())
      picture.texture = added->second.texture;
    else
      picture = pictures.Get(Resolve(draw.name), draw.rasterWidth, draw.rasterHeight);
    const SDL_FRect dst = ToSdl(draw.rect);
    if (picture.texture) {
      const SDL_Color c = ToSdl(draw.tint);
      SDL_SetTextureColorMod(picture.texture, c.r, c.g, c.b);
      SDL_SetTextureAlphaMod(picture.texture, c.a);
      SDL_RenderCopyF(renderer, picture.texture, nullptr, &dst);
    } else if (picture.failed) {
      DrawPlaceholder(dst, draw.tint.a);
      if (reported.emplace(draw.name).second)
        engine::Log::Warning("picture '" + std::string(draw.name) +
                             "' not drawn: " + *picture.error);
    }
  }

  const std::filesystem::path& Resolve(std::string_view name) {
    auto it = resolved.find(name);
    if (it != resolved.end()) return it->second;
    std::filesystem::path path(name);
    // A bare name is one of the game's own pictures; anything else is a file path.
    if (!path.has_extension() && !path.has_parent_path())
      path = options.pictureDir / (std::string(name) + ".svg");
    return resolved.emplace(std::string(name), path).first->second;
  }

  void FillRect(const SDL_FRect& dst, SDL_Color c) {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_SetRenderDrawColor(renderer, c.r, c.g, c.b, c.a);
    SDL_RenderFillRectF(renderer, &dst);
  }

  void DrawPlaceholder(const SDL_FRect& dst, float alpha) {
    FillRect(dst, ToSdl(engine::Color{1, 0, 1, alpha}));
    SDL_SetRenderDrawColor(renderer, 40, 0, 40, Channel(alpha));
    SDL_RenderDrawRectF(renderer, &dst);
    SDL_RenderDrawLineF(renderer, dst.x, dst.y, dst.x + dst.w, dst.y + dst.h);
    SDL_RenderDrawLineF(renderer, dst.x + dst.w, dst.y, dst.x, dst.y + dst.h);
  }

  // Text is centred on its box and fitted to it (engine/text_fit.h), at the output's pixels.
  // The fit is measured once per text and box: measuring sets the font's size, which empties
  // its glyph cache, so doing it every frame would load and hint the glyphs again each time.
  void Text(const engine::TextDraw& draw) override {
    if (!Font()) return;
    const float out = view.outScale;
    const int px = std::min(static_cast<int>(std::lround(draw.size * out)), kMaxFontPixels);
    if (px < 2) return;
    const int maxWidth = std::max(1, static_cast<int>(draw.maxWidth * out));
    const int maxHeight = std::max(1, static_cast<int>(draw.maxHeight * out));
    const engine::TextFit& fit = fits.Get(draw.text, px, maxWidth, maxHeight, *this);
    TextEntry* entry = TextTexture(fit);
    if (!entry) return;
    const float w = entry->width / out, h = entry->height / out;
    const SDL_FRect dst{draw.centre.x - w / 2, draw.centre.y - h / 2, w, h};
    const SDL_Color tint = ToSdl(draw.color);
    SDL_SetTextureColorMod(entry->texture, tint.r, tint.g, tint.b);
    SDL_SetTextureAlphaMod(entry->texture, tint.a);
    SDL_RenderCopyF(renderer, entry->texture, nullptr, &dst);
  }

  // The measures of the fit, with the renderer's own font.
  void SetSize(int px) {
    if (px != fontPixels) TTF_SetFontSize(font, px);
    fontPixels = px;
  }
  float Width(std::string_view line, int px) override {
    SetSize(px);
    measured.assign(line);
    int w = 0, h = 0;
    if (TTF_SizeUTF8(font, measured.c_str(), &w, &h) != 0) return -1;
    return static_cast<float>(w);
  }
  float LineSkip(int px) override {
    SetSize(px);
    return static_cast<float>(TTF_FontLineSkip(font));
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

  // The fit's lines rasterised in white, centred on one another (tinted when drawn).
  TextEntry* TextTexture(const engine::TextFit& fit) {
    const std::string& shown = fit.joined;
    TextKey(fit.px, static_cast<int>(fit.lines.size()), 0, shown);
    auto it = texts.find(key);
    if (it == texts.end()) {
      SetSize(fit.px);
      const SDL_Color white{255, 255, 255, 255};
      // Wrapped at no width: broken only where the fit broke the lines.
      SDL_Surface* surface = fit.lines.size() > 1
                                 ? TTF_RenderUTF8_Blended_Wrapped(font, shown.c_str(), white, 0)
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

  // Untextured triangles take the renderer's draw blend mode: without blending their alpha
  // would be written into the target instead of fading the edges over what lies beneath.
  void DrawGeometry() {
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);
    SDL_RenderGeometry(renderer, nullptr, vertices.data(), static_cast<int>(vertices.size()),
                       indices.data(), static_cast<int>(indices.size()));
  }

  // The feathered stroke (engine/stroke_shape.h) as triangles whose vertex colours SDL
  // interpolates; a joint's ring is a polygon of kJointSegments sides.
  void Stroke(std::span<const engine::Vec2> points, float width, engine::Color color) override {
    const SDL_Color c = ToSdl(color);
    if (c.a == 0) return;
    const SDL_Color clear{c.r, c.g, c.b, 0};
    engine::ShapeStroke(points, width, 1 / view.outScale, stroke);
    const float core = stroke.core, outer = stroke.outer;
    vertices.clear();
    indices.clear();
    auto quad = [this](SDL_FPoint p0, SDL_FPoint p1, SDL_FPoint p2, SDL_FPoint p3, SDL_Color c01,
                       SDL_Color c23) {
      const int base = static_cast<int>(vertices.size());
      AddVertex(p0, c01);
      AddVertex(p1, c01);
      AddVertex(p2, c23);
      AddVertex(p3, c23);
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    };
    for (const engine::StrokeShape::Segment& s : stroke.segments) {
      auto at = [&s](engine::Vec2 p, float d) {
        return SDL_FPoint{p.x + s.normal.x * d, p.y + s.normal.y * d};
      };
      quad(at(s.a, core), at(s.a, -core), at(s.b, -core), at(s.b, core), c, c);
      // The feathers: from the core's edge (full colour) out to nothing, on both sides.
      quad(at(s.a, core), at(s.b, core), at(s.b, outer), at(s.a, outer), c, clear);
      quad(at(s.a, -core), at(s.b, -core), at(s.b, -outer), at(s.a, -outer), c, clear);
    }
    for (const engine::Vec2& p : stroke.joints) {
      const int centre = static_cast<int>(vertices.size());
      AddVertex(ToSdl(p), c);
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
    DrawGeometry();
  }

  void Confetti(std::span<const engine::ConfettiQuad> pieces) override {
    vertices.clear();
    indices.clear();
    for (const engine::ConfettiQuad& piece : pieces) {
      const SDL_Color col = ToSdl(piece.colour);
      const int base = static_cast<int>(vertices.size());
      for (const engine::Vec2& corner : piece.corners) AddVertex(ToSdl(corner), col);
      for (int k : {0, 1, 2, 0, 2, 3}) indices.push_back(base + k);
    }
    DrawGeometry();
  }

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
  engine::SceneWalk walk;
  std::map<std::string, Registered, std::less<>> registered;
  std::size_t registeredBytes = 0;
  // Pictures given as bytes and being decoded: the latest ticket per id, so that one removed
  // or replaced meanwhile is not drawn when its pixels arrive.
  std::map<std::string, std::uint64_t, std::less<>> adding;
  std::uint64_t addTickets = 0;
  PictureCache pictures;
  // Set by fontOpener; read only once it has been joined (Font()).
  TTF_Font* font = nullptr;
  int fontPixels = 32;  // the size it is set to
  bool ttfStarted = false;
  std::thread fontOpener;
  View view;
  std::uint64_t frame = 0;
  std::map<std::string, TextEntry, std::less<>> texts;
  engine::TextFitCache fits;
  std::string key;       // room for the texture lookups' keys, reused every frame
  std::string measured;  // the line being measured, with its terminating nul
  std::size_t textBytes = 0;
  std::map<std::string, std::filesystem::path, std::less<>> resolved;
  std::set<std::string, std::less<>> reported;
  engine::StrokeShape stroke;        // reused by every stroke
  std::vector<SDL_Vertex> vertices;  // reused by every strip and burst
  std::vector<int> indices;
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
