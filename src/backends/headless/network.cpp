/*
 * Answers GETs, link openings and picture loads from scripted tables instead of a network. Get and
 * Load copy the script they need when called and hand back a task that a queued scheduler step
 * completes, so changing a script later leaves requests under way as they were. A GET scripted
 * with kNever is parked instead, until Release completes it. The HTTP client guards its tables
 * with one mutex; the link opener and image loader have none.
 */
#include "backends/headless/network.h"

#include <cstdint>
#include <cstdio>

#include "engine/log.h"
#include "engine/url_policy.h"

namespace engine {

Task<HttpResponse> HeadlessHttpClient::Get(const std::string& url,
                                           const HttpRequestOptions& options) {
  TaskSource<HttpResponse> source;
  Script script;
  {
    std::lock_guard lock(mutex_);
    // Now takes the scheduler's own lock while mutex_ is held. That order cannot deadlock, because
    // Advance runs its steps after letting go of the scheduler's lock.
    requests_.push_back({url, options, scheduler_.Now()});
    auto it = scripts_.find(url);
    script = it != scripts_.end() ? it->second : default_;
    // Parked under the same lock as the lookup, so a Release on another thread cannot slip in
    // between. The multimap keeps repeated requests for one url apart.
    if (script.delay == HeadlessScheduler::kNever) held_.emplace(url, source);
  }
  if (script.delay != HeadlessScheduler::kNever) {
    scheduler_.After(script.delay, [source, response = std::move(script.response)]() mutable {
      source.SetResult(std::move(response));
    });
  }
  return source.GetTask();
}

void HeadlessHttpClient::SetResponse(std::string url, HttpResponse response, double delaySeconds) {
  std::lock_guard lock(mutex_);
  scripts_[std::move(url)] = {std::move(response), delaySeconds};
}

void HeadlessHttpClient::SetDefaultResponse(HttpResponse response, double delaySeconds) {
  std::lock_guard lock(mutex_);
  default_ = {std::move(response), delaySeconds};
}

std::size_t HeadlessHttpClient::Release(const std::string& url, const HttpResponse& response) {
  // The sources are taken out under the lock and completed after it, so whatever a completion sets
  // off can call this client again. The script stays, so later GETs of a kNever address are parked
  // anew.
  std::vector<TaskSource<HttpResponse>> sources;
  {
    std::lock_guard lock(mutex_);
    auto [first, last] = held_.equal_range(url);
    for (auto it = first; it != last; ++it) sources.push_back(it->second);
    held_.erase(first, last);
  }
  for (auto& source : sources) source.SetResult(response);
  return sources.size();
}

std::vector<HttpRequestRecord> HeadlessHttpClient::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

HttpResponse HeadlessHttpClient::Ok(std::string body) {
  return {HttpResult::Success, 200, std::move(body), {}};
}

HttpResponse HeadlessHttpClient::Status(int status) {
  // Redirects count as success too: 302 gives Success, 404 gives ProtocolError with "HTTP status
  // 404".
  if (status < 400) return {HttpResult::Success, status, {}, {}};
  return {HttpResult::ProtocolError, status, {}, "HTTP status " + std::to_string(status)};
}

HttpResponse HeadlessHttpClient::Unreachable() {
  return {HttpResult::ConnectionError, 0, {}, "headless network: host unreachable"};
}

bool HeadlessUrlOpener::Open(std::string_view url) {
  UrlOpenRecord record{std::string(url), false, UrlRefusal(url)};
  // The policy's reason takes precedence; the system's refusal is used only for an address the
  // policy lets through.
  if (record.refused.empty() && !opens_) record.refused = "the system refused the address";
  record.opened = record.refused.empty();
  if (!record.opened)
    Log::Warning("UrlOpener: refused \"" + PrintableUrl(url) + "\": " + record.refused);
  opened_.push_back(record);
  // The callback gets a reference into opened_, which the next Open may invalidate by growing the
  // vector.
  if (onOpen) onOpen(opened_.back());
  return record.opened;
}

std::string HeadlessImageLoader::PictureIdFor(std::string_view url) {
  std::uint64_t hash = 14695981039346656037ull;  // FNV-1a
  // Bytes are read as unsigned, so those above 127 hash the same on every platform.
  for (unsigned char c : url) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  // "img_", 16 hex digits and the terminator need 21 bytes.
  char id[24];
  std::snprintf(id, sizeof id, "img_%016llx", static_cast<unsigned long long>(hash));
  return id;
}

Task<ImageHandle> HeadlessImageLoader::Load(const std::string& url,
                                            const ImageLoadOptions& options) {
  TaskSource<ImageHandle> source;
  auto cached = options.useCache ? cache_.find(url) : cache_.end();
  const bool fromCache = cached != cache_.end();
  calls_.push_back({ImageLoadRecord::Op::Load, url, options.useCache, fromCache});
  // A hit never looks at images_, so a cached picture still loads after RemoveImage.
  if (fromCache) {
    scheduler_.After(0, [source, handle = cached->second]() mutable { source.SetResult(handle); });
    return source.GetTask();
  }
  auto it = images_.find(url);
  if (it == images_.end()) {
    scheduler_.After(0, [source, url]() mutable {
      source.SetException(ImageLoadError("picture download failed: " + url));
    });
    return source.GetTask();
  }
  ImageHandle handle{PictureIdFor(url), it->second.width, it->second.height};
  scheduler_.After(it->second.delay,
                   [this, source, handle, url, useCache = options.useCache]() mutable {
                     // The cache fills when the download ends, not when it starts: two loads of
                     // one address before that both download, and a ClearCache in between does not
                     // stop this write.
                     if (useCache) cache_[url] = handle;
                     source.SetResult(handle);
                   });
  return source.GetTask();
}

void HeadlessImageLoader::ClearCache() {
  calls_.push_back({ImageLoadRecord::Op::ClearCache, {}, false, false});
  cache_.clear();
}

void HeadlessImageLoader::SetImage(std::string url, int width, int height, double delaySeconds) {
  images_[std::move(url)] = {width, height, delaySeconds};
}

void HeadlessImageLoader::RemoveImage(const std::string& url) { images_.erase(url); }

}  // namespace engine
