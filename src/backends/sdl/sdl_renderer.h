// The desktop renderer: draws the engine's node tree with an SDL_Renderer, a window's or a
// software one on a surface (screenshot tests); it owns no window and never presents. It
// draws each loaded screen in load order, later siblings on top, through the first shown
// camera, letterboxed to the display's portrait size and rasterised at the output's real
// pixels; a picture that cannot be drawn shows a magenta placeholder, logged once. It draws
// only when what it would draw changed (drew() tells the host whether to present). What is
// drawn, in what order and with what alpha is the engine's walk (engine/scene_draw.h), shared
// with the browser's renderer; this draws its primitives. What each element looks like, the
// change signature and the text caches: docs/engine.md, "The SDL renderer".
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

namespace backends::sdl {

inline constexpr const char* kDefaultFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

struct SdlRendererOptions {
  std::filesystem::path pictureDir;  // where bare picture names are found
  std::filesystem::path fontFile = kDefaultFontFile;
  std::map<std::string, std::string, std::less<>> labels;  // picture name -> text on it
  bool decodeOnWorker = true;     // false: a picture decodes in the frame that first draws it
  bool redrawEveryFrame = false;  // draw in every Render, changed or not (the old behaviour)
  PictureLimits limits;
  std::filesystem::path pictureDecoder;  // empty: the game's helper onestroke-picture-decoder
  DecodeBudget decodeBudget;             // per picture, in the decoder process
  engine::Color background{0.16f, 0.22f, 0.29f, 1};  // behind the scene, inside the letterbox
  engine::Color labelColor{1, 1, 1, 1};
};

// Reads a labels file: one JSON object of picture name -> label text. Throws
// std::runtime_error naming the file (and the key) when it is missing, not JSON, or holds
// something other than texts.
std::map<std::string, std::string, std::less<>> ReadPictureLabels(
    const std::filesystem::path& file);

class SdlSceneRenderer : public engine::Renderer {
 public:
  // `renderer` must outlive this object. A font that cannot be opened is logged as an error;
  // text then draws nothing.
  SdlSceneRenderer(SDL_Renderer* renderer, SdlRendererOptions options = {});
  ~SdlSceneRenderer() override;
  SdlSceneRenderer(const SdlSceneRenderer&) = delete;
  SdlSceneRenderer& operator=(const SdlSceneRenderer&) = delete;

  // Clears and draws the whole scene when it changed (see above), or always with
  // `redrawEveryFrame`; does not present.
  void Render(engine::Engine& engine) override;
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

}  // namespace backends::sdl
