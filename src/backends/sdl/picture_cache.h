// Textures for pictures, keyed by file and raster size. Reading a file happens on one worker
// thread, and decoding it in the decoder process that the worker talks to (decoder_process.h:
// a deadline and a memory budget per picture), so a frame never waits on the disk or on a
// decoder, and quitting never waits for one either: the destructor kills the decoder. The
// first frames that ask for a picture get nothing to draw, and the frame after the worker
// finished gets the texture (textures are made on the thread that renders). Pictures given as
// bytes (Decode: downloaded icons) take the same way. Without the worker (tests, tools) a
// picture decodes in this process, in the call that first asks for it.
//
// A failed picture stays failed (it is not retried every frame); entries not asked for in a
// while are dropped, so resizing the window does not pile up rasters of old sizes.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "backends/sdl/decoder_process.h"
#include "backends/sdl/picture_decoder.h"

struct SDL_Renderer;
struct SDL_Texture;

namespace backends::sdl {

class PictureCache {
 public:
  // `decoder`: the decoder program (empty: the game's helper), used with the worker.
  PictureCache(SDL_Renderer* renderer, PictureLimits limits, bool decodeOnWorker,
               std::filesystem::path decoder = {}, DecodeBudget budget = {});
  ~PictureCache();
  PictureCache(const PictureCache&) = delete;
  PictureCache& operator=(const PictureCache&) = delete;

  struct Picture {
    SDL_Texture* texture = nullptr;  // null while decoding or when failed
    bool failed = false;
    const std::string* error = nullptr;  // set when failed
  };

  // The picture of `file` rasterised for `width` x `height` pixels (SVG; PNG keeps its size).
  Picture Get(const std::filesystem::path& file, int width, int height);

  // Decodes `bytes` the way a file is (SVG at `width` x `height`), `name` naming it in errors;
  // `done` gets the pixels or the error on this thread, from a later Collect (or in this call
  // without the worker).
  using Decoded = std::function<void(SurfacePtr pixels, const std::string& error)>;
  void Decode(std::string bytes, std::string name, int width, int height, Decoded done);

  // Main thread, once per frame: turns finished decodes into textures and drops entries that
  // were not asked for in the last `keepFrames` frames.
  void EndFrame(std::uint64_t keepFrames = 300);
  // Blocks until the worker has decoded everything asked for so far, then makes the textures.
  void WaitIdle();
  // Main thread: turns finished decodes into textures; true when any picture became ready
  // (or failed) since the last call, so that a frame that would otherwise look the same
  // is drawn again. The worker wakes the desktop host's loop (WakeMainLoop) when it finishes.
  bool Collect() {
    CollectResults();
    const bool arrived = arrived_;
    arrived_ = false;
    return arrived;
  }

  std::size_t pending() const;
  std::size_t textureBytes() const { return textureBytes_; }  // decoded pixels held

 private:
  struct Entry;
  struct Job {
    std::string key;  // a file's entry; empty for bytes
    std::filesystem::path file;
    int width, height;
    std::string bytes, name;  // bytes: what Decode was given
    Decoded done;
  };
  struct Result {
    std::string key;
    SurfacePtr surface;
    std::string error;
    Decoded done;
  };

  void Upload(Entry& entry, SurfacePtr surface, std::string error);
  void CollectResults();
  void WorkerLoop();

  SDL_Renderer* renderer_;
  PictureLimits limits_;
  std::map<std::string, std::unique_ptr<Entry>, std::less<>> entries_;
  std::uint64_t frame_ = 0;
  std::size_t textureBytes_ = 0;
  bool arrived_ = false;  // the worker's results came in since the last Collect

  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;
  std::vector<Result> results_;
  int busy_ = 0;  // jobs taken by the worker and not yet in results_
  bool stop_ = false;
  DecoderProcess decoder_;  // the worker's
  std::thread worker_;
};

}  // namespace backends::sdl
