/*
 * Keeps the events in memory as a list with rising ids and mirrors it to one localStorage item.
 * The constructor restores what an earlier page stored. Add appends at the back, while Acknowledge
 * and the size bound remove from the front, so the oldest leave first. Changes set dirty_, and
 * Flush clears it only once a write was stored; Advance calls Flush when enough time has passed,
 * so newer events live only in memory until then.
 */
#include "backends/web/web_event_queue.h"

#include <emscripten/html5.h>

#include <optional>
#include <stdexcept>

#include "backends/web/web_storage.h"
#include "engine/log.h"
#include "engine/outside_data.h"

namespace backends::web {

WebEventQueue::WebEventQueue(WebEventQueueOptions options) : options_(std::move(options)) {
  const std::optional<std::string> stored = ReadStorageItem(options_.key);
  // Nothing stored yet: the list starts empty and the ids at 1.
  if (!stored) return;
  try {
    Load(*stored);
  } catch (const std::exception& e) {
    events_ = nlohmann::ordered_json::array();
    // The ids the list gave out are lost with it: new ones start from the clock's milliseconds,
    // above any given before (far fewer than one event a millisecond), so none is given twice.
    nextId_ = static_cast<std::int64_t>(emscripten_date_now());
    const std::string aside = options_.key + ".damaged";
    const bool kept = WriteStorageItem(aside, *stored) == StorageWrite::Stored;
    engine::Log::Error("analytics events in localStorage \"" + options_.key + "\" are damaged (" +
                       e.what() + "); " +
                       (kept ? "kept aside under \"" + aside + "\""
                             : std::string("they could not be kept aside")) +
                       ", starting a new list");
  }
}

// Throws on the first thing that does not fit, and the constructor then starts a new list. Members
// are assigned only after the whole list has passed.
void WebEventQueue::Load(const std::string& text) {
  // The page's own writing, but storage any script of the origin can change: read as outside text.
  engine::DataJson stored = engine::ParseJson(text, "the stored list", {kMaxStoredBytes, 8});
  engine::DataJson list;
  std::int64_t next = 1;
  if (stored.is_array()) {
    // As earlier pages stored it: no ids yet, and "time" counted from that page's start, which
    // dates nothing; such events carry the moment they were read instead.
    list = std::move(stored);
    for (auto& event : list)
      if (event.is_object()) event["time"] = emscripten_date_now() / 1000;
  } else if (stored.is_object() && stored.contains("events") && stored["events"].is_array()) {
    if (stored.contains("nextId")) {
      if (!stored["nextId"].is_number_integer() || stored["nextId"].get<std::int64_t>() < 1)
        throw std::runtime_error("\"nextId\" is not a positive integer");
      next = stored["nextId"].get<std::int64_t>();
    }
    list = std::move(stored["events"]);
  } else {
    throw std::runtime_error("not an object with a list of \"events\"");
  }
  std::int64_t last = 0;
  for (auto& event : list) {
    if (!event.is_object()) throw std::runtime_error("an event is not an object");
    // A missing id continues from the larger of the last id and nextId - 1. With nextId 8, an
    // event with id 5 followed by two without become 5, 8 and 9, and nextId ends at 10.
    if (!event.contains("id")) event["id"] = (last < next - 1 ? next - 1 : last) + 1;
    const auto& id = event["id"];
    // Acknowledge stops at the first id above its limit, so it depends on this strict order.
    if (!id.is_number_integer() || id.get<std::int64_t>() <= last)
      throw std::runtime_error("the events' \"id\" do not rise");
    last = id.get<std::int64_t>();
  }
  // A stored nextId at or below the last id would give an id out twice.
  if (next <= last) next = last + 1;
  events_ = std::move(list);
  nextId_ = next;
  if (const std::size_t over = DropOverBound(); over > 0) {
    dropped_ = over;
    engine::Log::Warning("analytics: the stored event queue holds more than " +
                         std::to_string(options_.maxEvents) + " events; " + std::to_string(over) +
                         " oldest dropped");
    // The shortened list is then written back by the next Advance that is due.
    dirty_ = true;
  }
}

std::size_t WebEventQueue::DropOverBound() {
  if (events_.size() <= options_.maxEvents) return 0;
  const std::size_t over = events_.size() - options_.maxEvents;
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(over));
  return over;
}

void WebEventQueue::Add(std::string_view service, std::string_view name,
                        nlohmann::ordered_json params) {
  events_.push_back({{"id", nextId_++},
                     {"time", emscripten_date_now() / 1000},
                     {"service", service},
                     {"name", name},
                     {"params", std::move(params)}});
  if (const std::size_t over = DropOverBound(); over > 0) {
    // Logs the first drop and then each time the total passes a multiple of 100: going from 99 to
    // 100 logs, from 100 to 101 does not.
    if (dropped_ == 0 || (dropped_ + over) / 100 != dropped_ / 100)
      engine::Log::Warning("analytics: the event queue is full (" +
                           std::to_string(options_.maxEvents) + " events); " +
                           std::to_string(dropped_ + over) + " oldest dropped so far");
    dropped_ += over;
  }
  dirty_ = true;
}

nlohmann::ordered_json WebEventQueue::Oldest(std::size_t count) const {
  nlohmann::ordered_json batch = nlohmann::ordered_json::array();
  for (std::size_t i = 0; i < events_.size() && i < count; ++i) batch.push_back(events_[i]);
  return batch;
}

// Removes by id, not by count, because the bound may drop events while their batch is out. If 1 to
// 3 were sent and 1 was dropped since, 2 and 3 leave and 4 stays.
std::size_t WebEventQueue::Acknowledge(std::int64_t lastId) {
  std::size_t taken = 0;
  while (taken < events_.size() && events_[taken]["id"].get<std::int64_t>() <= lastId) ++taken;
  if (taken == 0) return 0;
  events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(taken));
  dirty_ = true;
  // Written without waiting for writeSeconds, so that a page closed now does not send the same
  // batch again at the next visit.
  Flush();
  return taken;
}

void WebEventQueue::Advance(double realDelta) {
  now_ += realDelta;
  if (dirty_ && now_ - lastWrite_ >= options_.writeSeconds) Flush();
}

void WebEventQueue::Flush() {
  if (!dirty_) return;
  // Set before the attempt, so a refused write is tried again after writeSeconds and not on every
  // frame.
  lastWrite_ = now_;
  // {"nextId": N, "events": [...]}, written around the list rather than from a copy of it.
  const std::string text =
      "{\"nextId\":" + std::to_string(nextId_) + ",\"events\":" +
      events_.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace) + "}";
  if (WriteStorageItem(options_.key, text) == StorageWrite::Stored) {
    dirty_ = false;
    // A later refusal is a new one and is logged again.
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
