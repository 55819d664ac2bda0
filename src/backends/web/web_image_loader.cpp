/*
 * Loads remote pictures through the page and reports them as engine tasks. Load refuses a bad
 * address at once, otherwise derives a picture id from the URL and leaves a Pending entry for the
 * page's answer. os_web_image_done brings that answer to Complete, which resolves the task with
 * the id and size or fails it with an ImageLoadError.
 */
#include "backends/web/web_image_loader.h"

#include <emscripten.h>

#include <cstdint>

#include "engine/url_policy.h"

// clang-format off
EM_JS(void, os_image_load, (void* loader, int id, const char* url, const char* pictureId), {
  Module.os.pictures.loadRemote(loader, id, UTF8ToString(url), UTF8ToString(pictureId));
});
// clang-format on

namespace {

backends::web::WebImageLoader* gLoader = nullptr;  // answers for a loader that is gone are dropped

// FNV-1a of the address: a picture id that says nothing of where it came from.
std::string PictureIdOf(const std::string& url) {
  std::uint64_t h = 14695981039346656037ull;
  for (unsigned char c : url) h = (h ^ c) * 1099511628211ull;
  static const char* digits = "0123456789abcdef";
  std::string id = "icon-";
  // Highest four bits first, leading zeros kept: 16 hex digits after "icon-", so each id is 21
  // characters long and the same URL gives the same id.
  for (int shift = 60; shift >= 0; shift -= 4) id += digits[(h >> shift) & 0xf];
  return id;
}

}  // namespace

extern "C" EMSCRIPTEN_KEEPALIVE void os_web_image_done(void* loader, int id, int width, int height,
                                                       const char* error) {
  if (loader == nullptr || loader != gLoader) return;
  static_cast<backends::web::WebImageLoader*>(loader)->Complete(id, width, height,
                                                                error ? error : "");
}

namespace backends::web {

WebImageLoader::WebImageLoader() { gLoader = this; }

WebImageLoader::~WebImageLoader() {
  // Nothing is cancelled here; a load still running ends in the page and its answer is dropped by
  // the check in os_web_image_done.
  if (gLoader == this) gLoader = nullptr;
}

engine::Task<engine::ImageHandle> WebImageLoader::Load(const std::string& url,
                                                       const engine::ImageLoadOptions&) {
  Pending pending;
  engine::Task<engine::ImageHandle> task = pending.source.GetTask();
  if (const std::string why = engine::ServiceAddressRefusal(url); !why.empty()) {
    // A refusal fails the task, where the HTTP client returns a ConnectionError response instead.
    pending.source.SetException(
        engine::ImageLoadError("picture " + engine::PrintableUrl(url) + " refused: " + why));
    return task;
  }
  pending.url = url;
  pending.pictureId = PictureIdOf(url);
  const int id = next_++;
  // Copied out because pending is moved into the map before the id is passed to the page.
  const std::string pictureId = pending.pictureId;
  pending_.emplace(id, std::move(pending));
  os_image_load(this, id, url.c_str(), pictureId.c_str());
  return task;
}

void WebImageLoader::Complete(int id, int width, int height, const std::string& error) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  // Taken out of the map first, so a second answer for the same id finds nothing and the task ends
  // once.
  Pending pending = std::move(it->second);
  pending_.erase(it);
  if (!error.empty()) {
    pending.source.SetException(engine::ImageLoadError(
        "picture " + engine::PrintableUrl(pending.url) + " not loaded: " + error));
    return;
  }
  pending.source.SetResult({pending.pictureId, width, height});
}

}  // namespace backends::web
