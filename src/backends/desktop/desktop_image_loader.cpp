/*
 * Hands back a task that has already failed, so the load error reaches the caller through the task
 * and not as a throw.
 */
#include "backends/desktop/desktop_image_loader.h"

namespace backends::desktop {

engine::Task<engine::ImageHandle> DesktopImageLoader::Load(const std::string& url,
                                                           const engine::ImageLoadOptions&) {
  notice_.Note();
  return engine::Task<engine::ImageHandle>::FromError(
      std::make_exception_ptr(engine::ImageLoadError(
          "picture \"" + url + "\" not loaded: no image loader on the desktop")));
}

}  // namespace backends::desktop
