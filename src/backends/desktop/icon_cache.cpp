/*
 * Answers requests for pictures from files on disk or over HTTP, checking the bytes the same way
 * in both cases. Fetch queues a disk job that reads the file; its answer returns through the
 * dispatcher and either completes the task or starts Download, which checks the body, queues the
 * write and completes the task. The Clear count taken in Fetch travels along that whole path and
 * decides at its end whether the picture is stored. Steps that may run after the cache is gone
 * carry a shared `alive` flag and test it before they touch a member.
 */
#include "backends/desktop/icon_cache.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

#include "engine/log.h"
#include "engine/outside_data.h"
#include "engine/url_policy.h"

namespace backends::desktop {

namespace fs = std::filesystem;

fs::path DefaultCacheDir() {
  // The XDG base directory rules say a relative XDG_CACHE_HOME is to be ignored.
  if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg != nullptr && xdg[0] == '/')
    return fs::path(xdg) / "onestroke";
  if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/')
    return fs::path(home) / ".cache" / "onestroke";
  throw std::runtime_error(
      "no cache directory: neither XDG_CACHE_HOME nor HOME is an absolute path; use --data-dir");
}

IconCache::IconCache(engine::HttpClient& http, engine::Dispatcher& dispatcher,
                     IconCacheOptions options)
    : http_(http),
      dispatcher_(dispatcher),
      options_(std::move(options)),
      disk_(std::make_unique<engine::Worker>(dispatcher, "icon cache")) {
  // A directory that already exists is not an error here.
  std::error_code error;
  fs::create_directories(options_.dir, error);
  if (error)
    throw std::runtime_error("icon cache \"" + options_.dir.string() +
                             "\" cannot be made: " + error.message());
}

IconCache::~IconCache() {
  *alive_ = false;
  // Jobs still queued run now and may post answers; those run after the cache is gone, find
  // `alive_` false and fault their tasks.
  Close();
}

void IconCache::Flush() { disk_->Flush(); }

void IconCache::Close() { disk_->Close(); }

std::string IconCache::KeyFor(std::string_view url) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // Unsigned, so that bytes above 127 are not sign-extended into the upper bits of the hash.
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  char key[17];
  // Padded with zeros to 16 digits plus the terminator: a hash of 255 gives 00000000000000ff.
  std::snprintf(key, sizeof key, "%016llx", static_cast<unsigned long long>(hash));
  return key;
}

// The limits themselves are allowed: with the defaults 262144 bytes pass and 262145 are refused.
// `header` is written only once the bytes are recognised as a picture.
std::string IconCache::Refusal(std::string_view bytes, engine::PictureHeader& header) const {
  if (bytes.size() > options_.maxIconBytes)
    return "larger than " + std::to_string(options_.maxIconBytes) + " bytes";
  const auto read = engine::ReadPictureHeader(bytes);
  if (!read) return "neither a PNG nor a JPEG picture";
  header = *read;
  if (header.width < 1 || header.height < 1 || header.width > options_.maxSide ||
      header.height > options_.maxSide)
    return std::string(engine::PictureFormatName(header.format)) + " of " +
           std::to_string(header.width) + "x" + std::to_string(header.height) +
           " pixels is outside 1.." + std::to_string(options_.maxSide) + " per side";
  if (header.scans > options_.maxJpegScans)
    return "JPEG of " + std::to_string(header.scans) + " scans is refused (at most " +
           std::to_string(options_.maxJpegScans) + ")";
  return {};
}

bool IconCache::ReadCached(const fs::path& file, const std::string& url, CachedPicture& out) const {
  std::error_code error;
  if (!fs::exists(file, error)) return false;
  std::string bytes;
  std::string why;
  try {
    bytes = engine::ReadFileCapped(file, options_.maxIconBytes);
    why = Refusal(bytes, out.header);
  } catch (const engine::FileError& e) {
    why = e.fault();
  }
  if (!why.empty()) {
    engine::Log::Warning("icon cache: picture \"" + engine::PrintableUrl(url) + "\" (" +
                         file.string() + "): " + why + "; fetched again");
    // A failed removal is ignored: the miss makes Fetch download the picture, and storing it
    // replaces the same file.
    fs::remove(file, error);
    return false;
  }
  out.bytes = std::move(bytes);
  out.fromCache = true;
  return true;
}

namespace {

std::string Where(const std::string& url) {
  return "picture \"" + engine::PrintableUrl(url) + "\"";
}

std::runtime_error Closed(const std::string& url) {
  return std::runtime_error(Where(url) + ": the icon cache is closed");
}

}  // namespace

