// Promotion icons in the browser: the picture at a URL fetched by the page (the shared address
// check first; cors mode, no credentials, a time limit and a 4 MiB cap), checked as the desktop
// checks a download (PNG or JPEG only, the size from its header within 4096 pixels either way)
// and decoded by the browser (createImageBitmap); then registered with the canvas renderer under
// its picture id, which Image elements name. The browser's own HTTP cache keeps what it fetched,
// keyed as the browser keys it; ClearCache forgets the decoded pictures that are not shown.
#pragma once

#include <map>
#include <string>

#include "backends/web/canvas_renderer.h"
#include "engine/services/image_loader_service.h"

namespace backends::web {

class WebImageLoader : public engine::ImageLoader {
 public:
  WebImageLoader();
  ~WebImageLoader() override;

  engine::Task<engine::ImageHandle> Load(const std::string& url,
                                         const engine::ImageLoadOptions& options) override;
  void ClearCache() override {}

  // From the page's glue: load `id` ended (an empty error: decoded, registered as pictureId).
  void Complete(int id, int width, int height, const std::string& error);

 private:
  struct Pending {
    engine::TaskSource<engine::ImageHandle> source;
    std::string url, pictureId;
  };
  int next_ = 1;
  std::map<int, Pending> pending_;
};

}  // namespace backends::web
