/*
 * Serves image loads from scripted sizes and delays, with a cache keyed by URL. Load logs the
 * call, then queues one of three endings on the scheduler: the cached handle, a failure for an
 * unscripted address, or a new handle after the scripted delay. There is no lock here, so calls
 * and scheduler steps must share one thread.
 */
#include "backends/headless/headless_image_loader.h"

#include <cstdint>
#include <cstdio>

namespace backends::headless {

std::string HeadlessImageLoader::PictureIdFor(std::string_view url) {
  // Each byte is XORed in before the multiplication, which wraps modulo 2^64, so the same URL
  // gives the same id on every run.
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // The id takes 4 characters of prefix, 16 hex digits and the terminator, 21 in all.
  char id[24];
  std::snprintf(id, sizeof id, "img_%016llx", static_cast<unsigned long long>(hash));
  return id;
}

engine::Task<engine::ImageHandle> HeadlessImageLoader::Load(
    const std::string& url, const engine::ImageLoadOptions& options) {
  engine::TaskSource<engine::ImageHandle> source;
  // Without useCache the lookup is skipped, so even a cached picture is loaded again from its
  // script.
  auto cached = options.useCache ? cache_.find(url) : cache_.end();
  const bool fromCache = cached != cache_.end();
  calls_.push_back({ImageLoadRecord::Op::Load, url, options.useCache, fromCache});
  if (fromCache) {
    scheduler_.After(0, [source, handle = cached->second]() mutable { source.SetResult(handle); });
    return source.GetTask();
  }
  auto it = images_.find(url);
  if (it == images_.end()) {
    scheduler_.After(0, [source, url]() mutable {
      source.SetException(engine::ImageLoadError("picture download failed: " + url));
    });
    return source.GetTask();
  }
  engine::ImageHandle handle{PictureIdFor(url), it->second.width, it->second.height};
  scheduler_.After(it->second.delay,
                   [this, source, handle, url, useCache = options.useCache]() mutable {
                     if (useCache) cache_[url] = handle;
                     source.SetResult(handle);
                   });
  return source.GetTask();
}

void HeadlessImageLoader::ClearCache() {
  calls_.push_back({ImageLoadRecord::Op::ClearCache, {}, false, false});
  cache_.clear();
}

void HeadlessImageLoader::SetImage(std::string url, int width, int height, double delaySeconds) {
  images_[std::move(url)] = {width, height, delaySeconds};
}

void HeadlessImageLoader::RemoveImage(const std::string& url) { images_.erase(url); }

}  // namespace backends::headless
