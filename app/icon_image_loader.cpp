#include "icon_image_loader.h"

#include <exception>

namespace app {

engine::Task<engine::ImageHandle> IconImageLoader::Load(const std::string& url,
                                                        const engine::ImageLoadOptions& options) {
  engine::TaskSource<engine::ImageHandle> source;
  engine::Task<backends::desktop::CachedPicture> fetch = cache_.Fetch(url, options.useCache);
  fetch.ContinueWith([this, source, alive = alive_](
                         const engine::Task<backends::desktop::CachedPicture>& done) mutable {
    if (!*alive) return;
    try {
      const backends::desktop::CachedPicture& picture = done.Result();
      engine::ImageHandle handle;
      handle.pictureId = "icon_" + picture.key;
      renderer_.AddPicture(handle.pictureId, picture.bytes, &handle.width, &handle.height);
      source.SetResult(handle);
    } catch (const std::exception& e) {
      source.SetException(engine::ImageLoadError(e.what()));
    }
  });
  return source.GetTask();
}

}  // namespace app
