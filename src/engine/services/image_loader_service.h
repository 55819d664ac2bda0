// Downloads pictures for image elements. The loader knows no element: the caller shows
// its placeholder, awaits the task and fades the picture in. The on-device cache is
// keyed by a hash of the address, never by the address itself.
#pragma once

#include <stdexcept>
#include <string>

#include "engine/task.h"

namespace engine {

// A decoded picture, registered with the renderer under `pictureId`.
struct ImageHandle {
  std::string pictureId;
  int width = 0;
  int height = 0;
};

// The error of a load that failed (download, size check or decoding); names the address.
struct ImageLoadError : std::runtime_error {
  using std::runtime_error::runtime_error;
};

struct ImageLoadOptions {
  bool useCache = true;  // read from and write to the on-device cache
};

class ImageLoader {
 public:
  virtual ~ImageLoader() = default;
  // Loads the picture at `url`; completes on the main thread, faulted with ImageLoadError.
  virtual Task<ImageHandle> Load(const std::string& url, const ImageLoadOptions& options) = 0;
  virtual void ClearCache() = 0;  // deletes every cached picture
};

}  // namespace engine
