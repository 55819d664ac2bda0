#include "backends/web/web_event_queue.h"

#include <emscripten.h>

#include <cstdlib>

#include "engine/log.h"

// clang-format off
EM_JS(char*, os_events_get, (const char* key), {
  let text = null;
  try { text = localStorage.getItem(UTF8ToString(key)); } catch (e) { text = null; }
  if (text === null) return 0;
  const size = lengthBytesUTF8(text) + 1;
  const out = _malloc(size);
  stringToUTF8(text, out, size);
  return out;
});
EM_JS(int, os_events_set, (const char* key, const char* value), {
  try { localStorage.setItem(UTF8ToString(key), UTF8ToString(value)); return 1; } catch (e) { return 0; }
});
// clang-format on

namespace backends::web {

WebEventQueue::WebEventQueue(WebEventQueueOptions options) : options_(std::move(options)) {
  char* raw = os_events_get(options_.key.c_str());
  if (!raw) return;
  const std::string text = raw;
  std::free(raw);
  try {
    auto list = nlohmann::ordered_json::parse(text);
    if (!list.is_array()) throw std::runtime_error("not a JSON list");
    events_ = std::move(list);
  } catch (const std::exception& e) {
    const std::string aside = options_.key + ".damaged";
    os_events_set(aside.c_str(), text.c_str());
    engine::Log::Error("analytics events in localStorage \"" + options_.key + "\" are damaged (" +
                       e.what() + "); kept aside under \"" + aside + "\", starting a new list");
  }
}

void WebEventQueue::Add(std::string_view service, std::string_view name,
                        nlohmann::ordered_json params) {
  events_.push_back(
      {{"service", service}, {"name", name}, {"time", now_}, {"params", std::move(params)}});
  if (events_.size() > options_.maxEvents) {
    const std::size_t over = events_.size() - options_.maxEvents;
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(over));
    if (dropped_ == 0 || (dropped_ + over) / 100 != dropped_ / 100)
      engine::Log::Warning("analytics: the event queue is full (" +
                           std::to_string(options_.maxEvents) + " events); " +
                           std::to_string(dropped_ + over) + " oldest dropped so far");
    dropped_ += over;
  }
  dirty_ = true;
}

void WebEventQueue::Advance(double realDelta) {
  now_ += realDelta;
  if (dirty_ && now_ - lastWrite_ >= options_.writeSeconds) Flush();
}

void WebEventQueue::Flush() {
  if (!dirty_) return;
  lastWrite_ = now_;
  if (os_events_set(options_.key.c_str(), events_.dump().c_str())) {
    dirty_ = false;
    toldRefused_ = false;
    return;
  }
  if (!toldRefused_)
    engine::Log::Warning("analytics: localStorage refused the event queue \"" + options_.key +
                         "\" (storage full?); " + std::to_string(events_.size()) +
                         " events stay queued in memory");
  toldRefused_ = true;
}

}  // namespace backends::web
