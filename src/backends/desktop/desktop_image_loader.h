// Picture downloads on a desktop that has no image loader yet: every load fails with
// ImageLoadError naming the address, so image elements keep their placeholder, and there is
// no cache to clear. Says once that downloading pictures is not available.
#pragma once

#include "backends/desktop/unavailable.h"
#include "engine/services/image_loader_service.h"

namespace backends::desktop {

class DesktopImageLoader : public engine::ImageLoader {
 public:
  engine::Task<engine::ImageHandle> Load(const std::string& url,
                                         const engine::ImageLoadOptions& options) override;
  void ClearCache() override {}

 private:
  UnavailableNotice notice_{"downloading pictures"};
};

}  // namespace backends::desktop
