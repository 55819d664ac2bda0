#include "backends/web/web_event_queue.h"

#include <optional>

#include "backends/web/web_storage.h"
#include "engine/log.h"

namespace backends::web {

WebEventQueue::WebEventQueue(WebEventQueueOptions options) : options_(std::move(options)) {
  const std::optional<std::string> stored = ReadStorageItem(options_.key);
  if (!stored) return;
  const std::string& text = *stored;
  try {
    auto list = nlohmann::ordered_json::parse(text);
    if (!list.is_array()) throw std::runtime_error("not a JSON list");
    events_ = std::move(list);
  } catch (const std::exception& e) {
    const std::string aside = options_.key + ".damaged";
    const bool kept = WriteStorageItem(aside, text) == StorageWrite::Stored;
    engine::Log::Error("analytics events in localStorage \"" + options_.key + "\" are damaged (" +
                       e.what() + "); " +
                       (kept ? "kept aside under \"" + aside + "\""
                             : std::string("they could not be kept aside")) +
                       ", starting a new list");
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
  if (WriteStorageItem(options_.key, events_.dump()) == StorageWrite::Stored) {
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
