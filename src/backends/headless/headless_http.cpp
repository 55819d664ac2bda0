/*
 * Answers each GET from a script looked up by its exact URL, or from a default that starts out as
 * unreachable. Get records the request and picks the script, then either queues the answer on the
 * scheduler or parks the task source in held_ until Release. One mutex guards scripts, held
 * sources and the request log, and results are set only after it is released.
 */
#include "backends/headless/headless_http.h"

#include <utility>

namespace backends::headless {

engine::Task<engine::HttpResponse> HeadlessHttpClient::Get(
    const std::string& url, const engine::HttpRequestOptions& options) {
  engine::TaskSource<engine::HttpResponse> source;
  Script script;
  {
    std::lock_guard lock(mutex_);
    requests_.push_back({url, options, scheduler_.Now()});
    auto it = scripts_.find(url);
    // Copied at the time of the request, so a later SetResponse does not alter an answer already
    // on its way.
    script = it != scripts_.end() ? it->second : default_;
    // Several GETs of one URL can be held together, hence a multimap. The parked copy of the
    // source must complete the same task that Get returns below.
    if (script.delay == HeadlessScheduler::kNever) held_.emplace(url, source);
  }
  if (script.delay != HeadlessScheduler::kNever) {
    scheduler_.After(script.delay, [source, response = std::move(script.response)]() mutable {
      source.SetResult(std::move(response));
    });
  }
  return source.GetTask();
}

void HeadlessHttpClient::SetResponse(std::string url, engine::HttpResponse response,
                                     double delaySeconds) {
  std::lock_guard lock(mutex_);
  scripts_[std::move(url)] = {std::move(response), delaySeconds};
}

void HeadlessHttpClient::SetDefaultResponse(engine::HttpResponse response, double delaySeconds) {
  std::lock_guard lock(mutex_);
  default_ = {std::move(response), delaySeconds};
}

std::size_t HeadlessHttpClient::Release(const std::string& url,
                                        const engine::HttpResponse& response) {
  // Sources are taken out under the lock but completed after it, because code woken by a result
  // may call Get, which locks the same non-recursive mutex. A GET held during that loop waits for
  // the next Release.
  std::vector<engine::TaskSource<engine::HttpResponse>> sources;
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

engine::HttpResponse HeadlessHttpClient::Ok(std::string body) {
  return {engine::HttpResult::Success, 200, std::move(body), {}};
}

engine::HttpResponse HeadlessHttpClient::Status(int status) {
  // 399 still counts as Success; 404 becomes ProtocolError with the text "HTTP status 404".
  if (status < 400) return {engine::HttpResult::Success, status, {}, {}};
  return {engine::HttpResult::ProtocolError, status, {}, "HTTP status " + std::to_string(status)};
}

engine::HttpResponse HeadlessHttpClient::Unreachable() {
  return {engine::HttpResult::ConnectionError, 0, {}, "headless network: host unreachable"};
}

}  // namespace backends::headless
