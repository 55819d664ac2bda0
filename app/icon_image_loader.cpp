/*
 * Turns an address into a decoded picture in two asynchronous steps joined by one task source. The
 * cache fetch delivers a key and the bytes, the renderer decodes those bytes, and its callback
 * completes the task with the picture's id and size. A failure in either step completes it with an
 * ImageLoadError instead.
 */
#include "icon_image_loader.h"

#include <exception>

#include "engine/url_policy.h"

namespace app {

engine::Task<engine::ImageHandle> IconImageLoader::Load(const std::string& url,
                                                        const engine::ImageLoadOptions& options) {
  engine::TaskSource<engine::ImageHandle> source;
  engine::Task<backends::desktop::CachedPicture> fetch = cache_.Fetch(url, options.useCache);
  // The shared flag is captured by value, so it outlives the loader; both callbacks test it before
  // they reach a member through this.
  fetch.ContinueWith([this, source, url, alive = alive_](
                         const engine::Task<backends::desktop::CachedPicture>& done) mutable {
    if (!*alive) return;
    std::string key;
    std::string bytes;
    try {
      const backends::desktop::CachedPicture& picture = done.Result();
      key = picture.key;
      bytes = picture.bytes;
    } catch (const std::exception& e) {
      source.SetException(engine::ImageLoadError(e.what()));
      return;
    }
    // Decoded off this thread; errors name the address, not the cache's file name.
    renderer_.AddPicture("icon_" + key, std::move(bytes), engine::PrintableUrl(url),
                         [this, source, url, key, alive](
                             const backends::sdl::SdlSceneRenderer::AddedPicture& added) mutable {
                           if (!*alive) return;
                           if (!added.error.empty()) {
                             // A picture that cannot be decoded would fail again at every
                             // start.
                             cache_.Forget(url);
                             source.SetException(engine::ImageLoadError(added.error));
                             return;
                           }
                           engine::ImageHandle handle;
                           // Must be the same name that was given to AddPicture: a key of "ab12"
                           // makes "icon_ab12" in both places.
                           handle.pictureId = "icon_" + key;
                           handle.width = added.width;
                           handle.height = added.height;
                           source.SetResult(handle);
                         });
  });
  return source.GetTask();
}

}  // namespace app
