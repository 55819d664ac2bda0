/*
 * Serves a picture from a file named by its address's hash, or downloads it and keeps a copy.
 * Fetch checks the address, tries ReadCached and otherwise starts a download, whose continuation
 * checks the body, stores it and completes the caller's task. Both ways pass through Refusal, so
 * disk and network obey the same limits. Clear and the downloads under way share generation_,
 * which tells a continuation whether the cache was emptied since it was started.
 */
#include "backends/desktop/icon_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace engine {

namespace fs = std::filesystem;

// An empty variable fails the test for a leading slash just as a relative one does. With
// XDG_CACHE_HOME=cache and HOME=/home/user the result is /home/user/.cache/onestroke.
fs::path DefaultCacheDir() {
  // The XDG base directory rules say a relative XDG_CACHE_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    return fs::path(xdg) / "onestroke";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return fs::path(home) / ".cache" / "onestroke";
  throw std::runtime_error(
      "no cache directory: neither XDG_CACHE_HOME nor HOME is an absolute path; use --data-dir");
}

IconCache::IconCache(HttpClient& http, IconCacheOptions options)
    : http_(http), options_(std::move(options)) {
  std::error_code error;
  fs::create_directories(options_.dir, error);
  if (error)
    throw std::runtime_error("icon cache \"" + options_.dir.string() +
                             "\" cannot be made: " + error.message());
}

// The multiplication is meant to wrap modulo 2^64, and unsigned char keeps bytes above 127 from
// being sign-extended. Zero padding makes each name 16 digits, plus the terminator. A change to
// the hash would leave the files already stored unfindable.
std::string IconCache::KeyFor(std::string_view url) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char key[17];
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  return key;
}

// The limits are inclusive: with maxSide 1024 a side of 1024 passes and 1025 does not. `header` is
// filled as soon as it can be read, even when the size is then refused.
std::string IconCache::Refusal(std::string_view bytes, PictureHeader& header) const {
  if (bytes.size() > options_.maxIconBytes)
    return "larger than " + std::to_string(options_.maxIconBytes) + " bytes";
  const auto read = ReadPictureHeader(bytes);
  if (!read) return "neither a PNG nor a JPEG picture";
  header = *read;
  if (header.width < 1 || header.height < 1 || header.width > options_.maxSide ||
      header.height > options_.maxSide)
    return std::string(PictureFormatName(header.format)) + " of " + std::to_string(header.width) +
           "x" + std::to_string(header.height) + " pixels is outside 1.." +
           std::to_string(options_.maxSide) + " per side";
  return {};
}

// A missing file is a quiet miss; an unusable one is logged and deleted. On a miss `out.header`
// may already be overwritten, so the caller must not use it.
bool IconCache::ReadCached(const fs::path& file, CachedPicture& out) const {
  std::error_code error;
  if (!fs::exists(file, error)) return false;
  std::string bytes;
  std::string why;
  try {
    bytes = ReadFileCapped(file, options_.maxIconBytes);
    why = Refusal(bytes, out.header);
  } catch (const FileError& e) {
    why = e.fault();
  }
  if (!why.empty()) {
    Log::Warning("icon cache: \"" + file.string() + "\": " + why + "; fetched again");
    // A failed removal is ignored, since the download that follows stores under the same name.
    fs::remove(file, error);
    return false;
  }
  out.bytes = std::move(bytes);
  out.fromCache = true;
  return true;
}

Task<CachedPicture> IconCache::Fetch(const std::string& url, bool useCache) {
  const std::string where = "picture \"" + PrintableUrl(url) + "\"";
  if (const std::string why = ServiceAddressRefusal(url); !why.empty())
    return Task<CachedPicture>::FromError(
        std::make_exception_ptr(std::runtime_error(where + ": " + why)));
  CachedPicture cached;
  cached.key = KeyFor(url);
  if (useCache && ReadCached(options_.dir / cached.key, cached))
    return Task<CachedPicture>::FromResult(std::move(cached));

  HttpRequestOptions request;
  request.timeoutSeconds = options_.timeoutSeconds;
  request.maxBodyBytes = options_.maxIconBytes;
  TaskSource<CachedPicture> source;
  Task<HttpResponse> download = http_.Get(url, request);
  // The continuation uses `this`, so the cache must still exist when it runs. It captures the
  // current generation: if Clear raises 0 to 1 meanwhile, the picture still reaches the caller but
  // is not stored.
  download.ContinueWith([this, source, where, key = cached.key, useCache,
                         generation = generation_](const Task<HttpResponse>& done) mutable {
    const HttpResponse& response = done.Result();
    if (response.result != HttpResult::Success) {
      source.SetException(std::runtime_error(where + ": " + response.error));
      return;
    }
    CachedPicture picture;
    picture.key = key;
    if (const std::string why = Refusal(response.body, picture.header); !why.empty()) {
      source.SetException(std::runtime_error(where + ": " + why));
      return;
    }
    picture.bytes = response.body;
    if (useCache && generation == generation_) {
      try {
        Store(key, picture.bytes);
      } catch (const std::exception& e) {
        Log::Warning(std::string("icon cache: ") + e.what());  // shown all the same
      }
    }
    source.SetResult(std::move(picture));
  });
  return source.GetTask();
}

void IconCache::Store(const std::string& key, const std::string& bytes) {
  // Without this, a picture larger than the whole cache would make MakeRoom delete every other
  // file in vain.
  if (bytes.size() > options_.maxCacheBytes) return;
  MakeRoom(bytes.size(), key);
  WriteFileAtomically(options_.dir / key, bytes);  // throws FileError naming the file
}

// The file called `keep` is about to be replaced, so it is neither counted nor deleted. With a
// limit of 8388608, 8300000 bytes held and 100000 incoming, dropping an oldest file of 20000
// leaves 8380000 and the loop stops.
void IconCache::MakeRoom(std::size_t incoming, const std::string& keep) {
  struct File {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(options_.dir, error)) {
    if (!entry.is_regular_file(error) || entry.path().filename() == keep) continue;
    const std::uintmax_t size = entry.file_size(error);
    // On failure file_size returns the largest integer, which would ruin the total.
    if (error) continue;
    files.push_back({entry.path(), entry.last_write_time(error), size});
    total += size;
  }
  // The order is by write time; reading a cached picture does not renew it.
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.time < b.time; });
  for (const File& f : files) {
    if (total + incoming <= options_.maxCacheBytes) break;
    // Only a file really removed lowers the total; otherwise the next oldest is tried.
    if (fs::remove(f.path, error)) total -= f.size;
  }
}

// Removes regular files whatever their names, so the directory must hold nothing else of value;
// subdirectories stay.
void IconCache::Clear() {
  ++generation_;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(options_.dir, error)) {
    // Kept apart from `error`, so one file's failure is not reported below as an unreadable
    // directory.
    std::error_code removeError;
    if (entry.is_regular_file(removeError) && !fs::remove(entry.path(), removeError))
      Log::Warning("icon cache: \"" + entry.path().string() +
                   "\" cannot be deleted: " + removeError.message());
  }
  if (error)
    Log::Warning("icon cache: \"" + options_.dir.string() +
                 "\" cannot be read: " + error.message());
}

}  // namespace engine
