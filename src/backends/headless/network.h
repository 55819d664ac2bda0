// Headless network services: scripted HTTP responses, image downloads and link opening.
// The headless machine is offline unless a test scripts an address: an unscripted GET
// ends as a connection error and an unscripted picture fails to load. Answers arrive
// through the scheduler, never within the call.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "backends/headless/scheduler.h"
#include "engine/services/http_service.h"
#include "engine/services/image_loader_service.h"
#include "engine/services/url_opener_service.h"

namespace engine {

struct HttpRequestRecord {
  std::string url;
  HttpRequestOptions options;
  double realTime = 0;  // scheduler time of the request
};

class HeadlessHttpClient : public HttpClient {
 public:
  explicit HeadlessHttpClient(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  Task<HttpResponse> Get(const std::string& url, const HttpRequestOptions& options) override;

  // Answers GETs of `url` after `delaySeconds` of real time; kNever holds them until Release.
  void SetResponse(std::string url, HttpResponse response, double delaySeconds = 0);
  void SetDefaultResponse(HttpResponse response, double delaySeconds = 0);
  // Completes every held request for `url` now; returns how many there were.
  std::size_t Release(const std::string& url, const HttpResponse& response);

  std::vector<HttpRequestRecord> Requests() const;

  static HttpResponse Ok(std::string body = {});
  static HttpResponse Status(int status);  // a protocol error for 400 and above
  static HttpResponse Unreachable();

 private:
  struct Script {
    HttpResponse response;
    double delay = 0;
  };
  HeadlessScheduler& scheduler_;
  mutable std::mutex mutex_;
  std::map<std::string, Script> scripts_;
  Script default_{Unreachable(), 0};
  std::multimap<std::string, TaskSource<HttpResponse>> held_;
  std::vector<HttpRequestRecord> requests_;
};

struct UrlOpenRecord {
  std::string url;
  bool opened = false;
  std::string refused;  // why it was not opened; empty when opened
};

// Applies the same address policy as the desktop opener (engine/url_policy.h): refusals
// are recorded with their reason and logged.
class HeadlessUrlOpener : public UrlOpener {
 public:
  bool Open(std::string_view url) override;
  void SetOpens(bool opens) { opens_ = opens; }  // false: every address is refused
  const std::vector<UrlOpenRecord>& Opened() const { return opened_; }
  // Called with every record as it is made (the bot driver's event stream).
  std::function<void(const UrlOpenRecord&)> onOpen;

 private:
  bool opens_ = true;
  std::vector<UrlOpenRecord> opened_;
};

struct ImageLoadRecord {
  enum class Op { Load, ClearCache } op = Op::Load;
  std::string url;
  bool useCache = false;
  bool fromCache = false;  // answered from the on-device cache
};

class HeadlessImageLoader : public ImageLoader {
 public:
  explicit HeadlessImageLoader(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  Task<ImageHandle> Load(const std::string& url, const ImageLoadOptions& options) override;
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
  std::map<std::string, ImageHandle> cache_;
  std::vector<ImageLoadRecord> calls_;
};

}  // namespace engine
