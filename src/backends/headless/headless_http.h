// Headless HTTP: scripted responses. The headless machine is offline unless a test scripts
// an address: an unscripted GET ends as a connection error. Answers arrive through the
// scheduler, never within the call.
#pragma once

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "backends/headless/headless_scheduler.h"
#include "engine/services/http_service.h"

namespace backends::headless {

struct HttpRequestRecord {
  std::string url;
  engine::HttpRequestOptions options;
  double realTime = 0;  // scheduler time of the request
};

class HeadlessHttpClient : public engine::HttpClient {
 public:
  explicit HeadlessHttpClient(HeadlessScheduler& scheduler) : scheduler_(scheduler) {}

  engine::Task<engine::HttpResponse> Get(const std::string& url,
                                         const engine::HttpRequestOptions& options) override;

  // Answers GETs of `url` after `delaySeconds` of real time; kNever holds them until Release.
  void SetResponse(std::string url, engine::HttpResponse response, double delaySeconds = 0);
  void SetDefaultResponse(engine::HttpResponse response, double delaySeconds = 0);
  // Completes every held request for `url` now; returns how many there were.
  std::size_t Release(const std::string& url, const engine::HttpResponse& response);

  std::vector<HttpRequestRecord> Requests() const;

  static engine::HttpResponse Ok(std::string body = {});
  static engine::HttpResponse Status(int status);  // a protocol error for 400 and above
  static engine::HttpResponse Unreachable();

 private:
  struct Script {
    engine::HttpResponse response;
    double delay = 0;
  };
  HeadlessScheduler& scheduler_;
  mutable std::mutex mutex_;
  std::map<std::string, Script> scripts_;
  Script default_{Unreachable(), 0};
  std::multimap<std::string, engine::TaskSource<engine::HttpResponse>> held_;
  std::vector<HttpRequestRecord> requests_;
};

}  // namespace backends::headless
