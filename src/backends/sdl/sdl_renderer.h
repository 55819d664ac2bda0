// The desktop renderer: draws the engine's node tree with an SDL_Renderer, either a window's or
// a software renderer on a surface (screenshot tests). It owns no window and never presents;
// the host presents after the frame.
//
// What it draws, each frame (the engine's frame step 10):
//   - every loaded screen in load order; in a screen its roots, and in a node its components
//     and then its children, in order, so later siblings are on top; hidden subtrees skipped;
//   - through the first camera on a shown node (world -> screen with the camera's own
//     conversion; screen pixels have their origin bottom left, SDL's top left); without a
//     camera, the fallback view (engine/scene_layout.h: SceneView, which the pointer's hit test
//     uses as well);
//   - Image: its picture (Sprite::name: a file path, or a bare name found as
//     <pictureDir>/<name>.svg), sprite width x height x world scale with the node's pivot on
//     its anchor (engine/scene_layout.h); no picture name fills the rectangle with the colour.
//     Tinted by the colour; alpha x every UI group's alpha on the way up. A picture that cannot
//     be drawn shows a magenta placeholder and is logged once. Pictures with a label (labels)
//     get the label's text drawn across them;
//   - Text: one line, centred on the node's rectangle, font size in world units;
//   - Polyline: a strip of the given width (world units) through its world positions, with
//     round joints;
//   - ParticleEffect: confetti while playing, the same for the same node name and time;
//   - a node with a rectangle but nothing to draw draws nothing.
// The display (engine.display(), 540 x 960 by default) is the logical size: the output is
// letterboxed to keep the portrait layout whatever the window's shape, and pictures and text
// are rasterised at the output's real pixel size, so a large window stays sharp.
//
// Drawing only what changed: before it draws, Render folds everything it would draw into one
// 64-bit signature (the view, and per shown node its placement, alpha and the drawn state
// of each element: picture, colour, text, line points, confetti time) by the same walk as
// the drawing. When the signature equals the last drawn one, no picture has finished
// decoding since, and no redraw was asked for (Invalidate: the window was exposed or
// resized), it draws nothing and drew() is false: the host then does not present, and the
// window keeps the last picture. The state is read, not tracked, so a change made by
// anything (a builder, a routine, a tween, a field written directly) is seen; a walk costs a
// fraction of drawing it. Anything Render draws must also go into Sign.
//
// Text: the size a text fits its box at is measured once per text, size and box and kept
// while it is drawn (measuring sets the font's size, which empties its glyph cache, so a
// frame that measured every label would load and hint their glyphs again); the rasterised
// text is kept per text and size. Entries not drawn for 300 drawn frames are dropped.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "backends/sdl/decoder_process.h"
#include "backends/sdl/picture_decoder.h"
#include "engine/engine.h"
#include "engine/math.h"
#include "engine/scene_layout.h"

struct SDL_Renderer;

namespace engine {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct SdlRendererOptions {
  std::filesystem::path pictureDir;  // where bare picture names are found
  std::filesystem::path fontFile = kDefaultFontFile;
  std::map<std::string, std::string, std::less<>> labels;  // picture name -> text on it
  bool decodeOnWorker = true;     // false: a picture decodes in the frame that first draws it
  bool redrawEveryFrame = false;  // draw in every Render, changed or not (the old behaviour)
  PictureLimits limits;
  std::filesystem::path pictureDecoder;      // empty: the game's helper onestroke-picture-decoder
  DecodeBudget decodeBudget;                 // per picture, in the decoder process
  Color background{0.16f, 0.22f, 0.29f, 1};  // behind the scene, inside the letterbox
  Color labelColor{1, 1, 1, 1};
};

// Reads a labels file: one JSON object of picture name -> label text. Throws
// std::runtime_error naming the file (and the key) when it is missing, not JSON, or holds
// something other than texts.
std::map<std::string, std::string, std::less<>> ReadPictureLabels(
    const std::filesystem::path& file);

class SdlSceneRenderer : public Renderer {
 public:
  // `renderer` must outlive this object. A font that cannot be opened is logged as an error;
  // text then draws nothing.
  SdlSceneRenderer(SDL_Renderer* renderer, SdlRendererOptions options = {});
  ~SdlSceneRenderer() override;
  SdlSceneRenderer(const SdlSceneRenderer&) = delete;
  SdlSceneRenderer& operator=(const SdlSceneRenderer&) = delete;

  // Clears and draws the whole scene when it changed (see above), or always with
  // `redrawEveryFrame`; does not present.
  void Render(Engine& engine) override;
  bool drew() const;  // whether the last Render drew
  void Invalidate();  // the next Render draws, changed or not

  // A picture given as file contents (a downloaded icon), drawn for every Image whose sprite
  // name is `id` once it is decoded, until removed; replaces an earlier one of that id when it
  // is. Decoded the way picture files are (off this thread, in the decoder process, with the
  // renderer's limits); `name` names it in errors (the address it came from). `done` is called
  // on this thread from a later Render or WaitForPictures (or in this call without the worker)
  // with the size, or the error when it was refused, failed, or was removed before it was
  // decoded. Added again under the same id before it is decoded, each caller gets its answer
  // and the last one added is drawn.
  struct AddedPicture {
    int width = 0, height = 0;
    std::string error;     // empty: it is drawn from now on
    bool removed = false;  // RemovePicture came first: nothing is wrong with the picture
  };
  using PictureAdded = std::function<void(const AddedPicture&)>;
  void AddPicture(const std::string& id, std::string bytes, std::string name,
                  PictureAdded done = {});
  void RemovePicture(std::string_view id);
  bool HasPicture(std::string_view id) const;

  // Blocks until every picture asked for so far has decoded (tests, benchmarks).
  void WaitForPictures();
  std::size_t pendingPictures() const;
  // Bytes of decoded pixels held in picture and text textures.
  std::size_t decodedBytes() const;
  std::uint64_t renderCount() const;
  SDL_Renderer* sdlRenderer() const;

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace engine
