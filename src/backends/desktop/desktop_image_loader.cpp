/*
 * Hands the failure back inside an already faulted task, so a caller meets it through the task.
 */
#include "backends/desktop/desktop_image_loader.h"

namespace engine {

Task<ImageHandle> DesktopImageLoader::Load(const std::string& url, const ImageLoadOptions&) {
  notice_.Note();
  return Task<ImageHandle>::FromError(std::make_exception_ptr(
      ImageLoadError("picture \"" + url + "\" not loaded: no image loader on the desktop")));
}

}  // namespace engine
