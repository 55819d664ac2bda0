/*
 * Keeps a map of textures for the rendering thread and, when a worker runs, trades work with it
 * through two queues. Get and Decode append to jobs_, WorkerLoop turns each job into an entry in
 * results_, and CollectResults brings those back, either calling the job's callback or handing the
 * pixels to Upload. The mutex guards the queues, busy_ and stop_; the worker never touches the
 * map, the frame counter or the byte total, so these go unlocked. Worker results show up only once
 * the caller runs EndFrame, Collect or WaitIdle.
 */
#include "backends/sdl/picture_cache.h"

#include <SDL.h>

#include <exception>
#include <stdexcept>
#include <utility>

#include "backends/sdl/main_loop_wake.h"
#include "engine/outside_data.h"

namespace backends::sdl {

// Is either pending, failed with its error text, or holding a texture. The destructor frees the
// texture, so erasing the map entry is all a drop needs.
struct PictureCache::Entry {
  SDL_Texture* texture = nullptr;
  std::size_t bytes = 0;
  bool pending = false;
  bool failed = false;
  std::string error;
  std::uint64_t lastUsed = 0;
  ~Entry() {
    if (texture) SDL_DestroyTexture(texture);
  }
};

PictureCache::PictureCache(SDL_Renderer* renderer, PictureLimits limits, bool decodeOnWorker,
                           std::filesystem::path decoder, DecodeBudget budget)
    : renderer_(renderer), limits_(limits), decoder_(std::move(decoder), budget) {
  if (decodeOnWorker) worker_ = std::thread([this] { WorkerLoop(); });
}

PictureCache::~PictureCache() {
  {
    // Set under the mutex, so the worker cannot miss it between testing its wait condition and
    // falling asleep. Jobs still queued are abandoned and their callbacks are not called.
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  decoder_.Stop();  // a picture being decoded fails at once, however stuck its decoder is
  wake_.notify_all();
  if (worker_.joinable()) worker_.join();
  entries_.clear();  // textures go before the renderer, which the owner keeps alive
}

PictureCache::Picture PictureCache::Get(const std::filesystem::path& file, int width,
                                        int height) {
  // The size is part of the key: "a.svg" at 64 by 32 becomes "a.svg@64x32", and another size gets
  // its own entry and decode.
  std::string key = file.string();
  key += '@';
  key += std::to_string(width);
  key += 'x';
  key += std::to_string(height);
  auto it = entries_.find(key);
  if (it == entries_.end()) {
    auto entry = std::make_unique<Entry>();
    Entry& e = *entry;
    it = entries_.emplace(key, std::move(entry)).first;
    if (worker_.joinable()) {
      e.pending = true;
      {
        std::lock_guard lock(mutex_);
        jobs_.push_back({key, file, width, height, {}, {}, {}});
      }
      wake_.notify_one();
    } else {
      try {
        Upload(e, LoadPicture(file, width, height, limits_), {});
      } catch (const std::exception& error) {
        Upload(e, nullptr, error.what());
      }
    }
  }
  Entry& e = *it->second;
  // This stamp is what keeps the entry from being dropped by EndFrame. The error pointer returned
  // below points into the entry and lives no longer than it.
  e.lastUsed = frame_;
  Picture picture;
  picture.texture = e.texture;
  picture.failed = e.failed;
  if (e.failed) picture.error = &e.error;
  return picture;
}

void PictureCache::Decode(std::string bytes, std::string name, int width, int height,
                          Decoded done) {
  if (!worker_.joinable()) {
    SurfacePtr pixels;
    std::string error;
    try {
      pixels = DecodePicture(bytes, name, width, height, limits_);
    } catch (const std::exception& e) {
      error = e.what();
    }
    // Called outside the try, so an exception from the callback is not mistaken for a decoding
    // error.
    done(std::move(pixels), error);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    // The callback marks a job as bytes rather than a file, both in WorkerLoop and in
    // CollectResults, so it must not be empty.
    jobs_.push_back({{}, {}, width, height, std::move(bytes), std::move(name), std::move(done)});
  }
  wake_.notify_one();
}

void PictureCache::Upload(Entry& entry, SurfacePtr surface, std::string error) {
  entry.pending = false;
  if (surface) {
    entry.texture = SDL_CreateTextureFromSurface(renderer_, surface.get());
    if (entry.texture) {
      SDL_SetTextureBlendMode(entry.texture, SDL_BLENDMODE_BLEND);
      SDL_SetTextureScaleMode(entry.texture, SDL_ScaleModeLinear);
      // Four bytes per pixel, so 64 by 32 counts as 8192. The entry remembers the figure so that
      // EndFrame subtracts exactly what was added.
      entry.bytes = static_cast<std::size_t>(surface->w) * static_cast<std::size_t>(surface->h) * 4;
      textureBytes_ += entry.bytes;
      return;
    }
    error = std::string("no texture: ") + SDL_GetError();
  }
  entry.failed = true;
  entry.error = std::move(error);
}

void PictureCache::CollectResults() {
  std::vector<Result> done;
  {
    std::lock_guard lock(mutex_);
    if (results_.empty()) return;
    // Taken out in one swap so that callbacks run unlocked: one that calls Decode again would
    // otherwise block on the mutex this thread already holds.
    done.swap(results_);
  }
  arrived_ = true;
  for (Result& r : done) {
    if (r.done) {
      r.done(std::move(r.surface), r.error);
      continue;
    }
    auto it = entries_.find(r.key);
    if (it != entries_.end()) Upload(*it->second, std::move(r.surface), std::move(r.error));
  }
}

void PictureCache::EndFrame(std::uint64_t keepFrames) {
  CollectResults();
  ++frame_;
  // Dropping is rare work: once a second at 60 frames per second is plenty.
  if (frame_ % 60 != 0) return;
  for (auto it = entries_.begin(); it != entries_.end();) {
    Entry& e = *it->second;
    // With keepFrames 300, at frame 600 an entry last used at 299 goes and one used at 300 stays.
    // A pending entry is kept, since its result is still to come.
    if (!e.pending && frame_ - e.lastUsed > keepFrames) {
      textureBytes_ -= e.bytes;
      it = entries_.erase(it);
    } else {
      ++it;
    }
  }
}

void PictureCache::WaitIdle() {
  if (worker_.joinable()) {
    std::unique_lock lock(mutex_);
    // An empty queue is not enough: the last job may have been taken and still be decoding, which
    // busy_ shows.
    idle_.wait(lock, [this] { return jobs_.empty() && busy_ == 0; });
  }
  CollectResults();
}

std::size_t PictureCache::pending() const {
  std::size_t n = 0;
  for (const auto& [key, entry] : entries_) n += entry->pending ? 1 : 0;
  return n;
}

void PictureCache::WorkerLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stop_ || !jobs_.empty(); });
    if (stop_) return;
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    Result result{std::move(job.key), nullptr, {}, std::move(job.done)};
    try {
      if (result.done) {
        result.surface = decoder_.Decode(job.bytes, job.name, job.width, job.height, limits_);
      } else {
        const std::string name = job.file.string();
        std::string bytes;
        try {
          // A regular file only (a FIFO or a device is refused, never waited on), capped.
          bytes = engine::ReadFileCapped(job.file, limits_.maxFileBytes);
        } catch (const engine::FileError& e) {
          throw std::runtime_error("picture '" + name + "': " + e.fault());
        }
        result.surface = decoder_.Decode(bytes, name, job.width, job.height, limits_);
      }
    } catch (const std::exception& error) {
      result.error = error.what();
    }
    lock.lock();
    // Stored under the same lock that lowers busy_, so WaitIdle finds the last result in place
    // when it wakes.
    results_.push_back(std::move(result));
    --busy_;
    if (jobs_.empty() && busy_ == 0) idle_.notify_all();
    WakeMainLoop();  // a frame that looks the same may now draw the picture
  }
}

}  // namespace backends::sdl
