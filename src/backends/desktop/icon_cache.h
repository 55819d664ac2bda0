// Downloaded pictures (cross-promotion icons) kept on disk, in the cache directory
// ($XDG_CACHE_HOME/onestroke/icons). A file is named after a hash of its address, never after
// the address; it is written to a temporary name and renamed, so a crash leaves no half file.
//
// Every picture is bounded before anything decodes it: at most maxIconBytes on the wire (the
// HTTP client's byte cap), PNG or JPEG only, the pixel size from its header within maxSide,
// and a JPEG of at most maxJpegScans scans. The whole directory stays under maxCacheBytes: the
// oldest files go first. A cached file is checked the same way when read; one that fails is
// deleted and fetched again, and one that the renderer cannot decode is deleted (Forget).
//
// This class fetches and keeps bytes; decoding them is the renderer's. Its calls are made on
// the main thread, and its tasks complete there; the files are read, written and deleted by a
// disk thread of its own, one job after another in the order they were asked for, so no frame
// waits on the disk. That order is what keeps a cleared cache clear: a picture stored before a
// Clear is deleted by it, and a download under way when it came is not stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/dispatcher.h"
#include "engine/picture_header.h"
#include "engine/services/http_service.h"
#include "engine/task.h"
#include "engine/worker.h"

namespace backends::desktop {

// $XDG_CACHE_HOME/onestroke when that is an absolute path, else ~/.cache/onestroke. Throws
// std::runtime_error when neither XDG_CACHE_HOME nor HOME is usable.
std::filesystem::path DefaultCacheDir();

struct IconCacheOptions {
  std::filesystem::path dir;                    // created when missing
  std::size_t maxIconBytes = 256 * 1024;        // one picture, on the wire and on disk
  std::size_t maxCacheBytes = 8 * 1024 * 1024;  // the whole directory
  int maxSide = 1024;                           // pixels, either way
  int maxJpegScans = 100;                       // see picture_header.h
  double timeoutSeconds = 20;
};

struct CachedPicture {
  std::string key;    // the hash of the address: the file name
  std::string bytes;  // the file's contents
  engine::PictureHeader header;
  bool fromCache = false;
};

class IconCache {
 public:
  // Throws std::runtime_error when the directory cannot be made. `dispatcher` is the main
  // thread's, where the tasks complete; it must outlive the cache or its Close.
  IconCache(engine::HttpClient& http, engine::Dispatcher& dispatcher, IconCacheOptions options);
  ~IconCache();  // Close()

  IconCache(const IconCache&) = delete;
  IconCache& operator=(const IconCache&) = delete;

  // The picture at `url`: from the cache when `useCache` and a valid file is there, otherwise
  // downloaded (and, with `useCache`, stored). Faults with std::runtime_error naming the
  // address and the reason. The address must be https (plain http only to this machine): one
  // that is not faults the task at once. The picture is handed over as soon as it is read or
  // downloaded; storing it is left to the disk thread.
  engine::Task<CachedPicture> Fetch(const std::string& url, bool useCache);

  // Deletes the file kept for `url`, if any (a picture that could not be decoded), on the disk
  // thread, in order with the rest of its work.
  void Forget(const std::string& url);

  // Deletes every file in the directory; what cannot be deleted is logged. A download that
  // was under way keeps its picture out of the cache (it may be of the version just dropped).
  void Clear();

  // Waits until the disk work asked for so far is done.
  void Flush();
  // Does the disk work asked for so far and stops the disk thread; what is asked for later is
  // done on the calling thread. Call it before the dispatcher goes.
  void Close();

  static std::string KeyFor(std::string_view url);  // 16 hexadecimal digits
  std::filesystem::path PathFor(std::string_view url) const { return options_.dir / KeyFor(url); }
  const IconCacheOptions& options() const { return options_; }

  // Why `bytes` may not be kept as a picture; empty when it may. Fills `header`.
  std::string Refusal(std::string_view bytes, engine::PictureHeader& header) const;

 private:
  bool ReadCached(const std::filesystem::path& file, const std::string& url,
                  CachedPicture& out) const;
  void Download(const std::string& url, const std::string& key, bool useCache,
                std::uint64_t generation, engine::TaskSource<CachedPicture> source);
  void Store(const std::string& key, const std::string& bytes) const;
  void MakeRoom(std::size_t incoming, const std::string& keep) const;
  void DeleteAll() const;

  engine::HttpClient& http_;
  engine::Dispatcher& dispatcher_;
  const IconCacheOptions options_;
  std::uint64_t generation_ = 0;  // counts Clear calls; main thread only
  // False once the cache is gone: a download or a posted step that comes back later drops it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  // The disk jobs, one after another in the order asked for, on a thread started by the first
  // (a game that shows no icon starts none). Last: stopped before the rest goes.
  std::unique_ptr<engine::Worker> disk_;
};

}  // namespace backends::desktop
