// Downloaded pictures (cross-promotion icons) kept on disk, in the cache directory
// ($XDG_CACHE_HOME/onestroke/icons). A file is named after a hash of its address, never after
// the address; it is written to a temporary name and renamed, so a crash leaves no half file.
//
// Every picture is bounded before anything decodes it: at most maxIconBytes on the wire (the
// HTTP client's byte cap), PNG or JPEG only, and the pixel size from its header within
// maxSide. The whole directory stays under maxCacheBytes: the oldest files go first. A cached
// file is checked the same way when read; one that fails is deleted and fetched again.
//
// This class fetches and keeps bytes; decoding them is the renderer's. Main thread only: the
// HTTP client completes its tasks there, and the files are small.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "engine/picture_header.h"
#include "engine/services/http_service.h"
#include "engine/task.h"

namespace engine {

// $XDG_CACHE_HOME/onestroke when that is an absolute path, else ~/.cache/onestroke. Throws
// std::runtime_error when neither XDG_CACHE_HOME nor HOME is usable.
std::filesystem::path DefaultCacheDir();

struct IconCacheOptions {
  std::filesystem::path dir;                    // created when missing
  std::size_t maxIconBytes = 256 * 1024;        // one picture, on the wire and on disk
  std::size_t maxCacheBytes = 8 * 1024 * 1024;  // the whole directory
  int maxSide = 1024;                           // pixels, either way
  double timeoutSeconds = 20;
};

struct CachedPicture {
  std::string key;    // the hash of the address: the file name
  std::string bytes;  // the file's contents
  PictureHeader header;
  bool fromCache = false;
};

class IconCache {
 public:
  // Throws std::runtime_error when the directory cannot be made.
  IconCache(HttpClient& http, IconCacheOptions options);

  // The picture at `url`: from the cache when `useCache` and a valid file is there, otherwise
  // downloaded (and, with `useCache`, stored). Faults with std::runtime_error naming the
  // address and the reason. The address must be https (plain http only to this machine).
  Task<CachedPicture> Fetch(const std::string& url, bool useCache);

  // Deletes every file in the directory; what cannot be deleted is logged. A download that
  // was under way keeps its picture out of the cache (it may be of the version just dropped).
  void Clear();

  static std::string KeyFor(std::string_view url);  // 16 hexadecimal digits
  std::filesystem::path PathFor(std::string_view url) const { return options_.dir / KeyFor(url); }
  const IconCacheOptions& options() const { return options_; }

  // Why `bytes` may not be kept as a picture; empty when it may. Fills `header`.
  std::string Refusal(std::string_view bytes, PictureHeader& header) const;

 private:
  bool ReadCached(const std::filesystem::path& file, CachedPicture& out) const;
  void Store(const std::string& key, const std::string& bytes);
  void MakeRoom(std::size_t incoming, const std::string& keep);

  HttpClient& http_;
  IconCacheOptions options_;
  std::uint64_t generation_ = 0;  // counts Clear calls
};

}  // namespace engine
