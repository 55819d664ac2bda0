// Headless image downloads: scripted pictures. An unscripted address fails to load; answers
// arrive through the scheduler, never within the call (cache hits included).
#pragma once

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/image_loader_service.h"

namespace backends::headless {

struct ImageLoadRecord {
  enum class Op { Load, ClearCache } op = Op::Load;
  std::string url;
  bool useCache = false;
  bool fromCache = false;  // answered from the on-device cache
};

class HeadlessImageLoader : public engine::ImageLoader {
 public:
  explicit HeadlessImageLoader(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  engine::Task<engine::ImageHandle> Load(const std::string& url,
                                         const engine::ImageLoadOptions& options) override;
  void ClearCache() override;

  // Serves a picture of the given size for `url` after `delaySeconds` (cache hits: at once).
  void SetImage(std::string url, int width, int height, double delaySeconds = 0);
  void RemoveImage(const std::string& url);  // the address stops answering; cache unchanged

  const std::vector<ImageLoadRecord>& Calls() const { return calls_; }
  bool IsCached(const std::string& url) const { return cache_.contains(url); }

  static std::string PictureIdFor(std::string_view url);  // a hash, never the address

 private:
  struct Script {
    int width = 0;
    int height = 0;
    double delay = 0;
  };
  HeadlessScheduler& scheduler_;
  std::map<std::string, Script> images_;
  std::map<std::string, engine::ImageHandle> cache_;
  std::vector<ImageLoadRecord> calls_;
};

}  // namespace backends::headless
