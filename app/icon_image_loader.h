// The desktop's image loader, composed of two back ends that know nothing of each other: the
// icon cache (desktop: libcurl and files) fetches and checks the bytes, the scene renderer
// (SDL: SDL_image) decodes them into a picture that Image elements name by its id.
#pragma once

#include <memory>

#include "backends/desktop/icon_cache.h"
#include "backends/sdl/sdl_renderer.h"
#include "engine/services/image_loader_service.h"

namespace app {

class IconImageLoader : public engine::ImageLoader {
 public:
  IconImageLoader(backends::desktop::IconCache& cache, backends::sdl::SdlSceneRenderer& renderer)
      : cache_(cache), renderer_(renderer) {}
  ~IconImageLoader() override { *alive_ = false; }

  engine::Task<engine::ImageHandle> Load(const std::string& url,
                                         const engine::ImageLoadOptions& options) override;
  // Empties the cache directory; pictures already shown stay (they are held decoded).
  void ClearCache() override { cache_.Clear(); }

 private:
  backends::desktop::IconCache& cache_;
  backends::sdl::SdlSceneRenderer& renderer_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace app