engine::Task<CachedPicture> IconCache::Fetch(const std::string& url, bool useCache) {
  if (const std::string why = engine::ServiceAddressRefusal(url); !why.empty())
    return engine::Task<CachedPicture>::FromError(
        std::make_exception_ptr(std::runtime_error(Where(url) + ": " + why)));
  engine::TaskSource<CachedPicture> source;
  std::string key = KeyFor(url);
  if (!useCache) {
    Download(url, key, false, generation_, source);
    return source.GetTask();
  }
  // The job holds copies because it outlives this call. It may use `this` without testing `alive`,
  // as the destructor waits for the disk thread. The count is taken now, not when the download
  // ends: asked for at 0, a picture arriving after a Clear finds 1 and is not stored.
  disk_->Run([this, url, key = std::move(key), source, alive = alive_, generation = generation_] {
    CachedPicture cached;
    cached.key = key;
    const bool hit = ReadCached(options_.dir / key, url, cached);
    // Back on the main thread: the answer, or the download when the file was not there.
    auto answer = [this, url, hit, cached = std::move(cached), source, alive,
                   generation]() mutable {
      if (!*alive) {
        source.SetException(Closed(url));
      } else if (hit) {
        source.SetResult(std::move(cached));
      } else {
        Download(url, cached.key, true, generation, std::move(source));
      }
    };
    // After Close the job runs on the calling thread, so the answer is given directly and needs no
    // dispatcher.
    if (disk_->OnWorkerThread())
      dispatcher_.Post(std::move(answer));
    else
      answer();
  });
  return source.GetTask();
}

// `generation` is the count of Clear calls when the picture was asked for: one asked for before
// a Clear may be of the version it dropped, and is not stored.
void IconCache::Download(const std::string& url, const std::string& key, bool useCache,
                         std::uint64_t generation, engine::TaskSource<CachedPicture> source) {
  engine::HttpRequestOptions request;
  request.timeoutSeconds = options_.timeoutSeconds;
  request.maxBodyBytes = options_.maxIconBytes;
  engine::Task<engine::HttpResponse> download = http_.Get(url, request);
  download.ContinueWith([this, alive = alive_, source, url, key, useCache,
                         generation](const engine::Task<engine::HttpResponse>& done) mutable {
    const engine::HttpResponse& response = done.Result();
    // Reported before `alive` is tested, as it uses no member; the steps below do.
    if (response.result != engine::HttpResult::Success) {
      source.SetException(std::runtime_error(Where(url) + ": " + response.error));
      return;
    }
    if (!*alive) {
      source.SetException(Closed(url));
      return;
    }
    CachedPicture picture;
    picture.key = key;
    if (const std::string why = Refusal(response.body, picture.header); !why.empty()) {
      source.SetException(std::runtime_error(Where(url) + ": " + why));
      return;
    }
    picture.bytes = response.body;
    // Stored after it is handed over; a Clear since it was asked for keeps it out.
    if (useCache && generation == generation_) {
      // The job copies the bytes, since the response belongs to the finished request. A failed
      // write loses only the cached copy, not the caller's picture.
      disk_->Run([this, key, bytes = response.body] {
        try {
          Store(key, bytes);
        } catch (const std::exception& e) {
          engine::Log::Warning(std::string("icon cache: ") + e.what());  // shown all the same
        }
      });
    }
    source.SetResult(std::move(picture));
  });
}

void IconCache::Store(const std::string& key, const std::string& bytes) const {
  // A picture larger than the whole cache would make MakeRoom delete every other file and still
  // not fit.
  if (bytes.size() > options_.maxCacheBytes) return;
  MakeRoom(bytes.size(), key);
  engine::WriteFileAtomically(options_.dir / key, bytes);  // throws FileError naming the file
}

// Deletes the files written longest ago until `incoming` fits; reading a file does not renew its
// time. With a cap of 8388608, 8300000 bytes held and 200000 coming, removing an oldest file of
// 150000 leaves 8350000 in all, and the loop stops.
void IconCache::MakeRoom(std::size_t incoming, const std::string& keep) const {
  struct File {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size;
  };
  std::vector<File> files;
  std::uintmax_t total = 0;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(options_.dir, error)) {
    // The file named `keep` is about to be replaced, so it is neither counted nor deleted.
    if (!entry.is_regular_file(error) || entry.path().filename() == keep) continue;
    const std::uintmax_t size = entry.file_size(error);
    if (error) continue;
    files.push_back({entry.path(), entry.last_write_time(error), size});
    total += size;
  }
  std::sort(files.begin(), files.end(),
            [](const File& a, const File& b) { return a.time < b.time; });
  for (const File& f : files) {
    if (total + incoming <= options_.maxCacheBytes) break;
    // Only a file really removed lowers the total; after a failure the next oldest is tried.
    if (fs::remove(f.path, error)) total -= f.size;
  }
}

void IconCache::Forget(const std::string& url) {
  disk_->Run([this, url, file = options_.dir / KeyFor(url)] {
    std::error_code error;
    // A file that was not there gives false without an error, so nothing is logged.
    if (fs::remove(file, error))
      engine::Log::Warning("icon cache: " + Where(url) +
                           " cannot be decoded; removed from the cache");
    else if (error)
      engine::Log::Warning("icon cache: " + Where(url) +
                           " cannot be removed from the cache: " + error.message());
  });
}

void IconCache::Clear() {
  ++generation_;
  disk_->Run([this] { DeleteAll(); });
}

void IconCache::DeleteAll() const {
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(options_.dir, error)) {
    // A separate code, so that trouble with one file is not reported below as an unreadable
    // directory.
    std::error_code removeError;
    if (entry.is_regular_file(removeError) && !fs::remove(entry.path(), removeError))
      engine::Log::Warning("icon cache: \"" + entry.path().string() +
                           "\" cannot be deleted: " + removeError.message());
  }
  if (error)
    engine::Log::Warning("icon cache: \"" + options_.dir.string() +
                         "\" cannot be read: " + error.message());
}

}  // namespace backends::desktop
